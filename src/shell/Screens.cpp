// The menu screens, the display-mode switch, music, sound and the pointer.
#include <string>

#include "engine/Errors.h"
#include "shell/TForm1.h"
#include "sprites/TFonB.h"
#include "sprites/THlp.h"
#include "sprites/TMenuB.h"

namespace {

// A button's picture name and the position handed to TMenuB for it.
struct TButtonPlace {
  const char* Picture;
  int X, Y;
};

// Entry i goes into MenuButtons slot i + 1, so MenuCursor and RememberedMenuItem values 1..6 name
// these buttons in this order.
constexpr TButtonPlace kMenuButtons[6] = {{"Start", 189, 186}, {"Opt", 189, 242},
                                          {"HScores", 189, 300}, {"Help", 189, 356},
                                          {"Visit", 189, 414}, {"Exit", 189, 471}};
// Each sub-screen table's length is how many MenuButtons slots BuildSubScreen refills;
// ShowMainMenu kills exactly that many, 1, 3 and 3, when leaving.
constexpr TButtonPlace kOptionsButtons[1] = {{"OptBack", 24, 466}};
constexpr TButtonPlace kHiScoresButtons[3] = {{"Clear", 21, 461}, {"World", 308, 459},
                                              {"HScrBack", 24, 520}};
constexpr TButtonPlace kHelpButtons[3] = {{"Previos", 27, 462}, {"Next", 404, 462},
                                          {"HelpBack", 24, 536}};

// Backslashes become forward slashes and ProgramDir, which ends in a separator, goes in front:
// "Sound\\1.xm" becomes ProgramDir + "Sound/1.xm".
std::string ModulePath(const std::string& programDir, std::string name) {
  for (char& ch : name)
    if (ch == '\\') ch = '/';
  return programDir + name;
}

}  // namespace

void TForm1::ShowMainMenu() {
  Run.ExtraTextEditing = false;
  Run.HoverTextField = Run.HoverYes = Run.HoverNo = Run.HoverWindow = Run.HoverFullScreen =
      Run.HoverMusicOn = Run.HoverSoundOn = Run.HoverMusicOff = Run.HoverSoundOff = false;
  const std::string& s = Run.CurrentScreen;
  // Only the sub-screen named by CurrentScreen is torn down; on any other screen no old button is
  // killed here, and the six slots are simply overwritten.
  if (s == "Options") {
    Run.MenuButtons[1]->Kill();
    Run.OptionsBackground->Kill();
  } else if (s == "HiScores") {
    for (int i = 1; i <= 3; ++i) Run.MenuButtons[i]->Kill();
    Run.HiScoresBackground->Kill();
  } else if (s == "Help") {
    for (int i = 1; i <= 3; ++i) Run.MenuButtons[i]->Kill();
    Run.HelpBackground->Kill();
    Run.HelpPageSprite->Kill();
  }
  for (int i = 0; i < 6; ++i)
    Run.MenuButtons[i + 1] =
        new TMenuB(&Engine(), kMenuButtons[i].Picture, kMenuButtons[i].X, kMenuButtons[i].Y);
  // Returns to the item that opened the sub-screen, which each Show function stored before moving
  // the cursor; the range check keeps slot 0 and stale slots out.
  Run.MenuCursor = Run.RememberedMenuItem;
  // Starts the key sum afresh; the frame shows the credit line only while it is 298.
  Run.KeyCodeSum = 0;
  if (Run.MenuCursor >= 1 && Run.MenuCursor <= 6) Run.MenuButtons[Run.MenuCursor]->Highlighted = true;
  Run.ClickNeedsHover = true;
  Run.CurrentScreen = "Menu";
}

namespace {

// The part the three sub-screens share: drop the menu buttons, make the panel and its buttons.
template <size_t N>
void BuildSubScreen(TForm1& f, TFonB*& panel, const char* panelName,
                    const TButtonPlace (&buttons)[N]) {
  // Kills all six slots, so it must be called while the main menu's six buttons are alive.
  for (int i = 1; i <= 6; ++i) f.Run.MenuButtons[i]->Kill();
  panel = new TFonB(&f.Engine(), panelName);
  for (size_t i = 0; i < N; ++i)
    f.Run.MenuButtons[i + 1] = new TMenuB(&f.Engine(), buttons[i].Picture, buttons[i].X, buttons[i].Y);
}

}  // namespace

void TForm1::ShowOptions() {
  BuildSubScreen(*this, Run.OptionsBackground, "FonOpt", kOptionsButtons);
  Run.MenuButtons[1]->Highlighted = true;
  // Must come before MenuCursor is overwritten, or the menu item that was chosen is lost.
  Run.RememberedMenuItem = Run.MenuCursor;
  Run.MenuCursor = 5;
  Run.CurrentScreen = "Options";
}

void TForm1::ShowHiScores() {
  BuildSubScreen(*this, Run.HiScoresBackground, "FonHScr", kHiScoresButtons);
  Run.MenuButtons[3]->Highlighted = true;
  Run.RememberedMenuItem = Run.MenuCursor;
  Run.MenuCursor = 3;
  Run.CurrentScreen = "HiScores";
}

void TForm1::ShowHelp() {
  BuildSubScreen(*this, Run.HelpBackground, "FonHelp", kHelpButtons);
  Run.HelpPage = 1;
  Run.HelpPageSprite = new THlp(&Engine());
  Run.MenuButtons[3]->Highlighted = true;
  Run.RememberedMenuItem = Run.MenuCursor;
  Run.MenuCursor = 3;
  Run.CurrentScreen = "Help";
}

// The frame timer is off while the surfaces are rebuilt; TReenable's destructor turns it back on
// on every exit, including exceptions other than EDXDrawError.
void TForm1::ApplyDisplayMode() {
  DXTimer1.SetEnabled(false);
  // The frame timer runs again whatever happens below; a failed switch is reported and falls back
  // to the mode the display had, so the game never stays without a picture nor stops starting.
  struct TReenable {
    TDXTimer& T;
    ~TReenable() { T.SetEnabled(true); }
  } reenable{DXTimer1};
  const bool wasFullScreen = DXDraw1.FullScreen();
  try {
    if (!Settings.Windowed) {
      // The window placement is stored only when leaving a window and restored only when coming
      // back from full screen.
      if (!wasFullScreen) Platform.Display->StoreWindowPlacement();
      DXDraw1.DisplayWidth = 800;
      DXDraw1.DisplayHeight = 600;
      DXDraw1.DisplayBitCount = 32;
      DXDraw1.FullScreenOption = true;
      DXDraw1.Initialize();
    } else {
      if (wasFullScreen) Platform.Display->RestoreWindowPlacement();
      DXDraw1.FullScreenOption = false;
      DXDraw1.Initialize();
    }
  } catch (const EDXDrawError& e) {
    // The game goes on in the mode it had (at start-up: the window), and the settings say so.
    Settings.Windowed = !wasFullScreen;
    DXDraw1.FullScreenOption = wasFullScreen;
    // A second failure is ignored; the message shown is the first failure's.
    try {
      DXDraw1.Initialize();
    } catch (const EDXDrawError&) {
    }
    Platform.Shell->MessageBox(e.Message(), "Gulpwater", TMsgIcon::Error);
  }
  // Saves after a failure too, so Config.cfg holds the mode actually in use.
  SaveSettings();
}

void TForm1::PlayMusic(const std::string& fileName) {
  Run.MusicModule = Platform.Music->SongLoadFromFile(ModulePath(Run.ProgramDir, fileName));
  // A handle of 0 means the song did not load; music is switched off so that callers checking
  // MusicOn stop retrying.
  if (Run.MusicModule == 0) {
    Platform.Shell->MessageBox("Can't load music.", "Gulpwater", TMsgIcon::None);
    Settings.MusicOn = false;
  } else {
    Platform.Music->SongPlay(Run.MusicModule);
  }
}

void TForm1::StopAllSounds() {
  // Stops every wave in the list, whatever SoundOn says.
  for (int i = 0; i < DXWaveList1.Count(); ++i) DXWaveList1.Items(i).Stop();
}

void TForm1::SetCursorVisible(bool show) { Platform.Shell->SetCursorVisible(show); }
