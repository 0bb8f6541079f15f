// The software sound mixer: plays sound buffers and a music stream into one 16-bit stereo output.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Platform.h"

// A sound device without any OS code. Buffers made by CreateBuffer are mixed by Mix(), which the
// platform's audio callback calls on its own thread; every buffer call may come from the game
// thread at the same time. Buffers may outlive the mixer (they share its state).
//
// Mapping of the buffer controls:
//   volume  hundredths of a decibel, gain = 10^(v/2000); clamped to [-10000, 0], -10000 is silence
//   pan     hundredths of a decibel taken off the opposite side (positive quietens the left)
//   freq    playback rate in Hz, 0 = the recording's own; clamped to [100, 200000]
// A one-shot buffer that reaches its end stops and rewinds to the start. Stop, and a jump of a
// playing buffer, fade the old sound out over about 1.5 ms instead of cutting it (no click);
// IsPlaying turns false at once.
class TMixer : public ISoundDevice {
 public:
  explicit TMixer(int outputRate = 44100);
  ~TMixer() override;

  // nullptr unless the format block is WAVE_FORMAT_PCM, 8 or 16 bits, mono or stereo.
  std::unique_ptr<ISoundBuffer> CreateBuffer(
      const std::vector<uint8_t>& format, std::shared_ptr<const std::vector<uint8_t>> data) override;

  // A stream mixed under the effects: called from Mix() with an interleaved stereo buffer of
  // `frames` frames, zeroed beforehand, to fill. An empty function removes it.
  void SetMusicSource(std::function<void(int16_t*, int)> source);

  // Renders `frames` interleaved stereo frames at the output rate. Audio thread.
  void Mix(int16_t* out, int frames);

  int OutputRate() const { return FOutputRate; }
  int PlayingCount() const;  // buffers playing now (for tests and diagnostics)

  struct TCore;

 private:
  int FOutputRate;
  std::shared_ptr<TCore> FCore;
};
