// The software mixer: levels, pan, rate, looping, one-shot end, shared data, music and saturation.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "engine/Mixer.h"

namespace {

// Builds the 16-byte little-endian wave format block: tag at 0, channels at 2, sample rate at 4,
// bytes per second at 8, block align at 12 and bits per sample at 14. For example, Fmt(1, 16,
// 44100) gives align 2 and 88200 bytes per second; tag 1 is integer PCM and tag 3 is float.
std::vector<uint8_t> Fmt(int channels, int bits, int rate, int tag = 1) {
  int align = channels * bits / 8;
  std::vector<uint8_t> f(16);
  auto put16 = [&](int at, int v) { f[at] = uint8_t(v); f[at + 1] = uint8_t(v >> 8); };
  // Writes 32 bits as two 16-bit halves, low half first, so the value stays little-endian.
  auto put32 = [&](int at, int v) { put16(at, v & 0xFFFF); put16(at + 2, (v >> 16) & 0xFFFF); };
  put16(0, tag);
  put16(2, channels);
  put32(4, rate);
  put32(8, rate * align);
  put16(12, align);
  put16(14, bits);
  return f;
}

// Packs each sample low byte first, two bytes per sample; 1000 (0x03E8) becomes E8 03.
std::shared_ptr<const std::vector<uint8_t>> Pcm16(const std::vector<int16_t>& samples) {
  auto d = std::make_shared<std::vector<uint8_t>>();
  for (int16_t s : samples) {
    d->push_back(uint8_t(s & 0xFF));
    d->push_back(uint8_t((s >> 8) & 0xFF));
  }
  return d;
}

// The 12345 fill shows up if Mix leaves a value unwritten. The output is interleaved stereo, so
// frame i is left at 2i and right at 2i+1.
std::vector<int16_t> MixFrames(TMixer& m, int frames) {
  std::vector<int16_t> out(frames * 2, 12345);
  m.Mix(out.data(), frames);
  return out;
}

// Output frames until the buffer stops (bounded).
int PlayedLength(TMixer& m, ISoundBuffer& b) {
  // Counts the frames mixed one at a time while the buffer reports playing; the cap of a million
  // keeps a buffer that never stops from hanging the test.
  int n = 0;
  while (b.IsPlaying() && n < 1000000) {
    MixFrames(m, 1);
    ++n;
  }
  return n;
}

TEST(Mixer, VolumeAndPanSetSideLevels) {
  struct Case { int32_t volume, pan; double left, right; };
  // Volume and pan are in hundredths of a decibel, so -600 scales by 10^(-0.3), about 5012 out of
  // 10000. With volume -600 and pan -600 together, the right side takes both cuts.
  const double half = 10000 * std::pow(10.0, -0.3);  // -6 dB, about half amplitude
  const Case cases[] = {
      {0, 0, 10000, 10000},      {-600, 0, half, half},   {-10000, 0, 0, 0},
      {0, 600, half, 10000},     {0, -600, 10000, half},  {0, 10000, 0, 10000},
      {-600, -600, half, half * half / 10000}, {500, 0, 10000, 10000} /* clamped to full */,
  };
  for (const Case& c : cases) {
    TMixer m(44100);
    auto b = m.CreateBuffer(Fmt(1, 16, 44100), Pcm16(std::vector<int16_t>(100, 10000)));
    ASSERT_TRUE(b);
    b->SetVolume(c.volume);
    b->SetPan(c.pan);
    b->Play(false);
    auto out = MixFrames(m, 10);
    // Frame 5 (indices 10 and 11) is read, well past the first frame.
    EXPECT_NEAR(out[10], c.left, 1.0) << c.volume << " " << c.pan;
    EXPECT_NEAR(out[11], c.right, 1.0) << c.volume << " " << c.pan;
  }
}

TEST(Mixer, ReadsEightBitAndStereoFormats) {
  TMixer m(22050);
  // 8-bit samples are unsigned around 128, so 192 is +64, which reads as 64 * 256 = 16384 at 16
  // bits.
  auto d8 = std::make_shared<std::vector<uint8_t>>(50, uint8_t(192));  // unsigned: +64 steps
  auto b8 = m.CreateBuffer(Fmt(1, 8, 22050), d8);
  auto st = m.CreateBuffer(Fmt(2, 16, 22050), Pcm16({1000, -2000, 1000, -2000, 1000, -2000}));
  ASSERT_TRUE(b8 && st);
  b8->Play(false);
  auto out = MixFrames(m, 2);
  EXPECT_EQ(out[0], 64 * 256);
  EXPECT_EQ(out[1], 64 * 256);
  b8->Stop();
  // Mixing 100 frames lets the stopped 8-bit sound fade out, so only the stereo buffer is heard
  // next.
  MixFrames(m, 100);  // let the stopped sound fade away
  st->Play(false);
  out = MixFrames(m, 2);
  EXPECT_EQ(out[0], 1000);
  EXPECT_EQ(out[1], -2000);
}

TEST(Mixer, RejectsFormatsItCannotPlay) {
  TMixer m;
  auto data = Pcm16({1, 2, 3, 4});
  EXPECT_FALSE(m.CreateBuffer(Fmt(1, 32, 44100, 3), data));  // IEEE float
  EXPECT_FALSE(m.CreateBuffer(Fmt(1, 24, 44100), data));
  EXPECT_FALSE(m.CreateBuffer(Fmt(3, 16, 44100), data));
  EXPECT_FALSE(m.CreateBuffer(Fmt(1, 16, 0), data));
  EXPECT_FALSE(m.CreateBuffer(std::vector<uint8_t>(10, 1), data));
  EXPECT_FALSE(m.CreateBuffer(Fmt(1, 16, 44100), nullptr));
  EXPECT_TRUE(m.CreateBuffer(Fmt(1, 16, 44100), std::make_shared<std::vector<uint8_t>>()));
}

// A 22050 Hz source in a 44100 Hz mixer advances half a sample per frame. Output frame 1 (index 2)
// lies halfway between 0 and 100, giving 50.
TEST(Mixer, RateChangesLengthAndInterpolatesLinearly) {
  TMixer m(44100);
  std::vector<int16_t> ramp(100);
  for (int i = 0; i < 100; ++i) ramp[i] = int16_t(i * 100);
  auto b = m.CreateBuffer(Fmt(1, 16, 22050), Pcm16(ramp));
  b->Play(false);
  auto out = MixFrames(m, 4);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[2], 50);  // halfway between the first two recorded samples
  EXPECT_EQ(out[4], 100);
  EXPECT_EQ(out[6], 150);
  b->SetPosition(0);
  // The 100 samples at half a step each last 200 frames. The later SetFrequency(0) is expected to
  // return to the buffer's own rate, so it also lasts 200.
  EXPECT_EQ(PlayedLength(m, *b), 200);  // own rate: 22050 Hz into 44100 Hz lasts twice as long
  b->SetFrequency(44100);
  b->Play(false);
  EXPECT_EQ(PlayedLength(m, *b), 100);
  b->SetFrequency(88200);
  b->Play(false);
  EXPECT_EQ(PlayedLength(m, *b), 50);
  b->SetFrequency(0);
  b->Play(false);
  EXPECT_EQ(PlayedLength(m, *b), 200);
}

TEST(Mixer, OneShotEndsAndStopKeepsPosition) {
  TMixer m(44100);
  std::vector<int16_t> ramp(10);
  for (int i = 0; i < 10; ++i) ramp[i] = int16_t((i + 1) * 100);
  auto b = m.CreateBuffer(Fmt(1, 16, 44100), Pcm16(ramp));
  EXPECT_FALSE(b->IsPlaying());
  b->Play(false);
  auto out = MixFrames(m, 3);
  // Index 4 is frame 2, which holds the third sample, 300.
  EXPECT_EQ(out[4], 300);
  b->Stop();
  EXPECT_FALSE(b->IsPlaying());
  out = MixFrames(m, 100);  // the stopped sound fades out from where it was, then silence
  // The first faded frame still starts from sample 3 (400) and then drops below the ramp it would
  // have followed.
  EXPECT_EQ(out[0], 400);
  for (int i = 1; i < 7; ++i) EXPECT_LT(out[2 * i], (i + 4) * 100) << i;
  EXPECT_EQ(out[2 * 99], 0);
  b->Play(false);
  EXPECT_EQ(MixFrames(m, 1)[0], 400);  // went on where it stopped
  b->Stop();
  MixFrames(m, 100);
  // Positions count bytes: a mono 16-bit frame is 2 bytes, so byte 4 is frame 2.
  b->SetPosition(2 * 2);  // bytes: frame 2
  b->Play(false);
  EXPECT_EQ(MixFrames(m, 1)[0], 300);
  // Samples 3 to 9 (400 to 1000) fill indices 0 to 6 of this mix; frame 7 is past the end, so it
  // is silent.
  out = MixFrames(m, 10);  // frames 3..9 then silence
  EXPECT_EQ(out[2 * 6], 1000);
  EXPECT_EQ(out[2 * 7], 0);
  EXPECT_FALSE(b->IsPlaying());
  b->Play(false);  // a finished one-shot starts again from the beginning
  EXPECT_EQ(MixFrames(m, 1)[0], 100);
}

TEST(Mixer, StopAndJumpFadeInsteadOfCutting) {
  TMixer m(44100);
  auto b = m.CreateBuffer(Fmt(1, 16, 44100), Pcm16(std::vector<int16_t>(1000, 16000)));
  b->Play(true);
  MixFrames(m, 10);
  b->Stop();
  auto out = MixFrames(m, 100);
  EXPECT_GT(out[0], 15000);   // the stopped sound goes on for a moment,
  EXPECT_GT(out[2 * 30], 0);
  for (int i = 1; i < 100; ++i) {
    ASSERT_LE(out[2 * i], out[2 * i - 2]) << i;         // falls steadily,
    // Each step of the fade may fall by at most 300 and must never rise.
    ASSERT_LE(out[2 * i - 2] - out[2 * i], 300) << i;  // in small steps,
  }
  EXPECT_EQ(out[2 * 80], 0);  // and is gone within a couple of milliseconds
  EXPECT_EQ(m.PlayingCount(), 0);

  // Restarting a playing sound (what a looped item's Play does) cross-fades instead of jumping.
  std::vector<int16_t> rising(1000);
  for (int i = 0; i < 1000; ++i) rising[i] = int16_t(i * 10);
  auto r = m.CreateBuffer(Fmt(1, 16, 44100), Pcm16(rising));
  r->Play(true);
  // Frame 499 of a 10-per-sample ramp is 4990, the level the restart must join without a jump.
  int16_t last = MixFrames(m, 500)[2 * 499];  // 4990
  r->Stop();
  r->SetPosition(0);
  r->Play(true);
  out = MixFrames(m, 100);
  EXPECT_LE(std::abs(out[0] - last), 200);
  for (int i = 1; i < 100; ++i) ASSERT_LE(std::abs(out[2 * i] - out[2 * i - 2]), 200) << i;
  // After 100 frames only the restarted sound is left, and it sits at sample 99, which is 990.
  EXPECT_EQ(out[2 * 99], 990);  // only the restarted sound is left
}

TEST(Mixer, LoopedPlaybackWraps) {
  TMixer m(44100);
  auto b = m.CreateBuffer(Fmt(1, 16, 44100), Pcm16({100, 200, 300, 400}));
  b->Play(true);
  auto out = MixFrames(m, 1000);
  EXPECT_TRUE(b->IsPlaying());
  // With a loop, frame i repeats sample i mod 4, so 1000 frames walk the four values 250 times.
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(out[2 * i], (i % 4 + 1) * 100) << i;
}

TEST(Mixer, BuffersSharingDataPlayIndependently) {
  TMixer m(44100);
  auto data = Pcm16(std::vector<int16_t>(1000, 3000));
  auto a = m.CreateBuffer(Fmt(1, 16, 44100), data);
  auto b = m.CreateBuffer(Fmt(1, 16, 44100), data);
  a->Play(false);
  b->Play(false);
  // Both buffers add 3000 each to the same frame, giving 6000.
  EXPECT_EQ(MixFrames(m, 10)[0], 6000);
  EXPECT_EQ(m.PlayingCount(), 2);
  b->Stop();
  EXPECT_EQ(MixFrames(m, 100)[2 * 99], 3000);  // once the stopped one has faded
  b.reset();  // destroying one leaves the other and the shared data intact
  EXPECT_EQ(MixFrames(m, 10)[0], 3000);
  // 1000 samples at 2 bytes each are 2000 bytes, still whole after one buffer is gone.
  EXPECT_EQ(data->size(), 2000u);
}

TEST(Mixer, MusicIsMixedInAndTheSumSaturates) {
  TMixer m(44100);
  m.SetMusicSource([](int16_t* buf, int frames) {
    for (int i = 0; i < frames * 2; ++i) buf[i] = i % 2 ? -30000 : 1000;
  });
  auto out = MixFrames(m, 4);
  EXPECT_EQ(out[0], 1000);
  // Music alone at -30000 comes out softened toward zero, but it stays between the two bounds and
  // does not wrap.
  EXPECT_GT(out[1], -30000);  // above the knee: bent toward zero a little, never wrapped
  EXPECT_LT(out[1], -24576);
  auto b = m.CreateBuffer(Fmt(1, 16, 44100), Pcm16(std::vector<int16_t>(100, -30000)));
  b->Play(false);
  out = MixFrames(m, 4);
  EXPECT_LT(out[1], -32000);  // -60000 saturates toward full scale, no wrap-around
  EXPECT_GE(out[1], -32767);
  // 1000 from the music plus -30000 from the buffer gives -29000, which comes out bent toward zero
  // but still below -24576.
  EXPECT_LT(out[0], -24576);  // 1000 - 30000
  m.SetMusicSource(nullptr);
  b->Stop();
  EXPECT_EQ(MixFrames(m, 100)[2 * 99], 0);
}

TEST(Mixer, SaturationIsMonotonicAndBounded) {
  TMixer m(44100);
  int16_t previous = -32768;
  // Two equal buffers sum to 2v, sweeping -64000 to 64000 in steps of 500. The output must never
  // decrease and never go below -32767.
  for (int v = -32000; v <= 32000; v += 250) {
    auto a = m.CreateBuffer(Fmt(1, 16, 44100), Pcm16({int16_t(v)}));
    auto b = m.CreateBuffer(Fmt(1, 16, 44100), Pcm16({int16_t(v)}));
    a->Play(false);
    b->Play(false);
    int16_t o = MixFrames(m, 1)[0];
    ASSERT_GE(o, previous) << v;
    ASSERT_GE(o, -32767);
    previous = o;
  }
}

TEST(Mixer, GameThreadCallsRaceTheAudioThreadSafely) {
  TMixer m(44100);
  auto data = Pcm16(std::vector<int16_t>(300, 1000));
  std::atomic<bool> done{false};
  // The audio thread keeps mixing 256 stereo frames into 512 samples while the game thread changes
  // buffers and the music source.
  std::thread audio([&] {
    std::vector<int16_t> out(512);
    while (!done) m.Mix(out.data(), 256);
  });
  for (int i = 0; i < 2000; ++i) {
    auto b = m.CreateBuffer(Fmt(1, 16, 22050), data);
    b->SetVolume(-(i % 1000));
    // i = 0 gives frequency 0, which the rate test expects to mean the buffer's own rate.
    b->SetFrequency(i * 10);
    b->Play(i % 2 == 0);
    (void)b->IsPlaying();
    // This music source writes only the last sample of each block.
    if (i % 3 == 0) m.SetMusicSource([](int16_t* p, int n) { p[2 * n - 1] = 1; });
  }
  done = true;
  audio.join();
  // Each buffer is released at the end of its loop pass, and the test expects nothing left playing
  // once all 2000 are gone.
  EXPECT_EQ(m.PlayingCount(), 0);
}

}  // namespace
