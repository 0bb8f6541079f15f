// Input states: the keyboard (through a key table) and a joystick folded into direction and
// button states that the game polls once per frame.
#pragma once

#include <cstdint>

#include "engine/Platform.h"

// The 36 input states, in their fixed order.
constexpr int StateUp = 0, StateDown = 1, StateLeft = 2, StateRight = 3, StateButton1 = 4;
constexpr int StateButton(int n) { return StateButton1 + n - 1; }  // n = 1..32
constexpr int StateCount = 36;

// A set of input states; byte 0 holds up, down, left and right in bits 0 to 3.
struct TInputStates {
  uint64_t Bits = 0;
  bool Contains(int s) const { return (Bits >> s) & 1u; }
  void Include(int s) { Bits |= uint64_t{1} << s; }
  void Exclude(int s) { Bits &= ~(uint64_t{1} << s); }
  void Clear() { Bits = 0; }
  uint8_t Byte(int i) const { return static_cast<uint8_t>(Bits >> (8 * i)); }  // i = 0..4
  bool operator==(const TInputStates&) const = default;
};

// The keyboard device: the pressed keys of the last update and the states their key table gives.
class TKeyboard {
 public:
  bool Enabled = true;
  bool BindInputStates = true;
  bool ForceFeedback = false;
  // Three virtual-key slots per state; 0 = none, a value above 255 never matches.
  uint32_t Assigns[StateCount][3] = {};
  uint8_t Keys[256] = {};  // by virtual-key code, high bit = pressed
  TInputStates States;
  bool Initialized() const { return FDevices != nullptr; }
  bool Pressed(uint16_t vk) const { return vk < 256 && (Keys[vk] & 0x80); }

 private:
  friend class TDXInput;
  void Update(bool activeOnly);
  IInputDevices* FDevices = nullptr;
};

// A joystick read through the platform, its axes scaled into [-Range, Range] with a dead zone.
class TJoystick {
 public:
  bool Enabled = true;
  bool BindInputStates = true;
  bool ForceFeedback = false;
  bool AutoCenter = true;
  int ID = 0;
  int32_t DeadZoneX = 50, DeadZoneY = 50, DeadZoneZ = 50;  // percent of the half travel
  int32_t RangeX = 1000, RangeY = 1000, RangeZ = 1000;
  int32_t X = 0, Y = 0, Z = 0;  // scaled axes of the last update
  uint8_t Buttons[32] = {};
  TInputStates States;
  bool Initialized() const { return FDevices != nullptr; }

  // One axis: raw position in [min, max] to [-range, range], 0 inside the dead zone.
  static int32_t ScaleAxis(int32_t raw, int32_t min, int32_t max, int32_t deadZone, int32_t range);

 private:
  friend class TDXInput;
  void Update(bool activeOnly);
  IInputDevices* FDevices = nullptr;
};

// The mouse device is present but reports nothing to the input states.
class TMouse {
 public:
  bool Enabled = false;
  bool BindInputStates = false;
  TInputStates States;
};

// The input component: Update reads the devices and turns their presses and releases into
// changes of States, which otherwise keeps whatever was left in it.
class TDXInput {
 public:
  bool ActiveOnly = true;
  bool UseDirectInput = true;
  TJoystick Joystick;
  TKeyboard Keyboard;
  TMouse Mouse;
  TInputStates States;

  // Binds the enabled devices once the form exists; a joystick that is missing (now or later)
  // simply reports nothing.
  void Initialize(IInputDevices* devices);
  void Update();

 private:
  TInputStates FOldStates;
};

// The key table the game runs with after start-up.
void InstallStartupKeyTable(TKeyboard& keyboard);
