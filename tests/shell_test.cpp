// The form on the headless platform: a failed display switch, and close requests that must not
// leave a second question or a stale panel behind.
#include <algorithm>

#include "ReplayFixture.h"
#include "engine/headless/HeadlessPlatform.h"
#include "shell/TForm1.h"
#include "sprites/TAsk.h"
#include "sprites/TFonB.h"

namespace {

int Alive(TForm1& f, const char* cls) {
  int n = 0;
  for (TSprite* s : f.Engine().Children()) {
    if (s->IsDead) continue;
    if ((std::string(cls) == "TAsk" && dynamic_cast<TAsk*>(s)) ||
        (std::string(cls) == "TFonB" && dynamic_cast<TFonB*>(s)))
      ++n;
  }
  return n;
}

TEST_F(ReplayTest, RefusedFullScreenKeepsTheWindowAndTheFrames) {
  Run("keyup 13 alt\n");  // leaves Config.cfg set to a window
  THeadlessPlatform platform(Dir + "/");
  TApplication app(platform.Clock, &platform);
  TForm1 form(platform.Platform(), app);
  form.FormCreate();
  ASSERT_TRUE(form.Settings.Windowed);
  platform.RefuseFullScreen = true;
  form.KeyUp(13, TShiftState{false, true, false});  // Alt+Enter
  ASSERT_EQ(platform.Messages.size(), 1u);
  EXPECT_EQ(platform.Messages[0], "Display mode cannot be changed (800x600 32bit)");
  EXPECT_TRUE(form.Settings.Windowed);
  EXPECT_TRUE(form.DXTimer1.Enabled());
  EXPECT_TRUE(form.DXDraw1.CanDraw());
  uint8_t before = form.Run.FrameCounter;
  for (int i = 0; i < 5; ++i) {
    platform.Clock.Advance(20);
    app.RunDue();
  }
  EXPECT_EQ(static_cast<uint8_t>(form.Run.FrameCounter - before), 5);
}

TEST_F(ReplayTest, CloseRequestsOnQuestionScreens) {
  THeadlessPlatform platform(Dir + "/");
  TApplication app(platform.Clock, &platform);
  TForm1 form(platform.Platform(), app);
  form.FormCreate();
  auto key = [&](uint16_t k) { form.KeyUp(k, {}); };
  key(40), key(40), key(13);  // high scores
  key(38), key(13);           // "Clear?"
  ASSERT_EQ(form.Run.CurrentScreen, "Clear?");
  form.CloseRequest();
  EXPECT_EQ(form.Run.CurrentScreen, "Exit?");
  EXPECT_EQ(Alive(form, "TAsk"), 1);
  EXPECT_EQ(Alive(form, "TFonB"), 0);
  form.CloseRequest();  // asked again while "Exit?" is open: nothing new
  EXPECT_EQ(Alive(form, "TAsk"), 1);
  key(27);
  EXPECT_EQ(form.Run.CurrentScreen, "Menu");
  EXPECT_EQ(Alive(form, "TAsk"), 0);
  EXPECT_FALSE(app.Terminated());
}

}  // namespace
