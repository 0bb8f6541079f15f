// The SDL audio output: the mixer runs in the device callback; with no device the game runs silent.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "../TestSystem.h"
#include "engine/sdl/SdlAudio.h"

namespace {

std::vector<uint8_t> MonoFormat(int rate) {
  std::vector<uint8_t> f = {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 16, 0};
  for (int i = 0; i < 4; ++i) {
    f[4 + i] = uint8_t(rate >> (8 * i));
    f[8 + i] = uint8_t((rate * 2) >> (8 * i));
  }
  return f;
}

TEST(SdlAudio, DeviceCallbackRunsTheMixer) {
  SetEnv("SDL_AUDIODRIVER", "dummy");
  TSdlSound sound;
  ASSERT_TRUE(sound.HasOutput()) << sound.Error();
  ISoundDevice* device = sound.SoundDevice();
  ASSERT_NE(device, nullptr);
  ASSERT_NE(sound.MusicPlayer(), nullptr);
  // A tenth of a second of sound: the callback has to consume it for the one-shot to end.
  auto data = std::make_shared<std::vector<uint8_t>>(4410 * 2, uint8_t(0x10));
  auto buffer = device->CreateBuffer(MonoFormat(44100), data);
  ASSERT_TRUE(buffer);
  buffer->Play(false);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (buffer->IsPlaying() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(buffer->IsPlaying());
}

TEST(SdlAudio, NoDeviceMeansSilentButWorkingMusicCalls) {
  SetEnv("SDL_AUDIODRIVER", "no-such-driver");
  TSdlSound sound;
  EXPECT_FALSE(sound.HasOutput());
  EXPECT_EQ(sound.SoundDevice(), nullptr);
  EXPECT_FALSE(sound.Error().empty());
  ASSERT_NE(sound.MusicPlayer(), nullptr);
  EXPECT_EQ(sound.MusicPlayer()->SongLoadFromFile("/no/such/module.xm"), 0u);
  SetEnv("SDL_AUDIODRIVER", "dummy");
}

}  // namespace
