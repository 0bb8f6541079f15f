// The recording sound device: call log and simulated playing state.
#include "engine/headless/RecordingSound.h"

#include <algorithm>

// FPolls is copied from the device's FinishAfterPolls when the buffer is made. Play reloads it
// later, so changing FinishAfterPolls affects this buffer's next play.
TRecordingSoundBuffer::TRecordingSoundBuffer(TRecordingSoundDevice& device, int id,
                                             std::shared_ptr<const std::vector<uint8_t>> data)
    : FDevice(&device), FId(id), FData(std::move(data)), FPolls(device.FinishAfterPolls) {}

TRecordingSoundBuffer::~TRecordingSoundBuffer() {
  // FDevice is null only after the device's destructor has run, so there is no log to write to and
  // no Buffers list to leave.
  if (!FDevice) return;
  Log("free");
  auto& v = FDevice->Buffers;
  // Erase-remove drops this pointer from Buffers, so Buffer(Id()) answers nullptr once the buffer
  // is freed.
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void TRecordingSoundBuffer::Log(const std::string& what) {
  if (!FDevice) return;
  std::string line;
  // "free" is the one action logged with the word before the id ("free #3"); every other action
  // reads "#3 <what>".
  if (what == "free") {
    line = "free #";
    line += std::to_string(FId);
  } else {
    line = "#";
    line += std::to_string(FId);
    line += ' ';
    line += what;
  }
  FDevice->Log.push_back(std::move(line));
}

uint32_t TRecordingSoundBuffer::Elapsed() {
  if (!FDevice || !FDevice->Clock || FDevice->BytesPerMs == 0) return 0;
  // Bytes played since FStartMs. For example, start 1000 ms, now 1050 ms and 4 bytes per ms give
  // (1050 - 1000) * 4 = 200.
  return (FDevice->Clock->NowMs() - FStartMs) * FDevice->BytesPerMs;
}

uint32_t TRecordingSoundBuffer::Position() {
  if (!FPlaying) return FPosition;
  uint64_t size = FData ? FData->size() : 0;
  uint64_t pos = uint64_t{FPosition} + Elapsed();
  // A looped play wraps: position 100 plus 250 elapsed over 300 bytes of data gives 350 % 300 =
  // 50. A one-shot play stops at the data size.
  if (FLooped && size > 0) return static_cast<uint32_t>(pos % size);
  return static_cast<uint32_t>(std::min<uint64_t>(pos, size));
}

void TRecordingSoundBuffer::Play(bool looped) {
  Log(looped ? "play looped" : "play once");
  ++PlayCount;
  FLooped = looped;
  FPlaying = true;
  // FPosition is kept, so play resumes from the offset left by Stop, SetPosition or Finish.
  FStartMs = FDevice && FDevice->Clock ? FDevice->Clock->NowMs() : 0;
  FPolls = FDevice ? FDevice->FinishAfterPolls : -1;
}

void TRecordingSoundBuffer::Stop() {
  Log("stop");
  // Position must be read while FPlaying is still true, or it would return the stored offset
  // without the time played.
  FPosition = Position();
  FPlaying = false;
}

void TRecordingSoundBuffer::SetPosition(uint32_t byteOffset) {
  Log("pos " + std::to_string(byteOffset));
  FPosition = byteOffset;
  // Restarting the clock stops time played before the jump from being added to the new offset.
  if (FPlaying) FStartMs = FDevice && FDevice->Clock ? FDevice->Clock->NowMs() : 0;
}

bool TRecordingSoundBuffer::IsPlaying() {
  // Looped plays never end by themselves; only one-shot plays count polls or watch the clock.
  if (!FPlaying || FLooped) return FPlaying;
  // Post-decrement: with FPolls 2, the first two calls only count down (2→1, 1→0) and the third
  // finishes the play. At -1 the test fails, so polling never ends the play.
  if (FPolls >= 0 && FPolls-- == 0) Finish();
  if (FPlaying && FDevice && FDevice->Clock && FDevice->BytesPerMs > 0) {
    uint64_t size = FData ? FData->size() : 0;
    if (uint64_t{FPosition} + Elapsed() >= size) Finish();
  }
  return FPlaying;
}

void TRecordingSoundBuffer::Finish() {
  if (!FPlaying || FLooped) return;
  FPlaying = false;
  // After Finish, Position reports the end of the data, the same value the clock check would
  // reach.
  FPosition = FData ? static_cast<uint32_t>(FData->size()) : 0;
}

void TRecordingSoundBuffer::SetVolume(int32_t v) {
  Log("volume " + std::to_string(v));
  Volume = v;
}

void TRecordingSoundBuffer::SetPan(int32_t v) {
  Log("pan " + std::to_string(v));
  Pan = v;
}

void TRecordingSoundBuffer::SetFrequency(int32_t v) {
  Log("frequency " + std::to_string(v));
  Frequency = v;
}

TRecordingSoundDevice::~TRecordingSoundDevice() {
  // Buffers that outlive the device stop reporting to it.
  for (auto* b : Buffers) b->FDevice = nullptr;
}

std::unique_ptr<ISoundBuffer> TRecordingSoundDevice::CreateBuffer(
    const std::vector<uint8_t>&, std::shared_ptr<const std::vector<uint8_t>> data) {
  // A refused buffer uses no id; only the line "refused" is logged.
  if (RefuseFormats) {
    Log.push_back("refused");
    return nullptr;
  }
  // Ids start at 1 and are never reused, so a freed id stays unknown to Buffer.
  int id = FNextId++;
  std::string line = "new #";
  line += std::to_string(id);
  Log.push_back(std::move(line));
  auto b = std::make_unique<TRecordingSoundBuffer>(*this, id, std::move(data));
  // The caller owns the buffer through the unique_ptr; Buffers keeps a raw pointer that the
  // buffer's destructor removes.
  Buffers.push_back(b.get());
  return b;
}

TRecordingSoundBuffer* TRecordingSoundDevice::Buffer(int id) const {
  for (auto* b : Buffers)
    if (b->Id() == id) return b;
  return nullptr;
}
