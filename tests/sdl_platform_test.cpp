// The SDL platform without a screen: key codes, key state, posted releases, mouse and window
// events through the real loop (dummy video driver), and the letterbox arithmetic.
#include <gtest/gtest.h>


#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <functional>
#include <string>
#include <vector>

#include "TestSystem.h"
#include "engine/Application.h"
#include "engine/sdl/SdlInputMap.h"
#include "engine/sdl/SdlMain.h"
#include "engine/sdl/SdlPlatform.h"
#include "engine/sdl/Shortcut.h"
#include "shell/TForm1.h"

namespace {

// Each row feeds VirtualKeyFor a scancode, the keycode the layout produced and the modifier state,
// and checks the virtual-key code it returns. Letters follow the layout's keycode when that
// keycode is a Latin letter and fall back to the key's position otherwise; digit keys follow the
// position whatever symbol the layout prints; a key the table does not know gives 0.
TEST(SdlKeys, VirtualKeyTable) {
  struct TCase {
    SDL_Scancode Sc;
    SDL_Keycode Key;
    uint16_t Vk;
    // Num Lock on by default, so keypad rows give digit and operator codes unless the row passes
    // KMOD_NONE or KMOD_SHIFT, as the rows at the end do.
    Uint16 Mod = KMOD_NUM;
  };
  const TCase cases[] = {
      {SDL_SCANCODE_A, SDLK_a, 65},
      {SDL_SCANCODE_Z, SDLK_z, 90},
      {SDL_SCANCODE_Q, SDLK_a, 65},             // a French layout's A key follows the layout
      {SDL_SCANCODE_A, 0x0444, 65},             // a Cyrillic layout falls back to the position
      {SDL_SCANCODE_0, SDLK_0, 48},
      {SDL_SCANCODE_9, SDLK_9, 57},
      {SDL_SCANCODE_1, 0x26, 49},               // "&" on the 1 key of a French layout
      {SDL_SCANCODE_KP_0, SDLK_KP_0, 96},
      {SDL_SCANCODE_KP_8, SDLK_KP_8, 104},
      {SDL_SCANCODE_KP_9, SDLK_KP_9, 105},
      {SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, 106},
      {SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, 107},
      {SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, 109},
      {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, 110},
      {SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, 111},
      {SDL_SCANCODE_RETURN, SDLK_RETURN, 13},
      {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 13},
      {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 27},
      {SDL_SCANCODE_SPACE, SDLK_SPACE, 32},
      {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 8},
      {SDL_SCANCODE_TAB, SDLK_TAB, 9},
      {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 33},
      {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 34},
      {SDL_SCANCODE_END, SDLK_END, 35},
      {SDL_SCANCODE_HOME, SDLK_HOME, 36},
      {SDL_SCANCODE_INSERT, SDLK_INSERT, 45},
      {SDL_SCANCODE_DELETE, SDLK_DELETE, 46},
      {SDL_SCANCODE_LEFT, SDLK_LEFT, 37},
      {SDL_SCANCODE_UP, SDLK_UP, 38},
      {SDL_SCANCODE_RIGHT, SDLK_RIGHT, 39},
      {SDL_SCANCODE_DOWN, SDLK_DOWN, 40},
      {SDL_SCANCODE_F1, SDLK_F1, 112},
      {SDL_SCANCODE_F2, SDLK_F2, 113},
      {SDL_SCANCODE_F12, SDLK_F12, 123},
      {SDL_SCANCODE_LCTRL, SDLK_LCTRL, 17},
      {SDL_SCANCODE_RCTRL, SDLK_RCTRL, 17},
      {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 16},
      {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, 16},
      {SDL_SCANCODE_LALT, SDLK_LALT, 18},
      {SDL_SCANCODE_RALT, SDLK_RALT, 18},
      {SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, 20},
      {SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, 144},
      {SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, 145},
      {SDL_SCANCODE_PAUSE, SDLK_PAUSE, 19},
      {SDL_SCANCODE_MUTE, SDLK_MUTE, 0},
      // Num Lock off: the keypad is the arrows and the block above them, as Windows reports it.
      {SDL_SCANCODE_KP_8, SDLK_KP_8, 38, KMOD_NONE},
      {SDL_SCANCODE_KP_2, SDLK_KP_2, 40, KMOD_NONE},
      {SDL_SCANCODE_KP_4, SDLK_KP_4, 37, KMOD_NONE},
      {SDL_SCANCODE_KP_6, SDLK_KP_6, 39, KMOD_SHIFT},
      {SDL_SCANCODE_KP_7, SDLK_KP_7, 36, KMOD_NONE},
      {SDL_SCANCODE_KP_1, SDLK_KP_1, 35, KMOD_NONE},
      {SDL_SCANCODE_KP_9, SDLK_KP_9, 33, KMOD_NONE},
      {SDL_SCANCODE_KP_3, SDLK_KP_3, 34, KMOD_NONE},
      {SDL_SCANCODE_KP_5, SDLK_KP_5, 12, KMOD_NONE},
      {SDL_SCANCODE_KP_0, SDLK_KP_0, 45, KMOD_NONE},
      {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, 46, KMOD_NONE},
      {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 13, KMOD_NONE},
      {SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, 107, KMOD_NONE},
      {SDL_SCANCODE_UP, SDLK_UP, 38, KMOD_NONE},
  };
  // The message names the scancode and the modifier, so a failing row can be found in the table.
  for (const TCase& c : cases)
    EXPECT_EQ(VirtualKeyFor(c.Sc, c.Key, c.Mod), c.Vk)
        << SDL_GetScancodeName(c.Sc) << " mod " << c.Mod;
}

// InternetShortcutUrl takes the URL value only from the [InternetShortcut] section. It matches the
// section and key without regard to case, skips a UTF-8 byte-order mark and trims spaces around
// the value. It gives "" for the file and javascript schemes, a host with a space, an empty host,
// a URL outside the section and empty text.
TEST(InternetShortcut, TheWebAddressOfItsUrlLine) {
  const struct {
    const char* Text;
    const char* Url;
  } cases[] = {
      {"[InternetShortcut]\r\nURL=http://127.0.0.1:8787/\r\n", "http://127.0.0.1:8787/"},
      {"\xEF\xBB\xBF[internetshortcut]\nIconIndex=0\n url = HTTPS://example.org/a?b=1 \n",
       "HTTPS://example.org/a?b=1"},
      {"[Other]\nURL=http://wrong.example/\n[InternetShortcut]\nURL=http://right.example/\n",
       "http://right.example/"},
      {"[InternetShortcut]\nURL=file:///etc/passwd\n", ""},
      {"[InternetShortcut]\nURL=javascript:alert(1)\n", ""},
      {"[InternetShortcut]\nURL=http://a b/\n", ""},
      {"[InternetShortcut]\nURL=http:///path\n", ""},
      {"URL=http://no.section/\n", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(InternetShortcutUrl(c.Text), c.Url) << c.Text;
  // The name needs text before a final ".url", in any case, and the extension must be exactly
  // that.
  EXPECT_TRUE(IsInternetShortcutName("play.url"));
  EXPECT_TRUE(IsInternetShortcutName("PLAY.URL"));
  EXPECT_FALSE(IsInternetShortcutName(".url"));
  EXPECT_FALSE(IsInternetShortcutName("play.urls"));
}

// FitFrame scales the 800x600 frame to the largest size of the same aspect that fits the output
// and centres it. For 1920x1080 the height limits: 1080 * 800 / 600 = 1440 wide, leaving (1920 -
// 1440) / 2 = 240 on each side. For 1280x1024 the width limits: 960 tall, with bars of 32. For
// 1366x768: 1024 wide and 342 / 2 = 171.
TEST(SdlLetterbox, FitsFrameKeepingAspect) {
  struct TCase {
    int OutW, OutH, X, Y, W, H;
  };
  const TCase cases[] = {
      {800, 600, 0, 0, 800, 600},     {1024, 768, 0, 0, 1024, 768}, {1920, 1080, 240, 0, 1440, 1080},
      {1280, 1024, 0, 32, 1280, 960}, {640, 480, 0, 0, 640, 480},   {1366, 768, 171, 0, 1024, 768},
  };
  for (const TCase& c : cases) {
    TLetterbox b = FitFrame(c.OutW, c.OutH, 800, 600);
    EXPECT_EQ((std::vector<int>{b.X, b.Y, b.W, b.H}), (std::vector<int>{c.X, c.Y, c.W, c.H}))
        << c.OutW << "x" << c.OutH;
  }
}

// At every size, a frame point mapped out to the window and back must come back unchanged and land
// inside the picture. This includes the scaled-up sizes, where one frame pixel covers several
// output pixels.
TEST(SdlLetterbox, PointerMappingRoundTripsAndClampsInTheBars) {
  for (auto [w, h] : {std::pair{800, 600}, {1024, 768}, {1920, 1080}, {1280, 1024}, {1366, 768}}) {
    TLetterbox b = FitFrame(w, h, 800, 600);
    for (int f = 0; f < 800; ++f) {
      int ox, oy, fx, fy;
      // y = f * 600 / 800 walks the frame's diagonal; for example, f = 400 gives y = 300.
      FrameToOutput(b, f, f * 600 / 800, ox, oy);
      ASSERT_TRUE(OutputInsideFrame(b, ox, oy));
      OutputToFrame(b, ox, oy, fx, fy);
      ASSERT_EQ(fx, f) << w << "x" << h;
      ASSERT_EQ(fy, f * 600 / 800) << w << "x" << h;
    }
  }
  // 1080 / 600 = 1.8 output pixels per frame pixel, so the picture covers x 240 to 1679.
  TLetterbox b = FitFrame(1920, 1080, 800, 600);  // bars 240 px wide left and right
  int fx, fy;
  // x 100 lies in the left bar and clamps to frame x 0; y 540 is half of 1080, so it gives 300.
  OutputToFrame(b, 100, 540, fx, fy);
  EXPECT_EQ(fx, 0);
  EXPECT_EQ(fy, 300);
  // The last output pixel maps to 799, 599: the mapping never reaches 800 or 600.
  OutputToFrame(b, 1919, 1079, fx, fy);
  EXPECT_EQ(fx, 799);
  EXPECT_EQ(fy, 599);
  OutputToFrame(b, -50, -50, fx, fy);  // outside the window altogether
  EXPECT_EQ(fx, 0);
  EXPECT_EQ(fy, 0);
  // 239 is the last bar column and 1680 = 240 + 1440 is the first column past the picture.
  EXPECT_FALSE(OutputInsideFrame(b, 239, 500));
  EXPECT_TRUE(OutputInsideFrame(b, 240, 500));
  EXPECT_TRUE(OutputInsideFrame(b, 1679, 500));
  EXPECT_FALSE(OutputInsideFrame(b, 1680, 500));
  OutputToFrame(b, 1679, 0, fx, fy);
  EXPECT_EQ(fx, 799);
}

// JoystickRawFrom shifts SDL's signed axes into 0..65535 by adding 32768: -32768 gives 0, 0 gives
// 32768 and 32767 gives 65535. Min and Max report that range and the button bits pass through
// unchanged.
TEST(SdlJoystick, AxesScaleToTheRawRangeAndTheDpadSteers) {
  TPadInput in;
  in.Axis[0] = -32768;
  in.Axis[1] = 0;
  in.Axis[2] = 32767;
  in.Buttons = 0x5;
  TJoystickRaw r = JoystickRawFrom(in);
  EXPECT_TRUE(r.Present);
  EXPECT_EQ(r.Axis[0], 0);
  EXPECT_EQ(r.Axis[1], 32768);
  EXPECT_EQ(r.Axis[2], 65535);
  EXPECT_EQ(r.Min[0], 0);
  EXPECT_EQ(r.Max[1], 65535);
  EXPECT_EQ(r.Buttons, 0x5u);

  in = TPadInput{};
  in.DpadRight = true;
  in.DpadUp = true;
  r = JoystickRawFrom(in);
  EXPECT_EQ(r.Axis[0], 65535);
  EXPECT_EQ(r.Axis[1], 0);
  // With left and right both held they cancel, so the stick's -100 shows through as -100 + 32768 =
  // 32668.
  in.DpadLeft = true;  // both ways at once: the stick decides
  in.Axis[0] = -100;
  EXPECT_EQ(JoystickRawFrom(in).Axis[0], 32668);
}

// Records what the platform delivers; hooks let a test act inside a handler.
class TRecorder : public IWindowEvents {
 public:
  // Every delivered event as a short string, so a test can compare the whole sequence, order
  // included.
  std::vector<std::string> Log;
  // Runs inside the key handler, so a test can post further releases or push events from there.
  std::function<void(uint16_t)> OnKeyUp;
  std::function<void()> OnClose;

  // The letters S, A and C record the modifiers the platform reported for this release.
  void KeyUp(uint16_t vk, TShiftState s) override {
    Log.push_back("key " + std::to_string(vk) + (s.Shift ? " S" : "") + (s.Alt ? " A" : "") +
                  (s.Ctrl ? " C" : ""));
    if (OnKeyUp) OnKeyUp(vk);
  }
  void MouseMove(int x, int y) override {
    Log.push_back("move " + std::to_string(x) + " " + std::to_string(y));
  }
  void MouseDown(TMouseButton b, int x, int y) override {
    Log.push_back("down " + Name(b) + " " + std::to_string(x) + " " + std::to_string(y));
  }
  void MouseUp(TMouseButton b, int x, int y) override {
    Log.push_back("up " + Name(b) + " " + std::to_string(x) + " " + std::to_string(y));
  }
  void Click() override { Log.push_back("click"); }
  // The recorder never closes the window itself; OnClose may accept by calling CloseWindow.
  void CloseRequest() override {
    Log.push_back("close");
    if (OnClose) OnClose();
  }
  void Activate(bool a) override { Log.push_back(a ? "activate 1" : "activate 0"); }
  void SysCommand(uint32_t c) override { Log.push_back("sys " + std::to_string(c)); }
  void WindowDestroyed() override { Log.push_back("destroyed"); }

 private:
  // Any button other than left and right is logged as "M".
  static std::string Name(TMouseButton b) {
    return b == TMouseButton::Left ? "L" : b == TMouseButton::Right ? "R" : "M";
  }
};

// A real TSdlPlatform running on SDL's dummy drivers, with an application over it. Tests push
// events with SDL_PushEvent and have them delivered by Pump, a single Step that does not wait.
class SdlLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the platform is built, because SDL reads these variables when it initialises.
    SetEnv("SDL_VIDEODRIVER", "dummy");
    SetEnv("SDL_AUDIODRIVER", "dummy");
    SetEnv("GW_NO_MESSAGE_BOXES", "1");
    P = std::make_unique<TSdlPlatform>(std::string(GW_BUILD_DIR) + "/");
    App = std::make_unique<TApplication>(*P, P.get());
    // The log is cleared after this, so each test's log starts with its own events.
    Pump();  // whatever SDL queued while opening the window
    Events.Log.clear();
  }
  void TearDown() override {
    // The application goes first, since it was built over the platform.
    App.reset();
    P.reset();
  }
  void Pump() { P->Step(*App, Events, 0); }
  void Key(Uint32 type, SDL_Scancode sc, SDL_Keycode key, Uint16 mod = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }
  // The event carries the platform window's id, as SDL's own window events do.
  void Window(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = id;
    e.window.windowID = SDL_GetWindowID(P->Window());
    SDL_PushEvent(&e);
  }
  void Button(Uint32 type, Uint8 button, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
  // Reads the 256-entry key state and lists, in ascending order, the codes whose 0x80 bit is set;
  // tests therefore compare it against sorted vectors.
  std::vector<int> HeldKeys() {
    uint8_t keys[256];
    P->GetKeyboardState(keys);
    std::vector<int> held;
    for (int i = 0; i < 256; ++i)
      if (keys[i] & 0x80) held.push_back(i);
    return held;
  }

  std::unique_ptr<TSdlPlatform> P;
  std::unique_ptr<TApplication> App;
  TRecorder Events;
};

TEST_F(SdlLoop, KeyStateFollowsInjectedEventsAndClearsOnFocusLoss) {
  Window(SDL_WINDOWEVENT_FOCUS_GAINED);
  Key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT);
  Key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT);
  // A second press of a held key neither changes the state nor logs anything.
  Key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT);  // auto-repeat changes nothing
  Pump();
  EXPECT_TRUE(P->IsForeground());
  // 16 is Shift and 65 is A.
  EXPECT_EQ(HeldKeys(), (std::vector<int>{16, 65}));

  // Two keys share the Shift code: it stays held until both are up.
  Key(SDL_KEYDOWN, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_SHIFT);
  // The left Shift's release is delivered (with S, since right Shift is down), yet code 16 stays
  // held.
  Key(SDL_KEYUP, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_RSHIFT);
  Key(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a, KMOD_RSHIFT);
  // With Num Lock on, keypad 8 holds 104.
  Key(SDL_KEYDOWN, SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_RSHIFT | KMOD_NUM);
  // Mute maps to 0, so its release reaches no handler.
  Key(SDL_KEYUP, SDL_SCANCODE_MUTE, SDLK_MUTE, KMOD_RSHIFT);  // no code: not delivered
  Pump();
  EXPECT_EQ(HeldKeys(), (std::vector<int>{16, 104}));

  // Focus loss empties the key state without delivering the releases: the log ends at "activate
  // 0".
  Window(SDL_WINDOWEVENT_FOCUS_LOST);
  Pump();
  EXPECT_TRUE(HeldKeys().empty());
  EXPECT_FALSE(P->IsForeground());
  EXPECT_FALSE(App->Active());
  // Only releases and activation changes reach the window events; presses are not delivered.
  EXPECT_EQ(Events.Log,
            (std::vector<std::string>{"activate 1", "key 16 S", "key 65 S", "activate 0"}));
}

// A release clears the code its press set, even when Num Lock changed in between. It is reported
// with the code of the moment: KP_8 holds 38 but releases as "key 104", and 38 is still cleared.
TEST_F(SdlLoop, KeypadArrowsWithNumLockOffHoldAndReleaseTheArrowCodes) {
  Window(SDL_WINDOWEVENT_FOCUS_GAINED);
  Key(SDL_KEYDOWN, SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NONE);
  Key(SDL_KEYDOWN, SDL_SCANCODE_KP_4, SDLK_KP_4, KMOD_NONE);
  Pump();
  // 37 and 38 are the left and up arrows.
  EXPECT_EQ(HeldKeys(), (std::vector<int>{37, 38}));
  Key(SDL_KEYUP, SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM);  // Num Lock went on meanwhile
  Key(SDL_KEYUP, SDL_SCANCODE_KP_4, SDLK_KP_4, KMOD_NONE);
  Pump();
  EXPECT_TRUE(HeldKeys().empty());
  EXPECT_EQ(Events.Log, (std::vector<std::string>{"activate 1", "key 104", "key 37"}));
}

// Releases posted in a handler run after that handler returns ("end 13" before "key 39"), in the
// order posted. One posted from a posted handler (38) queues behind those already posted (37).
// Releases already in SDL's queue (40) follow them, and an event pushed from a handler comes after
// those. Posted releases carry the Shift held at that moment.
TEST_F(SdlLoop, PostedReleasesFollowTheirHandlerInOrderWithTheShiftOfThatMoment) {
  Events.OnKeyUp = [&](uint16_t vk) {
    if (vk == 13) {
      P->PostKeyUp(39);
      P->PostKeyUp(37);
      Events.Log.push_back("end 13");
    } else if (vk == 39) {
      P->PostKeyUp(38);
      Key(SDL_KEYUP, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 0);  // arrives after the posted ones
    }
  };
  Key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT);
  Key(SDL_KEYUP, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LSHIFT | KMOD_LALT);
  Key(SDL_KEYUP, SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_LSHIFT);
  Pump();
  // A second Pump lets events queued during the first be delivered too.
  Pump();
  EXPECT_EQ(Events.Log, (std::vector<std::string>{"key 13 S A", "end 13", "key 39 S", "key 37 S",
                                                  "key 38 S", "key 40 S", "key 16"}));
}

TEST_F(SdlLoop, MouseButtonsClicksWindowCommandsAndClose) {
  SDL_Event m{};
  m.type = SDL_MOUSEMOTION;
  m.motion.x = 100;
  m.motion.y = 50;
  SDL_PushEvent(&m);
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20);
  Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 12, 22);
  // The release position is clamped to 799, 0. No click follows, because no right press went
  // before it.
  Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 5000, -3);  // clamped to the frame, no click
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20);
  // A release outside the frame is clamped to 799 but gives no click.
  Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 900, 20);    // released off the frame: no click
  // The maximize and then the minimize reach the game as system commands, in that order.
  Window(SDL_WINDOWEVENT_MAXIMIZED);
  Window(SDL_WINDOWEVENT_MINIMIZED);
  Window(SDL_WINDOWEVENT_CLOSE);  // the close button
  SDL_Event q{};
  q.type = SDL_QUIT;               // the desktop asks the program to end
  int closes = 0;
  // The close button's request is refused; the second request, from SDL_QUIT, accepts it.
  Events.OnClose = [&] {
    if (++closes == 2) P->CloseWindow();  // the game says no once, then yes
  };
  SDL_PushEvent(&q);
  // Run returns 0 once the window has closed.
  EXPECT_EQ(P->Run(*App, Events), 0);
  EXPECT_EQ(Events.Log, (std::vector<std::string>{"move 100 50", "down L 10 20", "up L 12 22",
                                                  "click", "up R 799 0", "down L 10 20",
                                                  "up L 799 20", "sys 61488", "sys 61472", "close",
                                                  "close"}));
}

// With nothing queued, Run waits for the 30 ms timer. Its posted 80 closes the window, so the
// timer fires once and the 81 posted after the close never arrives.
TEST_F(SdlLoop, RunSleepsUntilATimerAndEndsWhenTheWindowCloses) {
  int fired = 0;
  uint32_t start = P->NowMs();
  TTimer t(*App, 30, [&] {
    ++fired;
    P->PostKeyUp(80);
  });
  Events.OnKeyUp = [&](uint16_t vk) {
    if (vk == 80) P->CloseWindow();
    P->PostKeyUp(81);  // never delivered: the loop has ended
  };
  t.SetEnabled(true);
  P->Run(*App, Events);
  EXPECT_EQ(fired, 1);
  // The elapsed time shows the loop waited for the timer's interval.
  EXPECT_GE(P->NowMs() - start, 30u);
  EXPECT_EQ(Events.Log, (std::vector<std::string>{"key 80"}));
}

TEST_F(SdlLoop, ShellServicesWithoutADesktop) {
  testing::internal::CaptureStderr();
  // Without a desktop, the message goes to stderr as "title: text" and the call returns.
  P->MessageBox("Can't load music.", "Gulpwater", TMsgIcon::Error);  // must not block
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Gulpwater: Can't load music.\n");
  EXPECT_TRUE(P->FileExists(std::string(GW_SOURCE_DIR) + "/CMakeLists.txt"));
  EXPECT_FALSE(P->FileExists(std::string(GW_SOURCE_DIR) + "/no such file"));
  // FileExists is false for a folder.
  EXPECT_FALSE(P->FileExists(GW_SOURCE_DIR));  // a folder is no file
  TPlatform& p = P->Platform();
  // The platform's Display is the TSdlPlatform itself.
  EXPECT_EQ(p.Display, P.get());
  EXPECT_NE(p.Text, nullptr);
  EXPECT_NE(p.Sound, nullptr);  // the dummy audio driver is a device
  ASSERT_NE(p.Music, nullptr);
  // Loading the song through the music service returns 0.
  EXPECT_EQ(p.Music->SongLoadFromFile("Sound/1.xm"), 0u);
  // With no pad plugged in, slot 0 reports no device.
  TJoystickRaw none = P->GetJoystick(0);
  EXPECT_FALSE(none.Present);
}

// A virtual device with 3 axes, 6 buttons and 1 hat; the Pump after attaching handles its
// device-added event and opens it.
TEST_F(SdlLoop, JoysticksArePickedUpWhenPluggedAndReadInTheEngineRange) {
  EXPECT_FALSE(P->GetJoystick(0).Present);
  int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 3, 6, 1);
  ASSERT_GE(index, 0) << SDL_GetError();
  Pump();  // the device-added event opens it
  SDL_Joystick* stick = SDL_JoystickOpen(index);  // a second reference, to move it
  ASSERT_NE(stick, nullptr);
  SDL_JoystickSetVirtualAxis(stick, 0, -32768);
  SDL_JoystickSetVirtualAxis(stick, 1, 32767);
  SDL_JoystickSetVirtualAxis(stick, 2, 0);
  SDL_JoystickSetVirtualButton(stick, 0, SDL_PRESSED);
  SDL_JoystickSetVirtualButton(stick, 5, SDL_PRESSED);
  Pump();
  TJoystickRaw r = P->GetJoystick(0);
  EXPECT_TRUE(r.Present);
  // The same shift into 0..65535: -32768 gives 0, 32767 gives 65535 and 0 gives 32768.
  EXPECT_EQ((std::vector<int>{r.Axis[0], r.Axis[1], r.Axis[2]}), (std::vector<int>{0, 65535, 32768}));
  // Buttons 0 and 5 set bits 0x01 | 0x20 = 0x21.
  EXPECT_EQ(r.Buttons, 0x21u);
  // Only one device is open, so slot 1 stays empty.
  EXPECT_FALSE(P->GetJoystick(1).Present);

  // Axis 1 drops from 65535 to 0 although the stick still reads 32767, so the hat wins over the
  // stick there.
  SDL_JoystickSetVirtualHat(stick, 0, SDL_HAT_LEFTUP);  // the hat steers like the stick
  Pump();
  r = P->GetJoystick(0);
  EXPECT_EQ(r.Axis[0], 0);
  EXPECT_EQ(r.Axis[1], 0);

  SDL_JoystickClose(stick);
  // Once the device-removed event is pumped, slot 0 reads absent again.
  SDL_JoystickDetachVirtual(index);
  Pump();
  EXPECT_FALSE(P->GetJoystick(0).Present);
}

// A pad SDL knows as a game controller is read through that mapping. Left stick X and Y fill axes
// 0 and 1, the left trigger fills axis 2 (32767 gives 65535), and each controller button sets the
// bit of its number.
TEST_F(SdlLoop, GameControllersReadTheLeftStickTriggersAndDpad) {
  // SDL maps a virtual controller with the standard 6 axes and 15 buttons by itself.
  int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  ASSERT_TRUE(SDL_IsGameController(index));
  Pump();
  SDL_Joystick* pad = SDL_JoystickOpen(index);
  ASSERT_NE(pad, nullptr);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
  Pump();
  TJoystickRaw r = P->GetJoystick(0);
  EXPECT_TRUE(r.Present);
  EXPECT_EQ((std::vector<int>{r.Axis[0], r.Axis[1], r.Axis[2]}), (std::vector<int>{65535, 0, 65535}));
  EXPECT_EQ(r.Buttons, 1u << SDL_CONTROLLER_BUTTON_A);

  // With the stick centred, the d-pad's left drives axis 0 to 0.
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_PRESSED);
  Pump();
  EXPECT_EQ(P->GetJoystick(0).Axis[0], 0);
  SDL_JoystickClose(pad);
  SDL_JoystickDetachVirtual(index);
  Pump();
  EXPECT_FALSE(P->GetJoystick(0).Present);
}

// OpenURL must hand the target to the opener unchanged, as one argument, and return without
// waiting for it.
TEST_F(SdlLoop, OpenUrlStartsTheOpenerDetachedWithTheTargetAsOneArgument) {
  if (!OpensThroughXdgOpen) GTEST_SKIP() << "this system's shell opens pages itself";
  namespace fs = std::filesystem;
  // Named after the process id, so parallel runs keep apart.
  fs::path dir = fs::temp_directory_path() / ("gw_open_" + std::to_string(getpid()));
  fs::create_directories(dir);
  {
    // Each call leaves its arguments, one a line, in a file of its own.
    std::ofstream opener(dir / "xdg-open");
    // The script writes each argument in brackets, one per line, to a temporary file and then
    // renames it to seen.<pid>. A reader therefore only ever finds complete files.
    opener << "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > " << dir.string()
           << "/tmp.$$\nmv " << dir.string() << "/tmp.$$ " << dir.string() << "/seen.$$\n";
  }
  fs::permissions(dir / "xdg-open", fs::perms::owner_all);
  std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  // Putting the folder first in PATH makes the fake xdg-open the one found.
  SetEnv("PATH", (dir.string() + ":" + oldPath).c_str());
  // The space, semicolon and $(...) must arrive untouched in one argument: no shell reads them.
  P->OpenURL("http://example.invalid/a b;$(touch x)");
  // A leading dash arrives as "./-play.url", so the opener cannot take it for an option.
  P->OpenURL("-play.url");  // no such file: handed over as it is
  // A shortcut file is opened as the page it names; one naming no web page opens nothing.
  const std::string shortcut = (dir / "play.url").string(), local = (dir / "evil.URL").string();
  std::ofstream(shortcut) << "[InternetShortcut]\r\nURL=http://127.0.0.1:8787/\r\n";
  std::ofstream(local) << "[InternetShortcut]\r\nURL=file:///bin/sh\r\n";
  P->OpenURL(shortcut);
  // This shortcut names a file: page, so it opens nothing; only three calls reach the opener.
  P->OpenURL(local);
  SetEnv("PATH", oldPath.c_str());
  std::string text;
  // The opener runs detached, so the test polls every 10 ms, up to about 3 s, for the three files.
  for (int i = 0; i < 300; ++i) {
    std::vector<fs::path> seen;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().rfind("seen.", 0) == 0) seen.push_back(e.path());
    if (seen.size() == 3) {
      for (const auto& f : seen) {
        std::ifstream in(f);
        std::stringstream ss;
        ss << in.rdbuf();
        text += ss.str();
      }
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_NE(text.find("[http://example.invalid/a b;$(touch x)]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[./-play.url]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[http://127.0.0.1:8787/]\n"), std::string::npos) << text;
  // No file: target reached the opener in any form.
  EXPECT_EQ(text.find("file:"), std::string::npos) << text;
  fs::remove_all(dir);
}

// The game's own input component over the real platform: a pad plugged in before the start, one
// plugged in during play and one pulled out.
TEST(SdlJoystickInGame, PadsSteerTheFishWhenPluggedBeforeOrAfterTheStartAndStopWhenPulled) {
  SetEnv("SDL_VIDEODRIVER", "dummy");
  SetEnv("SDL_AUDIODRIVER", "dummy");
  SetEnv("GW_NO_MESSAGE_BOXES", "1");
  // The joystick subsystem is started here, so a pad can be attached before the platform exists.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
  const int first = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 2, 0);
  ASSERT_GE(first, 0) << SDL_GetError();
  SDL_Joystick* early = SDL_JoystickOpen(first);  // a second reference, to move it
  ASSERT_NE(early, nullptr);
  // Axis 0 at -32768 is full left.
  SDL_JoystickSetVirtualAxis(early, 0, -32768);  // held left since before the start

  auto platform = std::make_unique<TSdlPlatform>(std::string(GW_BUILD_DIR) + "/");
  TApplication app(*platform, platform.get());
  auto form = std::make_unique<TForm1>(platform->Platform(), app);
  // With the timer off, the form only moves on when frame() runs.
  form->DXTimer1.SetEnabled(false);  // frames are stepped by hand below
  TRecorder events;
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  focus.window.windowID = SDL_GetWindowID(platform->Window());
  SDL_PushEvent(&focus);
  // One platform step, then the input component's update. It returns the low four direction bits
  // of the first state byte.
  auto frame = [&] {
    platform->Step(app, events, 0);
    form->DXInput1.Update();
    return form->DXInput1.States.Byte(0) & 0x0F;
  };
  // Bit 1 is up and bit 4 is left.
  constexpr int kUp = 1, kLeft = 4;
  // The pad attached before the platform existed already steers on the first frame.
  EXPECT_EQ(frame(), kLeft);

  // Pulled out: the direction is released at once.
  SDL_JoystickClose(early);
  SDL_JoystickDetachVirtual(first);
  // The next frame after the pad is pulled reports no direction.
  EXPECT_EQ(frame(), 0);

  // Plugged in during play, stick pushed up.
  const int second = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 2, 0);
  ASSERT_GE(second, 0) << SDL_GetError();
  SDL_Joystick* late = SDL_JoystickOpen(second);
  ASSERT_NE(late, nullptr);
  SDL_JoystickSetVirtualAxis(late, 1, -32768);
  // The step that handles device-added opens the pad; its direction shows on the frame after.
  frame();  // the device-added event opens it during this step
  EXPECT_EQ(frame(), kUp);
  SDL_JoystickClose(late);
  SDL_JoystickDetachVirtual(second);
  EXPECT_EQ(frame(), 0);

  // The form goes before the platform it was built over.
  form.reset();
  platform.reset();
}

// RunSdlApplication builds the game through the factory and runs the loop until the window closes.
// It then destroys the game, calls the after-loop work with the platform still present, clears the
// global text renderer and returns 0.
TEST(SdlMain, RunsTheGameUntilItClosesThenTheAfterLoopWork) {
  SetEnv("SDL_VIDEODRIVER", "dummy");
  SetEnv("SDL_AUDIODRIVER", "dummy");
  struct TGame : TRecorder {
    bool* Destroyed = nullptr;
    ~TGame() override { *Destroyed = true; }
  };
  bool destroyed = false, afterLoopRan = false, textDuringRun = false;
  int rc = RunSdlApplication(
      [&](TPlatform& p, TApplication&) {
        auto g = std::make_unique<TGame>();
        g->Destroyed = &destroyed;
        g->OnClose = [&p, &textDuringRun] {
          // While the loop runs, the surfaces draw text through the platform's text service.
          textDuringRun = TDirectDrawSurface::TextRenderer == p.Text && p.Text != nullptr;
          p.Shell->CloseWindow();
        };
        SDL_Event q{};
        q.type = SDL_QUIT;
        SDL_PushEvent(&q);
        return g;
      },
      [&](TPlatform& p) {
        EXPECT_TRUE(destroyed);       // the game is gone ...
        EXPECT_NE(p.Shell, nullptr);  // ... the platform is not
        afterLoopRan = true;
      });
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(afterLoopRan);
  EXPECT_TRUE(textDuringRun);
  EXPECT_EQ(TDirectDrawSurface::TextRenderer, nullptr);

  // With a video driver SDL does not have, the call prints "Cannot start the display" and returns
  // 1.
  SetEnv("SDL_VIDEODRIVER", "no-such-driver");
  testing::internal::CaptureStderr();
  auto noGame = [](TPlatform&, TApplication&) { return std::unique_ptr<IWindowEvents>(); };
  EXPECT_EQ(RunSdlApplication(noGame), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Cannot start the display"), std::string::npos);
  // Put back so later tests start on the dummy driver.
  SetEnv("SDL_VIDEODRIVER", "dummy");
}

}  // namespace
