// Start-up and shut-down: creating the form, close requests, focus loss and the system commands.
#include <string>

#include "engine/Errors.h"
#include "shell/TForm1.h"
#include "sprites/TAsk.h"
#include "sprites/TFon.h"

namespace {

// Loads one of the game's archives. The engine's messages do not say which file was damaged, and
// the player has to know which one to restore, so the file's name goes in front of them.
template <class TList>
void LoadArchive(TList& list, const std::string& dir, const char* name) {
  auto named = [&](const Exception& e) {
    return std::string(name) + " is damaged: " + e.Message();
  };
  try {
    list.LoadFromFile(dir + name);
  } catch (const EStreamError& e) {
    throw EStreamError(named(e));
  } catch (const EInvalidGraphic& e) {
    throw EInvalidGraphic(named(e));
  } catch (const EWaveError& e) {
    throw EWaveError(named(e));
  }
}

bool IsPlayScreen(const std::string& s) {
  return s == "Game" || s == "ExitGame?" || s == "GameOver" || s == "EnterName" || s == "Send";
}

}  // namespace

void TForm1::FormCreate() {
  Run.ProgramDir = Platform.ProgramDir;
  Run.SettingsDir = Platform.SettingsDir.empty() ? Platform.ProgramDir : Platform.SettingsDir;
  Play.FishLimit = 10;
  Play.FishSpawnOdds = 50;
  try {
    LoadSettings(Run.SettingsDir + "Config.cfg", Settings);
  } catch (const EInOutError& e) {
    ReportSaveFailure(e);  // the defaults are in memory; the game starts with them
  }
  if (!Settings.Windowed) ApplyDisplayMode();
  if (Settings.MusicOn) PlayMusic("Sound\\1.xm");
  Rng.Seed(UseStartSeed ? StartSeed : Platform.Clock->NowMs());

  DXImageList1.BuildColorTable();
  for (int i = 0; i < 256; ++i) {
    DXDraw1.ColorTable[i] = DXImageList1.ColorTable[i];
    DXDraw1.DefaultColorTable[i] = DXImageList1.ColorTable[i];
  }
  DXDraw1.UpdatePalette();

  InstallStartupKeyTable(DXInput1.Keyboard);

  LoadArchive(DXImageList1, Run.ProgramDir, "Data/MData.dxg");
  LoadArchive(GameImgs, Run.ProgramDir, "Data/GData.dxg");
  LoadArchive(DXWaveList1, Run.ProgramDir, "Sound/GSnd.dxg");
  DXWaveList1.Initialize(Platform.Sound);
  DXWaveList1.Restore();

  Play.Paused = false;
  Run.Background = new TFon(&Engine(), "FonMenu");
  Run.MenuCursor = 1;
  Run.RememberedMenuItem = 1;
  DXWaveList1.Find("Beep").SetVolume(-800);
  ShowMainMenu();
}

bool TForm1::FormCloseQuery() {
  if (Run.CloseConfirmed) return true;
  Run.CloseConfirmed = false;
  const std::string& s = Run.CurrentScreen;
  // A close request never interrupts a game, and while "Exit?" is open it is already being asked.
  // The skeleton's rise belongs to the game too.
  if (IsPlayScreen(s) || s == "Scelet" || s == "Exit?") return false;
  if (s == "Clear?") {
    // Drop the clear question first so the high-score screen is torn down whole.
    CloseQuestionBox();
    Run.CurrentScreen = "HiScores";
  }
  if (Run.CurrentScreen != "Menu") ShowMainMenu();
  Run.MenuCursor = 1;
  Run.CurrentScreen = "Exit?";
  Run.QuestionBox = new TAsk(&Engine(), "Qtns");
  return false;
}

void TForm1::FormClose() { SaveSettings(); }

void TForm1::FormDeactivate() {
  Play.Paused = true;
  Timer2.SetEnabled(true);
}

void TForm1::WMGetSysCommand(uint32_t command) {
  if (command == 0xF030) {
    Settings.Windowed = false;
    ApplyDisplayMode();
  } else if (command == 0xF020) {
    if (Run.CurrentScreen == "Game") {
      Play.Paused = true;
      Timer2.SetEnabled(true);
    }
  } else if (command == 0xF120 && !Settings.Windowed) {
    // Restore, the way back from full screen that is not the game's own key: a page that the
    // browser takes out of full screen (or never lets in) plays on in the window, and says so.
    Settings.Windowed = true;
    ApplyDisplayMode();
  }
}

void OpenPlayShortcut(IShell& shell) {
  if (shell.FileExists("play.url")) shell.OpenURL("play.url");
}
