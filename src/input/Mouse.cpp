// The pointer: hover areas and highlights on every screen, clicks, and steering the fish in play.
#include <string>

#include "engine/VirtualKeys.h"
#include "scores/WorldClient.h"
#include "shell/TForm1.h"
#include "sprites/TAsk.h"
#include "sprites/THlp.h"
#include "sprites/TMenuB.h"

namespace {

// Strict bounds: the edges themselves are outside.
bool Inside(int x, int y, int l, int t, int r, int b) { return l < x && x < r && t < y && y < b; }

// The left and top bounds are fixed. The right and bottom bounds add the picture's width and
// height to GrowRight and GrowBottom, so a bigger picture widens the area. For example, the first
// high-score button with a 60x30 picture gives 1 < x < 101 and 441 < y < 511.
struct TButtonArea {
  int Left, Top, GrowRight, GrowBottom;  // area: Left < x < GrowRight + W, Top < y < GrowBottom + H
};

// Hit areas of the three buttons of the high-score and help screens: 20 pixels around each picture.
constexpr TButtonArea kHiScoresAreas[3] = {{1, 441, 41, 481}, {288, 439, 328, 479}, {4, 500, 44, 540}};
constexpr TButtonArea kHelpAreas[3] = {{7, 442, 47, 482}, {384, 442, 424, 482}, {4, 516, 44, 556}};

}  // namespace

// The fish is steered only in play while Timer2 is off. The beep sounds only when the move puts
// the cursor on a different item, so moving inside one button is silent.
void TForm1::DXDraw1MouseMove(int x, int y) {
  if (Run.CurrentScreen == "Game" && !Timer2.Enabled()) SteerWithPointer();
  const uint8_t before = Run.MenuCursor;
  // The pointer maps onto the frame exactly in a window and in full screen alike, so the hot
  // areas are tested where the buttons are drawn, with no allowance for a window frame.
  if (TrackHover(x, y) && Run.MenuCursor != before) PlaySound("Beep");
}

// Finds the item under the pointer on the current screen, moves MenuCursor to it and sets its
// hover flag. It returns false on screens without hover areas (play, name entry, Send), where only
// HoverButton is cleared. The cursor moves only on a hit, so pointing at empty space keeps the
// keyboard's choice.
bool TForm1::TrackHover(int x, int y) {
  for (int i = 1; i <= 6; ++i) Run.HoverButton[i] = false;
  const std::string& s = Run.CurrentScreen;

  if (s == "Menu") {
    // Buttons are tested in order, so where two pictures overlap the higher index wins.
    for (int i = 1; i <= 6; ++i) {
      // The main menu's areas are exactly the button pictures where the menu placed them.
      const TMenuB& b = *Run.MenuButtons[i];
      const int bx = static_cast<int>(b.X), by = static_cast<int>(b.Y);
      if (Inside(x, y, bx, by, bx + b.Image->Width(), by + b.Image->Height())) {
        Run.MenuCursor = static_cast<uint8_t>(i);
        Run.HoverButton[i] = true;
      }
    }
    HighlightOnly(Run.MenuCursor, 6);
  } else if (s == "Options") {
    // Each area moves the cursor to its row on a hit and sets its flag to the result, which clears
    // it on a miss. A later hit overrides an earlier one. The whole-row areas without a flag cover
    // the gap between the halves: x = 222 on the music row misses On (below 218) and Off (above
    // 227) but still puts the cursor on row 2.
    auto area = [&](bool hit, uint8_t item, bool* flag) {
      if (hit) Run.MenuCursor = item;
      if (flag) *flag = hit;
    };
    area(Inside(x, y, 156, 195, 293, 253), 1, &Run.HoverWindow);
    area(Inside(x, y, 307, 195, 510, 253), 1, &Run.HoverFullScreen);
    area(Inside(x, y, 166, 260, 218, 318), 2, &Run.HoverMusicOn);
    area(Inside(x, y, 227, 260, 294, 318), 2, &Run.HoverMusicOff);
    area(Inside(x, y, 166, 260, 294, 318), 2, nullptr);
    area(Inside(x, y, 166, 320, 218, 378), 3, &Run.HoverSoundOn);
    area(Inside(x, y, 227, 320, 294, 378), 3, &Run.HoverSoundOff);
    area(Inside(x, y, 166, 320, 294, 378), 3, nullptr);
    area(Inside(x, y, 245, 375, 470, 435), 4, &Run.HoverTextField);
    TPictureCollectionItem* back = Run.MenuButtons[1]->Image;
    area(Inside(x, y, 4, 446, 4 + back->Width(), 486 + back->Height()), 5, nullptr);
    // The back button is lit whenever the cursor is on row 5, whether the pointer or the keyboard
    // put it there. HoverBack follows the cursor, so a click with row 5 chosen counts as hovering.
    Run.MenuButtons[1]->Highlighted = Run.MenuCursor == 5;
    Run.HoverBack = Run.MenuCursor == 5;
  } else if (s == "HiScores" || s == "Help") {
    // areas[i - 1] belongs to MenuButtons[i]; the two screens share this code and differ only in
    // their tables.
    const TButtonArea* areas = s == "HiScores" ? kHiScoresAreas : kHelpAreas;
    for (int i = 1; i <= 3; ++i) {
      TPictureCollectionItem* pic = Run.MenuButtons[i]->Image;
      const TButtonArea& a = areas[i - 1];
      if (Inside(x, y, a.Left, a.Top, a.GrowRight + pic->Width(), a.GrowBottom + pic->Height())) {
        Run.MenuCursor = static_cast<uint8_t>(i);
        Run.HoverButton[i] = true;
      }
    }
    HighlightOnly(Run.MenuCursor, 3);
  } else if (IsQuestionScreen(s)) {
    // The yes and no boxes do not overlap, so at most one flag is set. On neither, MenuCursor
    // keeps its value and both flags are cleared.
    bool yes = Inside(x, y, 330, 305, 380, 343);
    bool no = Inside(x, y, 410, 305, 460, 343);
    if (yes) Run.MenuCursor = 1;
    Run.HoverYes = yes;
    if (no) Run.MenuCursor = 2;
    Run.HoverNo = no;
  } else {
    return false;
  }
  return true;
}

// Brings hover state up to date for a screen just shown. It reads the pointer position from the
// shell instead of waiting for a movement event.
void TForm1::HoverAtPointer() {
  // Flags left by the previous screen describe buttons that are gone; without this a click
  // anywhere would act on them.
  Run.HoverTextField = Run.HoverYes = Run.HoverNo = Run.HoverWindow = Run.HoverFullScreen =
      Run.HoverMusicOn = Run.HoverSoundOn = Run.HoverMusicOff = Run.HoverSoundOff =
          Run.HoverBack = false;
  int x = 0, y = 0;
  Platform.Shell->GetCursorPos(x, y);
  TrackHover(x, y);
}

// A pointer offset right of centre sets MouseSteerRight and clears MouseSteerLeft, and likewise
// for each direction, then recentres the pointer so the next read measures a new offset. A
// direction whose key is held (state bits 1, 2, 4, 8 for up, down, left, right) leaves its
// requests alone. At (410, 300) with no keys only right is set; at exactly (400, 300) nothing
// changes and earlier requests stay.
void TForm1::SteerWithPointer() {
  int px = 0, py = 0;
  Platform.Shell->GetCursorPos(px, py);
  // The pointer is read relative to the frame's centre and put back there after each request.
  const int cx = 400, cy = 300;
  const uint8_t states = DXInput1.States.Byte(0);
  const bool up = states & 1, down = states & 2, left = states & 4, right = states & 8;
  if (px > cx && !right) {
    Play.MouseSteerRight = true;
    Play.MouseSteerLeft = false;
    Platform.Shell->SetCursorPos(cx, cy);
  }
  if (px < cx && !left) {
    Play.MouseSteerLeft = true;
    Play.MouseSteerRight = false;
    Platform.Shell->SetCursorPos(cx, cy);
  }
  if (py > cy && !down) {
    Play.MouseSteerDown = true;
    Play.MouseSteerUp = false;
    Platform.Shell->SetCursorPos(cx, cy);
  }
  if (py < cy && !up) {
    Play.MouseSteerUp = true;
    Play.MouseSteerDown = false;
    Platform.Shell->SetCursorPos(cx, cy);
  }
}

// DXDraw1Click uses this to ignore clicks on empty space unless ClickNeedsHover was cleared.
bool TForm1::AnyHoverFlag() const {
  const TRunState& r = Run;
  if (r.HoverTextField || r.HoverYes || r.HoverNo || r.HoverWindow || r.HoverFullScreen ||
      r.HoverMusicOn || r.HoverSoundOn || r.HoverMusicOff || r.HoverSoundOff || r.HoverBack)
    return true;
  for (int i = 1; i <= 6; ++i)
    if (r.HoverButton[i]) return true;
  return false;
}

// The song is loaded on first need and kept in MusicModule. A failed load, reported as 0, shows a
// message and turns MusicOn back off, so the next click tries to load again.
void TForm1::MusicOnClicked() {
  Settings.MusicOn = true;
  if (Run.MusicModule == 0) {
    Run.MusicModule = Platform.Music->SongLoadFromFile(Run.ProgramDir + "Sound/1.xm");
    if (Run.MusicModule == 0) {
      Platform.Shell->MessageBox("Не могу загрузить музыку", "Gulpwater", TMsgIcon::None);
      Settings.MusicOn = false;
      return;
    }
  }
  Platform.Music->SongPlay(Run.MusicModule);
}

// Acts on the item at MenuCursor for the current screen. The keyboard clears ClickNeedsHover so
// that one call passes without a hover flag; it is set again at once, so the next pointer click
// needs one. Every click ends editing the extra text, and the row-4 click on Options turns it back
// on.
void TForm1::DXDraw1Click() {
  Run.ExtraTextEditing = false;
  if (!AnyHoverFlag() && Run.ClickNeedsHover) return;
  Run.ClickNeedsHover = true;
  const std::string s = Run.CurrentScreen;
  // Questions are answered by the cursor, with 1 as yes, whichever flag brought it there.
  if (s == "ExitGame?") {
    PlaySound("Beep");
    AnswerExitGame(Run.MenuCursor == 1);
  } else if (s == "Exit?") {
    PlaySound("Beep");
    AnswerExit(Run.MenuCursor == 1);
  } else if (s == "Menu") {
    PlaySound("Beep");
    switch (Run.MenuCursor) {
      case 1: StartGame(); break;
      case 2: ShowOptions(); break;
      case 3: ShowHiScores(); break;
      case 4: ShowHelp(); break;
      case 5: Platform.Shell->OpenURL(PublisherSiteUrl(ScoreServer.Host, ScoreServer.Port)); break;
      case 6:
        Run.MenuCursor = 1;
        Run.CurrentScreen = "Exit?";
        Run.QuestionBox = new TAsk(&Engine(), "Qtns");
        break;
      default: break;
    }
  } else if (s == "Options") {
    PlaySound("Beep");
    // The half-row flags are checked before the cursor, so a click lands on the half under the
    // pointer. The display mode is applied again only when it actually changes. Row 5 saves the
    // settings before returning.
    if (Run.HoverMusicOn) {
      MusicOnClicked();
    } else if (Run.HoverMusicOff) {
      Settings.MusicOn = false;
      if (Run.MusicModule) Platform.Music->SongStop(Run.MusicModule);
    } else if (Run.HoverSoundOn) {
      Settings.SoundOn = true;
    } else if (Run.HoverSoundOff) {
      Settings.SoundOn = false;
    } else if (Run.HoverWindow) {
      if (!Settings.Windowed) {
        Settings.Windowed = true;
        ApplyDisplayMode();
      }
    } else if (Run.HoverFullScreen) {
      if (Settings.Windowed) {
        Settings.Windowed = false;
        ApplyDisplayMode();
      }
    } else if (Run.MenuCursor == 4) {
      Run.ExtraTextEditing = true;
    } else if (Run.MenuCursor == 5) {
      SaveSettings();
      ShowMainMenu();
    }
  } else if (s == "Clear?") {
    PlaySound("Beep");
    if (Run.MenuCursor == 1 || Run.MenuCursor == 2) LeaveClearQuestion(Run.MenuCursor == 1);
  } else if (s == "HiScores") {
    PlaySound("Beep");
    switch (Run.MenuCursor) {
      // The first button opens the question whether to clear the table, with the cursor on yes.
      case 1:
        Run.MenuCursor = 1;
        Run.CurrentScreen = "Clear?";
        Run.QuestionBox = new TAsk(&Engine(), "Qtns");
        break;
      case 2: Platform.Shell->OpenURL(WorldTableUrl(ScoreServer.Host, ScoreServer.Port)); break;
      case 3: ShowMainMenu(); break;
      default: break;
    }
  } else if (s == "Help") {
    PlaySound("Beep");
    if (Run.MenuCursor == 1 || Run.MenuCursor == 2) {
      bool back = Run.MenuCursor == 1;
      // Back and Forward keep HelpPage within 1..3. At either end the click changes nothing and
      // the page sprite is kept.
      if (back ? Run.HelpPage > 1 : Run.HelpPage < 3) {
        Run.HelpPage = static_cast<uint8_t>(back ? Run.HelpPage - 1 : Run.HelpPage + 1);
        Run.HelpPageSprite->Kill();
        Run.HelpPageSprite = new THlp(&Engine());
      }
    } else if (Run.MenuCursor == 3) {
      ShowMainMenu();
    }
  } else if (s == "Send") {
    PlaySound("Beep");
    // A click on Send posts a Return release, so the answer goes through KeyEnter and
    // SendAndRecord like a key.
    Platform.Shell->PostKeyUp(vk::Return);
  }
}

void TForm1::DXDraw1MouseDown(TMouseButton, int, int) {}

// Only the right button acts here, as a click on any screen but play.
void TForm1::DXDraw1MouseUp(TMouseButton button, int, int) {
  if (button == TMouseButton::Right && Run.CurrentScreen != "Game") DXDraw1Click();
}
