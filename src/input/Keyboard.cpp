// Key releases on every screen: menus, options, questions, pause, name entry and the text field.
#include <string>

#include "engine/VirtualKeys.h"
#include "shell/TForm1.h"
#include "sprites/TAsk.h"
#include "sprites/TFon.h"
#include "sprites/TMenuB.h"
#include "sprites/TPlayer.h"

// Resets every named hover flag but leaves HoverButton[1..6] alone. Keyboard navigation calls it
// so that a flag the pointer set on an earlier item cannot make DXDraw1Click act on an option the
// cursor has since left.
void TForm1::ClearHoverFlagsExceptButtons() {
  Run.HoverTextField = Run.HoverYes = Run.HoverNo = Run.HoverWindow = Run.HoverFullScreen =
      Run.HoverMusicOn = Run.HoverSoundOn = Run.HoverMusicOff = Run.HoverSoundOff =
          Run.HoverBack = false;
}

// Lights exactly the button at index `button` among MenuButtons[1..count]; an index outside that
// range lights none. MenuButtons is counted from 1 here, so count must match the buttons the
// current screen has.
void TForm1::HighlightOnly(int button, int count) {
  for (int i = 1; i <= count; ++i) Run.MenuButtons[i]->Highlighted = (i == button);
}

// Handles every key release in order: arrows move the cursor, Y/N on a question become
// Return/Escape, Esc is handled and ends the call, Alt+Return switches the display mode, P pauses
// play, letters and digits go to the text being typed, Backspace deletes, and Return or Space
// confirms. key is a reference, so the Y/N rewrite reaches the caller too.
void TForm1::FormKeyUp(uint16_t& key, TShiftState shift) {
  // While a failure notice is being dismissed, every release is swallowed. Only Return, Escape or
  // Space ends the guard, and that release does nothing else either.
  if (Run.ErrorNoticePending) {
    // The release of the key that dismissed the failure message must not act.
    if (key == vk::Return || key == vk::Escape || key == vk::Space) Run.ErrorNoticePending = false;
    return;
  }
  if (key == vk::Left || key == vk::Right) KeyLeftRight(key);
  if (key == vk::Up || key == vk::Down) KeyUpDown(key);
  // The code is added before the Y/N mapping, so on a question Y adds its own letter code, not
  // Return's.
  Run.KeyCodeSum += key;
  if (IsQuestionScreen(Run.CurrentScreen)) {
    if (key == vk::Letter('Y')) key = vk::Return;
    else if (key == vk::Letter('N')) key = vk::Escape;
  }
  if (key == vk::Escape) {
    // Nothing after this step reacts to Esc.
    KeyEscape();
    return;
  }
  // Alt+Return never reaches KeyEnter, because the confirm step at the end skips any release with
  // Alt held.
  if (shift.Alt && key == vk::Return) {
    Settings.Windowed = !Settings.Windowed;
    ApplyDisplayMode();
  }
  // Pausing enables Timer2 and unpausing disables it. KeyEscape and the pointer steering test
  // Timer2.Enabled() to tell a frozen game from a running one.
  if (key == vk::Letter('P') && Run.CurrentScreen == "Game") {
    Play.Paused = !Play.Paused;
    Timer2.SetEnabled(Play.Paused);
    // Unpausing ends the freeze at once, so the fish hidden for a level banner or a respawn must
    // come back here: the timer that would have shown it no longer runs.
    if (!Play.Paused && Play.Player && !Play.Player->BeingEaten) Play.Player->Shown = true;
  }
  // On a question Y and N have already become Return/Escape and are not typed. Every other letter
  // or digit reaches KeyCharacter, which types only while a text is being edited.
  KeyCharacter(key, shift);
  // Backspace removes one character from whichever text is live: the extra text while it is
  // edited, and the player name on the name screen. An empty text is left as it is.
  if (key == vk::Back) {
    if (Run.ExtraTextEditing && Settings.ExtraText.Length() > 0) {
      std::string t = Settings.ExtraText.Text();
      t.pop_back();
      Settings.ExtraText.Assign(t);
    }
    if (Run.CurrentScreen == "EnterName" && !Run.PlayerName.empty()) Run.PlayerName.pop_back();
  }
  if ((key == vk::Return || key == vk::Space) && !shift.Alt) KeyEnter();
}

// On Options, Left/Right choose the left or right half of the row under the cursor by setting its
// hover flag and clicking. ClickNeedsHover is cleared so the click acts wherever the pointer is;
// rows 4 and 5 ignore the keys. For example, with MenuCursor 2, Left sets HoverMusicOn and the
// click turns music on. On the other screens the keys only move between positions 1 and 2.
void TForm1::KeyLeftRight(uint16_t key) {
  ClearHoverFlagsExceptButtons();
  const bool left = key == vk::Left;
  const std::string& s = Run.CurrentScreen;
  if (s == "Options") {
    PlaySound("Beep");
    Run.ClickNeedsHover = false;
    switch (Run.MenuCursor) {
      case 1:
        Run.HoverWindow = left;
        Run.HoverFullScreen = !left;
        DXDraw1Click();
        break;
      case 2:
        Run.HoverMusicOn = left;
        Run.HoverMusicOff = !left;
        DXDraw1Click();
        break;
      case 3:
        Run.HoverSoundOn = left;
        Run.HoverSoundOff = !left;
        DXDraw1Click();
        break;
      default:
        break;
    }
  } else if (s == "HiScores" || s == "Help") {
    // Position 3 is left and entered only by Up/Down, so Left/Right from it do nothing. At either
    // end of 1..2 the key is silent.
    if (left && Run.MenuCursor == 2) {
      PlaySound("Beep");
      Run.MenuCursor = 1;
      Run.MenuButtons[1]->Highlighted = true;
      Run.MenuButtons[2]->Highlighted = false;
    } else if (!left && Run.MenuCursor == 1) {
      PlaySound("Beep");
      Run.MenuCursor = 2;
      Run.MenuButtons[2]->Highlighted = true;
      Run.MenuButtons[1]->Highlighted = false;
    }
  } else if (IsQuestionScreen(s)) {
    // Only MenuCursor changes and no hover flag is set, so a following Return answers by the
    // cursor: 1 is yes, 2 is no.
    if (left && Run.MenuCursor == 2) {
      PlaySound("Beep");
      Run.MenuCursor = 1;
    } else if (!left && Run.MenuCursor == 1) {
      PlaySound("Beep");
      Run.MenuCursor = 2;
    }
  }
}

// Up and Down wrap through 1..6 on the main menu and 1..5 on Options: Up from 1 on the menu gives
// 6, and Down from 5 on Options gives 1. On Options only row 5 has a picture, the back button held
// in MenuButtons[1]. On the high-score and help screens Up always goes to button 1, and Down goes
// from 1 or 2 to button 3.
void TForm1::KeyUpDown(uint16_t key) {
  const std::string& s = Run.CurrentScreen;
  if (key == vk::Up) {
    ClearHoverFlagsExceptButtons();
    for (int i = 1; i <= 6; ++i) Run.HoverButton[i] = false;
    if (s == "Menu") {
      PlaySound("Beep");
      Run.MenuCursor = Run.MenuCursor <= 1 ? 6 : Run.MenuCursor - 1;
      HighlightOnly(Run.MenuCursor, 6);
    } else if (s == "Options") {
      PlaySound("Beep");
      Run.MenuCursor = Run.MenuCursor <= 1 ? 5 : Run.MenuCursor - 1;
      Run.MenuButtons[1]->Highlighted = Run.MenuCursor == 5;
    } else if (s == "HiScores" || s == "Help") {
      PlaySound("Beep");
      Run.MenuCursor = 1;
      HighlightOnly(1, 3);
    }
    return;
  }
  if (s == "Menu") {
    PlaySound("Beep");
    Run.MenuCursor = Run.MenuCursor >= 6 ? 1 : Run.MenuCursor + 1;
    HighlightOnly(Run.MenuCursor, 6);
  } else if (s == "Options") {
    PlaySound("Beep");
    Run.MenuCursor = Run.MenuCursor >= 5 ? 1 : Run.MenuCursor + 1;
    Run.MenuButtons[1]->Highlighted = Run.MenuCursor == 5;
  } else if ((s == "HiScores" || s == "Help") && (Run.MenuCursor == 1 || Run.MenuCursor == 2)) {
    PlaySound("Beep");
    Run.MenuCursor = 3;
    HighlightOnly(3, 3);
  }
}

// Esc answers No on every question and leaves Send without recording. From the main menu it opens
// the exit question with the cursor on yes. From Options, high scores and help it goes back to the
// menu.
void TForm1::KeyEscape() {
  // The screen name is copied because the handlers below replace Run.CurrentScreen while it is
  // being compared.
  const std::string s = Run.CurrentScreen;
  if (s == "Exit?") {
    AnswerExit(false);
  } else if (s == "ExitGame?") {
    AnswerExitGame(false);
  } else if (s == "Clear?") {
    LeaveClearQuestion(false);
  } else if (s == "Send") {
    ReturnToHiScores();  // nothing is recorded
  } else if (s == "Menu") {
    Run.MenuCursor = 1;
    Run.CurrentScreen = "Exit?";
    Run.QuestionBox = new TAsk(&Engine(), "Qtns");
  } else if (s == "Game") {
    // While the game is paused (Timer2 enabled), Esc does nothing in play.
    if (!Timer2.Enabled()) LeaveGame();
  } else if (s == "Options" || s == "HiScores" || s == "Help") {
    ShowMainMenu();
  }
}

// Only the virtual-key codes 0-9 and A-Z become characters. A letter is lower-cased by adding 32
// unless Shift or Caps Lock is on: key 'G' (71) with neither gives 'g' (103). Digits ignore Shift.
void TForm1::KeyCharacter(uint16_t key, TShiftState shift) {
  char ch;
  if (key >= '0' && key <= '9') {
    ch = static_cast<char>(key);
  } else if (key >= 'A' && key <= 'Z') {
    bool upper = shift.Shift || Platform.Shell->CapsLock();
    ch = static_cast<char>(upper ? key : key + 32);
  } else {
    return;
  }
  if (Run.ExtraTextEditing) {
    // The extra text takes at most 10 characters here and the player name 12; further keys are
    // dropped silently.
    if (Settings.ExtraText.Length() < 10) Settings.ExtraText.Assign(Settings.ExtraText.Text() + ch);
  } else if (Run.CurrentScreen == "EnterName") {
    if (Run.PlayerName.size() < 12) Run.PlayerName += ch;
  }
}

// On Options rows 1-3, Return posts the Left or Right release that picks the choice not set now,
// so KeyLeftRight toggles the option. For example, with music on, Right is posted and selects Off.
// Row 4 toggles editing the extra text.
void TForm1::KeyEnter() {
  const std::string s = Run.CurrentScreen;
  if (s == "Options") {
    switch (Run.MenuCursor) {
      case 1: Platform.Shell->PostKeyUp(Settings.Windowed ? vk::Right : vk::Left); break;
      case 2: Platform.Shell->PostKeyUp(Settings.MusicOn ? vk::Right : vk::Left); break;
      case 3: Platform.Shell->PostKeyUp(Settings.SoundOn ? vk::Right : vk::Left); break;
      case 4: Run.ExtraTextEditing = !Run.ExtraTextEditing; break;
      case 5: ShowMainMenu(); break;
      default: break;
    }
  } else if (s == "Clear?") {
    PlaySound("Beep");
    LeaveClearQuestion(Run.MenuCursor == 1);
  } else if (s == "EnterName") {
    // The name is not checked here, so Send may be reached with an empty name.
    Run.CurrentScreen = "Send";
  } else if (s == "Send") {
    SendAndRecord();
  } else if (s == "ExitGame?") {
    AnswerExitGame(Run.MenuCursor == 1);
  } else if (s == "Exit?") {
    AnswerExit(Run.MenuCursor == 1);
  } else {
    Run.ClickNeedsHover = false;
    DXDraw1Click();
  }
}
