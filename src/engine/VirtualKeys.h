// Windows virtual-key codes: the key numbers the game's input handlers and key table use.
#pragma once

#include <cstdint>

namespace vk {
constexpr uint16_t Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Menu = 18,
                   Pause = 19, Capital = 20, Escape = 27, Space = 32, Prior = 33, Next = 34,
                   End = 35, Home = 36, Left = 37, Up = 38, Right = 39, Down = 40, Insert = 45,
                   Delete = 46, Numpad0 = 96, Multiply = 106, Add = 107, Subtract = 109,
                   Decimal = 110, Divide = 111, F1 = 112, NumLock = 144, Scroll = 145;
inline constexpr uint16_t Digit(int d) { return static_cast<uint16_t>('0' + d); }
inline constexpr uint16_t Letter(char c) { return static_cast<uint16_t>(c); }  // 'A'..'Z'
inline constexpr uint16_t Numpad(int d) { return static_cast<uint16_t>(Numpad0 + d); }
inline constexpr uint16_t F(int n) { return static_cast<uint16_t>(F1 + n - 1); }
}  // namespace vk

// Shift state of a key or mouse event.
struct TShiftState {
  bool Shift = false, Alt = false, Ctrl = false;
};

enum class TMouseButton { Left, Right, Middle };
