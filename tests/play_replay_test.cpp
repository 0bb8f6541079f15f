// Replays of play through the headless runner: a level won, lives lost, game over, the questions
// of play, and the name entry with the local table.
#include "ReplayFixture.h"

namespace {

TEST_F(PlayReplayTest, EighteenMealsWinTheLevel) {
  std::string s = StartPlay();
  for (int i = 0; i < 18; ++i) {
    s += MealFor(3 - i / 6);
    if (i == 5 || i == 11 || i == 16) s += "dump\n";
  }
  s += "frames 2\ndump\nframes 101\ndump\n";
  auto d = Run(s);
  ASSERT_EQ(Code, 0) << Err;
  ASSERT_EQ(d.size(), 5u);
  EXPECT_HAS(d[0], "\"sizeDivisor\":2,\"mealCount\":0,\"growCount\":1");
  EXPECT_HAS(d[0], "\"Big\"");
  EXPECT_HAS(d[1], "\"sizeDivisor\":1,\"mealCount\":0,\"growCount\":2");
  EXPECT_HAS(d[2], "\"mealCount\":5");
  EXPECT_HAS(d[2], "\"score\":85");  // 17 fish of divisor 4, 5 points each
  EXPECT_HAS(d[3], "\"level\":2");
  EXPECT_HAS(d[3], "\"fishLimit\":12");
  EXPECT_HAS(d[3], "\"image\":\"R2Fish\"");
  EXPECT_HAS(d[3], "\"Ham3\",\"Level\"");
  EXPECT_HAS(d[3], "\"timer2\":true");
  EXPECT_HAS(d[3], "\"shown\":false");
  EXPECT_HAS(d[4], "\"shown\":true");
  EXPECT_HAS(d[4], "\"screen\":\"Game\"");
}

TEST_F(PlayReplayTest, LostLifeRespawnsBlinking) {
  auto d = Run(StartPlay() + Predator() + "frames 1\ndump\nframes 4\ndump\nframes 101\ndump\n"
               "shot " + Dir + "/blink.png\n");
  ASSERT_EQ(Code, 0) << Err;
  ASSERT_EQ(d.size(), 3u);
  EXPECT_HAS(d[0], "\"beingEaten\":true");
  EXPECT_HAS(d[1], "\"lives\":2");
  EXPECT_HAS(d[1], "\"invulnerable\":true");
  EXPECT_HAS(d[1], "\"shown\":false");
  EXPECT_HAS(d[1], "\"timer2\":true");
  EXPECT_HAS(d[1], "\"Ham2\",\"Die\"");
  EXPECT_HAS(d[2], "\"shown\":true");
  EXPECT_HAS(d[2], "\"invulnerable\":true");
}

TEST_F(PlayReplayTest, LastLifeEndsInGameOverThenMenuOrNameEntry) {
  const std::string tail = "frames 1\ndump\nframes 60\ndump\nframes 126\ndump\n";
  auto menu = Run(StartPlay() + "set lives 0\n" + Predator() + "frames 4\n" + tail);
  ASSERT_EQ(Code, 0) << Err;
  ASSERT_EQ(menu.size(), 3u);
  EXPECT_HAS(menu[0], "\"screen\":\"Scelet\"");
  EXPECT_HAS(menu[0], "\"class\":\"TSkelet\"");
  EXPECT_HAS(menu[1], "\"screen\":\"GameOver\"");
  EXPECT_HAS(menu[1], "\"Over\"");
  EXPECT_HAS(menu[1], "\"gameFinished\":true");
  EXPECT_HAS(menu[2], "\"screen\":\"Menu\"");
  EXPECT_HAS(menu[2], "\"highlighted\":[\"Start\"]");
  EXPECT_HAS(menu[2], "\"cursorVisible\":true");

  auto name = Run(StartPlay() + "set lives 0\nset score 5000\n" + Predator() + "frames 4\n" + tail);
  ASSERT_EQ(Code, 0) << Err;
  EXPECT_HAS(name[2], "\"screen\":\"EnterName\"");
  EXPECT_HAS(name[2], "\"music\":\"Sound/1.xm\"");
}

// The level banner freezes play for its two seconds even when the timer behind it was already
// running: a focus loss on the menus leaves it on, with the pause flag.
TEST_F(PlayReplayTest, LevelBannerAlwaysLastsTwoSeconds) {
  auto d = Run("deactivate\nactivate\nframes 81\nkeyup 13\nframes 99\ndump\nframes 2\ndump\n");
  ASSERT_EQ(Code, 0) << Err;
  ASSERT_EQ(d.size(), 2u);
  EXPECT_HAS(d[0], "\"timer2\":true");
  EXPECT_HAS(d[0], "\"shown\":false");
  EXPECT_HAS(d[1], "\"timer2\":false");
  EXPECT_HAS(d[1], "\"shown\":true");
}

// The last meal of a level and a bigger fish's bite in the same moment: the new level starts with
// the player free, at the new level's size, with every life.
TEST_F(PlayReplayTest, LevelWonWhileBeingCaughtStartsTheNextLevelFree) {
  std::string meal = MealFor(1);
  meal = meal.substr(0, meal.find("frames"));
  auto d = Run(StartPlay() + "set sizedivisor 1\nset growcount 2\nset mealcount 5\n" + meal +
               Predator() + "frames 1\ndump\nframes 6\ndump\nframes 150\ndump\n");
  ASSERT_EQ(Code, 0) << Err;
  ASSERT_EQ(d.size(), 3u);
  EXPECT_HAS(d[0], "\"levelComplete\":true");
  EXPECT_HAS(d[0], "\"beingEaten\":true");
  EXPECT_HAS(d[1], "\"level\":2");
  EXPECT_HAS(d[1], "\"beingEaten\":false");
  EXPECT_HAS(d[2], "\"lives\":3");
  EXPECT_HAS(d[2], "\"sizeDivisor\":3");
  EXPECT_HAS(d[2], "\"beingEaten\":false");
  EXPECT_HAS(d[2], "\"shown\":true");
}

TEST_F(PlayReplayTest, EscapeAsksAndNoResumes) {
  auto d = Run(StartPlay() + "keyup 27\ndump\nframes 150\nkeyup 27\ndump\nkeyup 27\nkeyup 39\n"
               "keyup 13\ndump\n");
  ASSERT_EQ(Code, 0) << Err;
  ASSERT_EQ(d.size(), 3u);
  EXPECT_HAS(d[0], "\"screen\":\"ExitGame?\"");
  EXPECT_HAS(d[0], "\"paused\":true");
  EXPECT_HAS(d[0], "\"cursorVisible\":true");
  EXPECT_HAS(d[1], "\"screen\":\"Game\"");       // Esc answers NO
  EXPECT_HAS(d[1], "\"paused\":false");
  EXPECT_HAS(d[1], "\"cursorVisible\":false");
  EXPECT_HAS(d[2], "\"screen\":\"Game\"");       // Right, then Enter: NO again
  EXPECT_HAS(d[2], "\"timer2\":false");
}

TEST_F(PlayReplayTest, PauseDuringTheBannerHoldsUntilPressedAgain) {
  auto d = Run("keyup 13\nframes 10\nkeyup 80\nframes 300\ndump\nshot " + Dir +
               "/pause.png\nkeyup 80\ndump\nkeyup 27\ndump\n");
  ASSERT_EQ(Code, 0) << Err;
  ASSERT_EQ(d.size(), 3u);
  EXPECT_HAS(d[0], "\"paused\":true");
  EXPECT_HAS(d[0], "\"timer2\":true");
  EXPECT_HAS(d[0], "\"shown\":false");
  EXPECT_HAS(d[1], "\"paused\":false");
  EXPECT_HAS(d[1], "\"timer2\":false");
  EXPECT_HAS(d[1], "\"shown\":true");
  EXPECT_HAS(d[2], "\"screen\":\"ExitGame?\"");
}

TEST_F(PlayReplayTest, NameTypedThenSendAnsweredNoRecordsLocally) {
  std::string s = StartPlay() + "set lives 0\nset score 950\n" + Predator() +
                  "frames 200\ndump\nkeyup 66 shift\nkeyup 79\nkeyup 66\nkeyup 49\nkeyup 8\n"
                  "keyup 50\ndump\nkeyup 32\ndump\nkeyup 39\nkeyup 13\nframes 1\ndump\n";
  auto d = Run(s);
  ASSERT_EQ(Code, 0) << Err;
  ASSERT_EQ(d.size(), 4u);
  EXPECT_HAS(d[0], "\"screen\":\"EnterName\"");
  EXPECT_HAS(d[1], "\"playerName\":\"Bob2\"");
  EXPECT_HAS(d[2], "\"screen\":\"Send\"");
  EXPECT_HAS(d[3], "\"screen\":\"HiScores\"");
  EXPECT_HAS(d[3], "[\"Anonymous\",1000],[\"Bob2\",950],[\"Anonymous\",900]");
  EXPECT_HAS(d[3], "[\"Anonymous\",200]]");  // the old tenth entry is gone
  // The table reached the file, names encoded (entry 2: each character plus 2).
  auto cfg = ReadFile(Config());
  ASSERT_EQ(cfg.size(), 184u);
  EXPECT_EQ(cfg[32], 4);
  EXPECT_EQ(cfg[33], 'B' + 2);
  uint32_t score = cfg[44] | cfg[45] << 8 | cfg[46] << 16 | uint32_t(cfg[47]) << 24;
  EXPECT_EQ(score ^ 0x6A2Fu, 950u);
}

}  // namespace
