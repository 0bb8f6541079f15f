// Wave collections: loading and saving archives, lookup by name.
#include "engine/WaveArchive.h"

#include <algorithm>

#include "engine/Archive.h"
#include "engine/Errors.h"

// --- TWaveCollectionItem / TWaveCollection -------------------------------------------------------

void TWaveCollectionItem::SetName(const std::string& name) {
  // The name is stored first and then linked in the owner's index, so Find can reach the item by
  // its new name; an item without an owner is never indexed.
  FName = name;
  if (FOwner) FOwner->FIndex.Link(this, name);
}

TWaveCollection::TWaveCollection() = default;
TWaveCollection::~TWaveCollection() = default;

void TWaveCollection::LoadFromFile(const std::string& fileName) {
  LoadFromStream(ReadFileBytes(fileName));
}

void TWaveCollection::LoadFromStream(const std::vector<uint8_t>& bytes) {
  Clear();
  // Everything is decoded before the collection changes, so a bad archive leaves it empty.
  std::vector<TStoredWave> stored = ReadWaveArchive(bytes);
  for (auto& s : stored) {
    FItems.push_back(std::make_unique<TWaveCollectionItem>(this));
    TWaveCollectionItem& it = *FItems.back();
    it.FLooped = s.Looped;
    it.FMaxPlayingCount = s.MaxPlayingCount;
    it.Wave = std::move(s.Wave);
    // SetName comes after the other fields, and it is called instead of writing FName directly so
    // that the index learns the name.
    it.SetName(s.Name);
  }
  // New items start without a device. When the collection is bound, Initialize (which finalizes
  // first) binds every item again, and Restore builds their buffers.
  if (FDevice) {
    Initialize(FDevice);
    Restore();
  }
}

void TWaveCollection::SaveToStream(std::vector<uint8_t>& out) const {
  std::vector<TStoredWave> stored;
  for (const auto& it : FItems)
    stored.push_back({it->Name(), it->Looped(), it->MaxPlayingCount(), it->Wave});
  out = WriteWaveArchive(stored);
}

TWaveCollectionItem& TWaveCollection::Items(int i) {
  if (i < 0 || i >= Count()) throw EWaveCollectionError(Format("List index out of bounds (%d)", i));
  return *FItems[i];
}

// The new item has no name, so Find cannot reach it until SetName is called, and it has no device
// until Initialize or its own Restore binds it.
TWaveCollectionItem& TWaveCollection::Add() {
  FItems.push_back(std::make_unique<TWaveCollectionItem>(this));
  return *FItems.back();
}

void TWaveCollection::Clear() {
  // The index is emptied before the items are destroyed, so it is left holding no pointers to
  // freed items.
  FIndex.Clear();
  FItems.clear();
}

TWaveCollectionItem& TWaveCollection::Find(const std::string& name) {
  TWaveCollectionItem* it = FIndex.Find(
      name, [](const TWaveCollectionItem& i) -> const std::string& { return i.Name(); });
  if (!it) throw EWaveCollectionError(Format("Wave '%s' not found", name.c_str()));
  return *it;
}

int TWaveCollection::IndexOf(const std::string& name) const {
  // Finds the item through the index, then searches the list linearly for its position; the result
  // is -1 when the name is unknown.
  TWaveCollectionItem* it = FIndex.Find(
      name, [](const TWaveCollectionItem& i) -> const std::string& { return i.Name(); });
  if (!it) return -1;
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == it) return static_cast<int>(i);
  return -1;
}
