// The main form: owns every component and the shared state, and declares every handler of the game.
// Handlers are defined in the module of their concern (shell/, input/, scores/).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/DXDraw.h"
#include "engine/DXInput.h"
#include "engine/DXTimer.h"
#include "engine/Errors.h"
#include "engine/Pictures.h"
#include "engine/Platform.h"
#include "engine/Random.h"
#include "engine/Sprites.h"
#include "engine/Waves.h"
#include "scores/Settings.h"
#include "scores/WorldClient.h"
#include "shell/GameState.h"

// The game window. Everything of the game hangs off the one instance, Form1.
class TForm1 : public IWindowEvents {
 public:
  TForm1(TPlatform& platform, TApplication& app);
  ~TForm1() override;

  // --- Components, in creation order ---
  TPlatform& Platform;
  TApplication& Application;
  TDXDraw DXDraw1;
  TDXTimer DXTimer1;
  TDXSpriteEngine DXSpriteEngine1;
  TPictureCollection GameImgs;      // "Data\GData.dxg"
  TPictureCollection DXImageList1;  // "Data\MData.dxg"
  TDXInput DXInput1;
  TTimer Timer2;                    // 2000 ms: level banner, pause, lost-life freeze
  TTimer Timer3;                    // 2500 ms: "GAME OVER"
  TWaveCollection DXWaveList1;      // "Sound\GSnd.dxg"
  TTimer Timer1;                    // 5000 ms: enemy paralysis

  // --- State ---
  TSettings Settings;
  TRunState Run;
  TPlayState Play;
  TRandom Rng;
  // Seed used at start-up instead of the clock (the real game, replays and tests).
  bool UseStartSeed = false;
  uint32_t StartSeed = 0;
  // When set, every sound effect actually played is appended (the headless runner's record).
  std::vector<std::string>* SoundLog = nullptr;

  TSpriteEngine& Engine() { return *DXSpriteEngine1.Engine; }
  int32_t Random(int32_t n) { return Rng.Random(n); }
  // Plays a sound effect when sound is on (the lookup happens only then).
  void PlaySound(const std::string& name);

  // --- Start-up and shut-down (shell/Startup.cpp) ---
  void FormCreate();
  bool FormCloseQuery();
  void FormClose();
  void FormDeactivate();
  void WMGetSysCommand(uint32_t command);

  // --- Frame loop (shell/FrameLoop.cpp) ---
  void DXTimer1Timer(int32_t lagCount);

  // --- Screens, timers, level flow (shell/Screens.cpp, shell/GameFlow.cpp) ---
  void ShowMainMenu();
  void ShowOptions();
  void ShowHiScores();
  void ShowHelp();
  void StartGame();
  void StartNextLevel();
  void LeaveGame();
  void Timer1Timer();
  void Timer2Timer();
  void Timer3Timer();
  void ApplyDisplayMode();
  void PlayMusic(const std::string& fileName);
  void StopAllSounds();
  void SetCursorVisible(bool show);
  // Saves Config.cfg; a failure is reported once (until a save works again) and never raised.
  void SaveSettings();
  void ReportSaveFailure(const EInOutError& e);
  void CloseQuestionBox();
  // Closes the main window if FormCloseQuery allows it (FormClose saves the settings).
  void Close();

  // --- Input (input/Keyboard.cpp, input/Mouse.cpp) ---
  void FormKeyUp(uint16_t& key, TShiftState shift);
  void DXDraw1MouseMove(int x, int y);
  void DXDraw1Click();
  void DXDraw1MouseDown(TMouseButton button, int x, int y);
  void DXDraw1MouseUp(TMouseButton button, int x, int y);

  // --- World high scores (scores/SendResult.cpp) ---
  void SendAndRecord();
  TScoreServer ScoreServer;                 // the world table's host
  std::unique_ptr<TWorldClient> IdHTTP1;    // made at the first upload; keeps its cookies for the run

  // --- IWindowEvents: the platform's events, each through the dispatcher ---
  void KeyUp(uint16_t vk, TShiftState shift) override;
  void MouseMove(int x, int y) override;
  void MouseDown(TMouseButton button, int x, int y) override;
  void MouseUp(TMouseButton button, int x, int y) override;
  void Click() override;
  void CloseRequest() override;
  void Activate(bool active) override;
  void SysCommand(uint32_t command) override;
  void WindowDestroyed() override;

 private:
  // Keyboard steps, one small function a screen.
  void KeyLeftRight(uint16_t key);
  void KeyUpDown(uint16_t key);
  void KeyEscape();
  void KeyCharacter(uint16_t key, TShiftState shift);
  void KeyEnter();
  void ClearHoverFlagsExceptButtons();
  void HighlightOnly(int button, int count);
  void DrawScreenText(TCanvas& canvas);
  void SteerWithPointer();
  // Sets the hover flags, MenuCursor and highlights for a pointer at (x, y) on the current
  // screen, as a pointer move does; false on screens without hot areas.
  bool TrackHover(int x, int y);
  // Makes the hover flags describe the current screen under the pointer (after a screen change).
  void HoverAtPointer();
  // Runs a platform event's handler; when it changes the screen, the hover flags follow.
  void Handle(const std::function<void()>& handler);
  // The answers of the question boxes, shared by the keyboard and the pointer.
  void AnswerExitGame(bool yes);
  void AnswerExit(bool yes);
  void LeaveClearQuestion(bool clearTable);
  void ReturnToHiScores();
  bool AnyHoverFlag() const;
  void MusicOnClicked();
  void SpawnDuringPlay();
};

// The one main form, from creation to program end (null outside that time).
extern TForm1* Form1;

// Opens "play.url" from the current directory, if there is one; called once after the loop ends.
void OpenPlayShortcut(IShell& shell);
