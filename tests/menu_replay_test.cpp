// Replays of the menu screens through the headless runner: start-up, keyboard and mouse flows.
#include <filesystem>

#include "ReplayFixture.h"

namespace {

// Start-up cases: a fresh start, a windowed start, a full-screen start, and the shortcut at exit.
TEST_F(ReplayTest, FreshStartMakesDefaultsAndSwitchesToFullScreen) {
  auto d = Run("dump\n");
  ASSERT_EQ(Code, 0) << Err;
  ASSERT_EQ(d.size(), 1u);
  EXPECT_HAS(d[0], "\"screen\":\"Menu\"");
  EXPECT_HAS(d[0], "\"menuCursor\":1");
  EXPECT_HAS(d[0], "\"highlighted\":[\"Start\"]");
  EXPECT_HAS(d[0], "[\"Anonymous\",1000],[\"Anonymous\",900]");
  EXPECT_HAS(d[0], "[\"Anonymous\",100]]");
  EXPECT_HAS(d[0], "\"musicOn\":true,\"soundOn\":true,\"windowed\":false,\"extraText\":\"\",\"runCount\":1");
  EXPECT_HAS(d[0], "\"music\":\"Sound/1.xm\"");
  EXPECT_HAS(d[0], "\"fullScreen\":true");
  // The switch to full screen saved the settings with the counted start at once.
  auto cfg = ReadFile(Config());
  ASSERT_EQ(cfg.size(), 184u);
  EXPECT_EQ(cfg[176], 1);
  EXPECT_EQ(cfg[2], 0);
}

TEST_F(ReplayTest, WindowedStartWritesNothing) {
  Run("dump\n");
  auto cfg = ReadFile(Config());
  cfg[2] = 1;  // Windowed
  WriteFile(Config(), cfg);
  auto d = Run("frames 3\ndump\n");
  ASSERT_EQ(Code, 0) << Err;
  EXPECT_HAS(d[0], "\"windowed\":true");
  EXPECT_HAS(d[0], "\"runCount\":2");
  EXPECT_HAS(d[0], "\"fullScreen\":false");
  EXPECT_EQ(ReadFile(Config()), cfg);
}

TEST_F(ReplayTest, ExitQuestionSavesAndOpensTheShortcutFromTheWorkingDirectory) {
  namespace fs = std::filesystem;
  fs::path cwd = fs::current_path();
  fs::path work = fs::path(Dir) / "elsewhere";
  fs::create_directory(work);
  std::ofstream(work / "play.url") << "[InternetShortcut]\n";
  fs::current_path(work);
  auto d = Run("keyup 27\ndump\nkeyup 78\ndump\nclose\ndump\nkeyup 39\nkeyup 13\ndump\n"
               "keyup 27\nkeyup 89\ndump\n");
  fs::current_path(cwd);
  ASSERT_EQ(Code, 0) << Err;
  ASSERT_EQ(d.size(), 5u);
  EXPECT_HAS(d[0], "\"screen\":\"Exit?\"");
  EXPECT_HAS(d[1], "\"screen\":\"Menu\"");
  EXPECT_HAS(d[2], "\"screen\":\"Exit?\"");       // a close request asks
  EXPECT_HAS(d[3], "\"screen\":\"Menu\"");        // NO (cursor moved right, Enter)
  EXPECT_HAS(d[3], "\"closed\":false");
  EXPECT_HAS(d[4], "\"closed\":true");            // Y answers YES
  EXPECT_HAS(d[4], "\"opened\":[\"play.url\"]");
  EXPECT_EQ(ReadFile(Config()).size(), 184u);
}

// The main menu by keyboard: wrap-around, beeps, and the sub-screens' cursors.
TEST_F(ReplayTest, MainMenuKeyboardWalk) {
  auto d = Run("keyup 38\ndump\nkeyup 40\nkeyup 40\ndump\nkeyup 13\ndump\nkeyup 27\ndump\n"
               "keyup 40\nkeyup 40\nkeyup 32\ndump\nkeyup 37\ndump\nkeyup 39\ndump\nkeyup 40\n"
               "keyup 40\ndump\nkeyup 27\ndump\n");
  ASSERT_EQ(Code, 0) << Err;
  ASSERT_EQ(d.size(), 9u);
  EXPECT_HAS(d[0], "\"menuCursor\":6");
  EXPECT_HAS(d[0], "\"highlighted\":[\"Exit\"]");
  EXPECT_HAS(d[0], "\"sounds\":[\"Beep\"]");
  EXPECT_HAS(d[1], "\"menuCursor\":2");
  EXPECT_HAS(d[2], "\"screen\":\"Options\"");
  EXPECT_HAS(d[2], "\"menuCursor\":5");
  EXPECT_HAS(d[2], "\"highlighted\":[\"OptBack\"]");
  EXPECT_HAS(d[3], "\"screen\":\"Menu\"");
  EXPECT_HAS(d[3], "\"menuCursor\":2");   // back on "Opt"
  EXPECT_HAS(d[4], "\"screen\":\"Help\"");
  EXPECT_HAS(d[4], "\"menuCursor\":3");
  EXPECT_HAS(d[5], "\"menuCursor\":3");   // Left does nothing from the back button
  EXPECT_HAS(d[5], "\"sounds\":[]");
  EXPECT_HAS(d[6], "\"menuCursor\":3");
  EXPECT_HAS(d[7], "\"menuCursor\":3");   // Down from 3 neither moves nor beeps
  EXPECT_HAS(d[7], "\"sounds\":[]");
  EXPECT_HAS(d[8], "\"screen\":\"Menu\"");
  EXPECT_HAS(d[8], "\"menuCursor\":4");
}

// Options: toggles through Enter (posted Left/Right), text field editing, and Alt+Enter.
TEST_F(ReplayTest, OptionsToggleAndTextField) {
  auto d = Run(
      "keyup 40\nkeyup 13\n"            // Options
      "keyup 40\nkeyup 40\nkeyup 13\ndump\n"  // item 2 (music): Enter turns it off
      "keyup 13\ndump\n"                // and on again
      "keyup 40\nkeyup 40\nkeyup 13\n"  // item 4: start editing
      "keyup 65\nkeyup 66 shift\ncaps on\nkeyup 67\nkeyup 67 shift\ncaps off\nkeyup 49\n"
      "keyup 68\nkeyup 69\nkeyup 70\nkeyup 71\nkeyup 72\nkeyup 73\nkeyup 74\nkeyup 8\ndump\n"
      "keyup 13 alt\ndump\nkeyup 27\ndump\n");
  ASSERT_EQ(Code, 0) << Err;
  ASSERT_EQ(d.size(), 5u);
  EXPECT_HAS(d[0], "\"musicOn\":false");
  EXPECT_HAS(d[0], "\"music\":null");
  EXPECT_HAS(d[1], "\"musicOn\":true");
  EXPECT_HAS(d[1], "\"music\":\"Sound/1.xm\"");
  EXPECT_HAS(d[2], "\"extraText\":\"aBCC1defg\"");  // letters past ten were dropped, then one deleted
  EXPECT_HAS(d[3], "\"windowed\":true");
  EXPECT_HAS(d[3], "\"fullScreen\":false");
  EXPECT_HAS(d[4], "\"screen\":\"Menu\"");
}

// Restore (the command a page sends when the browser takes it out of full screen, or never lets
// it in) brings the window back and keeps it in the settings; in a window it changes nothing, and
// maximise is still the way back to full screen.
TEST_F(ReplayTest, RestoreLeavesFullScreenForTheWindow) {
  auto d = Run("dump\nsysrestore\ndump\nsysrestore\ndump\nsysmax\ndump\n");
  ASSERT_EQ(Code, 0) << Err;
  ASSERT_EQ(d.size(), 4u);
  EXPECT_HAS(d[0], "\"windowed\":false");
  EXPECT_HAS(d[0], "\"fullScreen\":true");
  for (int i : {1, 2}) {
    EXPECT_HAS(d[i], "\"windowed\":true");
    EXPECT_HAS(d[i], "\"fullScreen\":false");
    EXPECT_HAS(d[i], "\"screen\":\"Menu\"");
  }
  EXPECT_HAS(d[3], "\"windowed\":false");
  EXPECT_HAS(d[3], "\"fullScreen\":true");
}

// The mouse: hover areas, clicks, and the high-score table.
TEST_F(ReplayTest, MouseOnMenuHighScoresAndClear) {
  auto d = Run(
      "mousemove 200 310\ndump\n"      // on "HScores"
      "click\ndump\n"
      "mousemove 40 450\nclick\ndump\n"  // "Clear" area
      "mousemove 340 320\nclick\ndump\n"  // YES
      "mousemove 30 510\nrightup 30 510\ndump\n");  // a right release on "HScrBack" acts too
  ASSERT_EQ(Code, 0) << Err;
  ASSERT_EQ(d.size(), 5u);
  EXPECT_HAS(d[0], "\"menuCursor\":3");
  EXPECT_HAS(d[0], "\"highlighted\":[\"HScores\"]");
  EXPECT_HAS(d[0], "\"sounds\":[\"Beep\"]");
  EXPECT_HAS(d[1], "\"screen\":\"HiScores\"");
  EXPECT_HAS(d[2], "\"screen\":\"Clear?\"");
  EXPECT_HAS(d[3], "\"screen\":\"HiScores\"");
  EXPECT_HAS(d[3], "[\"Anonymous\",1000]");
  EXPECT_HAS(d[4], "\"screen\":\"Menu\"");
  EXPECT_HAS(d[4], "\"menuCursor\":3");
}

TEST_F(ReplayTest, HelpPagesStayWithinOneToThree) {
  auto d = Run("keyup 40\nkeyup 40\nkeyup 40\nkeyup 13\nkeyup 38\nkeyup 13\ndump\n"
               "keyup 39\nkeyup 13\nkeyup 13\nkeyup 13\nframes 1\ndump\nshot " + Dir + "/help.png\n");
  ASSERT_EQ(Code, 0) << Err;
  ASSERT_EQ(d.size(), 2u);
  EXPECT_HAS(d[0], "\"class\":\"THlp\"");
  EXPECT_EQ(d[1].find("THlp"), d[1].rfind("THlp"));  // one help page at a time
  EXPECT_TRUE(std::filesystem::exists(Dir + "/help.png"));
}

TEST_F(ReplayTest, SameSeedSameFrames) {
  const std::string script = "frames 40\nkeyup 13\nframes 120\nshot " + Dir + "/a.png\n";
  Run(script, 99);
  auto a = ReadFile(Dir + "/a.png");
  std::filesystem::remove(Config());
  Run(std::string(script).replace(script.find("a.png"), 5, "b.png"), 99);
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, ReadFile(Dir + "/b.png"));
}

TEST_F(ReplayTest, MalformedScriptStopsWithCodeTwo) {
  Run("frames x\n");
  EXPECT_EQ(Code, 2);
  Run("fly away\n");
  EXPECT_EQ(Code, 2);
  EXPECT_NE(Err.find("unknown command"), std::string::npos);
}

}  // namespace

namespace {

// Hot areas are strict: a point on an edge is outside. Each row moves the pointer and reads the
// cursor that results (a miss keeps the previous one).
struct THit {
  int X, Y, Cursor;
};

std::string HitScript(const std::vector<THit>& hits) {
  std::string s;
  for (const THit& h : hits) s += "mousemove " + std::to_string(h.X) + " " + std::to_string(h.Y) + "\ndump\n";
  return s;
}

void ExpectCursors(const std::vector<std::string>& dumps, const std::vector<THit>& hits) {
  ASSERT_EQ(dumps.size(), hits.size());
  for (size_t i = 0; i < hits.size(); ++i)
    EXPECT_HAS(dumps[i], "\"menuCursor\":" + std::to_string(hits[i].Cursor))
        << " at (" << hits[i].X << ", " << hits[i].Y << ")";
}

TEST_F(ReplayTest, OptionsHotAreasInAWindow) {
  const std::vector<THit> hits = {
      {292, 200, 1}, {300, 200, 1}, {308, 200, 1}, {509, 252, 1},  // WINDOW, gap, FULL SCREEN
      {217, 261, 2}, {166, 300, 2}, {293, 317, 2},                  // music row
      {167, 321, 3}, {293, 374, 3}, {293, 377, 4}, {469, 434, 4},   // sound row, text field over it
      {470, 434, 4}, {5, 447, 5}};                                  // edge, then the Back area
  auto d = Run("set windowed 1\nkeyup 40\nkeyup 13\n" + HitScript(hits));
  ASSERT_EQ(Code, 0) << Err;
  ExpectCursors(d, hits);
}

// A point on a drawn button acts on that button, in full screen as in a window: the pointer maps
// onto the frame exactly in both, so no window-frame allowance shifts the areas.
TEST_F(ReplayTest, PointsOnDrawnButtonsActInBothModes) {
  // The lower part of each 50-pixel-high main-menu button, and the lower half of YES and NO.
  const std::vector<THit> menu = {{400, 230, 1}, {400, 286, 2}, {400, 344, 3},
                                  {400, 400, 4}, {400, 458, 5}, {400, 515, 6}};
  const std::vector<THit> answers = {{355, 340, 1}, {435, 340, 2}, {355, 308, 1}};
  for (const char* mode : {"", "keyup 13 alt\n"}) {
    auto d = Run(mode + HitScript(menu) + "keyup 27\n" + HitScript(answers));
    ASSERT_EQ(Code, 0) << Err;
    ASSERT_EQ(d.size(), menu.size() + answers.size());
    ExpectCursors({d.begin(), d.begin() + 6}, menu);
    ExpectCursors({d.begin() + 6, d.end()}, answers);
    std::filesystem::remove(Config());
  }
  // In full screen, the area of "WINDOW" on the options screen starts where it is drawn.
  const std::vector<THit> options = {{200, 195, 5}, {200, 196, 1}, {200, 252, 1}, {200, 253, 1}};
  auto d = Run("keyup 40\nkeyup 13\n" + HitScript(options));
  ASSERT_EQ(Code, 0) << Err;
  ExpectCursors(d, options);
}

// Hover flags describe the screen under the pointer: after a screen change, a click or a right
// release where the new screen has nothing does nothing, whatever the old screen had there.
TEST_F(ReplayTest, ClicksActOnlyOnWhatIsUnderThePointer) {
  const struct {
    const char* Name;
    const char* Script;  // ends with a dump, a click or right release and a dump
    const char* Before;
    const char* After;
  } cases[] = {
      {"Back on Options, then a click on the empty left of the menu",
       "keyup 40\nkeyup 13\nmousemove 30 480\nclick\ndump\nclick\ndump\n", "Menu", "Menu"},
      {"YES hovered on Clear?, answered by key, then a right release beside the table",
       "keyup 40\nkeyup 40\nkeyup 13\nkeyup 38\nkeyup 13\nmousemove 340 320\nkeyup 13\ndump\n"
       "rightup 700 100\ndump\n",
       "HiScores", "HiScores"},
      {"NO hovered on Exit?, answered by key: the pointer now rests on the high-score button",
       "keyup 27\nmousemove 430 320\nkeyup 13\ndump\nclick\ndump\n", "Menu", "HiScores"},
  };
  for (const auto& c : cases) {
    auto d = Run(c.Script);
    ASSERT_EQ(Code, 0) << Err;
    ASSERT_EQ(d.size(), 2u) << c.Name;
    EXPECT_HAS(d[0], std::string("\"screen\":\"") + c.Before + "\"") << c.Name;
    EXPECT_HAS(d[1], std::string("\"screen\":\"") + c.After + "\"") << c.Name;
    std::filesystem::remove(Config());
  }
  // A button that comes to lie under a resting pointer is the one a click acts on.
  auto d = Run("mousemove 400 260\nclick\nkeyup 27\ndump\nclick\ndump\n");
  ASSERT_EQ(Code, 0) << Err;
  ASSERT_EQ(d.size(), 2u);
  EXPECT_HAS(d[0], "\"menuCursor\":2");
  EXPECT_HAS(d[1], "\"screen\":\"Options\"");
}

}  // namespace
