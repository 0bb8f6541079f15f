// The game's shared state: every global of the game, grouped by lifetime, owned by TForm1.
#pragma once

#include <cstdint>
#include <string>

#include "scores/Settings.h"

class TPlayer;
class TFon;
class TFonB;
class THlp;
class TAsk;
class TMenuB;
class TLifes;
class TSklt1;
class TSklt2;
class TBonus;
class TSkelet;

// The four question boxes answered with YES and NO.
inline bool IsQuestionScreen(const std::string& s) {
  return s == "Exit?" || s == "ExitGame?" || s == "Send" || s == "Clear?";
}

// Every score the game keeps is held XOR this mask, in memory and in Config.cfg.
constexpr uint32_t kScoreMask = ScoreMask;

// State of one program run: screens, menus, text entry, files.
struct TRunState {
  std::string ProgramDir;             // the game's files, with a trailing separator
  std::string SettingsDir;            // Config.cfg's folder, with a trailing separator
  std::string CurrentScreen = "Menu"; // one of the twelve screen names, compared exactly
  uint8_t MenuCursor = 1;
  uint8_t RememberedMenuItem = 1;
  TMenuB* MenuButtons[7] = {};        // slots 1..6; stale beyond the current screen's count
  TFon* Background = nullptr;
  TFonB* OptionsBackground = nullptr;
  TFonB* HiScoresBackground = nullptr;
  TFonB* HelpBackground = nullptr;
  THlp* HelpPageSprite = nullptr;
  uint8_t HelpPage = 0;
  TAsk* QuestionBox = nullptr;

  // Hot areas the pointer is over.
  bool HoverTextField = false, HoverYes = false, HoverNo = false, HoverWindow = false,
       HoverFullScreen = false, HoverMusicOn = false, HoverSoundOn = false,
       HoverMusicOff = false, HoverSoundOff = false, HoverBack = false;
  bool HoverButton[7] = {};           // HoverButton1..6 in slots 1..6
  bool ClickNeedsHover = true;
  bool ExtraTextEditing = false;
  int32_t KeyCodeSum = 0;
  std::string PlayerName;             // at most 12 typed characters, kept for the whole run
  bool ErrorNoticePending = false;
  bool CloseConfirmed = false;
  bool SaveFailureReported = false;   // the player has been told that Config.cfg cannot be saved
  uint8_t FrameCounter = 0;
  uintptr_t MusicModule = 0;
};

// State of the game in play; reset by StartGame and StartNextLevel.
struct TPlayState {
  TPlayer* Player = nullptr;
  uint32_t MaskedScore = kScoreMask;
  uint16_t LevelNumber = 0;
  bool Paused = false;
  bool GameFinished = false;
  bool LevelComplete = false;
  uint8_t FishCount = 0;
  uint8_t MaxFishSize = 0;
  int32_t FishLimit = 10;
  int32_t FishSpawnOdds = 50;
  uint8_t ObjCount = 0;
  bool MouseSteerLeft = false, MouseSteerRight = false, MouseSteerUp = false,
       MouseSteerDown = false;
  TLifes* LivesIcons = nullptr;
  TSklt1* MealIcons = nullptr;
  TSklt2* GrowIcon = nullptr;
  TBonus* BonusIcon = nullptr;
  TSkelet* Skeleton = nullptr;

  uint32_t Score() const { return MaskedScore ^ kScoreMask; }
  void SetScore(uint32_t plain) { MaskedScore = plain ^ kScoreMask; }
};
