// Sound-effect archives: named wave recordings played by name on the platform's sound device.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/NameIndex.h"
#include "engine/Platform.h"

// A recording: the bytes of its "fmt " chunk and of its "data" chunk.
struct TWave {
  std::vector<uint8_t> Format;
  std::shared_ptr<std::vector<uint8_t>> Data = std::make_shared<std::vector<uint8_t>>();
  // Parses a RIFF WAVE file (odd-sized chunks are followed by their pad byte). Raises EWaveError.
  void LoadFromBytes(const std::vector<uint8_t>& riff);
  std::vector<uint8_t> SaveToBytes() const;  // a canonical RIFF WAVE file
};

class TWaveCollection;

class TWaveCollectionItem {
 public:
  explicit TWaveCollectionItem(TWaveCollection* owner) : FOwner(owner) {}
  ~TWaveCollectionItem();

  const std::string& Name() const { return FName; }
  void SetName(const std::string& name);
  TWave Wave;

  bool Looped() const { return FLooped; }
  void SetLooped(bool v);  // a change stops the item first
  int32_t MaxPlayingCount() const { return FMaxPlayingCount; }
  void SetMaxPlayingCount(int32_t v);  // negative becomes 0; a change frees the extra buffers
  int32_t Volume() const { return FVolume; }
  void SetVolume(int32_t hundredthsDb);  // applied to the base buffer at once when initialized
  int32_t Pan = 0;
  int32_t Frequency = 0;

  void Play(bool wait = false);
  void Stop();
  bool Initialized() const { return FDevice != nullptr; }
  void Initialize(ISoundDevice* device) { FDevice = device; }
  void Restore();
  void Finalize();
  // The extra buffers in list order (for tests).
  const std::vector<std::unique_ptr<ISoundBuffer>>& ExtraBuffers() const { return FExtra; }
  ISoundBuffer* BaseBuffer() const { return FBase.get(); }

 private:
  friend class TWaveCollection;
  TWaveCollection* FOwner;
  std::string FName;
  bool FLooped = false;
  int32_t FMaxPlayingCount = 0;
  int32_t FVolume = 0;
  ISoundDevice* FDevice = nullptr;
  std::unique_ptr<ISoundBuffer> FBase;
  std::vector<std::unique_ptr<ISoundBuffer>> FExtra;
};

// The sound list of a wave-list component.
class TWaveCollection {
 public:
  TWaveCollection();
  ~TWaveCollection();
  void LoadFromFile(const std::string& fileName);
  void LoadFromStream(const std::vector<uint8_t>& bytes);
  void SaveToStream(std::vector<uint8_t>& out) const;

  int Count() const { return static_cast<int>(FItems.size()); }
  TWaveCollectionItem& Items(int i);
  TWaveCollectionItem& Add();
  void Clear();
  // Case-insensitive, most recently named wins. Raises EWaveCollectionError "Wave '%s' not found".
  TWaveCollectionItem& Find(const std::string& name);
  int IndexOf(const std::string& name) const;

  // Binds every item to a sound device (nullptr: no device, every item stays silent).
  void Initialize(ISoundDevice* device);
  void Finalize();
  void Restore();
  ISoundDevice* Device() const { return FDevice; }

 private:
  friend class TWaveCollectionItem;
  std::vector<std::unique_ptr<TWaveCollectionItem>> FItems;
  TNameIndex<TWaveCollectionItem> FIndex;
  ISoundDevice* FDevice = nullptr;
};
