// The software sound mixer: PCM voices with volume, pan and rate, a music stream, soft saturation.
#include "engine/Mixer.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

constexpr int32_t KMinVolume = -10000;  // silence, as on the original sound API
constexpr int32_t KMinFrequency = 100;
constexpr int32_t KMaxFrequency = 200000;
constexpr uint64_t KOne = uint64_t(1) << 32;  // 1.0 in the 32.32 frame position
constexpr int KDeclickFrames = 64;            // fade-out of a stopped sound, about 1.5 ms

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24)); }

float DbGain(int32_t hundredthsDb) {
  if (hundredthsDb <= KMinVolume) return 0.0f;
  return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

// Linear up to the knee, then bends smoothly (same slope at the knee) toward full scale.
inline int16_t Saturate(float x) {
  constexpr float knee = 24576.0f, room = 32767.0f - knee;
  float a = std::fabs(x);
  if (a > knee) a = knee + room * std::tanh((a - knee) / room);
  float y = x < 0 ? -a : a;
  return static_cast<int16_t>(std::lrintf(y));
}

}  // namespace

// One playable instance: read-only format and data, plus its own position and controls.
struct TVoice {
  std::shared_ptr<const std::vector<uint8_t>> Data;
  int Channels = 1;
  int Bits = 16;
  int Rate = 44100;
  uint32_t BlockAlign = 2;
  uint64_t Frames = 0;

  uint64_t Pos = 0;  // 32.32 frames
  bool Playing = false;
  bool Looped = false;
  int32_t Volume = 0, Pan = 0, Frequency = 0;
  float GainL = 1.0f, GainR = 1.0f;
  uint64_t Step = KOne;
  bool TailActive = false;  // the fading remainder of a stopped sound
  uint64_t TailPos = 0;
  float TailRamp = 0.0f;

  float Sample(uint64_t frame, int channel) const {
    const uint8_t* p = Data->data() + frame * BlockAlign + channel * (Bits / 8);
    if (Bits == 8) return static_cast<float>((int(p[0]) - 128) * 256);
    return static_cast<float>(int16_t(Le16(p)));
  }

  void UpdateGains() {
    float g = DbGain(Volume);
    GainL = Pan > 0 ? g * DbGain(-Pan) : g;
    GainR = Pan < 0 ? g * DbGain(Pan) : g;
  }

  void UpdateStep(int outputRate) {
    int64_t rate = Frequency == 0 ? Rate : std::clamp(Frequency, KMinFrequency, KMaxFrequency);
    Step = (static_cast<uint64_t>(rate) << 32) / static_cast<uint64_t>(outputRate);
  }

  // Adds frames from `pos` with a gain ramp (1 = as is) falling by `rampStep` a frame; false once
  // a one-shot has run off its end.
  bool Render(uint64_t& pos, float* acc, int frames, float& ramp, float rampStep) const {
    const uint64_t end = Frames << 32;
    const bool stereo = Channels == 2;
    for (int i = 0; i < frames && ramp > 0; ++i) {
      uint64_t idx = pos >> 32;
      float frac = static_cast<float>(pos & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
      uint64_t next = idx + 1 < Frames ? idx + 1 : (Looped ? 0 : idx);
      float l0 = Sample(idx, 0), l1 = Sample(next, 0);
      float l = l0 + (l1 - l0) * frac, r = l;
      if (stereo) {
        float r0 = Sample(idx, 1), r1 = Sample(next, 1);
        r = r0 + (r1 - r0) * frac;
      }
      acc[2 * i] += l * GainL * ramp;
      acc[2 * i + 1] += r * GainR * ramp;
      ramp -= rampStep;
      pos += Step;
      if (pos >= end) {
        if (!Looped) return false;
        pos %= end;
      }
    }
    return true;
  }

  void MixInto(float* acc, int frames) {
    if (Playing) {
      float full = 1.0f;
      if (!Render(Pos, acc, frames, full, 0.0f)) {
        Playing = false;
        Pos = 0;
      }
    }
    if (TailActive && (!Render(TailPos, acc, frames, TailRamp, 1.0f / KDeclickFrames) || TailRamp <= 0))
      TailActive = false;
  }

  // A stop or a jump fades the old sound out over a millisecond or two instead of cutting it.
  void StartTail() {
    if (!Playing) return;
    TailPos = Pos;
    TailRamp = 1.0f;
    TailActive = true;
  }
};

struct TMixer::TCore {
  int OutputRate = 44100;
  std::mutex VoiceLock;  // guards Voices and every voice's fields
  std::vector<TVoice*> Voices;
  std::mutex MusicLock;  // guards Music; separate so a slow renderer never blocks buffer calls
  std::function<void(int16_t*, int)> Music;
  // Scratch of the audio thread.
  std::vector<float> Acc;
  std::vector<int16_t> MusicBuf;
};

namespace {

// A buffer handed to the game: owns its voice, registered with the mixer while it lives.
class TMixerBuffer : public ISoundBuffer {
 public:
  TMixerBuffer(std::shared_ptr<TMixer::TCore> core, std::unique_ptr<TVoice> voice)
      : FCore(std::move(core)), FVoice(std::move(voice)) {
    std::lock_guard<std::mutex> lock(FCore->VoiceLock);
    FCore->Voices.push_back(FVoice.get());
  }
  ~TMixerBuffer() override {
    std::lock_guard<std::mutex> lock(FCore->VoiceLock);
    auto& v = FCore->Voices;
    v.erase(std::remove(v.begin(), v.end(), FVoice.get()), v.end());
  }

  void Play(bool looped) override {
    std::lock_guard<std::mutex> lock(FCore->VoiceLock);
    FVoice->Looped = looped;
    FVoice->Playing = FVoice->Frames > 0;
  }
  void Stop() override {
    std::lock_guard<std::mutex> lock(FCore->VoiceLock);
    FVoice->StartTail();
    FVoice->Playing = false;
  }
  void SetPosition(uint32_t byteOffset) override {
    std::lock_guard<std::mutex> lock(FCore->VoiceLock);
    uint64_t frame = std::min<uint64_t>(byteOffset / FVoice->BlockAlign, FVoice->Frames);
    FVoice->StartTail();
    FVoice->Pos = frame >= FVoice->Frames ? 0 : frame << 32;
  }
  bool IsPlaying() override {
    std::lock_guard<std::mutex> lock(FCore->VoiceLock);
    return FVoice->Playing;
  }
  void SetVolume(int32_t hundredthsDb) override {
    std::lock_guard<std::mutex> lock(FCore->VoiceLock);
    FVoice->Volume = std::clamp(hundredthsDb, KMinVolume, 0);
    FVoice->UpdateGains();
  }
  void SetPan(int32_t hundredthsDb) override {
    std::lock_guard<std::mutex> lock(FCore->VoiceLock);
    FVoice->Pan = std::clamp(hundredthsDb, KMinVolume, -KMinVolume);
    FVoice->UpdateGains();
  }
  void SetFrequency(int32_t samplesPerSecond) override {
    std::lock_guard<std::mutex> lock(FCore->VoiceLock);
    FVoice->Frequency = samplesPerSecond;
    FVoice->UpdateStep(FCore->OutputRate);
  }

 private:
  std::shared_ptr<TMixer::TCore> FCore;
  std::unique_ptr<TVoice> FVoice;
};

}  // namespace

TMixer::TMixer(int outputRate) : FOutputRate(outputRate > 0 ? outputRate : 44100), FCore(std::make_shared<TCore>()) {
  FCore->OutputRate = FOutputRate;
}

TMixer::~TMixer() = default;

std::unique_ptr<ISoundBuffer> TMixer::CreateBuffer(const std::vector<uint8_t>& format,
                                                   std::shared_ptr<const std::vector<uint8_t>> data) {
  if (format.size() < 16 || !data) return nullptr;
  const uint8_t* f = format.data();
  uint16_t tag = Le16(f), channels = Le16(f + 2), bits = Le16(f + 14);
  uint32_t rate = Le32(f + 4);
  if (tag != 1 || (channels != 1 && channels != 2) || (bits != 8 && bits != 16)) return nullptr;
  if (rate < 1 || rate > 1000000) return nullptr;

  auto voice = std::make_unique<TVoice>();
  voice->Channels = channels;
  voice->Bits = bits;
  voice->Rate = static_cast<int>(rate);
  voice->BlockAlign = channels * bits / 8u;  // computed: a wrong stored value must not misread data
  // Cap the length so the 32.32 position cannot overflow; no real effect comes near it.
  voice->Frames = std::min<uint64_t>(data->size() / voice->BlockAlign, uint64_t(1) << 31);
  voice->Data = std::move(data);
  voice->UpdateGains();
  voice->UpdateStep(FOutputRate);
  return std::make_unique<TMixerBuffer>(FCore, std::move(voice));
}

void TMixer::SetMusicSource(std::function<void(int16_t*, int)> source) {
  std::lock_guard<std::mutex> lock(FCore->MusicLock);
  FCore->Music = std::move(source);
}

int TMixer::PlayingCount() const {
  std::lock_guard<std::mutex> lock(FCore->VoiceLock);
  return static_cast<int>(std::count_if(FCore->Voices.begin(), FCore->Voices.end(),
                                        [](const TVoice* v) { return v->Playing; }));
}

void TMixer::Mix(int16_t* out, int frames) {
  if (frames <= 0) return;
  TCore& c = *FCore;
  const size_t n = static_cast<size_t>(frames) * 2;
  c.Acc.assign(n, 0.0f);
  {
    std::lock_guard<std::mutex> lock(c.MusicLock);
    if (c.Music) {
      c.MusicBuf.assign(n, 0);
      c.Music(c.MusicBuf.data(), frames);
      for (size_t i = 0; i < n; ++i) c.Acc[i] = c.MusicBuf[i];
    }
  }
  {
    std::lock_guard<std::mutex> lock(c.VoiceLock);
    for (TVoice* v : c.Voices)
      if (v->Playing || v->TailActive) v->MixInto(c.Acc.data(), frames);
  }
  for (size_t i = 0; i < n; ++i) out[i] = Saturate(c.Acc[i]);
}
