// Every text the screens draw, with the widest content a player can give it, stays inside the shape
// drawn for it (a highlight, a field, a hot area, the question box and its band, a HUD well) and
// touches no other text; GAME OVER stands in the middle of its box. Ink is measured by drawing each
// text through the real renderer on a blank surface of its own.
#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "ReplayFixture.h"
#include "engine/Pictures.h"
#include "engine/sdl/text/SdlTextRenderer.h"
#include "shell/TForm1.h"
#include "sprites/TPlayer.h"
// After the game's headers (see there).
#include "TestSockets.h"

namespace {

// The shapes, in surface pixels, right and bottom exclusive.
// The options highlights, inside their 3-pixel pen: rows 1 to 3 and the text field.
constexpr TRect kRow1{173, 209, 493, 246}, kRow2{173, 274, 287, 311}, kRow3{173, 334, 287, 371};
constexpr TRect kField{262, 387, 453, 423};
// The question box's card inside its border line, split by the band of the answers and the name
// (assets/art/screens.art: the picture at (210, 170), 376 x 225, the card from y 200).
constexpr int kCardLeft = 218, kCardTop = 208, kCardRight = 578, kCardBottom = 388;
constexpr int kBandLeft = 220, kBandTop = 304, kBandRight = 576, kBandBottom = 344;
constexpr TRect kCard{kCardLeft, kCardTop, kCardRight, kCardBottom};
constexpr TRect kAboveBand{kCardLeft, kCardTop, kCardRight, kBandTop};
constexpr TRect kBand{kBandLeft, kBandTop, kBandRight, kBandBottom};
constexpr TRect kBelowBand{kCardLeft, kBandBottom, kCardRight, kCardBottom};
constexpr int kCardCentre = 210 + 376 / 2;
// The answers' hot areas (a click there acts on them).
constexpr TRect kYesArea{331, 306, 380, 343}, kNoArea{411, 306, 460, 343};
// The HUD's wells and the water under it.
constexpr TRect kLevelWell{40, 4, 120, 56}, kGrowWell{330, 3, 452, 59}, kScoreWell{642, 4, 788, 56};
constexpr TRect kWater{0, 63, 800, 600}, kSurface{0, 0, 800, 600};

// A high-score row: its stripe, split into the name and the score columns.
TRect NameColumn(int y) { return TRect{30, y + 1, 386, y + 24}; }
TRect ScoreColumn(int y) { return TRect{390, y + 1, 584, y + 24}; }

// Each place a text is drawn at, by the top-left of its cell, and the shape it must keep inside.
std::map<std::pair<int, int>, TRect> Places() {
  std::map<std::pair<int, int>, TRect> p;
  auto put = [&p](std::initializer_list<std::pair<int, int>> at, TRect box) {
    for (auto a : at) p[a] = box;
  };
  put({{176, 210}, {295, 210}, {315, 210}}, kRow1);  // WINDOW / FULL SCREEN
  put({{176, 275}, {220, 275}, {236, 275}}, kRow2);  // music ON / OFF
  put({{176, 335}, {220, 335}, {236, 335}}, kRow3);  // sound ON / OFF
  put({{268, 390}}, kField);                         // the tag
  put({{10, 0}}, kSurface);                          // the credit line
  // The question box: its lines and "Please Wait..." above the band, the typed name on it, the
  // score under it, GAME OVER anywhere in the card, the answers in their hot areas.
  put({{270, 240}, {270, 260}, {270, 280}, {300, 250}, {300, 280}, {320, 260}, {330, 220}},
      kAboveBand);
  put({{300, 300}}, kBand);
  put({{290, 340}}, kBelowBand);
  put({{285, 270}}, kCard);
  put({{335, 310}}, kYesArea);
  put({{410, 310}}, kNoArea);
  // Play: score, level, growth digit, and the banner or the pause.
  put({{650, 18}}, kScoreWell);
  put({{50, 18}}, kLevelWell);
  put({{338, 29}}, kGrowWell);
  put({{350, 200}, {360, 200}}, kWater);
  for (int n = 1; n <= 10; ++n) {
    int y = 215 + 24 * (n - 1);
    put({{n == 10 ? 45 : 50, y}}, NameColumn(y));
    put({{390, y}}, ScoreColumn(y));
  }
  return p;
}

// One text as drawn: where it was asked for and every pixel its letters touched.
struct TDrawn {
  std::string Text;
  int X = 0, Y = 0;
  TRect Ink{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  std::vector<std::pair<int, int>> Pixels;
};

// Hands every text to the real renderer twice: onto the game's surface, and in white onto a blank
// surface with a margin all round, where its ink is measured (also what falls off the screen).
class TInkRecorder : public ITextRenderer {
 public:
  explicit TInkRecorder(const std::string& programDir) : FReal(programDir) {}
  void DrawText(TDirectDrawSurface& surface, int x, int y, const std::string& text,
                const TFont& font, double scale) override {
    FReal.DrawText(surface, x, y, text, font, scale);
    constexpr int kMargin = 100;
    TDirectDrawSurface blank(800 + 2 * kMargin, 600 + 2 * kMargin);
    TFont white = font;
    white.Color = RGB(255, 255, 255);
    FReal.DrawText(blank, x + kMargin, y + kMargin, text, white, scale);
    TDrawn d;
    d.Text = text, d.X = x, d.Y = y;
    for (int py = 0; py < blank.Height(); ++py)
      for (int px = 0; px < blank.Width(); ++px)
        if (blank.Row(py)[px] != 0) {
          int sx = px - kMargin, sy = py - kMargin;
          d.Pixels.push_back({sx, sy});
          d.Ink = TRect{std::min(d.Ink.Left, sx), std::min(d.Ink.Top, sy),
                        std::max(d.Ink.Right, sx + 1), std::max(d.Ink.Bottom, sy + 1)};
        }
    Drawn.push_back(std::move(d));
  }
  TRect InkBounds(const std::string& text, const TFont& font, double scale) override {
    return FReal.InkBounds(text, font, scale);
  }
  std::vector<TDrawn> Drawn;

 private:
  TSdlTextRenderer FReal;
};

std::string Show(const TRect& r) {
  return Format("x %d..%d y %d..%d", r.Left, r.Right - 1, r.Top, r.Bottom - 1);
}

// The first pair of texts whose letters touch (share or neighbour a pixel); "" when none do.
std::string TouchingPair(const std::vector<TDrawn>& drawn) {
  std::map<std::pair<int, int>, size_t> owner;
  for (size_t i = 0; i < drawn.size(); ++i) {
    for (auto [x, y] : drawn[i].Pixels)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          auto it = owner.find({x + dx, y + dy});
          if (it != owner.end() && it->second != i)
            return "'" + drawn[it->second].Text + "' and '" + drawn[i].Text + "'";
        }
    for (auto p : drawn[i].Pixels) owner[p] = i;
  }
  return "";
}

// A started game form whose canvas text goes through the recorder.
struct TRecordedForm {
  explicit TRecordedForm(const std::string& dir)
      : Platform(dir + "/"),
        App(Platform.Clock, &Platform),
        Form(Platform.Platform(), App),
        Recorder(dir + "/") {
    Form.FormCreate();
    TDirectDrawSurface::TextRenderer = &Recorder;  // the form's destructor takes it back
  }
  THeadlessPlatform Platform;
  TApplication App;
  TForm1 Form;
  TInkRecorder Recorder;
};

const std::string k10W = "WWWWWWWWWW", k11W = "WWWWWWWWWWW", k12W = "WWWWWWWWWWWW";
const std::string k11M = "MMMMMMMMMMM", k12M = "MMMMMMMMMMMM";

// A loopback port held by a socket that does not listen, so connecting to it is refused at once.
class TRefusingPort {
 public:
  TRefusingPort() : FFd((StartTestSockets(), static_cast<int>(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)))) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (FFd >= 0 && ::bind(FFd, reinterpret_cast<sockaddr*>(&a), len) == 0 &&
        ::getsockname(FFd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
      Port = ntohs(a.sin_port);
  }
  ~TRefusingPort() {
    if (FFd >= 0) CloseTestSocket(FFd);
  }
  uint16_t Port = 0;

 private:
  int FFd;
};

void Question(TForm1& f, const char* screen, uint8_t cursor) {
  f.Run.CurrentScreen = screen;
  f.Run.MenuCursor = cursor;
}

TEST_F(ReplayTest, EveryScreenTextStaysInItsShapeWithTheWidestContent) {
  struct TCase {
    const char* Name;
    const char* Shows;  // the widest text the case is about, which must be drawn
    std::function<void(TForm1&)> Set;
    int Frames;                               // 32 shows both phases of a blinking cursor
    std::function<void(TForm1&)> AfterFrame;  // draws over the last frame
  };
  const TCase cases[] = {
      {"options, ten W being typed, full screen, music and sound on", "WWWWWWWWWW|",
       [](TForm1& f) {
         f.ShowOptions();
         f.Settings.Windowed = false, f.Settings.MusicOn = true, f.Settings.SoundOn = true;
         f.Run.MenuCursor = 4;
         f.Settings.ExtraText = k10W;
         f.Run.ExtraTextEditing = true;
       },
       32, nullptr},
      {"options, ten M being typed, window, music and sound off", "MMMMMMMMMM|",
       [](TForm1& f) {
         f.ShowOptions();
         f.Settings.Windowed = true, f.Settings.MusicOn = false, f.Settings.SoundOn = false;
         f.Settings.ExtraText = "MMMMMMMMMM";
         f.Run.ExtraTextEditing = true;
       },
       32, nullptr},
      {"options, eleven W read from the file", "WWWWWWWWWWW",
       [](TForm1& f) {
         f.ShowOptions();
         f.Settings.ExtraText = k11W;
       },
       1, nullptr},
      {"high scores, eleven-letter names and the largest scores", "10       MMMMMMMMMMM",
       [](TForm1& f) {
         for (size_t i = 0; i < f.Settings.HiScores.size(); ++i) {
           f.Settings.HiScores[i].Name = i % 2 ? k11M : k11W;
           f.Settings.HiScores[i].Score = 4294967295u ^ ScoreMask;
         }
         f.ShowHiScores();
       },
       1, nullptr},
      {"name entry, twelve W", "WWWWWWWWWWWW|", [](TForm1& f) { f.Run.PlayerName = k12W; }, 32,
       nullptr},
      {"name entry, twelve M", "MMMMMMMMMMMM|", [](TForm1& f) { f.Run.PlayerName = k12M; }, 32,
       nullptr},
      {"send, YES", "SEND THE RESULT TO WORLD'S", [](TForm1& f) { Question(f, "Send", 1); }, 1,
       nullptr},
      {"send, NO, then YES and its notice", "Please Wait...",
       [](TForm1& f) { Question(f, "Send", 2); }, 1,
       [](TForm1& f) {
         TRefusingPort server;
         ASSERT_NE(server.Port, 0);
         f.Run.MenuCursor = 1;
         f.ScoreServer = TScoreServer{"127.0.0.1", server.Port};
         f.KeyUp(13, {});
       }},
      {"clear?, YES", "THE HIGH SCORE TABLE?", [](TForm1& f) { Question(f, "Clear?", 1); }, 1,
       nullptr},
      {"clear?, NO", "NO", [](TForm1& f) { Question(f, "Clear?", 2); }, 1, nullptr},
      {"exit?, YES", "YES", [](TForm1& f) { Question(f, "Exit?", 1); }, 1, nullptr},
      {"exit game?, NO", "EXIT GAME?", [](TForm1& f) { Question(f, "ExitGame?", 2); }, 1, nullptr},
      {"game over", "GAME OVER", [](TForm1& f) { f.Run.CurrentScreen = "GameOver"; }, 1, nullptr},
      {"play, level banner at the largest score and level", "Level 65535",
       [](TForm1& f) {
         f.StartGame();
         f.Play.SetScore(4294967295u);
         f.Play.LevelNumber = 65535;
         f.Play.Player->GrowCount = 2;
       },
       1, nullptr},
      {"play, pause", "Pause",
       [](TForm1& f) {
         f.StartGame();
         f.Play.SetScore(4294967295u);
         f.Play.Paused = true;
       },
       1, nullptr},
  };
  const auto places = Places();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto recorded = std::make_unique<TRecordedForm>(Dir);
    TForm1& form = recorded->Form;
    TInkRecorder& recorder = recorded->Recorder;
    form.Run.KeyCodeSum = 298;  // the credit line too, wherever it shows
    form.Run.CurrentScreen = "EnterName";
    form.Play.SetScore(4294967295u);
    c.Set(form);
    std::set<std::string> seen, touching;
    for (int frame = 0; frame < c.Frames; ++frame) {
      recorder.Drawn.clear();
      form.DXTimer1Timer(0);
      if (frame + 1 == c.Frames && c.AfterFrame) c.AfterFrame(form);
      for (const TDrawn& d : recorder.Drawn) {
        auto place = places.find({d.X, d.Y});
        if (place == places.end()) {
          ADD_FAILURE() << "'" << d.Text << "' at " << d.X << "," << d.Y << " has no place here";
          continue;
        }
        const TRect& box = place->second;
        if (!seen.insert(d.Text + Format("@%d,%d", d.X, d.Y)).second) continue;
        ASSERT_FALSE(d.Pixels.empty()) << d.Text;
        EXPECT_TRUE(d.Ink.Left >= box.Left && d.Ink.Top >= box.Top && d.Ink.Right <= box.Right &&
                    d.Ink.Bottom <= box.Bottom)
            << "'" << d.Text << "' at " << d.X << "," << d.Y << ": ink " << Show(d.Ink)
            << " outside " << Show(box);
        if (d.X == 285 && d.Y == 270) {
          double centre = (d.Ink.Left + d.Ink.Right - 1) / 2.0;
          EXPECT_NEAR(centre, kCardCentre, 3.0) << d.Text << " ink " << Show(d.Ink);
        }
      }
      std::string pair = TouchingPair(recorder.Drawn);
      if (!pair.empty()) touching.insert(pair);
    }
    EXPECT_TRUE(std::any_of(
        seen.begin(), seen.end(),
        [&](const std::string& k) { return k.rfind(c.Shows + std::string("@"), 0) == 0; }))
        << c.Shows << " was not drawn";
    for (const std::string& pair : touching) ADD_FAILURE() << "the letters of " << pair << " touch";
  }
  // The places above are those of this picture; a new question box needs them looked at again.
  TPictureCollection menu;
  menu.LoadFromFile(Dir + "/Data/MData.dxg");
  const TPictureCollectionItem& box = menu.Find("Qtns");
  EXPECT_EQ(box.Width(), 376);
  EXPECT_EQ(box.Height(), 225);
}

}  // namespace
