// Starting and leaving a game, the levels, and the three message timers.
#include "engine/Types.h"
#include "shell/TForm1.h"
#include "sprites/SpriteKit.h"
#include "sprites/TAsk.h"
#include "sprites/TBonus.h"
#include "sprites/TFon.h"
#include "sprites/TLifes.h"
#include "sprites/TMenuB.h"
#include "sprites/TPlayer.h"
#include "sprites/TSklt1.h"
#include "sprites/TSklt2.h"

void TForm1::StartGame() {
  Play.FishLimit = 10;
  Play.FishSpawnOdds = 50;
  Run.Background->Kill();
  for (int i = 1; i <= 6; ++i) Run.MenuButtons[i]->Kill();
  Run.Background = new TFon(&Engine(), "Game");
  Play.Player = new TPlayer(&Engine());
  Play.MaskedScore = kScoreMask;
  Play.LevelNumber = 0;
  Play.Paused = false;
  Play.GameFinished = false;
  SetCursorVisible(false);
  if (Settings.MusicOn) PlayMusic("Sound\\2.xm");
  Play.LivesIcons = new TLifes(&Engine());
  Play.MealIcons = new TSklt1(&Engine());
  Play.GrowIcon = new TSklt2(&Engine());
  Play.BonusIcon = new TBonus(&Engine());
  StartNextLevel();
  Run.RememberedMenuItem = 1;
  Run.CurrentScreen = "Game";
}

void TForm1::StartNextLevel() {
  StopAllSounds();
  ++Play.LevelNumber;
  if (Play.LevelNumber > 1) {
    PlaySound("Ham3");
    PlaySound("Level");
  }
  Play.LevelComplete = false;
  TPlayer& p = *Play.Player;
  if (Play.LevelNumber > 1 && p.SizeClass < 8) ++p.SizeClass;
  Play.FishCount = 0;
  Play.MaxFishSize = Play.LevelNumber < 6 ? static_cast<uint8_t>(Play.LevelNumber + 2) : 8;
  if (Play.FishLimit < 30) ++Play.FishLimit;
  p.Image = &GameImgs.Find(FishPictureName(true, p.SizeClass));
  p.SizeDivisor = 3;
  p.MouthOpen = false;
  p.Shown = false;
  p.MealCount = 0;
  p.GrowCount = 0;
  p.SpeedX = 0;
  p.SpeedY = 0;
  p.X = 400 - Round(static_cast<double>(p.Width) / p.SizeDivisor / 2);
  p.Y = 300 - Round(static_cast<double>(p.Height) / p.SizeDivisor / 2);
  // A level won while a fish was catching the player starts with the player free.
  p.LetGo();
  // A full two seconds of banner, even when the timer was left running by a focus loss on the
  // menus or by the name entry.
  Timer2.Restart();
}

void TForm1::LeaveGame() {
  if (Settings.SoundOn) StopAllSounds();
  SetCursorVisible(true);
  Play.Paused = true;
  Timer2.SetEnabled(true);
  Timer3.SetEnabled(false);
  if (!Play.GameFinished) {
    Run.MenuCursor = 1;
    Run.CurrentScreen = "ExitGame?";
    Run.QuestionBox = new TAsk(&Engine(), "Qtns");
    return;
  }
  Timer2.SetEnabled(false);
  if (Play.Score() > (Settings.HiScores[9].Score ^ kScoreMask)) {
    Play.Player->Kill();
    Play.Player = nullptr;
    Run.CurrentScreen = "EnterName";
    if (Settings.MusicOn) PlayMusic("Sound\\1.xm");
    Play.Paused = true;
    Timer2.SetEnabled(true);
    Run.QuestionBox = new TAsk(&Engine(), "Qtns");
    return;
  }
  Play.Player->Kill();
  Play.Player = nullptr;
  // The icons remove themselves as soon as a frame is drawn outside play (a game that ended in the
  // skeleton has already lost them); only those still alive are killed here.
  if (Play.MealIcons) Play.MealIcons->Kill();
  if (Play.GrowIcon) Play.GrowIcon->Kill();
  Run.Background->KillWithWeeds();
  Run.Background = new TFon(&Engine(), "FonMenu");
  if (Settings.MusicOn) PlayMusic("Sound\\1.xm");
  ShowMainMenu();
}

void TForm1::Timer1Timer() { Timer1.SetEnabled(false); }

void TForm1::Timer2Timer() {
  if (Play.Paused) return;
  Timer2.SetEnabled(false);
  if (Play.Player) Play.Player->Shown = true;
  Run.CurrentScreen = "Game";
}

void TForm1::Timer3Timer() {
  Timer2.SetEnabled(false);
  CloseQuestionBox();
  LeaveGame();
}
