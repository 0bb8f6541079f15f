// The headless runner's script interpreter.
#include "engine/headless/ScriptRunner.h"

#include <cxxabi.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <typeinfo>
#include <vector>

#include "engine/Application.h"
#include "engine/Errors.h"
#include "engine/ImageFile.h"
#include "engine/Types.h"
#include "engine/headless/HeadlessPlatform.h"
#include "scores/WorldClient.h"
#include "shell/TForm1.h"
#include "sprites/TFish.h"
#include "sprites/TMenuB.h"
#include "sprites/TObj.h"
#include "sprites/TPlayer.h"

namespace {

// A TScriptError marks a malformed script line; RunHeadlessScript reports it with the line's text
// and exit code 2, while any other exception gives 1.
class TScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string JsonString(const std::string& s) {
  std::string r = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"': r += "\\\""; break;
      case '\\': r += "\\\\"; break;
      case '\n': r += "\\n"; break;
      case '\r': r += "\\r"; break;
      case '\t': r += "\\t"; break;
      default:
        if (c < 0x20) r += Format("\\u%04x", c);
        else r += static_cast<char>(c);
    }
  }
  return r + "\"";
}

std::string JsonList(const std::vector<std::string>& v) {
  std::string r = "[";
  for (size_t i = 0; i < v.size(); ++i) {
    if (i) r += ',';
    r += JsonString(v[i]);
  }
  return r + "]";
}

const char* Bool(bool b) { return b ? "true" : "false"; }

std::string Num(double v) {
  // Whole values print as integers (12.0 gives "12"); others use %.17g (12.5 gives "12.5"), enough
  // digits to read back the same double.
  if (v == static_cast<double>(static_cast<int64_t>(v))) return std::to_string(static_cast<int64_t>(v));
  return Format("%.17g", v);
}

std::string ClassName(const TSprite& s) {
  int status = 0;
  // The demangled name is allocated by __cxa_demangle and freed below. When demangling fails,
  // status is nonzero and the raw typeid name is used instead.
  char* d = abi::__cxa_demangle(typeid(s).name(), nullptr, nullptr, &status);
  std::string r = status == 0 && d ? d : typeid(s).name();
  std::free(d);
  return r;
}

class TRunner {
 public:
  // FPlatform is declared before FApp, so it exists when FApp takes its clock; the form is built
  // in the body once both are ready. The seed is set before FormCreate so the game's first random
  // draws follow o.Seed.
  TRunner(const TRunnerOptions& o, std::ostream& out, std::ostream& err)
      : FPlatform(o.ProgramDir), FApp(FPlatform.Clock, &FPlatform), FOut(out), FErr(err) {
    FForm = std::make_unique<TForm1>(FPlatform.Platform(), FApp);
    FForm->UseStartSeed = true;
    FForm->StartSeed = o.Seed;
    FForm->SoundLog = &FSounds;
    // The parse result is not checked here because RunHeadlessScript has already rejected a
    // malformed ScoreServer.
    if (!o.ScoreServer.empty()) ParseScoreServer(o.ScoreServer, FForm->ScoreServer);
  }

  bool Start() {
    try {
      // A failing FormCreate makes Start return false, which RunHeadlessScript turns into exit
      // code 1.
      FForm->FormCreate();
    } catch (const std::exception& e) {
      FErr << "gulpwater-headless: the game could not start: " << e.what() << "\n";
      return false;
    }
    return true;
  }

  void Execute(const std::vector<std::string>& w);

 private:
  // The whole word must be a base-10 number that does not overflow and lies in [lo, hi], by
  // default the int32 range. For example, "12x" is not a number, and "300" as a key code is out of
  // range.
  int64_t Int(const std::vector<std::string>& w, size_t i, int64_t lo = INT32_MIN,
              int64_t hi = INT32_MAX) {
    if (i >= w.size()) throw TScriptError("missing argument");
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(w[i].c_str(), &end, 10);
    // Both checks are needed: end == start catches an empty or sign-only word, and *end != 0
    // catches trailing text.
    if (*end != 0 || end == w[i].c_str() || errno == ERANGE) throw TScriptError("not a number: " + w[i]);
    if (v < lo || v > hi) throw TScriptError("out of range: " + w[i]);
    return v;
  }
  // Same checks as Int without a range; strtod also takes forms such as "1e3" and "inf".
  double Real(const std::vector<std::string>& w, size_t i) {
    if (i >= w.size()) throw TScriptError("missing argument");
    char* end = nullptr;
    double v = std::strtod(w[i].c_str(), &end);
    if (*end != 0 || end == w[i].c_str()) throw TScriptError("not a number: " + w[i]);
    return v;
  }
  // The count includes the command word, so "frames 5" has size 2.
  void Arity(const std::vector<std::string>& w, size_t lo, size_t hi) {
    if (w.size() < lo || w.size() > hi) throw TScriptError("wrong number of arguments");
  }
  // A key counts as held when its table entry has the 0x80 bit that keydown sets. The three
  // entries fill TShiftState in the same field order ShiftStateFor uses.
  TShiftState HeldShift() const {
    return TShiftState{(FPlatform.Keys[16] & 0x80) != 0, (FPlatform.Keys[18] & 0x80) != 0,
                       (FPlatform.Keys[17] & 0x80) != 0};
  }
  // Key releases the game posted are delivered after the handler that posted them.
  void DeliverPosted() {
    // A KeyUp handler can post further releases, so the loop runs until the queue is empty. It
    // stops early once the application has terminated.
    while (!FPlatform.PostedKeys.empty() && !FApp.Terminated()) {
      uint16_t k = FPlatform.PostedKeys.front();
      FPlatform.PostedKeys.pop_front();
      FForm->KeyUp(k, HeldShift());
    }
  }
  void AfterEvent() {
    DeliverPosted();
    // The shortcut opens on the first event after termination only; FShortcutOpened stops later
    // events from opening it again.
    if (FApp.Terminated() && !FShortcutOpened) {
      FShortcutOpened = true;
      OpenPlayShortcut(FPlatform);
    }
  }
  void Frames(int n) {
    // Each frame advances the virtual clock by 20 ms and runs the timers now due. The loop ends
    // early once the game has closed, so frames after a close cost nothing.
    for (int i = 0; i < n && !FApp.Terminated(); ++i) {
      FPlatform.Clock.Advance(20);
      FApp.RunDue();
      AfterEvent();
    }
  }
  void Spawn(const std::vector<std::string>& w);
  void Set(const std::vector<std::string>& w);
  void Dump();

  THeadlessPlatform FPlatform;
  TApplication FApp;
  std::unique_ptr<TForm1> FForm;
  std::ostream& FOut;
  std::ostream& FErr;
  std::vector<std::string> FSounds;
  bool FShortcutOpened = false;
};

void TRunner::Execute(const std::vector<std::string>& w) {
  // w is never empty, because RunHeadlessScript skips blank and comment-only lines.
  const std::string& c = w[0];
  TForm1& f = *FForm;
  if (c == "frames") {
    Arity(w, 2, 2);
    // The cap of 10,000,000 frames is 200,000 seconds of game time at 20 ms a frame.
    Frames(static_cast<int>(Int(w, 1, 0, 10000000)));
  } else if (c == "keyup") {
    Arity(w, 2, 5);
    TShiftState s;
    // Up to three modifier words may follow the key code, as in "keyup 13 shift ctrl".
    for (size_t i = 2; i < w.size(); ++i) {
      if (w[i] == "shift") s.Shift = true;
      else if (w[i] == "alt") s.Alt = true;
      else if (w[i] == "ctrl") s.Ctrl = true;
      else throw TScriptError("unknown modifier: " + w[i]);
    }
    f.KeyUp(static_cast<uint16_t>(Int(w, 1, 0, 255)), s);
    AfterEvent();
  } else if (c == "keydown" || c == "keyrelease") {
    Arity(w, 2, 2);
    // Only the held-key table changes and no event is sent; HeldShift and the game read the table
    // later.
    FPlatform.Keys[Int(w, 1, 0, 255)] = c == "keydown" ? 0x80 : 0;
  } else if (c == "mousemove") {
    Arity(w, 3, 3);
    FPlatform.CursorX = static_cast<int>(Int(w, 1, -100000, 100000));
    FPlatform.CursorY = static_cast<int>(Int(w, 2, -100000, 100000));
    // The cursor is stored on the platform first, so the handler and the platform agree on the
    // position.
    f.MouseMove(FPlatform.CursorX, FPlatform.CursorY);
    AfterEvent();
  } else if (c == "click") {
    Arity(w, 1, 1);
    f.Click();
    AfterEvent();
  } else if (c == "rightup") {
    Arity(w, 3, 3);
    f.MouseUp(TMouseButton::Right, static_cast<int>(Int(w, 1)), static_cast<int>(Int(w, 2)));
    AfterEvent();
  } else if (c == "caps") {
    Arity(w, 2, 2);
    if (w[1] != "on" && w[1] != "off") throw TScriptError("caps takes on or off");
    FPlatform.Caps = w[1] == "on";
  } else if (c == "deactivate" || c == "activate") {
    Arity(w, 1, 1);
    // Foreground is updated before Activate, so the handler already sees the new state.
    FPlatform.Foreground = c == "activate";
    f.Activate(c == "activate");
    AfterEvent();
  } else if (c == "close") {
    Arity(w, 1, 1);
    f.CloseRequest();
    AfterEvent();
  } else if (c == "sysmin" || c == "sysmax" || c == "sysrestore") {
    Arity(w, 1, 1);
    f.SysCommand(c == "sysmin" ? 0xF020 : c == "sysmax" ? 0xF030 : 0xF120);
    AfterEvent();
  } else if (c == "seed") {
    Arity(w, 2, 2);
    // Reseeds the game's Rng partway through a script, independently of the start seed.
    f.Rng.Seed(static_cast<uint32_t>(Int(w, 1, 0, UINT32_MAX)));
  } else if (c == "spawn") {
    Spawn(w);
  } else if (c == "set") {
    Set(w);
  } else if (c == "shot") {
    Arity(w, 2, 2);
    // Writes the current surface to the given path; it advances no time and delivers no posted
    // keys.
    WritePng(w[1], f.DXDraw1.Surface());
  } else if (c == "dump") {
    Arity(w, 1, 1);
    Dump();
  } else {
    throw TScriptError("unknown command: " + c);
  }
}

void TRunner::Spawn(const std::vector<std::string>& w) {
  TForm1& f = *FForm;
  if (w.size() >= 2 && w[1] == "fish") {
    // The format is "spawn fish CLASS DIVISOR" followed by three real numbers, seven words in all.
    Arity(w, 7, 7);
    int cls = static_cast<int>(Int(w, 2, 1, 8)), div = static_cast<int>(Int(w, 3, 1, 6));
    if (cls < 1 || cls > 8 || div < 1 || div > 6) throw TScriptError("fish class 1..8, divisor 1..6");
    // The counter is raised beside the sprite creation so the game's count matches the sprites
    // that exist.
    ++f.Play.FishCount;
    TFish::CreateAt(&f.Engine(), cls, div, Real(w, 4), Real(w, 5), Real(w, 6));
  } else if (w.size() >= 2 && w[1] == "obj") {
    // The format is "spawn obj KIND" followed by three real numbers, six words in all.
    Arity(w, 6, 6);
    int kind = static_cast<int>(Int(w, 2, 1, 6));
    if (kind < 1 || kind > 6) throw TScriptError("object kind 1..6");
    ++f.Play.ObjCount;
    TObj::CreateAt(&f.Engine(), kind, Real(w, 3), Real(w, 4), Real(w, 5));
  } else {
    throw TScriptError("spawn takes fish or obj");
  }
}

void TRunner::Set(const std::vector<std::string>& w) {
  Arity(w, 3, 3);
  TForm1& f = *FForm;
  const std::string& n = w[1];
  if (n == "score") {
    // Score takes the full uint32 range, so it is handled before the int32 conversion that the
    // other fields use.
    f.Play.SetScore(static_cast<uint32_t>(Int(w, 2, 0, UINT32_MAX)));
    return;
  }
  // Narrowing casts wrap: "level 70000" stores 70000 - 65536 = 4464, and "maxfishsize 300" stores
  // 44. Lives, growcount, mealcount and sizedivisor are clamped to their ranges instead.
  int v = static_cast<int>(Int(w, 2));
  TPlayer* p = f.Play.Player;
  // Player fields exist only while a game runs; elsewhere setting them is a harmless no-op.
  if (n == "lives") { if (p) p->Lives = static_cast<uint8_t>(std::clamp(v, 0, 3)); }
  else if (n == "level") f.Play.LevelNumber = static_cast<uint16_t>(v);
  else if (n == "musicon") f.Settings.MusicOn = v != 0;
  else if (n == "soundon") f.Settings.SoundOn = v != 0;
  else if (n == "windowed") f.Settings.Windowed = v != 0;
  else if (n == "fishlimit") f.Play.FishLimit = v;
  else if (n == "fishspawnodds") f.Play.FishSpawnOdds = v;
  else if (n == "maxfishsize") f.Play.MaxFishSize = static_cast<uint8_t>(v);
  else if (n == "fishcount") f.Play.FishCount = static_cast<uint8_t>(v);
  else if (n == "objcount") f.Play.ObjCount = static_cast<uint8_t>(v);
  else if (n == "menucursor") f.Run.MenuCursor = static_cast<uint8_t>(v);
  else if (n == "keycodesum") f.Run.KeyCodeSum = v;
  else if (n == "growcount") { if (p) p->GrowCount = static_cast<uint8_t>(std::clamp(v, 0, 2)); }
  else if (n == "mealcount") { if (p) p->MealCount = static_cast<uint8_t>(std::clamp(v, 0, 5)); }
  else if (n == "sizedivisor") { if (p) p->SizeDivisor = static_cast<uint8_t>(std::clamp(v, 1, 6)); }
  else if (n == "playerx") { if (p) p->X = v; }
  else if (n == "playery") { if (p) p->Y = v; }
  else throw TScriptError("unknown field: " + n);
}

// Prints one JSON object on one line and flushes, so a reader can take each dump as it comes.
// Sounds, messages and opened items are cleared afterwards, so each dump shows only what happened
// since the previous one.
void TRunner::Dump() {
  TForm1& f = *FForm;
  std::ostringstream o;
  o << "{\"screen\":" << JsonString(f.Run.CurrentScreen) << ",\"menuCursor\":" << int(f.Run.MenuCursor)
    << ",\"score\":" << f.Play.Score() << ",\"level\":" << f.Play.LevelNumber;
  TPlayer* p = f.Play.Player;
  o << ",\"lives\":" << (p ? int(p->Lives) : 0) << ",\"fishCount\":" << int(f.Play.FishCount)
    << ",\"fishLimit\":" << f.Play.FishLimit << ",\"maxFishSize\":" << int(f.Play.MaxFishSize)
    << ",\"objCount\":" << int(f.Play.ObjCount) << ",\"paused\":" << Bool(f.Play.Paused)
    << ",\"timer1\":" << Bool(f.Timer1.Enabled()) << ",\"timer2\":" << Bool(f.Timer2.Enabled())
    << ",\"timer3\":" << Bool(f.Timer3.Enabled()) << ",\"gameFinished\":" << Bool(f.Play.GameFinished)
    << ",\"levelComplete\":" << Bool(f.Play.LevelComplete) << ",\"player\":";
  if (p) {
    o << "{\"x\":" << Num(p->X) << ",\"y\":" << Num(p->Y) << ",\"sizeClass\":" << int(p->SizeClass)
      << ",\"sizeDivisor\":" << int(p->SizeDivisor) << ",\"mealCount\":" << int(p->MealCount)
      << ",\"growCount\":" << int(p->GrowCount) << ",\"speedX\":" << Num(p->SpeedX)
      << ",\"speedY\":" << Num(p->SpeedY) << ",\"shown\":" << Bool(p->Shown)
      << ",\"invulnerable\":" << Bool(p->Invulnerable) << ",\"paralysed\":" << Bool(p->Paralysed)
      << ",\"beingEaten\":" << Bool(p->BeingEaten) << ",\"facingRight\":" << Bool(p->FacingRight)
      << ",\"width\":" << p->Width << ",\"height\":" << p->Height
      << ",\"image\":" << JsonString(p->Image ? p->Image->Name() : "") << "}";
  } else {
    o << "null";
  }
  o << ",\"playerName\":" << JsonString(f.Run.PlayerName) << ",\"hiScores\":[";
  // Always ten entries, so the hiScores array has a fixed length.
  for (int i = 0; i < 10; ++i) {
    const auto& e = f.Settings.HiScores[i];
    // Each score is printed XORed with kScoreMask; since XOR undoes itself, this reverses the mask
    // on the stored value.
    o << (i ? "," : "") << "[" << JsonString(e.Name.Text()) << "," << (e.Score ^ kScoreMask) << "]";
  }
  o << "],\"settings\":{\"musicOn\":" << Bool(f.Settings.MusicOn) << ",\"soundOn\":"
    << Bool(f.Settings.SoundOn) << ",\"windowed\":" << Bool(f.Settings.Windowed)
    << ",\"extraText\":" << JsonString(f.Settings.ExtraText.Text()) << ",\"runCount\":"
    << f.Settings.RunCount << "},\"sprites\":{\"count\":" << f.Engine().Count() << ",\"list\":[";
  // Dead sprites are still listed, with "dead":true added.
  for (int i = 0; i < f.Engine().Count(); ++i) {
    TSprite* s = f.Engine().Items(i);
    o << (i ? "," : "") << "{\"class\":" << JsonString(ClassName(*s)) << ",\"x\":" << Num(s->X)
      << ",\"y\":" << Num(s->Y) << (s->IsDead ? ",\"dead\":true" : "") << "}";
  }
  o << "]},\"highlighted\":[";
  bool first = true;
  // Only live menu buttons that are highlighted and have an image contribute their image names.
  for (int i = 0; i < f.Engine().Count(); ++i) {
    auto* b = dynamic_cast<TMenuB*>(f.Engine().Items(i));
    if (b && !b->IsDead && b->Highlighted && b->Image) {
      o << (first ? "" : ",") << JsonString(b->Image->Name());
      first = false;
    }
  }
  std::string song = FPlatform.PlayingSong();
  // Music is JSON null when no song is playing, not an empty string.
  o << "],\"sounds\":" << JsonList(FSounds) << ",\"music\":"
    << (song.empty() ? std::string("null") : JsonString(song)) << ",\"messages\":"
    << JsonList(FPlatform.Messages) << ",\"opened\":" << JsonList(FPlatform.Opened)
    << ",\"cursorVisible\":" << Bool(FPlatform.CursorShown) << ",\"frameCounter\":"
    << int(f.Run.FrameCounter) << ",\"fullScreen\":" << Bool(FPlatform.FullScreen)
    << ",\"closed\":" << Bool(FApp.Terminated()) << "}";
  FOut << o.str() << "\n";
  FOut.flush();
  FSounds.clear();
  FPlatform.Messages.clear();
  FPlatform.Opened.clear();
}

std::vector<std::string> Words(const std::string& line) {
  // '#' starts a comment that runs to the end of the line. "frames 10 # wait" gives ["frames",
  // "10"], and a line holding only a comment gives an empty list.
  std::string l = line.substr(0, line.find('#'));
  std::istringstream in(l);
  std::vector<std::string> w;
  for (std::string t; in >> t;) w.push_back(t);
  return w;
}

}  // namespace

int RunHeadlessScript(std::istream& script, const TRunnerOptions& options, std::ostream& out,
                      std::ostream& err) {
  TScoreServer server;
  // A malformed score server ends the run with code 2 before the game is built.
  if (!options.ScoreServer.empty() && !ParseScoreServer(options.ScoreServer, server)) {
    err << "gulpwater-headless: --score-server takes HOST:PORT, not " << options.ScoreServer << "\n";
    return 2;
  }
  TRunner runner(options, out, err);
  if (!runner.Start()) return 1;
  std::string line;
  int number = 0;
  while (std::getline(script, line)) {
    // Every line is counted, including blank and comment lines, so reported numbers match the
    // script file.
    ++number;
    std::vector<std::string> w = Words(line);
    if (w.empty()) continue;
    try {
      runner.Execute(w);
    } catch (const TScriptError& e) {
      err << "gulpwater-headless: line " << number << ": " << e.what() << ": " << line << "\n";
      return 2;
    } catch (const std::exception& e) {
      err << "gulpwater-headless: line " << number << ": " << e.what() << "\n";
      return 1;
    }
  }
  return 0;
}
