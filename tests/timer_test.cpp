// Frame timer arithmetic, message timer scheduling and the handler dispatcher.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/DXTimer.h"
#include "engine/Errors.h"
#include "engine/headless/VirtualClock.h"

namespace {

struct TBoxShell : IShell {
  struct TBox {
    std::string Text, Caption;
    TMsgIcon Icon;
  };
  std::vector<TBox> Boxes;
  bool MessageBox(const std::string& t, const std::string& c, TMsgIcon i) override {
    Boxes.push_back({t, c, i});
    return true;
  }
  void OpenURL(const std::string&) override {}
  bool FileExists(const std::string&) override { return false; }
  void SetCursorVisible(bool) override {}
  bool CursorVisible() override { return true; }
  void GetCursorPos(int& x, int& y) override { x = y = 0; }
  void SetCursorPos(int, int) override {}
  bool CapsLock() override { return false; }
  void PostKeyUp(uint16_t) override {}
  void CloseWindow() override {}
};

struct TimerFixture : ::testing::Test {
  TVirtualClock Clock{1000};
  TBoxShell Shell;
  TApplication App{Clock, &Shell};
  std::vector<std::string> Log;
};

// A frame timer with interval 20, started at the current time, logging its lag counts.
struct FrameFixture : TimerFixture {
  TDXTimer Timer{App};
  std::vector<int32_t> Lags;
  void SetUp() override {
    Timer.SetInterval(20);
    Timer.OnTimer = [this](TDXTimer&, int32_t lag) { Lags.push_back(lag); };
    Timer.Loaded();
  }
};

}  // namespace

TEST(DXTimerLag, TickAfterElapsedTime) {
  struct TCase {
    uint32_t Interval, Start, Elapsed;
    int32_t Lag;
  };  // Lag 0: no call
  const TCase cases[] = {
      {20, 1000, 45, 2},        {20, 1000, 19, 0}, {20, 1000, 20, 1}, {20, 1000, 39, 1},
      {0, 1000, 7, 7},          {0, 1000, 0, 1},   {1000, 0, 999, 0}, {1000, 0, 2500, 2},
      {20, 0xFFFFFFF0u, 30, 1},  // the 32-bit clock wraps between the ticks
  };
  for (const TCase& c : cases) {
    TVirtualClock clock(c.Start);
    TApplication app(clock);
    TDXTimer timer(app);
    timer.SetInterval(c.Interval);
    std::vector<int32_t> lags;
    timer.OnTimer = [&](TDXTimer& sender, int32_t lag) {
      EXPECT_EQ(&sender, &timer);
      lags.push_back(lag);
    };
    timer.Loaded();
    clock.Advance(c.Elapsed);
    app.RunDue();
    SCOPED_TRACE(testing::Message() << "interval " << c.Interval << " elapsed " << c.Elapsed);
    if (c.Lag == 0)
      EXPECT_TRUE(lags.empty());
    else
      EXPECT_EQ(lags, std::vector<int32_t>{c.Lag});
  }
}

TEST_F(FrameFixture, LastTickIsTheFiringTimeNotTheSchedule) {
  Clock.Advance(45);  // fires at 1045 with lag 2
  App.RunDue();
  Clock.Advance(19);  // 1064: only 19 since the last tick
  App.RunDue();
  EXPECT_EQ(App.MsUntilNextDue(), 1);
  Clock.Advance(1);
  App.RunDue();
  App.RunDue();  // same instant: nothing more
  EXPECT_EQ(Lags, (std::vector<int32_t>{2, 1}));
}

TEST_F(FrameFixture, FramesPerSecondOverOneSecondWindows) {
  for (int i = 0; i < 49; ++i) {
    Clock.Advance(20);
    App.RunDue();
  }
  EXPECT_EQ(Timer.FramesPerSecond(), 0);  // 980 ms: the window is not full yet
  Clock.Advance(20);
  App.RunDue();
  EXPECT_EQ(Timer.FramesPerSecond(), 50);
  // Next window: 4 frames 300 ms apart, measured over 1200 ms -> 3.33 -> 3.
  for (int i = 0; i < 4; ++i) {
    Clock.Advance(300);
    App.RunDue();
  }
  EXPECT_EQ(Timer.FramesPerSecond(), 3);
  // 5 frames over 2000 ms = 2.5, rounded to the even neighbour.
  for (int i = 0; i < 5; ++i) {
    Clock.Advance(i == 4 ? 1200 : 200);
    App.RunDue();
  }
  EXPECT_EQ(Timer.FramesPerSecond(), 2);
}

TEST_F(FrameFixture, ActiveOnlyUnhooksWhileInactive) {
  int activations = 0, deactivations = 0;
  Timer.OnActivate = [&](TDXTimer&) { ++activations; };
  Timer.OnDeactivate = [&](TDXTimer&) { ++deactivations; };
  App.SetActive(false);
  Clock.Advance(100);
  App.RunDue();
  EXPECT_TRUE(Lags.empty());
  EXPECT_EQ(App.MsUntilNextDue(), -1);  // nothing to wake up for
  App.SetActive(true);
  EXPECT_EQ(App.MsUntilNextDue(), 0);
  App.RunDue();
  EXPECT_EQ(Lags, std::vector<int32_t>{5});  // resuming does not restart the clock
  EXPECT_EQ(activations, 1);
  EXPECT_EQ(deactivations, 1);
}

TEST_F(TimerFixture, StartRulesOfTheFrameTimer) {
  TDXTimer timer(App);
  timer.SetInterval(20);
  int fired = 0;
  timer.OnTimer = [&](TDXTimer&, int32_t) { ++fired; };
  // Enabled but the owner is still loading: not started.
  Clock.Advance(50);
  App.RunDue();
  EXPECT_EQ(fired, 0);
  EXPECT_FALSE(timer.Running());

  // Started while the application is inactive: running but not hooked until activation.
  App.SetActive(false);
  timer.Loaded();
  EXPECT_TRUE(timer.Running());
  EXPECT_FALSE(timer.Hooked());
  App.SetActive(true);
  EXPECT_TRUE(timer.Hooked());

  // Without ActiveOnly the timer keeps running in the background.
  timer.SetEnabled(false);
  timer.ActiveOnly = false;
  App.SetActive(false);
  Clock.Advance(1000);
  timer.SetEnabled(true);  // starting stores now as the last tick
  Clock.Advance(19);
  App.RunDue();
  EXPECT_EQ(fired, 0);
  Clock.Advance(1);
  App.RunDue();
  EXPECT_EQ(fired, 1);
}

TEST_F(TimerFixture, MessageTimerSchedule) {
  TTimer t(App, 100, [this] { Log.push_back("t@" + std::to_string(Clock.NowMs())); });
  Clock.Advance(500);
  App.RunDue();
  EXPECT_TRUE(Log.empty()) << "a disabled timer never fires";

  t.SetEnabled(true);  // due at 1600
  EXPECT_EQ(t.DueAt(), 1600u);
  Clock.Advance(50);
  t.SetEnabled(true);  // already running: unchanged
  EXPECT_EQ(t.DueAt(), 1600u);
  Clock.Set(1600);
  App.RunDue();
  EXPECT_EQ(t.DueAt(), 1700u);
  Clock.Set(1710);  // a little late: the schedule does not drift
  App.RunDue();
  EXPECT_EQ(t.DueAt(), 1800u);
  Clock.Set(2150);  // several intervals late: fires once, then a full interval from now
  App.RunDue();
  App.RunDue();
  EXPECT_EQ(t.DueAt(), 2250u);
  EXPECT_EQ(Log, (std::vector<std::string>{"t@1600", "t@1710", "t@2150"}));

  t.SetEnabled(false);
  Clock.Set(3000);
  App.RunDue();
  t.SetEnabled(true);  // restarting a stopped timer: a full interval from now
  EXPECT_EQ(t.DueAt(), 3100u);
  EXPECT_EQ(Log.size(), 3u);
}

TEST_F(TimerFixture, DueOrderTiesByEnableOrderThenTheFrame) {
  TTimer a(App, 300, [this] { Log.push_back("a"); });
  TTimer b(App, 100, [this] { Log.push_back("b"); });
  TTimer c(App, 200, [this] { Log.push_back("c"); });
  TTimer d(App, 100, [this] { Log.push_back("d"); });
  TDXTimer frame(App);
  frame.SetInterval(20);
  frame.OnTimer = [this](TDXTimer&, int32_t) { Log.push_back("frame"); };
  frame.Loaded();
  a.SetEnabled(true);  // 1300
  d.SetEnabled(true);  // 1100, enabled before b
  b.SetEnabled(true);  // 1100
  Clock.Advance(100);
  c.SetEnabled(true);  // 1300, enabled after a
  Clock.Set(1300);
  App.RunDue();
  EXPECT_EQ(Log, (std::vector<std::string>{"d", "b", "a", "c", "frame"}));
}

TEST_F(TimerFixture, HandlersMayStopTimers) {
  TTimer* second = nullptr;
  TTimer first(App, 100, [&] {
    Log.push_back("first");
    second->SetEnabled(false);
    first.SetEnabled(false);
  });
  TTimer other(App, 100, [&] { Log.push_back("second"); });
  second = &other;
  first.SetEnabled(true);
  other.SetEnabled(true);
  Clock.Advance(100);
  EXPECT_EQ(App.MsUntilNextDue(), 0);
  App.RunDue();
  EXPECT_EQ(Log, std::vector<std::string>{"first"});
  EXPECT_FALSE(first.Enabled());
  EXPECT_EQ(App.MsUntilNextDue(), -1);
}

TEST_F(TimerFixture, MsUntilNextDueIsTheNearest) {
  EXPECT_EQ(App.MsUntilNextDue(), -1);
  TTimer a(App, 2000, nullptr);
  a.SetEnabled(true);
  EXPECT_EQ(App.MsUntilNextDue(), 2000);
  TDXTimer frame(App);
  frame.SetInterval(20);
  frame.Loaded();
  Clock.Advance(5);
  EXPECT_EQ(App.MsUntilNextDue(), 15);
  Clock.Advance(100);
  EXPECT_EQ(App.MsUntilNextDue(), 0);
}

TEST_F(TimerFixture, DispatchShowsErrorsAndGoesOn) {
  TTimer bad(App, 10, [] { throw ESpriteError("Index of the list exceeds the range. (3)"); });
  TTimer good(App, 10, [this] { Log.push_back("good"); });
  bad.SetEnabled(true);
  good.SetEnabled(true);
  Clock.Advance(10);
  App.RunDue();
  EXPECT_EQ(Log, std::vector<std::string>{"good"});
  App.Dispatch([] { throw EWaveCollectionError("Wave 'Xyz' not found"); });
  App.Dispatch([] { throw std::out_of_range("vector index"); });  // not ours: shown all the same
  App.Dispatch([this] { Log.push_back("after"); });
  ASSERT_EQ(Shell.Boxes.size(), 3u);
  EXPECT_EQ(Shell.Boxes[2].Text, "vector index");
  EXPECT_EQ(Shell.Boxes[0].Text, "Index of the list exceeds the range. (3)");
  EXPECT_EQ(Shell.Boxes[1].Text, "Wave 'Xyz' not found");
  EXPECT_EQ(Shell.Boxes[1].Caption, "Gulpwater");
  EXPECT_EQ(Shell.Boxes[1].Icon, TMsgIcon::Error);
  EXPECT_EQ(Log.back(), "after");
}
