// The form on the headless platform: a failed display switch, settings that cannot be saved, and
// close requests that must not leave a second question or a stale panel behind.
#ifdef __linux__
#include <sys/mount.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>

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

// A folder or settings file the game may not write, or a display that refuses full screen, never
// stops the game from starting or from ending; each problem is reported once.
TEST_F(ReplayTest, UnwritableSettingsAndRefusedFullScreenNeitherStopTheStartNorTheEnd) {
  namespace fs = std::filesystem;
  const struct {
    const char* Name;
    bool ProtectedFile;  // a read-only Config.cfg with a table of its own
    bool BlockedFolder;  // nothing can be written beside the game
    bool RefuseFullScreen;
    const char* Message;
  } cases[] = {
      {"read-only settings file", true, false, false, "the file is read-only"},
      {"folder the game cannot write to", false, true, false, "Cannot save settings"},
      {"full screen refused at start-up", false, false, true,
       "Display mode cannot be changed (800x600 32bit)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove(Config());
    std::vector<uint8_t> protectedBytes;
    if (c.ProtectedFile) {
      Run("keyup 40\nkeyup 40\nkeyup 13\nkeyup 38\nkeyup 13\nkeyup 13\n");  // a cleared table...
      TSettings s;
      LoadSettings(Config(), s);
      s.HiScores[0].Name = "Keeper";  // ...with a name of its own, in full screen
      SaveSettings(Config(), s);
      protectedBytes = ReadFile(Config());
      fs::permissions(Config(), fs::perms(0444));
    }
    if (c.BlockedFolder) fs::create_directory(Dir + "/Config.cfg.tmp");

    THeadlessPlatform platform(Dir + "/");
    TApplication app(platform.Clock, &platform);
    TForm1 form(platform.Platform(), app);
    platform.RefuseFullScreen = c.RefuseFullScreen;
    form.FormCreate();
    EXPECT_EQ(form.Run.CurrentScreen, "Menu");
    EXPECT_EQ(platform.FullScreen, !c.RefuseFullScreen);
    ASSERT_EQ(platform.Messages.size(), 1u);
    EXPECT_NE(platform.Messages[0].find(c.Message), std::string::npos) << platform.Messages[0];
    if (c.ProtectedFile) {
      EXPECT_EQ(form.Settings.HiScores[0].Name.Text(), "Keeper");
    }
    for (int i = 0; i < 3; ++i) {
      platform.Clock.Advance(20);
      app.RunDue();
    }
    EXPECT_GT(platform.Presents, 0);

    form.KeyUp(27, {});  // "Exit?"
    form.KeyUp(89, {});  // Y
    EXPECT_TRUE(app.Terminated());
    EXPECT_EQ(platform.Messages.size(), 1u) << "a failed save is reported once";
    if (c.ProtectedFile) {
      EXPECT_EQ(ReadFile(Config()), protectedBytes);
      EXPECT_EQ(fs::status(Config()).permissions() & fs::perms::all, fs::perms(0444));
      fs::permissions(Config(), fs::perms(0644));
    }
    if (c.BlockedFolder) {
      EXPECT_FALSE(fs::exists(Config()));
      fs::remove(Dir + "/Config.cfg.tmp");
    }
  }
}

#ifdef __linux__  // a small disk of its own is a tmpfs mount
// A disk that fills up or turns read-only under the game: every save fails, the player is told
// once, the game starts, plays and ends, and Config.cfg keeps the table it had.
TEST_F(ReplayTest, FullOrReadOnlyDiskKeepsTheOldSettingsAndTellsOnce) {
  namespace fs = std::filesystem;
  const struct {
    const char* Name;
    bool ReadOnly;  // else full
    const char* Message;
  } cases[] = {
      {"full disk", false, "No space left on device"},
      {"read-only disk", true, "Read-only file system"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The program folder is a small disk of its own, the archives linked in from the usual one.
    const std::string disk = Dir + "/disk";
    fs::create_directory(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0)
      GTEST_SKIP() << "a small disk needs root to mount a tmpfs: " << std::strerror(errno);
    for (const char* d : {"Data", "Sound", "Fonts"})
      if (fs::exists(Dir + "/" + d))
        fs::create_directory_symlink(fs::read_symlink(Dir + "/" + d), disk + "/" + d);
    TSettings keep = DefaultSettings();
    keep.HiScores[0].Name = "Keeper";
    keep.RunCount = 5;
    SaveSettings(disk + "/Config.cfg", keep);
    const std::vector<uint8_t> before = ReadFile(disk + "/Config.cfg");
    if (c.ReadOnly) {
      ASSERT_EQ(::mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
          << std::strerror(errno);
    } else {
      std::ofstream filler(disk + "/filler", std::ios::binary);
      const std::string block(4096, 'x');
      while (filler.write(block.data(), block.size())) {
      }
    }

    {
      THeadlessPlatform platform(disk + "/");
      TApplication app(platform.Clock, &platform);
      TForm1 form(platform.Platform(), app);
      form.FormCreate();
      EXPECT_EQ(form.Run.CurrentScreen, "Menu");
      ASSERT_EQ(platform.Messages.size(), 1u);
      EXPECT_NE(platform.Messages[0].find(c.Message), std::string::npos) << platform.Messages[0];
      EXPECT_EQ(form.Settings.HiScores[0].Name.Text(), "Keeper");
      // Options, "Clear?", yes: the table is cleared in memory and saved again.
      for (int key : {40, 40, 13, 38, 13, 13}) form.KeyUp(key, {});
      for (int i = 0; i < 3; ++i) {
        platform.Clock.Advance(20);
        app.RunDue();
      }
      EXPECT_EQ(form.Settings.HiScores[0].Name.Text(), "Anonymous");
      form.KeyUp(27, {});  // back to the menu
      form.KeyUp(27, {});  // "Exit?"
      form.KeyUp(89, {});  // Y
      EXPECT_TRUE(app.Terminated());
      EXPECT_EQ(platform.Messages.size(), 1u) << "a failed save is reported once";
    }
    EXPECT_EQ(ReadFile(disk + "/Config.cfg"), before);
    EXPECT_FALSE(fs::exists(disk + "/Config.cfg.tmp"));
    ::umount2(disk.c_str(), MNT_DETACH);
  }
}
#endif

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
