// The input devices: code space, joystick thresholds, read marks, first active
// input and key names.
#include <gtest/gtest.h>

#include <string>

#include "dinp.h"
#include "fake_host.h"

namespace {

struct Dinp : ::testing::Test {
  void TearDown() override { DinpExit(); }
};

TEST_F(Dinp, CodeNames) {
  FakeOpen();
  struct Case { int nCode; const char* szName; };
  const Case cases[] = {
      {0x4215, "Joy-3 Button 6"}, {0x4103, "Joy-2 Left"}, {0x4001, "Joy-1 Up"},
      {0x4002, "Joy-1 Down"},     {0x4004, "Joy-1 Right"}, {0x402F, "Joy-1 Button 32"},
      {0x7F10, "Joy-64 Button 1"},
      // Joystick codes with an unknown control, and unnamed keys, show the code.
      {0x4000, "Key 0x4000"}, {0x4005, "Key 0x4005"}, {0x400F, "Key 0x400f"},
      {0x00, "Key 0x00"},     {0x54, "Key 0x54"},     {0xFF, "Key 0xff"},
      {0x100, "Key 0x100"},   {0x3FFF, "Key 0x3fff"}, {0x10000, "Key 0x10000"},
      {-1, "Key 0xffffffff"},
      {0x01, "Escape"}, {0x02, "1"}, {0x0B, "0"}, {0x1C, "Enter"}, {0x2C, "Z"},
      {0x2B, "Backslash"}, {0x56, "\\"}, {0x37, "NumPad *"}, {0x53, "NumPad ."},
      {0x44, "F10"}, {0x57, "F11"}, {0x58, "F12"}, {0x9C, "NumPad Enter"}, {0x9D, "Right Ctrl"},
      {0xB5, "NumPad /"}, {0xB8, "Right Alt"}, {0xC8, "Up Arrow"}, {0xCB, "Left Arrow"},
      {0xCD, "Right Arrow"}, {0xD0, "Down Arrow"}, {0xD3, "Delete"}, {0xDD, "AppMenu"},
  };
  for (const Case& c : cases) EXPECT_EQ(std::string(DinpCodeName(c.nCode)), c.szName) << std::hex << c.nCode;
}

TEST_F(Dinp, KeyboardCodesUseBitSeven) {
  FakeOpen();
  Fake.Keys[0x2C] = 0x7F;
  Fake.Keys[0x2D] = 0x80;
  DinpNewFrame();
  EXPECT_EQ(DinpCodeState(0x2C), 0);
  EXPECT_EQ(DinpCodeState(0x2D), 1);
  // Codes outside the two device ranges are never active.
  for (int nCode : {-1, 0x100, 0x2D2D, 0x3FFF, 0x8000, 0x802D, 0x10000}) EXPECT_EQ(DinpCodeState(nCode), 0) << nCode;
}

TEST_F(Dinp, JoystickControls) {
  FakeOpen(1);
  struct Case { s32 lX, lY; int nButton; int nCode; int nWant; };
  const Case cases[] = {
      {0, -32768, -1, 0x4001, 0},  {0, -32769, -1, 0x4001, 1},  // strict beyond half deflection
      {0, 32768, -1, 0x4002, 0},   {0, 32769, -1, 0x4002, 1},
      {-32768, 0, -1, 0x4003, 0},  {-32769, 0, -1, 0x4003, 1},
      {32768, 0, -1, 0x4004, 0},   {65536, 0, -1, 0x4004, 1},
      {0, 0, 1, 0x4011, 1},        {0, 0, 1, 0x4111, 0},  // no second joystick
      {0, 0, 1, 0x4010, 0},        {0, 0, 31, 0x402F, 1},
      {0, 0, 31, 0x4030, 0},       {0, -65536, 0, 0x4000, 0},  // controls without a meaning
  };
  for (const Case& c : cases) {
    Fake.Joy[0] = DinpJoyState{c.lX, c.lY, 0, {}, 0};
    if (c.nButton >= 0) Fake.Joy[0].rgbButtons[c.nButton] = 0x80;
    DinpNewFrame();
    EXPECT_EQ(DinpCodeState(c.nCode), c.nWant) << std::hex << c.nCode << std::dec << " x " << c.lX << " y " << c.lY;
  }
}

TEST_F(Dinp, JoyAxis) {
  FakeOpen(2);
  Fake.Joy[1] = DinpJoyState{-65536, 1234, 65536, {}, 0};
  DinpNewFrame();
  EXPECT_EQ(DinpJoyAxis(1, 0), -65536);
  EXPECT_EQ(DinpJoyAxis(1, 1), 1234);
  EXPECT_EQ(DinpJoyAxis(1, 2), 65536);
  EXPECT_EQ(DinpJoyAxis(1, 3), 0);
  EXPECT_EQ(DinpJoyAxis(2, 0), 0);
  EXPECT_EQ(DinpJoyAxis(-1, 0), 0);
}

TEST_F(Dinp, EachDeviceIsReadOncePerFrame) {
  FakeOpen(1);
  DinpNewFrame();
  for (int i = 0; i < 5; i++) {
    DinpCodeState(0x2C + i);
    DinpCodeState(0x4010 + i);
    DinpJoyAxis(0, 0);
  }
  EXPECT_EQ(Fake.nKeyReads, 1);
  EXPECT_EQ(Fake.nJoyReads, 1);
  // Within a frame the stored state stands, even if the device has changed.
  FakeKey(0x2C, true);
  EXPECT_EQ(DinpCodeState(0x2C), 0);
  DinpNewFrame();
  EXPECT_EQ(DinpCodeState(0x2C), 1);
}

TEST_F(Dinp, LostKeyboardIsTriedAgainWithinTheFrame) {
  FakeOpen();
  FakeKey(0x2C, true);
  Fake.nKeyLost = 2;  // lost, re-acquired, lost again
  DinpNewFrame();
  EXPECT_EQ(DinpCodeState(0x2C), 0);
  EXPECT_EQ(Fake.nKeyReads, 2);
  EXPECT_EQ(DinpCodeState(0x2C), 1);  // the next query of the same frame reads again
  EXPECT_EQ(Fake.nKeyReads, 3);
  Fake.nKeyLost = 1;  // lost once: the second attempt succeeds
  DinpNewFrame();
  EXPECT_EQ(DinpCodeState(0x2C), 1);
}

TEST_F(Dinp, FailedJoystickStaysInactiveForTheFrame) {
  FakeOpen(1);
  Fake.Joy[0].rgbButtons[0] = 0x80;
  Fake.Joy[0].lX = 40000;
  Fake.nJoyLost = 2;
  DinpNewFrame();
  EXPECT_EQ(DinpCodeState(0x4010), 0);
  EXPECT_EQ(Fake.nJoyReads, 2);
  EXPECT_EQ(DinpCodeState(0x4010), 0);
  EXPECT_EQ(DinpJoyAxis(0, 0), 0);
  EXPECT_EQ(Fake.nJoyReads, 2);  // not read again this frame
  DinpNewFrame();
  EXPECT_EQ(DinpCodeState(0x4010), 1);
  Fake.bJoyFails = true;  // an error other than a lost device is not retried
  DinpNewFrame();
  EXPECT_EQ(DinpCodeState(0x4010), 0);
  EXPECT_EQ(Fake.nJoyReads, 4);
}

TEST_F(Dinp, FirstActive) {
  FakeOpen(2);
  EXPECT_EQ(DinpFirstActive(), -1);
  Fake.Joy[1].rgbButtons[2] = 0x80;
  EXPECT_EQ(DinpFirstActive(), 0x4112);
  Fake.Joy[1].lY = -40000;  // directions come before buttons
  EXPECT_EQ(DinpFirstActive(), 0x4101);
  Fake.Joy[0].rgbButtons[31] = 0x80;  // joysticks in list order
  EXPECT_EQ(DinpFirstActive(), 0x402F);
  FakeKey(0x2C, true);  // the keyboard is searched first, lowest code first
  EXPECT_EQ(DinpFirstActive(), 0x2C);
  FakeKey(0x01, true);
  EXPECT_EQ(DinpFirstActive(), 0x01);
  // Each call reads afresh.
  FakeKey(0x01, false);
  EXPECT_EQ(DinpFirstActive(), 0x2C);
}

TEST_F(Dinp, WithoutDevices) {
  Fake = FakeHost{};
  Fake.bKeyboard = false;
  EXPECT_EQ(DinpInitHost(&FakeDinpHost), 0);
  FakeKey(0x01, true);
  EXPECT_EQ(DinpFirstActive(), -1);
  EXPECT_EQ(DinpCodeState(0x01), 0);
  Fake.bFailOpen = true;
  EXPECT_EQ(DinpInitHost(&FakeDinpHost), 1);
  EXPECT_EQ(nDinpJoyCount, 0);
  EXPECT_EQ(DinpFirstActive(), -1);
  EXPECT_EQ(DinpJoyAxis(0, 0), 0);
  EXPECT_EQ(DinpInitHost(nullptr), 1);
}

TEST_F(Dinp, PluggedJoysticksArePickedUpAtTheNextFrame) {
  FakeOpen(1);
  Fake.Joy[1].rgbButtons[0] = 0x80;
  DinpNewFrame();
  EXPECT_EQ(DinpCodeState(0x4110), 0);
  Fake.nJoyCount = 2;
  Fake.bChanged = true;
  DinpNewFrame();
  EXPECT_EQ(nDinpJoyCount, 2);
  EXPECT_EQ(DinpCodeState(0x4110), 1);
  EXPECT_EQ(Fake.nOpens, 2);
  Fake.nJoyCount = 100;  // never more than 64
  Fake.bChanged = true;
  DinpNewFrame();
  EXPECT_EQ(nDinpJoyCount, DINP_MAX_JOY);
}

}  // namespace
