// The answers of the question boxes: the same whether given by key or by pointer.
#include "shell/TForm1.h"
#include "sprites/TFon.h"
#include "sprites/TMenuB.h"

void TForm1::AnswerExitGame(bool yes) {
  if (yes) {
    Play.GameFinished = true;
    Timer2.SetEnabled(false);
    Play.Paused = false;
    CloseQuestionBox();
    LeaveGame();
    return;
  }
  Run.CurrentScreen = "Game";
  SetCursorVisible(false);
  CloseQuestionBox();
  Play.Paused = false;
  Timer2.SetEnabled(false);
}

void TForm1::AnswerExit(bool yes) {
  if (yes) {
    SaveSettings();
    Run.CloseConfirmed = true;
    Close();
    return;
  }
  CloseQuestionBox();
  Run.MenuCursor = 1;
  HighlightOnly(1, 6);
  Run.CurrentScreen = "Menu";
}

void TForm1::LeaveClearQuestion(bool clearTable) {
  if (clearTable) ResetHiScores(Settings);
  Run.MenuCursor = 1;
  Run.CurrentScreen = "HiScores";
  CloseQuestionBox();
}

// Leaves the "Send" question (the play background goes) for the high-score table.
void TForm1::ReturnToHiScores() {
  CloseQuestionBox();
  Run.Background->KillWithWeeds();
  Run.Background = new TFon(&Engine(), "FonMenu");
  Run.RememberedMenuItem = 3;
  ShowMainMenu();
  Run.ClickNeedsHover = false;
  DXDraw1Click();
}
