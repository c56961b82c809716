// The SDL keyboard table and axis scale; joysticks and game controllers on
// SDL's virtual devices.
#include <SDL.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "dinp_sdl.h"

namespace {

// Collects each code that some scancode maps to, then walks codes 1 to 255 and requires every
// named one to be in that set. A name starting with "Key 0x" is only the code printed back, so it
// marks a key without a name. Naming a key without mapping a scancode to it therefore fails here.
TEST(DinpSdl, EveryNamedKeyHasAnSdlKey) {
  std::set<int> mapped;
  for (int sc = 0; sc < SDL_NUM_SCANCODES; sc++)
    if (DinpSdlKeyCode(sc) >= 0) mapped.insert(DinpSdlKeyCode(sc));
  for (int nCode = 1; nCode < 256; nCode++) {
    if (std::string(DinpCodeName(nCode)).rfind("Key 0x", 0) == 0) continue;  // unnamed
    EXPECT_TRUE(mapped.count(nCode)) << DinpCodeName(nCode);
  }
}

TEST(DinpSdl, KeysLandOnTheirCodes) {
  struct Case { SDL_Scancode sc; int nCode; };
  // Several pairs differ only in bit 7: left Ctrl is 0x1D and right Ctrl 0x9D, Return 0x1C and
  // keypad Enter 0x9C, keypad 8 0x48 and Up 0xC8. The shifts do not follow that pattern.
  const Case cases[] = {
      {SDL_SCANCODE_LCTRL, 0x1D},  {SDL_SCANCODE_RCTRL, 0x9D},  {SDL_SCANCODE_LALT, 0x38},
      {SDL_SCANCODE_RALT, 0xB8},   {SDL_SCANCODE_LSHIFT, 0x2A}, {SDL_SCANCODE_RSHIFT, 0x36},
      {SDL_SCANCODE_KP_ENTER, 0x9C}, {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_KP_8, 0x48},
      {SDL_SCANCODE_UP, 0xC8},     {SDL_SCANCODE_PAGEDOWN, 0xD1}, {SDL_SCANCODE_Z, 0x2C},
      {SDL_SCANCODE_5, 0x06},      {SDL_SCANCODE_NONUSBACKSLASH, 0x56}, {SDL_SCANCODE_BACKSLASH, 0x2B},
  };
  for (const Case& c : cases) EXPECT_EQ(DinpSdlKeyCode(c.sc), c.nCode) << SDL_GetScancodeName(c.sc);
  EXPECT_EQ(DinpSdlKeyCode(SDL_SCANCODE_UNKNOWN), -1);
}

TEST(DinpSdl, AxisScale) {
  struct Case { int v; s32 want; };
  // Negative values double, so -16385 gives -32770. The positive end has to reach 65536 although
  // 32767 * 2 is only 65534, and 40000, beyond the 16-bit range, stops at 65536.
  const Case cases[] = {{-32768, -65536}, {32767, 65536}, {0, 0}, {-16384, -32768}, {-16385, -32770}, {40000, 65536}};
  for (const Case& c : cases) EXPECT_EQ(DinpSdlScaleAxis(c.v), c.want) << c.v;
}

}  // namespace

namespace {

// SDL's virtual joysticks stand in for plugged-in devices: a plain joystick
// (axes, buttons, a hat), or a game controller in SDL's standard layout.
int AttachJoystick(const char* szName = "Plain Stick") {
  SDL_VirtualJoystickDesc d{};
  d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  d.type = SDL_JOYSTICK_TYPE_UNKNOWN;
  d.naxes = 3;
  d.nbuttons = 40;
  d.nhats = 1;
  d.name = szName;
  return SDL_JoystickAttachVirtualEx(&d);
}
int AttachPad(const char* szName = "Test Pad") {
  SDL_VirtualJoystickDesc d{};
  d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  d.naxes = SDL_CONTROLLER_AXIS_MAX;
  d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  d.vendor_id = 0x1234;
  d.product_id = 0x5678;
  d.name = szName;
  return SDL_JoystickAttachVirtualEx(&d);
}
// The open device of SDL's index i (virtual devices are set through it).
SDL_Joystick* Device(int i) { return SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(i)); }
// SDL's index of the virtual device named szName.
int IndexOf(const char* szName) {
  for (int i = 0; i < SDL_NumJoysticks(); i++)
    if (std::string(SDL_JoystickNameForIndex(i)) == szName) return i;
  return -1;
}
void Detach(const char* szName) {
  SDL_JoystickDetachVirtual(IndexOf(szName));
  SDL_JoystickUpdate();
}
void Frame() {
  SDL_JoystickUpdate();
  DinpNewFrame();
}

struct DinpSdlDevices : ::testing::Test {
  void SetUp() override {
    // The hint is set before SDL_Init so that it is in place when the joystick drivers start.
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
    ASSERT_EQ(SDL_Init(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    if (SDL_NumJoysticks() > 0) GTEST_SKIP() << "real joysticks are attached";
  }
  void TearDown() override {
    DinpExit();
    // Runs from the last index down, because detaching a device shifts the indexes of those after
    // it.
    for (int i = SDL_NumJoysticks() - 1; i >= 0; i--)
      if (SDL_JoystickIsVirtual(i)) SDL_JoystickDetachVirtual(i);
    SDL_Quit();
  }
};

TEST_F(DinpSdlDevices, ARawJoysticksAxesButtonsAndHat) {
  ASSERT_GE(AttachJoystick(), 0) << SDL_GetError();
  ASSERT_EQ(DinpInit(), 0);
  ASSERT_EQ(nDinpJoyCount, 1);
  EXPECT_STREQ(DinpJoyName(0), "Plain Stick");
  SDL_Joystick* p = Device(0);
  ASSERT_NE(p, nullptr);
  SDL_JoystickSetVirtualAxis(p, 0, -32768);
  SDL_JoystickSetVirtualAxis(p, 1, 32767);
  SDL_JoystickSetVirtualAxis(p, 2, 0);
  SDL_JoystickSetVirtualButton(p, 2, 1);
  SDL_JoystickSetVirtualButton(p, 35, 1);  // beyond the 32 buttons we read
  Frame();
  EXPECT_EQ(DinpJoyAxis(0, 0), -65536);
  EXPECT_EQ(DinpJoyAxis(0, 1), 65536);
  EXPECT_EQ(DinpJoyAxis(0, 2), 0);
  EXPECT_EQ(DinpCodeState(0x4003), 1);  // Left
  EXPECT_EQ(DinpCodeState(0x4002), 1);  // Down
  EXPECT_EQ(DinpCodeState(0x4012), 1);  // button 3
  EXPECT_EQ(DinpCodeState(0x4011), 0);
  // The hat gives directions as the axes do; against an axis, both count.
  SDL_JoystickSetVirtualAxis(p, 0, 0);
  SDL_JoystickSetVirtualHat(p, 0, SDL_HAT_RIGHTUP);
  Frame();
  EXPECT_EQ(DinpCodeState(0x4001), 1);  // Up from the hat
  EXPECT_EQ(DinpCodeState(0x4002), 1);  // Down from the axis
  EXPECT_EQ(DinpCodeState(0x4004), 1);  // Right from the hat
  EXPECT_EQ(DinpCodeState(0x4003), 0);
  EXPECT_EQ(DinpFirstActive(), 0x4001);
}

// The standard layout: D-pad and left stick are the directions; left face,
// top face, right shoulder are buttons 1-3, bottom face, right face, right
// trigger 4-6; then left shoulder, left trigger, Back, Start, the sticks'
// clicks and Guide are 7-13.
TEST_F(DinpSdlDevices, AGameControllerInTheStandardLayout) {
  ASSERT_GE(AttachPad(), 0) << SDL_GetError();
  ASSERT_EQ(DinpInit(), 0);
  ASSERT_EQ(nDinpJoyCount, 1);
  EXPECT_STREQ(DinpJoyName(0), "Test Pad");
  SDL_Joystick* p = Device(0);
  ASSERT_NE(p, nullptr);
  struct Case { int nButton, nAxis; int nCode; };
  const Case cases[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_UP, -1, 0x4001},    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, -1, 0x4002},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, -1, 0x4003},  {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, -1, 0x4004},
      {SDL_CONTROLLER_BUTTON_X, -1, 0x4010},          {SDL_CONTROLLER_BUTTON_Y, -1, 0x4011},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, -1, 0x4012}, {SDL_CONTROLLER_BUTTON_A, -1, 0x4013},
      {SDL_CONTROLLER_BUTTON_B, -1, 0x4014},          {-1, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0x4015},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, -1, 0x4016}, {-1, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0x4017},
      {SDL_CONTROLLER_BUTTON_BACK, -1, 0x4018},       {SDL_CONTROLLER_BUTTON_START, -1, 0x4019},
      {SDL_CONTROLLER_BUTTON_LEFTSTICK, -1, 0x401A},  {SDL_CONTROLLER_BUTTON_RIGHTSTICK, -1, 0x401B},
      {SDL_CONTROLLER_BUTTON_GUIDE, -1, 0x401C},
  };
  for (const Case& c : cases) {
    if (c.nButton >= 0) SDL_JoystickSetVirtualButton(p, c.nButton, 1);
    if (c.nAxis >= 0) SDL_JoystickSetVirtualAxis(p, c.nAxis, 32767);
    Frame();
    EXPECT_EQ(DinpFirstActive(), c.nCode) << std::hex << c.nCode;
    if (c.nButton >= 0) SDL_JoystickSetVirtualButton(p, c.nButton, 0);
    if (c.nAxis >= 0) SDL_JoystickSetVirtualAxis(p, c.nAxis, -32768);  // a trigger at rest
  }
  // The left stick, beyond half its travel.
  SDL_JoystickSetVirtualAxis(p, SDL_CONTROLLER_AXIS_LEFTX, -20000);
  SDL_JoystickSetVirtualAxis(p, SDL_CONTROLLER_AXIS_LEFTY, 12000);
  Frame();
  EXPECT_EQ(DinpCodeState(0x4003), 1);
  EXPECT_EQ(DinpCodeState(0x4002), 0);
  EXPECT_EQ(DinpJoyAxis(0, 0), DinpSdlScaleAxis(-20000));
}

// Numbers stay while pads come and go; a pad plugged in again gets its
// number back, a new one the lowest free number; a held button is released
// when its pad goes.
TEST_F(DinpSdlDevices, PadsKeepTheirNumbers) {
  ASSERT_GE(AttachPad("Pad A"), 0);
  ASSERT_GE(AttachJoystick("Stick B"), 0);
  ASSERT_EQ(DinpInit(), 0);
  ASSERT_EQ(nDinpJoyCount, 2);
  EXPECT_STREQ(DinpJoyName(0), "Pad A");
  EXPECT_STREQ(DinpJoyName(1), "Stick B");
  SDL_JoystickSetVirtualButton(Device(IndexOf("Pad A")), SDL_CONTROLLER_BUTTON_X, 1);
  Frame();
  ASSERT_EQ(DinpCodeState(0x4010), 1);
  Detach("Pad A");  // unplugged with its button held
  Frame();
  EXPECT_EQ(DinpCodeState(0x4010), 0);
  EXPECT_EQ(nDinpJoyCount, 2);
  EXPECT_STREQ(DinpJoyName(0), "");
  EXPECT_STREQ(DinpJoyName(1), "Stick B");  // still number 2
  SDL_JoystickSetVirtualButton(Device(IndexOf("Stick B")), 0, 1);
  Frame();
  EXPECT_EQ(DinpCodeState(0x4110), 1);
  // Plugged in again, in SDL's list after the other: number 1 again.
  ASSERT_GE(AttachPad("Pad A"), 0);
  Frame();
  EXPECT_STREQ(DinpJoyName(0), "Pad A");
  EXPECT_STREQ(DinpJoyName(1), "Stick B");
  // Two pads of one model: the next free numbers, and each keeps its own.
  ASSERT_GE(AttachPad("Twin"), 0);
  ASSERT_GE(AttachPad("Twin"), 0);
  Frame();
  ASSERT_EQ(nDinpJoyCount, 4);
  EXPECT_STREQ(DinpJoyName(2), "Twin");
  EXPECT_STREQ(DinpJoyName(3), "Twin");
  Detach("Pad A");
  Frame();
  ASSERT_GE(AttachJoystick("Stick C"), 0);  // a new device takes the lowest free number
  Frame();
  EXPECT_STREQ(DinpJoyName(0), "Stick C");
  // Reopened with the window, the devices keep their numbers.
  DinpExit();
  ASSERT_EQ(DinpInit(), 0);
  EXPECT_STREQ(DinpJoyName(0), "Stick C");
  EXPECT_STREQ(DinpJoyName(1), "Stick B");
  EXPECT_STREQ(DinpJoyName(3), "Twin");
}

TEST_F(DinpSdlDevices, KeyboardWithoutAWindowReadsReleased) {
  ASSERT_EQ(DinpInit(), 0);
  DinpNewFrame();
  EXPECT_EQ(DinpFirstActive(), -1);
  EXPECT_FALSE(DinpHasFocus());
}

}  // namespace
