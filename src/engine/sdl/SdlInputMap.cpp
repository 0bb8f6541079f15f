// Key code table, key state, letterbox mapping and joystick scaling for the SDL platform.
#include "engine/sdl/SdlInputMap.h"

#include <algorithm>
#include <cstring>

namespace {

// The keypad's second meaning, by key: 1 End, 2 Down, 3 Page Down, 4 Left, 5 Clear, 6 Right,
// 7 Home, 8 Up, 9 Page Up, 0 Insert; 0 where the key has none.
uint16_t KeypadNavigation(SDL_Scancode sc) {
  // Indexed by keypad digit minus one: KP_7 gives index 6, which is vk::Home. The lookup relies on
  // SDL numbering KP_1 to KP_9 in a row.
  static constexpr uint16_t kDigits[9] = {vk::End,   vk::Down, vk::Next,  vk::Left, 12,
                                          vk::Right, vk::Home, vk::Up,    vk::Prior};
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return kDigits[sc - SDL_SCANCODE_KP_1];
  if (sc == SDL_SCANCODE_KP_0) return vk::Insert;
  // The keypad period navigates to Delete when NumLock is off.
  if (sc == SDL_SCANCODE_KP_PERIOD) return vk::Delete;
  return 0;
}

}  // namespace

uint16_t VirtualKeyFor(SDL_Scancode sc, SDL_Keycode key, uint16_t modifiers) {
  // With NumLock off, keypad keys give their navigation codes first. With it on, they fall through
  // to the numpad codes below.
  if (!(modifiers & KMOD_NUM))
    if (uint16_t nav = KeypadNavigation(sc)) return nav;
  // Letters and digits by the character the layout gives, as Windows does; other layouts
  // (Cyrillic, for one) fall back to the key position.
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<uint16_t>('A' + (key - SDLK_a));
  // Layout digits map straight to '0'..'9', the same codes used for letters-by-character.
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<uint16_t>('0' + (key - SDLK_0));
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
    return static_cast<uint16_t>('A' + (sc - SDL_SCANCODE_A));
  // SDL orders the number-row scancodes 1 to 9 and then 0, so '0' is handled separately in the
  // switch below.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
    return static_cast<uint16_t>('1' + (sc - SDL_SCANCODE_1));
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
    return static_cast<uint16_t>(vk::F1 + (sc - SDL_SCANCODE_F1));
  // Only reached with NumLock on, because otherwise KeypadNavigation has already answered.
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9)
    return static_cast<uint16_t>(vk::Numpad(1 + (sc - SDL_SCANCODE_KP_1)));
  switch (sc) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_KP_0: return vk::Numpad0;
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: case SDL_SCANCODE_RETURN2: return vk::Return;
    case SDL_SCANCODE_ESCAPE: return vk::Escape;
    case SDL_SCANCODE_SPACE: return vk::Space;
    case SDL_SCANCODE_BACKSPACE: return vk::Back;
    case SDL_SCANCODE_TAB: return vk::Tab;
    case SDL_SCANCODE_PAGEUP: return vk::Prior;
    case SDL_SCANCODE_PAGEDOWN: return vk::Next;
    case SDL_SCANCODE_HOME: return vk::Home;
    case SDL_SCANCODE_END: return vk::End;
    case SDL_SCANCODE_INSERT: return vk::Insert;
    case SDL_SCANCODE_DELETE: return vk::Delete;
    case SDL_SCANCODE_LEFT: return vk::Left;
    case SDL_SCANCODE_UP: return vk::Up;
    case SDL_SCANCODE_RIGHT: return vk::Right;
    case SDL_SCANCODE_DOWN: return vk::Down;
    case SDL_SCANCODE_LSHIFT: case SDL_SCANCODE_RSHIFT: return vk::Shift;
    case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL: return vk::Control;
    case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT: return vk::Menu;
    case SDL_SCANCODE_CAPSLOCK: return vk::Capital;
    case SDL_SCANCODE_NUMLOCKCLEAR: return vk::NumLock;
    case SDL_SCANCODE_SCROLLLOCK: return vk::Scroll;
    case SDL_SCANCODE_PAUSE: return vk::Pause;
    case SDL_SCANCODE_PRINTSCREEN: return 44;
    case SDL_SCANCODE_LGUI: return 91;
    case SDL_SCANCODE_RGUI: return 92;
    case SDL_SCANCODE_APPLICATION: return 93;
    case SDL_SCANCODE_KP_MULTIPLY: return vk::Multiply;
    case SDL_SCANCODE_KP_PLUS: return vk::Add;
    case SDL_SCANCODE_KP_MINUS: return vk::Subtract;
    // KP_PERIOD lands here only with NumLock on; with it off it has already returned Delete.
    case SDL_SCANCODE_KP_PERIOD: case SDL_SCANCODE_KP_DECIMAL: return vk::Decimal;
    case SDL_SCANCODE_KP_DIVIDE: return vk::Divide;
    // Punctuation by position on a US keyboard (the OEM codes).
    case SDL_SCANCODE_SEMICOLON: return 186;
    case SDL_SCANCODE_EQUALS: return 187;
    case SDL_SCANCODE_COMMA: return 188;
    case SDL_SCANCODE_MINUS: return 189;
    case SDL_SCANCODE_PERIOD: return 190;
    case SDL_SCANCODE_SLASH: return 191;
    case SDL_SCANCODE_GRAVE: return 192;
    case SDL_SCANCODE_LEFTBRACKET: return 219;
    case SDL_SCANCODE_BACKSLASH: return 220;
    case SDL_SCANCODE_RIGHTBRACKET: return 221;
    case SDL_SCANCODE_APOSTROPHE: return 222;
    case SDL_SCANCODE_NONUSBACKSLASH: return 226;
    // An unmapped key gives 0, which TKeyStateTracker::Press ignores.
    default: return 0;
  }
}

TShiftState ShiftStateFor(uint16_t mod) {
  return TShiftState{(mod & KMOD_SHIFT) != 0, (mod & KMOD_ALT) != 0, (mod & KMOD_CTRL) != 0};
}

void TKeyStateTracker::Press(SDL_Scancode sc, uint16_t vk) {
  // The tracker records which code each scancode produced, so Release needs only the scancode.
  // Scancode 0 and codes outside 1..255 are dropped.
  if (sc > 0 && sc < SDL_NUM_SCANCODES && vk > 0 && vk < 256) FVkOf[sc] = vk;
}

void TKeyStateTracker::Release(SDL_Scancode sc) {
  if (sc > 0 && sc < SDL_NUM_SCANCODES) FVkOf[sc] = 0;
}

void TKeyStateTracker::Clear() { std::memset(FVkOf, 0, sizeof FVkOf); }

bool TKeyStateTracker::Held(uint16_t vk) const {
  // A code is held while any scancode maps to it, so releasing one of two Shift keys keeps Shift
  // held.
  return vk != 0 && std::find(std::begin(FVkOf), std::end(FVkOf), vk) != std::end(FVkOf);
}

void TKeyStateTracker::Fill(uint8_t keys[256]) const {
  // The whole table is rewritten, so any key the tracker does not hold reads as 0.
  std::memset(keys, 0, 256);
  for (uint16_t vk : FVkOf)
    if (vk != 0) keys[vk] = 0x80;
}

TLetterbox FitFrame(int outW, int outH, int frameW, int frameH) {
  TLetterbox b;
  b.FrameW = frameW;
  b.FrameH = frameH;
  // With any size zero or negative, only the frame size is set and the rest of the box keeps its
  // defaults.
  if (outW <= 0 || outH <= 0 || frameW <= 0 || frameH <= 0) return b;
  // Compare the aspect ratios in integers: the wider side gets the bars.
  int64_t wide = static_cast<int64_t>(outW) * frameH, tall = static_cast<int64_t>(outH) * frameW;
  if (wide >= tall) {  // bars left and right
    b.H = outH;
    b.W = static_cast<int>((static_cast<int64_t>(frameW) * outH + frameH / 2) / frameH);
  } else {  // bars above and below
    b.W = outW;
    b.H = static_cast<int>((static_cast<int64_t>(frameH) * outW + frameW / 2) / frameW);
  }
  // The box is always at least one pixel and never larger than the output.
  b.W = std::clamp(b.W, 1, outW);
  b.H = std::clamp(b.H, 1, outH);
  b.X = (outW - b.W) / 2;
  b.Y = (outH - b.H) / 2;
  return b;
}

namespace {
// Points left of or above the box map to 0, and points past it are capped at frame - 1. With X
// 240, W 1440 and a 640-pixel frame, output 960 gives 720 * 640 / 1440 = 320.
int ToFrame(int o, int origin, int size, int frame) {
  int64_t d = static_cast<int64_t>(o) - origin;
  if (d < 0 || size <= 0) return 0;
  return static_cast<int>(std::min<int64_t>(d * frame / size, frame - 1));
}
int ToOutput(int f, int origin, int size, int frame) {
  if (frame <= 0) return origin;
  int64_t c = std::clamp(f, 0, frame - 1);
  // The result rounds up, so frame pixel 320 maps back to 240 + 720 = 960, the first output pixel
  // that ToFrame sends to 320.
  return origin + static_cast<int>((c * size + frame - 1) / frame);
}
}  // namespace

void OutputToFrame(const TLetterbox& b, int ox, int oy, int& fx, int& fy) {
  fx = ToFrame(ox, b.X, b.W, b.FrameW);
  fy = ToFrame(oy, b.Y, b.H, b.FrameH);
}

bool OutputInsideFrame(const TLetterbox& b, int ox, int oy) {
  // The box is half-open: X + W and Y + H lie just outside it.
  return ox >= b.X && ox < b.X + b.W && oy >= b.Y && oy < b.Y + b.H;
}

void FrameToOutput(const TLetterbox& b, int fx, int fy, int& ox, int& oy) {
  ox = ToOutput(fx, b.X, b.W, b.FrameW);
  oy = ToOutput(fy, b.Y, b.H, b.FrameH);
}

TJoystickRaw JoystickRawFrom(const TPadInput& in) {
  TJoystickRaw r;
  r.Present = true;
  for (int i = 0; i < 3; ++i) {
    r.Axis[i] = AxisToRaw(in.Axis[i]);
    // The range is always 0..65535, whatever AxisToRaw produces for the stick.
    r.Min[i] = 0;
    r.Max[i] = 65535;
  }
  // The D-pad overrides the stick when exactly one of its two opposite directions is pressed; with
  // both or neither pressed, the stick value stays.
  if (in.DpadLeft != in.DpadRight) r.Axis[0] = in.DpadLeft ? 0 : 65535;
  if (in.DpadUp != in.DpadDown) r.Axis[1] = in.DpadUp ? 0 : 65535;
  r.Buttons = in.Buttons;
  return r;
}
