// Wave recordings and wave archives: RIFF parsing and writing, loading and saving the collection,
// lookup by name.
#include <cctype>
#include <cstring>

#include "engine/Archive.h"
#include "engine/Errors.h"
#include "engine/Waves.h"

namespace {

uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void Put32(std::vector<uint8_t>& v, uint32_t x) { for (int i = 0; i < 4; ++i) v.push_back((x >> (8 * i)) & 0xFF); }

[[noreturn]] void BadWave() { throw EWaveError("Wave is invalid"); }

bool ChunkIdAt(const std::vector<uint8_t>& b, size_t pos) {
  if (pos + 8 > b.size()) return false;
  for (int i = 0; i < 4; ++i)
    if (b[pos + i] < 0x20 || b[pos + i] > 0x7E) return false;
  return true;
}

void AppendChunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& body) {
  out.insert(out.end(), id, id + 4);
  Put32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  if (body.size() & 1) out.push_back(0);
}

}  // namespace

// --- TWave ---------------------------------------------------------------------------------------

void TWave::LoadFromBytes(const std::vector<uint8_t>& riff) {
  Format.clear();
  Data = std::make_shared<std::vector<uint8_t>>();
  if (riff.empty()) return;  // an item stored without a recording
  if (riff.size() < 12 || std::memcmp(riff.data(), "RIFF", 4) != 0 || std::memcmp(riff.data() + 8, "WAVE", 4) != 0)
    BadWave();
  size_t pos = 12;
  while (pos + 8 <= riff.size()) {
    const uint8_t* id = riff.data() + pos;
    if (std::memcmp(id, "\0\0\0\0", 4) == 0) break;
    uint32_t size = Le32(id + 4);
    size_t body = pos + 8;
    if (size > riff.size() - body) BadWave();
    if (std::memcmp(id, "fmt ", 4) == 0) Format.assign(riff.begin() + body, riff.begin() + body + size);
    else if (std::memcmp(id, "data", 4) == 0) Data->assign(riff.begin() + body, riff.begin() + body + size);
    pos = body + size;
    // Odd chunks are followed by a pad byte; some writers leave it out, so a chunk header that
    // only makes sense without the pad wins.
    if (size & 1) {
      if (ChunkIdAt(riff, pos + 1) || !ChunkIdAt(riff, pos)) ++pos;
    }
  }
}

std::vector<uint8_t> TWave::SaveToBytes() const {
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  AppendChunk(out, "fmt ", Format);
  AppendChunk(out, "data", *Data);
  uint32_t riffSize = static_cast<uint32_t>(out.size() - 8);
  for (int i = 0; i < 4; ++i) out[4 + i] = (riffSize >> (8 * i)) & 0xFF;
  return out;
}

// --- TWaveCollectionItem / TWaveCollection -------------------------------------------------------

void TWaveCollectionItem::SetName(const std::string& name) {
  FName = name;
  if (FOwner) FOwner->FIndex.Link(this, name);
}

TWaveCollection::TWaveCollection() = default;
TWaveCollection::~TWaveCollection() = default;

void TWaveCollection::LoadFromFile(const std::string& fileName) { LoadFromStream(ReadFileBytes(fileName)); }

void TWaveCollection::LoadFromStream(const std::vector<uint8_t>& bytes) {
  Clear();
  TArchiveObject root = ReadArchive(bytes);
  // Everything is decoded before the collection changes, so a bad archive leaves it empty.
  std::vector<std::unique_ptr<TWaveCollectionItem>> items;
  std::vector<std::string> names;
  for (const auto& prop : root.Properties) {
    if (prop.Name != "List") continue;
    if (prop.Value.Type != TValueType::Collection) throw EStreamError("Invalid stream format");
    for (const auto& stored : prop.Value.Items) {
      auto item = std::make_unique<TWaveCollectionItem>(this);
      std::string name;
      for (const auto& p : stored.Properties) {
        if (p.Name == "Name") name = ArchiveText(p.Value);
        else if (p.Name == "Looped") item->FLooped = ArchiveBool(p.Value);
        else if (p.Name == "MaxPlayingCount") item->FMaxPlayingCount = std::max(0, ArchiveInt(p.Value));
        else if (p.Name == "Wave.WAVE") item->Wave.LoadFromBytes(ArchiveBinary(p.Value));
      }
      names.push_back(name);
      items.push_back(std::move(item));
    }
  }
  for (size_t i = 0; i < items.size(); ++i) {
    FItems.push_back(std::move(items[i]));
    FItems.back()->SetName(names[i]);
  }
  if (FDevice) {
    Initialize(FDevice);
    Restore();
  }
}

void TWaveCollection::SaveToStream(std::vector<uint8_t>& out) const {
  TArchiveObject root;
  root.ResourceName = "TDXWAVELIST";
  root.ClassName = "TDXWaveList";
  TArchiveValue list;
  list.Type = TValueType::Collection;
  for (const auto& it : FItems) {
    TArchiveItem stored;
    auto& p = stored.Properties;
    p.push_back({"Name", TArchiveValue::Text(it->Name())});
    p.push_back({"Looped", TArchiveValue::Boolean(it->Looped())});
    p.push_back({"MaxPlayingCount", TArchiveValue::Integer(it->MaxPlayingCount())});
    p.push_back({"Wave.WAVE", TArchiveValue::BinaryData(it->Wave.SaveToBytes())});
    list.Items.push_back(std::move(stored));
  }
  root.Properties.push_back({"List", std::move(list)});
  out = WriteArchive(root);
}

TWaveCollectionItem& TWaveCollection::Items(int i) {
  if (i < 0 || i >= Count()) throw EWaveCollectionError(Format("List index out of bounds (%d)", i));
  return *FItems[i];
}

TWaveCollectionItem& TWaveCollection::Add() {
  FItems.push_back(std::make_unique<TWaveCollectionItem>(this));
  return *FItems.back();
}

void TWaveCollection::Clear() {
  FIndex.Clear();
  FItems.clear();
}

TWaveCollectionItem& TWaveCollection::Find(const std::string& name) {
  TWaveCollectionItem* it = FIndex.Find(name, [](const TWaveCollectionItem& i) -> const std::string& { return i.Name(); });
  if (!it) throw EWaveCollectionError(Format("Wave '%s' not found", name.c_str()));
  return *it;
}

int TWaveCollection::IndexOf(const std::string& name) const {
  TWaveCollectionItem* it = FIndex.Find(name, [](const TWaveCollectionItem& i) -> const std::string& { return i.Name(); });
  if (!it) return -1;
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == it) return static_cast<int>(i);
  return -1;
}
