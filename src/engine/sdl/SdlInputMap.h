// Pure translations between SDL input and the game's terms: key codes, key state, frame mapping.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "engine/Platform.h"

// Windows virtual-key code of a key (0 when the game has no code for it). Letters and digits
// follow the keyboard layout when it produces Latin letters, everything else the key position.
// With Num Lock off (no KMOD_NUM in modifiers) the keypad's digit keys are the arrows, Home, End,
// Page Up and Down, Insert and Delete, as Windows reports them.
uint16_t VirtualKeyFor(SDL_Scancode scancode, SDL_Keycode keycode, uint16_t modifiers = KMOD_NUM);

TShiftState ShiftStateFor(uint16_t sdlModifiers);

// The held keys, kept from key events: SDL's own keyboard state ignores injected events, and two
// physical keys (left and right Shift) may share one virtual-key code.
class TKeyStateTracker {
 public:
  void Press(SDL_Scancode scancode, uint16_t vk);
  void Release(SDL_Scancode scancode);
  void Clear();
  bool Held(uint16_t vk) const;
  // 256 bytes by virtual-key code, high bit = held.
  void Fill(uint8_t keys[256]) const;
  TShiftState Shift() const { return TShiftState{Held(16), Held(18), Held(17)}; }

 private:
  uint16_t FVkOf[SDL_NUM_SCANCODES] = {};  // 0 = not held
};

// Where the frame lands in a window or screen of another size: scaled to fit, aspect kept,
// centred between black bars. Integer pixels of the output.
struct TLetterbox {
  int X = 0, Y = 0, W = 0, H = 0;
  int FrameW = 0, FrameH = 0;
};
TLetterbox FitFrame(int outW, int outH, int frameW, int frameH);
// Output pixel to frame pixel; points in the bars are clamped to the nearest frame edge.
void OutputToFrame(const TLetterbox& box, int ox, int oy, int& fx, int& fy);
bool OutputInsideFrame(const TLetterbox& box, int ox, int oy);
// Frame pixel to the first output pixel that maps back to it.
void FrameToOutput(const TLetterbox& box, int fx, int fy, int& ox, int& oy);

// A joystick axis of SDL (-32768..32767) in the raw range the engine expects (0..65535).
inline int32_t AxisToRaw(int16_t v) { return static_cast<int32_t>(v) + 32768; }

// Raw reading of a plain joystick or a game controller. A d-pad or hat pushes the X/Y axes to
// their ends (over whatever the stick says), so it steers like the stick.
struct TPadInput {
  int16_t Axis[3] = {0, 0, 0};
  uint32_t Buttons = 0;
  bool DpadLeft = false, DpadRight = false, DpadUp = false, DpadDown = false;
};
TJoystickRaw JoystickRawFrom(const TPadInput& in);
