// A sound device for tests and the headless runner: it plays nothing, records every call, and
// lets the caller decide when a one-shot play has finished.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Platform.h"

class TRecordingSoundDevice;

// One simulated buffer. A one-shot play ends when Finish is called, after FinishAfterPolls calls
// of IsPlaying, or, with a clock attached to the device, once the play position has run past the
// end of the data at BytesPerMs.
class TRecordingSoundBuffer : public ISoundBuffer {
 public:
  TRecordingSoundBuffer(TRecordingSoundDevice& device, int id,
                        std::shared_ptr<const std::vector<uint8_t>> data);
  ~TRecordingSoundBuffer() override;

  void Play(bool looped) override;
  void Stop() override;
  void SetPosition(uint32_t byteOffset) override;
  bool IsPlaying() override;
  void SetVolume(int32_t hundredthsDb) override;
  void SetPan(int32_t hundredthsDb) override;
  void SetFrequency(int32_t samplesPerSecond) override;

  void Finish();  // a one-shot play reaches its end now
  uint32_t Position();
  int Id() const { return FId; }
  bool Looped() const { return FLooped; }
  int32_t Volume = 0, Pan = 0, Frequency = 0;
  int PlayCount = 0;  // calls of Play
  const std::shared_ptr<const std::vector<uint8_t>>& Data() const { return FData; }

 private:
  friend class TRecordingSoundDevice;
  void Log(const std::string& what);
  uint32_t Elapsed();
  TRecordingSoundDevice* FDevice;
  int FId;
  std::shared_ptr<const std::vector<uint8_t>> FData;
  bool FPlaying = false;
  bool FLooped = false;
  uint32_t FPosition = 0;
  uint32_t FStartMs = 0;
  int FPolls = 0;
};

class TRecordingSoundDevice : public ISoundDevice {
 public:
  ~TRecordingSoundDevice() override;
  std::unique_ptr<ISoundBuffer> CreateBuffer(
      const std::vector<uint8_t>& format,
      std::shared_ptr<const std::vector<uint8_t>> data) override;

  // Every call as one line: "new #3", "#3 play once", "#3 play looped", "#3 stop", "#3 pos 0",
  // "#3 volume -800", "#3 pan 0", "#3 frequency 0", "free #3".
  std::vector<std::string> Log;
  std::vector<TRecordingSoundBuffer*> Buffers;  // alive, in creation order
  TRecordingSoundBuffer* Buffer(int id) const;  // nullptr when freed or unknown

  bool RefuseFormats = false;  // CreateBuffer answers nullptr
  int FinishAfterPolls = -1;   // new buffers: a one-shot play ends after this many IsPlaying calls
  IClock* Clock = nullptr;     // with BytesPerMs: plays end by the clock
  uint32_t BytesPerMs = 0;

 private:
  friend class TRecordingSoundBuffer;
  int FNextId = 1;
};
