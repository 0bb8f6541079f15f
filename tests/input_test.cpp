// Input states: key table, edge rules, foreground rule and joystick axis scaling.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/DXInput.h"
#include "engine/VirtualKeys.h"

namespace {

struct TFakeDevices : IInputDevices {
  uint8_t KeyState[256] = {};
  bool Foreground = true;
  TJoystickRaw Stick;
  void GetKeyboardState(uint8_t keys[256]) override { std::memcpy(keys, KeyState, 256); }
  bool IsForeground() override { return Foreground; }
  TJoystickRaw GetJoystick(int id) override { return id == 0 ? Stick : TJoystickRaw{}; }
  void Down(uint16_t vk) { KeyState[vk] = 0x80; }
  void Up(uint16_t vk) { KeyState[vk] = 0; }
};

struct InputFixture : ::testing::Test {
  TFakeDevices Devices;
  TDXInput Input;
  void SetUp() override {
    InstallStartupKeyTable(Input.Keyboard);
    Input.Initialize(&Devices);
  }
  uint8_t Directions() {
    Input.Update();
    return Input.States.Byte(0) & 0x0F;
  }
};

constexpr uint8_t Up = 1, Down = 2, Left = 4, Right = 8;

}  // namespace

TEST(KeyTable, StartupTable) {
  TKeyboard kb;
  kb.Assigns[StateButton(3)][1] = 99;  // whatever was there before goes
  InstallStartupKeyTable(kb);
  const uint32_t want[][3] = {{87, 38, 104}, {83, 40, 98}, {65, 37, 100},
                              {68, 39, 102}, {33, 32, 34}, {72, 17, 0}};
  for (int s = 0; s < 6; ++s)
    for (int slot = 0; slot < 3; ++slot)
      EXPECT_EQ(kb.Assigns[s][slot], want[s][slot]) << s << "/" << slot;
  for (int s = 6; s < StateCount; ++s)
    for (int slot = 0; slot < 3; ++slot)
      EXPECT_EQ(kb.Assigns[s][slot], s == StateButton(9) && slot == 0 ? 113u : 0u)
          << s << "/" << slot;
}

TEST_F(InputFixture, EveryDirectionKeyOfTheTable) {
  struct TCase {
    uint16_t Key;
    uint8_t Dir;
  };
  const TCase cases[] = {
      {'W', Up},    {vk::Up, Up},       {vk::Numpad(8), Up},
      {'S', Down},  {vk::Down, Down},   {vk::Numpad(2), Down},
      {'A', Left},  {vk::Left, Left},   {vk::Numpad(4), Left},
      {'D', Right}, {vk::Right, Right}, {vk::Numpad(6), Right},
      {'K', 0},     {vk::Return, 0},
  };
  for (const TCase& c : cases) {
    Devices.Down(c.Key);
    EXPECT_EQ(Directions(), c.Dir) << "key " << c.Key;
    Devices.Up(c.Key);
    EXPECT_EQ(Directions(), 0) << "key " << c.Key;
  }
  Devices.Down(vk::Space);
  Input.Update();
  EXPECT_TRUE(Input.States.Contains(StateButton1));
  Devices.Down(vk::F(2));
  Input.Update();
  EXPECT_TRUE(Input.States.Contains(StateButton(9)));
}

TEST_F(InputFixture, OnlyEdgesChangeStates) {
  Devices.Down(vk::Up);
  EXPECT_EQ(Directions(), Up);
  Devices.Down(vk::Down);  // holding up, pressing down
  EXPECT_EQ(Directions(), Up | Down);
  Devices.Up(vk::Up);
  EXPECT_EQ(Directions(), Down);
  // Between edges, whatever the program left in States stays.
  Input.States.Exclude(StateDown);
  Input.States.Include(StateLeft);
  EXPECT_EQ(Directions(), Left);
  Devices.Down(vk::Left);  // an edge on a state already set
  EXPECT_EQ(Directions(), Left);
  Devices.Up(vk::Left);
  Devices.Up(vk::Down);
  EXPECT_EQ(Directions(), 0);
  // Two keys of one state: releasing one is no edge of the state.
  Devices.Down('W');
  Devices.Down(vk::Numpad(8));
  EXPECT_EQ(Directions(), Up);
  Devices.Up('W');
  EXPECT_EQ(Directions(), Up);
}

TEST_F(InputFixture, KeyHeldAtStartShowsAfterTheFirstUpdate) {
  Devices.Down('D');
  EXPECT_EQ(Input.States.Bits, 0u);
  EXPECT_EQ(Directions(), Right);
}

TEST_F(InputFixture, NotForegroundReadsAsReleased) {
  Devices.Down('A');
  Devices.Stick.Present = true;
  Devices.Stick.Axis[1] = 0;  // stick pushed up
  Devices.Stick.Axis[0] = 32767;
  Input.Initialize(&Devices);
  EXPECT_EQ(Directions(), Left | Up);
  Devices.Foreground = false;
  EXPECT_EQ(Directions(), 0);
  EXPECT_FALSE(Input.Keyboard.Pressed('A'));
  Input.ActiveOnly = false;
  EXPECT_EQ(Directions(), Left | Up);
}

TEST_F(InputFixture, SlotsOutsideTheKeyRangeNeverMatch) {
  Input.Keyboard.Assigns[StateButton(5)][0] = 0;
  Input.Keyboard.Assigns[StateButton(5)][1] = 256 + 'Q';
  Devices.Down('Q');
  Devices.KeyState[0] = 0x80;
  Input.Update();
  EXPECT_FALSE(Input.States.Contains(StateButton(5)));
}

TEST(Joystick, AxisScaling) {
  struct TCase {
    int32_t Raw, Min, Max, Dead, Range, Want;
  };
  const TCase cases[] = {
      {32767, 0, 65535, 50, 1000, 0},  // centre
      {49150, 0, 65535, 50, 1000, 0},  // offset 16383: inside the zone of 16383.5
      {49158, 0, 65535, 50, 1000, 0},  // just past it: rounds to 0
      {49160, 0, 65535, 50, 1000, 1},
      {65535, 0, 65535, 50, 1000, 1000},
      {0, 0, 65535, 50, 1000, -1000},
      {16384, 0, 65535, 50, 1000, 0},
      {8192, 0, 65535, 50, 1000, -500},
      {65535, 0, 65535, 0, 1000, 1000},          // no dead zone
      {32768, 0, 65535, 0, 1000, 0},             // offset 1 of 32767: 0.03
      {40000, 0, 65535, 100, 1000, 0},           // zone = half: always 0
      {-32768, -32768, 32767, 50, 1000, -1000},  // a device range around zero
      {32767, -32768, 32767, 50, 1000, 1000},
      {0, -32768, 32767, 50, 1000, 0},
      {100, 0, 100, 50, 10, 10},  // half 50, zone 25, offset 50: 25*10/25
      {88, 0, 100, 50, 10, 5},    // 13*10/25 = 5.2
      {87, 0, 100, 50, 10, 5},    // 12*10/25 = 4.8
      {5, 5, 5, 50, 1000, 0},     // no travel at all
  };
  for (const TCase& c : cases)
    EXPECT_EQ(TJoystick::ScaleAxis(c.Raw, c.Min, c.Max, c.Dead, c.Range), c.Want)
        << c.Raw << " in [" << c.Min << "," << c.Max << "] dead " << c.Dead;
}

TEST_F(InputFixture, JoystickStatesAndButtons) {
  Devices.Stick.Present = true;
  Devices.Stick.Axis[0] = 65535;  // right
  Devices.Stick.Axis[1] = 65535;  // down
  Devices.Stick.Axis[2] = 0;
  Devices.Stick.Buttons = 0x80000001u;  // buttons 0 and 31
  Input.Initialize(&Devices);
  Input.Update();
  EXPECT_EQ(Input.Joystick.X, 1000);
  EXPECT_EQ(Input.Joystick.Z, -1000);
  EXPECT_EQ(Input.States.Byte(0) & 0x0F, Down | Right);
  EXPECT_TRUE(Input.States.Contains(StateButton1));
  EXPECT_TRUE(Input.States.Contains(StateButton(32)));
  EXPECT_EQ(Input.States.Byte(4) & 0x08, 0x08);  // state 35 is bit 3 of the fifth byte

  // A joystick missing at initialisation steers once it appears, and releases when pulled out.
  TFakeDevices later;
  TDXInput other;
  other.Initialize(&later);
  other.Update();
  EXPECT_EQ(other.States.Bits, 0u);
  later.Stick = Devices.Stick;
  other.Update();
  EXPECT_EQ(other.States.Byte(0) & 0x0F, Down | Right);
  later.Stick = TJoystickRaw{};
  other.Update();
  EXPECT_EQ(other.States.Bits, 0u);

  // Not binding its states: the joystick still reads, but adds nothing.
  Input.Joystick.BindInputStates = false;
  Input.Update();
  EXPECT_EQ(Input.States.Bits, 0u);
  EXPECT_EQ(Input.Joystick.X, 1000);
}
