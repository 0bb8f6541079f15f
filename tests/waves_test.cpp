// Sound-effect playback: buffer reuse and recycling, looped play, volume, and the device binding.
#include "engine/Waves.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/headless/RecordingSound.h"
#include "engine/headless/VirtualClock.h"

namespace {

using TLog = std::vector<std::string>;

struct WaveFixture : ::testing::Test {
  TRecordingSoundDevice Device;
  TWaveCollection Waves;
  TWaveCollectionItem* Item = nullptr;

  void SetUp() override {
    Item = &Waves.Add();
    Item->SetName("Ham1");
    Item->Wave.Format = {1, 0, 1, 0};
    Item->Wave.Data->assign(1000, 0x80);
  }
  void Bind() {
    Waves.Initialize(&Device);
    Waves.Restore();
    Device.Log.clear();
  }
  std::vector<int> ExtraIds() {
    std::vector<int> ids;
    for (auto& b : Item->ExtraBuffers())
      ids.push_back(static_cast<TRecordingSoundBuffer*>(b.get())->Id());
    return ids;
  }
  TLog Take() {
    TLog l = std::move(Device.Log);
    Device.Log.clear();
    return l;
  }
};

}  // namespace

TEST_F(WaveFixture, NothingHappensBeforeInitialisation) {
  Item->Play();
  Item->Stop();
  Item->SetVolume(-800);  // stored for later
  Item->SetMaxPlayingCount(-5);
  EXPECT_EQ(Item->MaxPlayingCount(), 0);
  EXPECT_TRUE(Device.Log.empty());
  EXPECT_EQ(Item->BaseBuffer(), nullptr);

  Item->Pan = -300;
  Item->Frequency = 22050;
  Waves.Initialize(&Device);
  EXPECT_TRUE(Item->Initialized());
  Waves.Restore();
  EXPECT_EQ(Take(), (TLog{"new #1", "#1 frequency 22050", "#1 pan -300", "#1 volume -800"}));
  Item->SetVolume(-100);  // now applied at once
  EXPECT_EQ(Take(), TLog{"#1 volume -100"});
  Item->Stop();  // never played: only stops the idle base buffer
  EXPECT_EQ(Take(), TLog{"#1 stop"});
}

TEST_F(WaveFixture, OneShotsUseExtraBuffersSharingTheData) {
  Bind();
  Item->Pan = 200;
  Item->Play();
  EXPECT_EQ(Take(), (TLog{"new #2", "#2 stop", "#2 pos 0", "#2 frequency 0", "#2 pan 200",
                          "#2 volume 0", "#2 play once"}));
  EXPECT_EQ(Device.Buffer(2)->Data(), Item->Wave.Data);
  EXPECT_EQ(Device.Buffer(1)->PlayCount, 0);  // the base buffer is only for looped play
}

TEST_F(WaveFixture, UnlimitedBurstMakesOneBufferPerOverlapAndReusesFinishedOnes) {
  Bind();
  for (int i = 0; i < 3; ++i) Item->Play();
  EXPECT_EQ(ExtraIds(), (std::vector<int>{2, 3, 4}));
  Device.Buffer(3)->Finish();
  Item->Play();  // the first finished buffer in list order
  EXPECT_EQ(ExtraIds(), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(Device.Buffer(3)->PlayCount, 2);
  Item->Play();  // all busy again: a new one
  EXPECT_EQ(ExtraIds(), (std::vector<int>{2, 3, 4, 5}));
}

TEST_F(WaveFixture, LimitRecyclesTheOldestInstance) {
  Item->SetMaxPlayingCount(2);
  Bind();
  Item->Play();
  Item->Play();
  Take();
  Item->Play();  // both busy: the one started first starts over and becomes the newest
  EXPECT_EQ(ExtraIds(), (std::vector<int>{3, 2}));
  EXPECT_EQ(Take(), (TLog{"#2 stop", "#2 pos 0", "#2 frequency 0", "#2 pan 0", "#2 volume 0",
                          "#2 play once"}));
  Item->Play();
  EXPECT_EQ(ExtraIds(), (std::vector<int>{2, 3}));
  Device.Buffer(3)->Finish();
  Item->Play();  // a finished one is taken in place, without reordering
  EXPECT_EQ(ExtraIds(), (std::vector<int>{2, 3}));
  EXPECT_EQ(Device.Buffer(3)->PlayCount, 3);

  Item->SetMaxPlayingCount(2);  // unchanged: buffers stay
  EXPECT_EQ(Item->ExtraBuffers().size(), 2u);
  Item->SetMaxPlayingCount(1);
  EXPECT_TRUE(Item->ExtraBuffers().empty());
  EXPECT_EQ(Device.Buffer(2), nullptr);
}

TEST_F(WaveFixture, LoopedPlayRestartsTheBaseBuffer) {
  Item->SetLooped(true);
  Bind();
  Item->Play(true);  // waiting is ignored for looped play
  Item->Play();
  EXPECT_EQ(Take(), (TLog{"#1 stop", "#1 pos 0", "#1 play looped", "#1 stop", "#1 pos 0",
                          "#1 play looped"}));
  EXPECT_TRUE(Device.Buffer(1)->IsPlaying());
  EXPECT_TRUE(Item->ExtraBuffers().empty());
  Item->SetLooped(true);  // no change: keeps playing
  EXPECT_TRUE(Device.Buffer(1)->IsPlaying());
  Item->SetLooped(false);  // a change stops it first
  EXPECT_FALSE(Device.Buffer(1)->IsPlaying());
  EXPECT_FALSE(Item->Looped());
}

TEST_F(WaveFixture, StopStopsEveryInstance) {
  Bind();
  Item->Play();
  Item->Play();
  Item->Stop();
  for (auto* b : Device.Buffers) EXPECT_FALSE(b->IsPlaying()) << b->Id();
}

TEST_F(WaveFixture, WaitPollsUntilTheInstanceHasEnded) {
  Device.FinishAfterPolls = 3;
  Bind();
  Item->Play(true);
  EXPECT_FALSE(Device.Buffer(2)->IsPlaying());
}

TEST_F(WaveFixture, PlaysEndByTheByteClock) {
  TVirtualClock clock(500);
  Device.Clock = &clock;
  Device.BytesPerMs = 10;  // 1000 bytes last 100 ms
  Bind();
  Item->Play();
  clock.Advance(60);
  EXPECT_EQ(Device.Buffer(2)->Position(), 600u);
  Item->Play();
  EXPECT_EQ(ExtraIds(), (std::vector<int>{2, 3}));
  clock.Advance(40);
  EXPECT_FALSE(Device.Buffer(2)->IsPlaying());
  EXPECT_TRUE(Device.Buffer(3)->IsPlaying());
  Item->Play();
  EXPECT_EQ(ExtraIds(), (std::vector<int>{2, 3}));
  EXPECT_EQ(Device.Buffer(2)->Position(), 0u);
}

TEST_F(WaveFixture, SilentCases) {
  TWaveCollectionItem& empty = Waves.Add();
  empty.SetName("Empty");
  Device.RefuseFormats = false;
  Waves.Initialize(&Device);
  Waves.Restore();
  EXPECT_EQ(empty.BaseBuffer(), nullptr);  // no samples: nothing is made
  empty.Play();
  EXPECT_TRUE(empty.ExtraBuffers().empty());

  // A format the device refuses leaves the item silent.
  Waves.Finalize();
  EXPECT_FALSE(Item->Initialized());
  EXPECT_EQ(Item->Wave.Data->size(), 1000u);  // the recording stays
  Device.RefuseFormats = true;
  Waves.Initialize(&Device);
  Waves.Restore();
  EXPECT_EQ(Item->BaseBuffer(), nullptr);
  Item->Play();
  EXPECT_TRUE(Item->ExtraBuffers().empty());

  // No device at all: every item stays uninitialised.
  Waves.Initialize(nullptr);
  Waves.Restore();
  EXPECT_FALSE(Item->Initialized());
  Item->Play();
}

TEST_F(WaveFixture, FinalizeFreesEveryBuffer) {
  Bind();
  Item->Play();
  Item->Play();
  Take();
  Waves.Finalize();
  EXPECT_TRUE(Device.Buffers.empty());
  EXPECT_EQ(Take(), (TLog{"free #2", "free #3", "free #1"}));
  Item->Play();
  EXPECT_TRUE(Device.Log.empty());
}

TEST_F(WaveFixture, RestoreLoadsTheRecordingAgain) {
  Bind();
  Item->Play();
  auto replaced = std::make_shared<std::vector<uint8_t>>(500, 0x40);
  Item->Wave.Data = replaced;
  Waves.Restore();
  EXPECT_TRUE(Item->ExtraBuffers().empty());  // instances of the old recording are gone
  Item->Play();
  ASSERT_EQ(Item->ExtraBuffers().size(), 1u);
  EXPECT_EQ(static_cast<TRecordingSoundBuffer*>(Item->ExtraBuffers()[0].get())->Data(), replaced);
  EXPECT_EQ(static_cast<TRecordingSoundBuffer*>(Item->BaseBuffer())->Data(), replaced);
}
