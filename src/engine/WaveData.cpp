// Wave recordings (RIFF) and the stored form of wave archives; no sound device involved.
#include <algorithm>
#include <cstring>

#include "engine/Archive.h"
#include "engine/Errors.h"
#include "engine/WaveArchive.h"

namespace {

// Reads four bytes as a little-endian unsigned value.
uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
// Appends x as four little-endian bytes, lowest byte first.
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back((x >> (8 * i)) & 0xFF);
}

[[noreturn]] void BadWave() { throw EWaveError("Wave is invalid"); }

// A chunk header is taken to start at pos only when all 8 header bytes fit and the four id bytes
// are printable ASCII (0x20 to 0x7E).
bool ChunkIdAt(const std::vector<uint8_t>& b, size_t pos) {
  if (pos + 8 > b.size()) return false;
  for (int i = 0; i < 4; ++i)
    if (b[pos + i] < 0x20 || b[pos + i] > 0x7E) return false;
  return true;
}

// The size field counts only the body. An odd body gets one zero pad byte after it, which the size
// does not include.
void AppendChunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& body) {
  out.insert(out.end(), id, id + 4);
  Put32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  if (body.size() & 1) out.push_back(0);
}

}  // namespace

// --- TWave ---------------------------------------------------------------------------------------

void TWave::LoadFromBytes(const std::vector<uint8_t>& riff) {
  // Both parts are reset before parsing, so nothing from an earlier recording survives; empty
  // input leaves both empty.
  Format.clear();
  Data = std::make_shared<std::vector<uint8_t>>();
  if (riff.empty()) return;  // an item stored without a recording
  // The RIFF size field at bytes 4 to 7 is not checked; the walk is bounded by the real length of
  // the input.
  if (riff.size() < 12 || std::memcmp(riff.data(), "RIFF", 4) != 0 ||
      std::memcmp(riff.data() + 8, "WAVE", 4) != 0)
    BadWave();
  size_t pos = 12;
  while (pos + 8 <= riff.size()) {
    const uint8_t* id = riff.data() + pos;
    // An all-zero chunk id ends the walk, and any bytes after it are ignored.
    if (std::memcmp(id, "\0\0\0\0", 4) == 0) break;
    uint32_t size = Le32(id + 4);
    size_t body = pos + 8;
    // The check is written as a subtraction from the remaining length, so a size near 2^32 cannot
    // wrap the sum; body never exceeds riff.size() because the loop condition guarantees it.
    if (size > riff.size() - body) BadWave();
    // A later "fmt " or "data" chunk replaces an earlier one, and chunks with any other id are
    // skipped.
    if (std::memcmp(id, "fmt ", 4) == 0)
      Format.assign(riff.begin() + body, riff.begin() + body + size);
    else if (std::memcmp(id, "data", 4) == 0)
      Data->assign(riff.begin() + body, riff.begin() + body + size);
    pos = body + size;
    // Odd chunks are followed by a pad byte, which some writers leave out: a chunk header found
    // right after the body means there is none; anything else there is the pad.
    if ((size & 1) && !ChunkIdAt(riff, pos)) ++pos;
  }
}

std::vector<uint8_t> TWave::SaveToBytes() const {
  // The four zero bytes hold the place of the RIFF size, which is patched once the length is
  // known.
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  AppendChunk(out, "fmt ", Format);
  AppendChunk(out, "data", *Data);
  // The size excludes the 8-byte "RIFF" header. With empty fmt and data the output is 12 + 8 + 8 =
  // 28 bytes, so the size is 20.
  uint32_t riffSize = static_cast<uint32_t>(out.size() - 8);
  for (int i = 0; i < 4; ++i) out[4 + i] = (riffSize >> (8 * i)) & 0xFF;
  return out;
}

// --- archives ------------------------------------------------------------------------------------

std::vector<TStoredWave> ReadWaveArchive(const std::vector<uint8_t>& bytes) {
  // Wave data is copied, never expanded: only the number of values needs the budget.
  TArchiveObject root = ReadArchive(bytes);
  std::vector<TStoredWave> waves;
  for (const auto& prop : root.Properties) {
    if (prop.Name != "List") continue;
    // Every top-level "List" property adds its items; a "List" that is not a collection fails the
    // whole read.
    if (prop.Value.Type != TValueType::Collection) throw EStreamError("Invalid stream format");
    for (const auto& stored : prop.Value.Items) {
      TStoredWave w;
      for (const auto& p : stored.Properties) {
        if (p.Name == "Name")
          w.Name = ArchiveText(p.Value);
        else if (p.Name == "Looped")
          w.Looped = ArchiveBool(p.Value);
        else if (p.Name == "MaxPlayingCount")
          w.MaxPlayingCount = std::max(0, ArchiveInt(p.Value));
        else if (p.Name == "Wave.WAVE")
          w.Wave.LoadFromBytes(ArchiveBinary(p.Value));
        // Properties of other versions of the format are skipped.
      }
      // Properties missing from an item keep the TStoredWave defaults, including an empty
      // recording.
      waves.push_back(std::move(w));
    }
  }
  return waves;
}

std::vector<uint8_t> WriteWaveArchive(const std::vector<TStoredWave>& waves) {
  TArchiveObject root;
  root.ResourceName = "TDXWAVELIST";
  root.ClassName = "TDXWaveList";
  TArchiveValue list;
  list.Type = TValueType::Collection;
  for (const auto& w : waves) {
    TArchiveItem stored;
    auto& p = stored.Properties;
    // The property names match the ones ReadWaveArchive looks for, so a saved list reads back with
    // the same fields.
    p.push_back({"Name", TArchiveValue::Text(w.Name)});
    p.push_back({"Looped", TArchiveValue::Boolean(w.Looped)});
    p.push_back({"MaxPlayingCount", TArchiveValue::Integer(w.MaxPlayingCount)});
    p.push_back({"Wave.WAVE", TArchiveValue::BinaryData(w.Wave.SaveToBytes())});
    list.Items.push_back(std::move(stored));
  }
  root.Properties.push_back({"List", std::move(list)});
  return WriteArchive(root);
}
