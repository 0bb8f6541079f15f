// The frame: input, clear, sprite passes, spawning during play, the text of the active screen, flip.
#include <algorithm>
#include <string>

#include "engine/Types.h"
#include "shell/TForm1.h"
#include "sprites/TFish.h"
#include "sprites/TObj.h"
#include "sprites/TPlayer.h"
#include "sprites/TPuzir.h"

namespace {

constexpr TColor kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0x0000FF;
// The head-up display's colour: a clear selection blue that reads well over the play backgrounds.
constexpr TColor kHudColor = 0xD77800;  // RGB(0, 120, 215)
const char* const kScript = "Staccato222 BT";
const char* const kArial = "Arial";
const char* const kCreditLine = "Gulpwater: code, pictures, sound and music by the Gulpwater team";

// Where lettering of unforeseen width must end (surface columns, exclusive): the options text
// field as far in from its right edge as its text starts from the left; the high-score names
// before the score column; the answers within their hot areas; a typed name within the question
// box's band. The question box's picture is centred on its lettering.
constexpr int kTagFieldRight = 448, kNameColumnRight = 380;
constexpr int kYesRight = 380, kNoRight = 460;
constexpr int kNameEntryRight = 568, kQuestionBoxCentre = 398;

void SetFont(TCanvas& c, const char* name, int size, bool bold, TColor color) {
  c.Font.Name = name;
  c.Font.Size = size;
  c.Font.Bold = bold;
  c.Font.Color = color;
}

// YES and NO of a question box; the highlighted answer is white, the other black. Both are drawn
// at one size, the largest at which each stays within its hot area.
void DrawAnswerPair(TCanvas& c, uint8_t cursor) {
  if (cursor != 1 && cursor != 2) return;
  const double scale =
      std::min(c.ScaleToFit(335, "YES", kYesRight, 1.0), c.ScaleToFit(410, "NO", kNoRight, 1.0));
  struct TAnswer {
    int X;
    const char* Text;
  };
  const TAnswer yes{335, "YES"}, no{410, "NO"};
  c.Font.Color = kWhite;
  c.TextOutScaled(cursor == 1 ? yes.X : no.X, 310, cursor == 1 ? yes.Text : no.Text, scale);
  c.Font.Color = kBlack;
  c.TextOutScaled(cursor == 1 ? no.X : yes.X, 310, cursor == 1 ? no.Text : yes.Text, scale);
}

std::string Cut(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

}  // namespace

void TForm1::DXTimer1Timer(int32_t /*lagCount*/) {
  if (!DXDraw1.CanDraw()) return;
  DXInput1.Update();
  DXDraw1.Surface().Fill(0);
  ++Run.FrameCounter;
  DXSpriteEngine1.Move(Run.FrameCounter);
  DXSpriteEngine1.FreeDead();
  DXSpriteEngine1.Draw();
  TCanvas& canvas = DXDraw1.Surface().Canvas();
  DrawScreenText(canvas);
  canvas.Release();
  DXDraw1.Flip();
}

void TForm1::DrawScreenText(TCanvas& c) {
  const std::string& screen = Run.CurrentScreen;
  const bool cursorBit = (Run.FrameCounter & 0x10) != 0;

  if (screen == "Options") {
    SetFont(c, kScript, 22, true, kBlack);
    c.TextOut(295, 210, "/");
    c.TextOut(220, 275, "/");
    c.TextOut(220, 335, "/");
    // The choice not in force in black, then the one in force in white.
    if (Settings.Windowed) c.TextOut(315, 210, "FULL SCREEN"); else c.TextOut(176, 210, "WINDOW");
    if (Settings.MusicOn) c.TextOut(236, 275, "OFF"); else c.TextOut(176, 275, "ON");
    if (Settings.SoundOn) c.TextOut(236, 335, "OFF"); else c.TextOut(176, 335, "ON");
    c.Font.Color = kWhite;
    if (Settings.Windowed) c.TextOut(176, 210, "WINDOW"); else c.TextOut(315, 210, "FULL SCREEN");
    if (Settings.MusicOn) c.TextOut(176, 275, "ON"); else c.TextOut(236, 275, "OFF");
    if (Settings.SoundOn) c.TextOut(176, 335, "ON"); else c.TextOut(236, 335, "OFF");
    c.Pen.Color = kWhite;
    c.Pen.Width = 3;
    switch (Run.MenuCursor) {
      case 1: c.Rectangle(171, 207, 495, 248); break;
      case 2: c.Rectangle(171, 272, 289, 313); break;
      case 3: c.Rectangle(171, 332, 289, 373); break;
      case 4: c.Rectangle(260, 385, 455, 425); break;
      default: break;
    }
    SetFont(c, kScript, 22, true, kWhite);
    // Typed text is sized with its cursor, so that it keeps one size while the cursor blinks.
    const std::string text = Settings.ExtraText.Text(), withCursor = Cut(text + "|", 11);
    const double scale = c.ScaleToFit(268, withCursor, kTagFieldRight, 1.0);
    c.TextOutScaled(268, 390, Run.ExtraTextEditing && !cursorBit ? withCursor : text, scale);
  }

  SetFont(c, kScript, 16, true, kWhite);
  if (Run.KeyCodeSum == 298 && screen != "Game") c.TextOut(10, 0, kCreditLine);

  if (screen == "HiScores") {
    SetFont(c, kScript, 16, false, kRed);
    for (int n = 1; n <= 10; ++n) {
      const auto& e = Settings.HiScores[n - 1];
      std::string score = Format("%.10u", e.Score ^ kScoreMask);
      if (n == 1) {
        c.TextOutWithin(50, 215, "1        " + e.Name.Text(), kNameColumnRight);
        c.TextOut(390, 215, score);
        c.Font.Color = kBlack;
      } else if (n < 10) {
        int y = 215 + 24 * (n - 1);
        c.TextOutWithin(50, y, std::to_string(n) + "        " + e.Name.Text(), kNameColumnRight);
        c.TextOut(390, y, score);
      } else {
        c.TextOutWithin(45, 431, "10       " + e.Name.Text(), kNameColumnRight);
        c.TextOut(390, 431, score);
      }
    }
  }

  if (screen == "Send") {
    SetFont(c, kScript, 16, false, kBlack);
    c.TextOut(270, 260, "SEND THE RESULT TO WORLD'S");
    c.TextOut(270, 280, "       HIGHSCORES PAGE?");
    SetFont(c, kScript, 22, true, kBlack);
    DrawAnswerPair(c, Run.MenuCursor);
  }

  if (screen == "EnterName") {
    SetFont(c, kScript, 16, true, kBlack);
    c.TextOut(290, 340, Format("Your Scores is %8u", Play.Score()));
    c.TextOut(270, 240, "PLEASE ENTER YOUR NAME");
    c.TextOut(270, 260, "    THEN PRESS \"ENTER\"");
    SetFont(c, kScript, 22, true, kWhite);
    const std::string withCursor = Cut(Run.PlayerName + "|", 13);
    const double scale = c.ScaleToFit(300, withCursor, kNameEntryRight, 1.0);
    c.TextOutScaled(300, 300, cursorBit ? withCursor : Run.PlayerName, scale);
  }

  if (screen == "Clear?") {
    SetFont(c, kScript, 16, false, kRed);
    c.TextOut(300, 250, "DO YOU WANT TO CLEAR");
    c.TextOut(300, 280, "THE HIGH SCORE TABLE?");
    SetFont(c, kScript, 22, true, kBlack);
    DrawAnswerPair(c, Run.MenuCursor);
  }

  if (screen == "Game") {
    SpawnDuringPlay();
    SetFont(c, kScript, 20, false, kHudColor);
    c.TextOut(650, 18, Format("%8u", Play.Score()));
    c.TextOut(50, 18, Format("%3u", static_cast<unsigned>(Play.LevelNumber)));
    c.Font.Name = kArial;
    c.Font.Size = 16;
    if (Play.Player && Play.Player->GrowCount > 0)
      c.TextOut(338, 29, Format("%1u", static_cast<unsigned>(Play.Player->GrowCount)));
    if (Timer2.Enabled()) {
      if (Play.Paused) {
        SetFont(c, kScript, 45, true, kWhite);
        c.TextOut(360, 200, "Pause");
      } else if (!(Play.Player && Play.Player->Invulnerable)) {
        SetFont(c, kScript, 20, false, kWhite);
        c.TextOut(350, 200, "Level " + std::to_string(Play.LevelNumber));
      }
    }
  }

  if (screen == "GameOver") {
    // The box's only line: as large as it takes to stand in the middle of the box.
    SetFont(c, kScript, 25, true, kWhite);
    const double scale = c.ScaleToCentre(285, "GAME OVER", kQuestionBoxCentre, 2.0);
    c.TextOutScaled(285, 270, "GAME OVER", scale);
  } else if (screen == "Exit?" || screen == "ExitGame?") {
    SetFont(c, kScript, 24, true, kBlack);
    c.TextOut(320, 260, "EXIT GAME?");
    DrawAnswerPair(c, Run.MenuCursor);
  }
}

void TForm1::SpawnDuringPlay() {
  if (Timer2.Enabled() || Timer1.Enabled()) return;
  int32_t r1 = Random(Play.FishSpawnOdds);
  if (r1 == Play.FishSpawnOdds - 1 && Play.FishCount < Play.FishLimit) {
    ++Play.FishCount;
    new TFish(&Engine());
  }
  int32_t r2 = Random(200);
  if (r2 == 199 && Play.ObjCount < 5) {
    ++Play.ObjCount;
    new TObj(&Engine());
  }
  if (Random(400) == 0) new TPuzir(&Engine());
}
