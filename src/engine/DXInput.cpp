// Keyboard and joystick polling and the edge rules that turn them into input states.
#include "engine/DXInput.h"

#include <cstring>

#include "engine/Types.h"
#include "engine/VirtualKeys.h"

void TKeyboard::Update(bool activeOnly) {
  std::memset(Keys, 0, sizeof Keys);
  States.Clear();
  if (!FDevices || !Enabled) return;
  if (activeOnly && !FDevices->IsForeground()) return;
  FDevices->GetKeyboardState(Keys);
  for (int s = 0; s < StateCount; ++s)
    for (uint32_t code : Assigns[s])
      if (code >= 1 && code <= 255 && (Keys[code] & 0x80)) {
        States.Include(s);
        break;
      }
}

int32_t TJoystick::ScaleAxis(int32_t raw, int32_t min, int32_t max, int32_t deadZone,
                             int32_t range) {
  int64_t half = (static_cast<int64_t>(max) - min) / 2;
  // Measured from the centre of the device's own range, whatever its minimum.
  int64_t offset = static_cast<int64_t>(raw) - min - half;
  double zone = static_cast<double>(deadZone) * static_cast<double>(half) / 100.0;
  if (zone == static_cast<double>(half)) return 0;
  if (static_cast<double>(offset < 0 ? -offset : offset) <= zone) return 0;
  double shifted = offset > 0 ? offset - zone : offset + zone;
  return static_cast<int32_t>(RoundInt(shifted * range / (static_cast<double>(half) - zone)));
}

void TJoystick::Update(bool activeOnly) {
  X = Y = Z = 0;
  std::memset(Buttons, 0, sizeof Buttons);
  States.Clear();
  if (!FDevices || !Enabled) return;
  if (activeOnly && !FDevices->IsForeground()) return;
  TJoystickRaw raw = FDevices->GetJoystick(ID);
  if (!raw.Present) return;
  X = ScaleAxis(raw.Axis[0], raw.Min[0], raw.Max[0], DeadZoneX, RangeX);
  Y = ScaleAxis(raw.Axis[1], raw.Min[1], raw.Max[1], DeadZoneY, RangeY);
  Z = ScaleAxis(raw.Axis[2], raw.Min[2], raw.Max[2], DeadZoneZ, RangeZ);
  for (int i = 0; i < 32; ++i)
    if (raw.Buttons & (uint32_t{1} << i)) {
      Buttons[i] = 0x80;
      States.Include(StateButton1 + i);
    }
  if (X < 0) States.Include(StateLeft);
  if (X > 0) States.Include(StateRight);
  if (Y < 0) States.Include(StateUp);
  if (Y > 0) States.Include(StateDown);
}

void TDXInput::Initialize(IInputDevices* devices) {
  Keyboard.FDevices = devices;
  // The joystick is read through the platform every frame, so a pad plugged in after start-up
  // steers as soon as the platform sees it, and one pulled out simply reads as released.
  Joystick.FDevices = devices;
}

void TDXInput::Update() {
  TInputStates now;
  Joystick.Update(ActiveOnly);
  if (Joystick.BindInputStates) now.Bits |= Joystick.States.Bits;
  Keyboard.Update(ActiveOnly);
  if (Keyboard.BindInputStates) now.Bits |= Keyboard.States.Bits;
  Mouse.States.Clear();
  if (Mouse.BindInputStates) now.Bits |= Mouse.States.Bits;
  // Only edges change States: a press adds the state, a release removes it.
  uint64_t pressed = now.Bits & ~FOldStates.Bits;
  uint64_t released = FOldStates.Bits & ~now.Bits;
  States.Bits = (States.Bits | pressed) & ~released;
  FOldStates = now;
}

void InstallStartupKeyTable(TKeyboard& keyboard) {
  for (auto& slots : keyboard.Assigns)
    for (uint32_t& code : slots) code = 0;
  auto set = [&](int state, uint32_t a, uint32_t b, uint32_t c) {
    keyboard.Assigns[state][0] = a;
    keyboard.Assigns[state][1] = b;
    keyboard.Assigns[state][2] = c;
  };
  set(StateUp, vk::Letter('W'), vk::Up, vk::Numpad(8));
  set(StateDown, vk::Letter('S'), vk::Down, vk::Numpad(2));
  set(StateLeft, vk::Letter('A'), vk::Left, vk::Numpad(4));
  set(StateRight, vk::Letter('D'), vk::Right, vk::Numpad(6));
  set(StateButton1, vk::Prior, vk::Space, vk::Next);
  set(StateButton(2), vk::Letter('H'), vk::Control, 0);
  set(StateButton(9), vk::F(2), 0, 0);
}
