// The input dialogs' logic: the Game Input list, key capture and constant editing.
#include <gtest/gtest.h>

#include <string>

#include "fake_host.h"
#include "input_dialog.h"

namespace {

u8 Bytes[4];
const MorvInputDesc kInputs[] = {
    {"P1 Coin", INPUT_CONTROL, &Bytes[0], "p1 coin"},
    {"P1 Up", INPUT_CONTROL, &Bytes[1], "p1 up"},
    {"Dip A", INPUT_SETTING, &Bytes[2], "dip"},
    {"P1 Paddle", INPUT_ANALOG, &Bytes[3], "p1 x-axis"},
};
enum { COIN, UP, DIP, PADDLE, COUNT };

int Info(MorvInputDesc* pDesc, u32 i) {
  if (i >= COUNT) return 1;
  if (pDesc) *pDesc = kInputs[i];
  return 0;
}

struct Dialogs : ::testing::Test {
  void SetUp() override {
    Bytes[0] = Bytes[1] = Bytes[3] = 0;
    Bytes[2] = 0x3F;
    FakeOpen(2);
    ASSERT_EQ(InputBindingsCreate(Info), 0);
    InputBindingsDefault();
    ASSERT_EQ(InputDialogCreate(), 0);
  }
  void TearDown() override {
    InputDialogDestroy();
    InputBindingsFree();
    DinpExit();
  }
  static std::string Source(int i) { return pInputListRow[i].szSource; }
  static std::string Value(int i) { return pInputListRow[i].szValue; }
  static std::string Text() { return szKeyCaptureText; }
  static void Select(int i) {
    for (int r = 0; r < COUNT; r++) pInputListRow[r].bSelected = r == i;
  }
  // Opens the capture for input i, active, and runs n steps.
  static void Capture(int i) {
    KeyCaptureOpen(i);
    bKeyCaptureActive = true;
  }
  static void Steps(int n) {
    for (int k = 0; k < n; k++) KeyCaptureStep();
  }
};

TEST_F(Dialogs, ListShowsLabelsSourcesAndValues) {
  const char* want[COUNT][2] = {{"P1 Coin", "5"}, {"P1 Up", "Up Arrow"}, {"Dip A", "constant 0x3f"},
                                {"P1 Paddle", "slider 0xcb 0xcd speed 0xe00 center 10"}};
  for (int i = 0; i < COUNT; i++) {
    EXPECT_EQ(std::string(pInputListRow[i].szLabel), want[i][0]);
    EXPECT_EQ(Source(i), want[i][1]);
  }
  pInputBinding[UP].nSource = SRC_CONSTANT;
  pInputBinding[UP].nConstant = 0;
  InputListValues();
  EXPECT_EQ(Source(UP), "-");
}

TEST_F(Dialogs, ValueColumn) {
  Bytes[0] = 1;
  Bytes[1] = 0;
  Bytes[3] = 0x80;
  InputListSettings();
  EXPECT_EQ(Value(COIN), "ON");
  EXPECT_EQ(Value(UP), "");
  EXPECT_EQ(Value(DIP), "0x3f");
  EXPECT_EQ(Value(PADDLE), "0x80");
  Bytes[1] = 7;
  Bytes[2] = 0;
  InputListSettings();
  EXPECT_EQ(Value(UP), "7");
  EXPECT_EQ(Value(DIP), "0x00");
  // An unchanged byte is not rewritten until the list is rebuilt.
  pInputListRow[COIN].szValue[0] = 0;
  InputListSettings();
  EXPECT_EQ(Value(COIN), "");
  InputListBuild(false);
  InputListSettings();
  EXPECT_EQ(Value(COIN), "ON");
}

TEST_F(Dialogs, CaptureWaitsForReleaseFirst) {
  FakeKey(0x2C, true);  // Z held when the dialog opens
  Capture(UP);
  EXPECT_EQ(std::string(szKeyCaptureCaption), "Press a key for P1 Up");
  Steps(63);
  EXPECT_EQ(nKeyCaptureState, CAPTURE_RELEASE);
  EXPECT_EQ(Text(), "");
  Steps(1);  // 64: the first multiple of 16 from 60 on
  EXPECT_EQ(Text(), "Waiting for Z to be released...");
  FakeKey(0x2C, false);
  FakeKey(0x2D, true);
  Steps(15);
  EXPECT_EQ(Text(), "Waiting for Z to be released...");
  Steps(1);
  EXPECT_EQ(Text(), "Waiting for X to be released...");
  FakeKey(0x2D, false);
  Steps(1);
  EXPECT_EQ(nKeyCaptureState, CAPTURE_WAIT);
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(std::string(InputSourceText(&pInputBinding[UP])), "switch 0xc8");
}

TEST_F(Dialogs, PressAndReleaseAssigns) {
  Capture(UP);
  Steps(3);
  EXPECT_EQ(nKeyCaptureState, CAPTURE_WAIT);
  FakeKey(0x2C, true);
  Steps(1);
  EXPECT_EQ(nKeyCaptureState, CAPTURE_HELD);
  EXPECT_EQ(nKeyCaptureCode, 0x2C);
  EXPECT_EQ(Text(), "Z");
  Steps(5);
  EXPECT_TRUE(bKeyCaptureOpen);
  FakeKey(0x2C, false);
  Steps(1);
  EXPECT_FALSE(bKeyCaptureOpen);
  EXPECT_EQ(nKeyCaptureState, CAPTURE_IDLE);
  EXPECT_EQ(Source(UP), "Z");
  EXPECT_EQ(std::string(InputSourceText(&pInputBinding[UP])), "switch 0x2c");
}

TEST_F(Dialogs, CaptureJoystickButton) {
  Capture(COIN);
  Steps(1);
  Fake.Joy[1].rgbButtons[2] = 0x80;  // button 3 of the second joystick
  Steps(1);
  EXPECT_EQ(Text(), "Joy-2 Button 3");
  Fake.Joy[1].rgbButtons[2] = 0;
  Steps(1);
  EXPECT_EQ(pInputBinding[COIN].nSwitch, 0x4112);
  EXPECT_EQ(Source(COIN), "Joy-2 Button 3");
}

TEST_F(Dialogs, ClosingLeavesTheBinding) {
  for (bool bPress : {false, true}) {
    Capture(UP);
    Steps(2);
    if (bPress) {
      FakeKey(0x2C, true);
      Steps(2);
      EXPECT_EQ(nKeyCaptureState, CAPTURE_HELD);
    }
    KeyCaptureClose();  // "Close", or Escape through the dialog's Cancel
    FakeKey(0x2C, false);
    Steps(2);
    EXPECT_FALSE(bKeyCaptureOpen);
    EXPECT_EQ(std::string(InputSourceText(&pInputBinding[UP])), "switch 0xc8") << bPress;
  }
}

TEST_F(Dialogs, CaptureAdvancesOnlyWhileActive) {
  Capture(UP);
  bKeyCaptureActive = false;
  Steps(100);
  EXPECT_EQ(nKeyCaptureState, CAPTURE_RELEASE);
  bKeyCaptureActive = true;
  Steps(1);
  EXPECT_EQ(nKeyCaptureState, CAPTURE_WAIT);
}

TEST_F(Dialogs, PushPressesTheInput) {
  InputFocusCheck = [] { return false; };  // the capture dialog is the active window
  Capture(COIN);
  bKeyCapturePushDown = true;
  Steps(1);
  InputPoll();
  EXPECT_EQ(Bytes[0], 1);
  EXPECT_EQ(Source(COIN), "constant 0x01");
  bKeyCapturePushDown = false;
  Steps(1);
  InputPoll();
  EXPECT_EQ(Bytes[0], 0);
  EXPECT_EQ(Source(COIN), "5");
  bKeyCapturePushDown = true;  // closed while held: restored too
  Steps(1);
  KeyCaptureClose();
  EXPECT_EQ(std::string(InputSourceText(&pInputBinding[COIN])), "switch 0x06");
  InputFocusCheck = nullptr;
}

TEST_F(Dialogs, CaptureWithoutAControlBinding) {
  Capture(DIP);  // a setting is only closed by a capture
  Steps(1);
  FakeKey(0x2C, true);
  Steps(1);
  FakeKey(0x2C, false);
  Steps(1);
  EXPECT_FALSE(bKeyCaptureOpen);
  EXPECT_EQ(std::string(InputSourceText(&pInputBinding[DIP])), "constant 0x3f");
  Capture(COUNT + 5);  // no binding at all
  FakeKey(0x2C, true);
  Steps(70);
  EXPECT_TRUE(bKeyCaptureOpen);
  KeyCaptureClose();
}

TEST_F(Dialogs, ConstantParse) {
  struct Case { const char* szText; u8 nWant; };
  const Case cases[] = {{"1ff", 0xFF}, {"zz", 0}, {"0x1f", 0x1F}, {"", 0}, {"7g", 7},
                        {"-1", 0xFF}, {" 12", 0x12}, {"00000000000000012", 0}};
  for (const Case& c : cases) EXPECT_EQ(ConstantParse(c.szText), c.nWant) << c.szText;
}

TEST_F(Dialogs, ConstantEditsApplyAtOnce) {
  Select(DIP);
  InputListOpenSelected();
  ASSERT_TRUE(bConstantOpen);
  EXPECT_FALSE(bKeyCaptureOpen);
  EXPECT_EQ(std::string(szConstantCaption), "Edit Dip A");
  EXPECT_EQ(std::string(szConstantText), "3f");
  std::snprintf(szConstantText, sizeof szConstantText, "1");
  ConstantChanged();
  EXPECT_EQ(Source(DIP), "constant 0x01");
  std::snprintf(szConstantText, sizeof szConstantText, "1f");
  ConstantChanged();
  InputPoll();
  EXPECT_EQ(Bytes[2], 0x1F);
  ConstantClose();
  // A setting without a constant source opens with 00 and becomes the constant 0.
  pInputBinding[DIP].nSource = SRC_UNDEFINED;
  ConstantOpen(DIP);
  EXPECT_EQ(std::string(szConstantText), "00");
  EXPECT_EQ(Source(DIP), "-");
}

TEST_F(Dialogs, OpenSelected) {
  Select(-1);
  InputListOpenSelected();
  EXPECT_FALSE(bKeyCaptureOpen || bConstantOpen);
  Select(DIP);
  InputListOpenSelected();
  Select(UP);
  InputListOpenSelected();  // the constant editor closes
  EXPECT_TRUE(bKeyCaptureOpen);
  EXPECT_FALSE(bConstantOpen);
  InputDialogDestroy();  // the Game Input dialog owns the other two
  EXPECT_FALSE(bKeyCaptureOpen);
  EXPECT_FALSE(bInputDialogOpen);
  EXPECT_EQ(pInputListRow, nullptr);
}

TEST_F(Dialogs, DeleteClearsControlsOnly) {
  for (int i = 0; i < COUNT; i++) pInputListRow[i].bSelected = true;
  InputListDeleteSelected();
  EXPECT_EQ(Source(COIN), "-");
  EXPECT_EQ(Source(PADDLE), "-");
  EXPECT_EQ(Source(DIP), "constant 0x3f");
}

TEST_F(Dialogs, DefaultsAndPresets) {
  pInputBinding[COIN].nSwitch = 0x2C;
  pInputBinding[DIP].nConstant = 0x12;
  InputListDefaults();
  EXPECT_EQ(Source(COIN), "5");
  EXPECT_EQ(Source(DIP), "constant 0x12");
  nInputDeviceSel = 1;  // a device without a player: nothing
  InputListPresetChosen();
  EXPECT_EQ(Source(UP), "Up Arrow");
  nInputPlayerSel = 0;
  InputListPresetChosen();
  EXPECT_EQ(Source(UP), "Joy-1 Up");
  nInputDeviceSel = 7;  // "ANALOG:" has no rules
  InputListPresetChosen();
  EXPECT_EQ(Source(UP), "Joy-1 Up");
}

TEST(DialogsWithoutGame, NothingOpens) {
  InputBindingsFree();
  EXPECT_EQ(InputDialogCreate(), 1);
  EXPECT_FALSE(bInputDialogOpen);
  InputListSettings();
  InputListDeleteSelected();
}

}  // namespace
