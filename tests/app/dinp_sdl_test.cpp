// The SDL keyboard table and axis scale.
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

// SDL's virtual joysticks stand in for plugged-in devices.
int AttachJoystick() {
  // Three axes, 40 buttons and no hats. The buttons outnumber the 32 that are read, so a test can
  // press one past the limit.
  return SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 3, 40, 0);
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

TEST_F(DinpSdlDevices, JoysticksInSdlOrderAndReplugged) {
  ASSERT_GE(AttachJoystick(), 0) << SDL_GetError();
  ASSERT_EQ(DinpInit(), 0);
  ASSERT_EQ(nDinpJoyCount, 1);
  // SDL finds a joystick by instance ID only while it is open, so a non-null result also shows
  // that DinpInit opened the device.
  SDL_Joystick* p = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(0));
  ASSERT_NE(p, nullptr);
  SDL_JoystickSetVirtualAxis(p, 0, -32768);
  SDL_JoystickSetVirtualAxis(p, 1, 32767);
  SDL_JoystickSetVirtualAxis(p, 2, 0);
  SDL_JoystickSetVirtualButton(p, 2, 1);
  SDL_JoystickSetVirtualButton(p, 35, 1);  // beyond the 32 buttons we read
  SDL_JoystickUpdate();
  DinpNewFrame();
  EXPECT_EQ(DinpJoyAxis(0, 0), -65536);
  EXPECT_EQ(DinpJoyAxis(0, 1), 65536);
  EXPECT_EQ(DinpJoyAxis(0, 2), 0);
  EXPECT_EQ(DinpCodeState(0x4003), 1);  // Left
  EXPECT_EQ(DinpCodeState(0x4002), 1);  // Down
  // Button codes start at 0x4010, so button index 2 is 0x4012.
  EXPECT_EQ(DinpCodeState(0x4012), 1);  // button 3
  EXPECT_EQ(DinpCodeState(0x4011), 0);
  // A second joystick plugged in is picked up at the next frame.
  ASSERT_GE(AttachJoystick(), 0);
  // SDL has to process the attachment before DinpNewFrame can notice it.
  SDL_JoystickUpdate();
  DinpNewFrame();
  EXPECT_EQ(nDinpJoyCount, 2);
  EXPECT_EQ(DinpJoyAxis(1, 0), 0);
  SDL_JoystickDetachVirtual(0);
  SDL_JoystickUpdate();
  DinpNewFrame();
  EXPECT_EQ(nDinpJoyCount, 1);
}

TEST_F(DinpSdlDevices, KeyboardWithoutAWindowReadsReleased) {
  ASSERT_EQ(DinpInit(), 0);
  DinpNewFrame();
  EXPECT_EQ(DinpFirstActive(), -1);
  EXPECT_FALSE(DinpHasFocus());
}

}  // namespace
