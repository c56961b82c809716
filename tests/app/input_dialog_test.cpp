// The input dialogs: the Game Input list, key capture and constant editing,
// driven as the user drives them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "fake_host.h"
#include "fake_platform.h"
#include "common/host.h"
#include "cps/cps.h"
#include "input_dialog.h"
#include "platform/dialog.h"

namespace {

// The bytes behind kInputs. Tests set them directly to drive the value column, or let InputPoll
// fill them from the bindings.
u8 Bytes[4];
const MorvInputDesc kInputs[] = {
    {"P1 Coin", INPUT_CONTROL, &Bytes[0], "p1 coin"},
    {"P1 Up", INPUT_CONTROL, &Bytes[1], "p1 up"},
    {"Dip A", INPUT_SETTING, &Bytes[2], "dip"},
    {"P1 Paddle", INPUT_ANALOG, &Bytes[3], "p1 x-axis"},
};
// In the order of kInputs: the same numbers serve as list rows and as indices into pInputBinding.
enum { COIN, UP, DIP, PADDLE, COUNT };

struct Box {
  std::string sText, sCaption;
  int nFlags;
};
std::vector<Box> Boxes;
// SetUp does not reset this answer, so a test that opens a message box sets it first.
int nAnswer = HOST_ANSWER_NO;
int nSoundPauses = 0;

// What every test here leaves behind: the dialogs, the bindings and the devices.
void CloseAll() {
  // The dialogs go first because they show the bindings, which are freed after them.
  InputDialogsDestroy();
  PlatDialogCollect();
  InputBindingsFree();
  DinpExit();
  bGameRunning = false;
}

// Each test starts with two joysticks, the default bindings of kInputs and the Game Input dialog
// open.
struct Dialogs : ::testing::Test {
  void SetUp() override {
    FakeReset();
    Bytes[0] = Bytes[1] = Bytes[3] = 0;
    // Set before the bindings are made: this value turns up as the DIP's default, "constant 0x3f".
    Bytes[2] = 0x3F;
    FakeOpen(2);
    ASSERT_EQ(InputBindingsCreate(FakeInputs(kInputs)), 0);
    InputBindingsDefault();
    // InputDialogOpen refuses while no game runs, so this comes before it.
    bGameRunning = true;
    Boxes.clear();
    nSoundPauses = 0;
    HostMessageBox = [](const char* t, const char* c, int f) {
      Boxes.push_back({t, c, f});
      return nAnswer;
    };
    // Counts the pauses and not the calls that resume the sound.
    HostSoundPause = [](int b) { nSoundPauses += b ? 1 : 0; };
    ASSERT_EQ(InputDialogOpen(), 0);
  }
  void TearDown() override { CloseAll(); }
  static std::string Cell(int r, int c) { return PlatListCell(pInputDlg, IDC_INPUT_LIST, r, c); }
  // The text of the binding itself, such as "switch 0x2c", where column 1 of the list shows the
  // key's name, "Z". Comparing both tells a changed binding from a list that was merely redrawn.
  static std::string Source(int i) { return InputSourceText(&pInputBinding[i]); }
  // Needs an open capture dialog, as the pointer is not checked.
  static std::string CaptureText() { return PlatDlgItem(pKeyCaptureDlg, IDC_CAPTURE_TEXT)->sText; }
  static void Activate(int r) { PlatDlgListActivate(pInputDlg, IDC_INPUT_LIST, r); }
  static void Steps(int n) {
    for (int k = 0; k < n; k++) KeyCaptureStep();
  }
  // Sets the button's held state without a click; the capture notices it at its next step.
  static void Push(bool bDown) { PlatDlgItem(pKeyCaptureDlg, IDC_CAPTURE_PUSH)->bHeld = bDown; }
};

TEST_F(Dialogs, GameInputList) {
  EXPECT_EQ(pInputDlg->sCaption, "Game Input");
  PlatControl* pList = PlatDlgItem(pInputDlg, IDC_INPUT_LIST);
  ASSERT_EQ(pList->colTitle.size(), 3u);
  EXPECT_EQ(pList->colTitle[0], "Game input");
  EXPECT_EQ(pList->colTitle[1], "Key to use");
  EXPECT_EQ(pList->colWidth[2], 48);
  const char* want[COUNT][2] = {{"P1 Coin", "5"}, {"P1 Up", "Up Arrow"}, {"Dip A", "constant 0x3f"},
                                {"P1 Paddle", "slider 0xcb 0xcd speed 0xe00 center 10"}};
  ASSERT_EQ(PlatListCount(pInputDlg, IDC_INPUT_LIST), COUNT);
  for (int i = 0; i < COUNT; i++) {
    EXPECT_EQ(Cell(i, 0), want[i][0]);
    EXPECT_EQ(Cell(i, 1), want[i][1]);
  }
  PlatControl* pDev = PlatDlgItem(pInputDlg, IDC_INPUT_DEVICE);
  ASSERT_EQ(pDev->items.size(), 14u);
  EXPECT_EQ(pDev->items[6], "---------------");
  EXPECT_EQ(pDev->items[12], "Kbd Normal Slider");
  EXPECT_EQ(pDev->items[13], "Pads");  // ours, after the usual list
  EXPECT_EQ(PlatDlgItem(pInputDlg, IDC_INPUT_PLAYER)->items[3], "Player 4");
  // No player is chosen at first, which is why picking a device alone changes nothing in the
  // Presets test.
  EXPECT_EQ(PlatComboSelection(pInputDlg, IDC_INPUT_PLAYER), -1);
}

// A control shows ON for 1, nothing for 0 and the plain number for 7, while a setting shows its
// byte in hex even when it is 0.
TEST_F(Dialogs, ValueColumn) {
  Bytes[0] = 1;
  Bytes[3] = 0x80;
  InputListSettings();
  EXPECT_EQ(Cell(COIN, 2), "ON");
  EXPECT_EQ(Cell(UP, 2), "");
  EXPECT_EQ(Cell(DIP, 2), "0x3f");
  EXPECT_EQ(Cell(PADDLE, 2), "0x80");
  Bytes[1] = 7;
  Bytes[2] = 0;
  InputListSettings();
  EXPECT_EQ(Cell(UP, 2), "7");
  EXPECT_EQ(Cell(DIP, 2), "0x00");
  // An unchanged byte is not rewritten until the list is rebuilt.
  PlatListSetCell(pInputDlg, IDC_INPUT_LIST, COIN, 2, "");
  InputListSettings();
  EXPECT_EQ(Cell(COIN, 2), "");
  InputListBuild(false);
  InputListSettings();
  EXPECT_EQ(Cell(COIN, 2), "ON");
}

TEST_F(Dialogs, OnlyTheGameWindowsGiveTheGameItsKeys) {
  EXPECT_TRUE(InputKeysForGame());  // the Game Input dialog is active
  PlatDialogSetFocus(nullptr);
  EXPECT_TRUE(InputKeysForGame());  // the main window
  Activate(UP);
  EXPECT_FALSE(InputKeysForGame());  // the key capture
  // fake is a different object from the input devices' Fake. The focus returns to the Game Input
  // dialog, which gave true above, so the answer now turns on the flags set here.
  fake.bMainActive = false;
  PlatDialogSetFocus(pInputDlg);
  Fake.bFocus = false;  // another program
  EXPECT_FALSE(InputKeysForGame());
}

// The capture first waits until nothing is held, so a key already down when it opens is not taken
// for the answer. The message naming that key appears late and is then renewed every 16 steps.
TEST_F(Dialogs, CaptureWaitsForReleaseFirst) {
  FakeKey(0x2C, true);  // Z held when the dialog opens
  Activate(UP);
  ASSERT_NE(pKeyCaptureDlg, nullptr);
  EXPECT_EQ(pKeyCaptureDlg->sCaption, "Press a key for P1 Up");
  EXPECT_EQ(pKeyCaptureDlg->pParent, pInputDlg);
  Steps(63);
  EXPECT_EQ(nKeyCaptureState, CAPTURE_RELEASE);
  EXPECT_EQ(CaptureText(), "");
  Steps(1);  // 64: the first multiple of 16 from 60 on
  EXPECT_EQ(CaptureText(), "Waiting for Z to be released...");
  FakeKey(0x2C, false);
  FakeKey(0x2D, true);
  // Steps 65 to 79 keep the old name although X has replaced Z; step 80, the next multiple of 16,
  // shows the new one.
  Steps(15);
  EXPECT_EQ(CaptureText(), "Waiting for Z to be released...");
  Steps(1);
  EXPECT_EQ(CaptureText(), "Waiting for X to be released...");
  FakeKey(0x2D, false);
  Steps(1);
  EXPECT_EQ(nKeyCaptureState, CAPTURE_WAIT);
  EXPECT_EQ(CaptureText(), "");
  // Neither Z nor X was bound: both were down before the capture began to wait.
  EXPECT_EQ(Source(UP), "switch 0xc8");
}

TEST_F(Dialogs, PressAndReleaseAssigns) {
  Activate(UP);
  Steps(3);
  EXPECT_EQ(nKeyCaptureState, CAPTURE_WAIT);
  FakeKey(0x2C, true);
  Steps(1);
  EXPECT_EQ(nKeyCaptureState, CAPTURE_HELD);
  EXPECT_EQ(nKeyCaptureCode, 0x2C);
  EXPECT_EQ(CaptureText(), "Z");
  // Holding the key completes nothing; the release does, so the code stays in nKeyCaptureCode
  // until then.
  Steps(5);
  EXPECT_NE(pKeyCaptureDlg, nullptr);
  FakeKey(0x2C, false);
  Steps(1);
  EXPECT_EQ(pKeyCaptureDlg, nullptr);
  EXPECT_EQ(nKeyCaptureState, CAPTURE_IDLE);
  EXPECT_EQ(Cell(UP, 1), "Z");
  EXPECT_EQ(Source(UP), "switch 0x2c");
  EXPECT_EQ(PlatActiveDialog(), pInputDlg);  // the keyboard goes back to the owner
}

// A tap between two steps (shorter than a frame) is caught from its key-down
// event; one from before the capture waited, such as the Enter that opened it, is not.
TEST_F(Dialogs, AShortTapIsCaptured) {
  Fake.nKeyPressed = 0x1C;  // Enter, which opened the capture
  Activate(UP);
  Steps(1);
  EXPECT_EQ(nKeyCaptureState, CAPTURE_WAIT);
  // Had the old Enter event still been pending, this step would have captured it. It was dropped
  // by the time the capture began to wait, and the fake host reports an event once.
  Steps(1);
  EXPECT_EQ(nKeyCaptureState, CAPTURE_WAIT);
  Fake.nKeyPressed = 0x2D;  // X, down and up again before the next step
  Steps(1);
  EXPECT_EQ(nKeyCaptureCode, 0x2D);
  // The key state of X was never set, so this step already finds it released and assigns it.
  Steps(1);
  EXPECT_EQ(pKeyCaptureDlg, nullptr);
  EXPECT_EQ(Source(UP), "switch 0x2d");
}

TEST_F(Dialogs, CaptureJoystickButton) {
  Activate(COIN);
  Steps(1);
  Fake.Joy[1].rgbButtons[2] = 0x80;  // button 3 of the second joystick
  Steps(1);
  EXPECT_EQ(CaptureText(), "Joy-2 Button 3");
  Fake.Joy[1].rgbButtons[2] = 0;
  Steps(1);
  // 0x4000 marks a joystick, 0x100 its index 1, and 0x12 is button index 2 counted from 0x10.
  // Names count from one, hence "Joy-2 Button 3".
  EXPECT_EQ(pInputBinding[COIN].nSwitch, 0x4112);
  EXPECT_EQ(Cell(COIN, 1), "Joy-2 Button 3");
}

TEST_F(Dialogs, ClosingLeavesTheBinding) {
  for (int nHow = 0; nHow < 3; nHow++) {
    Activate(UP);
    Steps(2);
    FakeKey(0x2C, true);
    Steps(2);
    EXPECT_EQ(nKeyCaptureState, CAPTURE_HELD);
    if (nHow == 0) PlatDlgClick(pKeyCaptureDlg, ID_CANCEL);  // "Close"
    if (nHow == 1) PlatDlgCloseBox(pKeyCaptureDlg);
    // This also destroys the Game Input dialog that Activate needs, so it must be the last of the
    // three ways.
    if (nHow == 2) InputDialogsDestroy();  // the game stops
    // The release would have completed the capture; with the dialog gone, further steps must leave
    // the binding alone.
    FakeKey(0x2C, false);
    Steps(2);
    EXPECT_EQ(pKeyCaptureDlg, nullptr);
    EXPECT_EQ(Source(UP), "switch 0xc8") << nHow;
  }
}

TEST_F(Dialogs, EscapeClosesTheCaptureBeforeItCompletes) {
  Activate(UP);
  Steps(2);
  // The key's message reaches the dialog in the pump, before the next step.
  FakeKey(0x01, true);
  PlatMsg m;
  m.nKind = MSG_KEYDOWN;
  m.nKey = PK_ESCAPE;
  m.pDialog = PlatFocusDialog();
  // The message closes the capture before a step sees the key. Without it, the press and release
  // below would bind Escape like another key.
  EXPECT_TRUE(InputIsDialogMessage(m));
  Steps(1);
  FakeKey(0x01, false);
  Steps(1);
  EXPECT_EQ(pKeyCaptureDlg, nullptr);
  EXPECT_EQ(Source(UP), "switch 0xc8");
}

TEST_F(Dialogs, CaptureAdvancesOnlyWhileActive) {
  Activate(UP);
  PlatDialogSetFocus(pInputDlg);
  // Nothing is held, so a single step would reach CAPTURE_WAIT if the capture had the focus. A
  // hundred steps without it must not, whether another dialog or another program has it.
  Steps(100);
  EXPECT_EQ(nKeyCaptureState, CAPTURE_RELEASE);
  PlatDialogSetFocus(pKeyCaptureDlg);
  Fake.bFocus = false;
  Steps(100);
  EXPECT_EQ(nKeyCaptureState, CAPTURE_RELEASE);
  Fake.bFocus = true;
  Steps(1);
  EXPECT_EQ(nKeyCaptureState, CAPTURE_WAIT);
}

TEST_F(Dialogs, PushPressesTheInput) {
  // While the capture is open this check answers false and the game gets no keys. The pushed input
  // must reach its byte all the same, which it does as a constant 0x01 for as long as the button
  // is held.
  InputFocusCheck = InputKeysForGame;
  Activate(COIN);
  Push(true);
  Steps(1);
  InputPoll();
  EXPECT_EQ(Bytes[0], 1);
  EXPECT_EQ(Cell(COIN, 1), "constant 0x01");
  Push(false);
  Steps(1);
  InputPoll();
  EXPECT_EQ(Bytes[0], 0);
  EXPECT_EQ(Cell(COIN, 1), "5");
  Push(true);  // closed while held: restored too
  Steps(1);
  PlatDlgClick(pKeyCaptureDlg, ID_CANCEL);
  // 0x06 is the key "5", the source from before the push.
  EXPECT_EQ(Source(COIN), "switch 0x06");
  // CloseAll does not reset this global, so later tests would otherwise poll with the check in
  // place.
  InputFocusCheck = nullptr;
}

// Text is read as hex, with or without 0x, up to the first character that is no digit: "7g" gives
// 7 and "zz" gives 0. The result fits a byte, so "1ff" gives 0xFF. In the last case the digits
// that matter lie too far along to be read, which gives 0.
TEST_F(Dialogs, ConstantParse) {
  struct Case { const char* szText; u8 nWant; };
  const Case cases[] = {{"1ff", 0xFF}, {"zz", 0}, {"0x1f", 0x1F}, {"", 0}, {"7g", 7},
                        {"-1", 0xFF}, {" 12", 0x12}, {"00000000000000012", 0}};
  for (const Case& c : cases) EXPECT_EQ(ConstantParse(c.szText), c.nWant) << c.szText;
}

TEST_F(Dialogs, ConstantEditsApplyAtOnce) {
  PlatListSelect(pInputDlg, IDC_INPUT_LIST, DIP, true);
  PlatDlgClick(pInputDlg, ID_OK);  // Enter opens the selected input
  ASSERT_NE(pConstantDlg, nullptr);
  EXPECT_EQ(pKeyCaptureDlg, nullptr);
  EXPECT_EQ(pConstantDlg->sCaption, "Edit Dip A");
  EXPECT_EQ(PlatDlgItem(pConstantDlg, IDC_CONSTANT_EDIT)->sText, "3f");
  // The text after each keystroke of "1ff"; each change must reach the binding while the dialog is
  // still open.
  const char* typed[] = {"1", "1f", "1ff"};
  const char* shown[] = {"constant 0x01", "constant 0x1f", "constant 0xff"};
  for (int k = 0; k < 3; k++) {
    PlatDlgEditChange(pConstantDlg, IDC_CONSTANT_EDIT, typed[k]);
    EXPECT_EQ(Cell(DIP, 1), shown[k]);
  }
  InputPoll();
  EXPECT_EQ(Bytes[2], 0xFF);
  // Closing undoes nothing, as the edits were applied when typed.
  PlatDlgClick(pConstantDlg, ID_CANCEL);
  EXPECT_EQ(pConstantDlg, nullptr);
  EXPECT_EQ(Source(DIP), "constant 0xff");
  // A setting without a constant source opens with 00 and becomes the constant 0.
  pInputBinding[DIP].nSource = SRC_UNDEFINED;
  Activate(DIP);
  EXPECT_EQ(PlatDlgItem(pConstantDlg, IDC_CONSTANT_EDIT)->sText, "00");
  EXPECT_EQ(Cell(DIP, 1), "-");
}

TEST_F(Dialogs, OpeningAnInputClosesTheOtherDialogs) {
  PlatDlgClick(pInputDlg, ID_OK);  // nothing selected: nothing opens
  EXPECT_EQ(pKeyCaptureDlg, nullptr);
  EXPECT_EQ(pConstantDlg, nullptr);
  Activate(DIP);
  // The order DIP, UP, DIP checks both directions: the capture closes the constant dialog and the
  // other way round.
  Activate(UP);
  EXPECT_NE(pKeyCaptureDlg, nullptr);
  EXPECT_EQ(pConstantDlg, nullptr);
  Activate(DIP);
  EXPECT_EQ(pKeyCaptureDlg, nullptr);
  InputDialogToggle();  // the panel's button closes it, and what it owns
  EXPECT_EQ(pInputDlg, nullptr);
  EXPECT_EQ(pConstantDlg, nullptr);
  InputDialogToggle();
  EXPECT_NE(pInputDlg, nullptr);
}

TEST_F(Dialogs, DeleteClearsControlsOnly) {
  for (int i = 0; i < COUNT; i++) PlatListSelect(pInputDlg, IDC_INPUT_LIST, i, true);
  // All rows are selected at once, so the DIP row is passed over because it is a setting and not
  // for want of a selection.
  PlatDlgListKey(pInputDlg, IDC_INPUT_LIST, PK_DELETE);
  EXPECT_EQ(Cell(COIN, 1), "-");
  EXPECT_EQ(Cell(PADDLE, 1), "-");
  EXPECT_EQ(Cell(DIP, 1), "constant 0x3f");
  // A cleared control is bound to the constant 0, which the list shows as "-".
  EXPECT_EQ(Source(COIN), "constant 0x00");
}

TEST_F(Dialogs, Defaults) {
  // These writes bypass the list, which still shows the old cells. After No the binding itself is
  // therefore checked; after Yes the cells show that the list was rebuilt.
  pInputBinding[COIN].nSwitch = 0x2C;
  pInputBinding[DIP].nConstant = 0x12;
  nAnswer = HOST_ANSWER_NO;
  PlatDlgClick(pInputDlg, IDC_INPUT_DEFAULTS);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].sText, "Reset all controls for this game to defaults?");
  EXPECT_EQ(Boxes[0].sCaption, "Reset to Defaults");
  EXPECT_EQ(Boxes[0].nFlags, HOST_BOX_WARNING | HOST_BOX_YESNO);
  EXPECT_EQ(nSoundPauses, 1);
  EXPECT_EQ(Source(COIN), "switch 0x2c");
  nAnswer = HOST_ANSWER_YES;
  PlatDlgClick(pInputDlg, IDC_INPUT_DEFAULTS);
  EXPECT_EQ(Cell(COIN, 1), "5");
  // The reset covers the controls; the DIP keeps its changed constant.
  EXPECT_EQ(Cell(DIP, 1), "constant 0x12");
}

TEST_F(Dialogs, Presets) {
  PlatDlgComboPick(pInputDlg, IDC_INPUT_DEVICE, 1);  // a device without a player: nothing
  EXPECT_EQ(Cell(UP, 1), "Up Arrow");
  PlatDlgComboPick(pInputDlg, IDC_INPUT_PLAYER, 0);
  EXPECT_EQ(Cell(UP, 1), "Up Arrow");  // choosing the player applies nothing yet
  PlatDlgComboPick(pInputDlg, IDC_INPUT_DEVICE, 1);
  EXPECT_EQ(Cell(UP, 1), "Joy-1 Up");
  PlatDlgComboPick(pInputDlg, IDC_INPUT_DEVICE, 7);  // "ANALOG:" has no rules
  EXPECT_EQ(Cell(UP, 1), "Joy-1 Up");
  PlatDlgComboPick(pInputDlg, IDC_INPUT_DEVICE, 12);
  // Half the default speed of 0xe00, and no centring in place of 10. The same entry also puts the
  // directions back on the arrow keys.
  EXPECT_EQ(Cell(PADDLE, 1), "slider 0xcb 0xcd speed 0x700 center 0");
  EXPECT_EQ(Cell(UP, 1), "Up Arrow");
}

TEST_F(Dialogs, PadsNeedsNoPlayerAndTheListNamesThePlugged) {
  const std::vector<std::string>& items = PlatDlgItem(pInputDlg, IDC_INPUT_DEVICE)->items;
  ASSERT_EQ(items.size(), size_t(INPUT_PRESET_COUNT));
  EXPECT_EQ(items[1], "Joystick 1: Fake Pad");
  EXPECT_EQ(items[2], "Joystick 2");  // plugged in, but nameless
  EXPECT_EQ(items[INPUT_PRESET_PADS], "Pads");
  // No player has been picked here, unlike for the joystick entries in the Presets test.
  PlatDlgComboPick(pInputDlg, IDC_INPUT_DEVICE, INPUT_PRESET_PADS);
  EXPECT_EQ(Cell(UP, 1), "Joy-1 Up");
}

TEST_F(Dialogs, PickingTheShownDeviceAgainAppliesItAgain) {
  PlatDlgComboPick(pInputDlg, IDC_INPUT_PLAYER, 0);
  PlatDlgComboPick(pInputDlg, IDC_INPUT_DEVICE, 1);
  ASSERT_EQ(Cell(UP, 1), "Joy-1 Up");
  // Written past the list, hence the rebuild below before the cell can show W.
  pInputBinding[UP].nSwitch = 0x11;  // changed since, by a key capture
  InputListBuild(false);
  ASSERT_EQ(Cell(UP, 1), "W");
  // The selection does not change, so the preset has to be applied on the pick itself and not on a
  // change of entry.
  PlatDlgComboPick(pInputDlg, IDC_INPUT_DEVICE, 1);  // the entry still shown
  EXPECT_EQ(Cell(UP, 1), "Joy-1 Up");
}

TEST_F(Dialogs, TheKeyboardReachesEveryControl) {
  // Reads pInputDlg at each call, so it still works after the dialog is destroyed and opened again
  // below.
  auto Key = [](int nKey) {
    PlatMsg m;
    m.nKind = MSG_KEYDOWN;
    m.nKey = nKey;
    m.pDialog = pInputDlg;
    return PlatIsDialogMessage(pInputDlg, m);
  };
  EXPECT_EQ(PlatDlgFocusItem(pInputDlg), IDC_INPUT_LIST);
  Key(PK_DOWN);  // the first input, P1 Coin
  Key(PK_DOWN);
  EXPECT_EQ(PlatListNextSelected(pInputDlg, IDC_INPUT_LIST, -1), UP);
  Key(PK_RETURN);
  EXPECT_NE(pKeyCaptureDlg, nullptr);  // Enter opens the selected input
  // Reopening puts the focus back on the list, from where the Tabs below are counted: player,
  // device, then the defaults button.
  InputDialogsDestroy();
  ASSERT_EQ(InputDialogOpen(), 0);
  Key(PK_TAB);
  Key(PK_DOWN);  // Player 1
  Key(PK_TAB);
  Key(PK_DOWN);  // Keyboard
  Key(PK_DOWN);  // Joystick 1
  EXPECT_EQ(Cell(UP, 1), "Joy-1 Up");
  Key(PK_TAB);
  EXPECT_EQ(PlatDlgFocusItem(pInputDlg), IDC_INPUT_DEFAULTS);
  nAnswer = HOST_ANSWER_YES;
  // With the focus on a button Enter presses that button, where in the list it opened the selected
  // input.
  Key(PK_RETURN);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].sCaption, "Reset to Defaults");
  EXPECT_EQ(Cell(UP, 1), "Up Arrow");
}

TEST_F(Dialogs, NothingOpensWithoutAGame) {
  InputDialogsDestroy();
  bGameRunning = false;
  EXPECT_EQ(InputDialogOpen(), 1);
  EXPECT_EQ(pInputDlg, nullptr);
  // Without a dialog the refresh does nothing and returns 0.
  EXPECT_EQ(InputListSettings(), 0);
}

// A game's DIP switches by name below its inputs: the bank bindings of the
// game table's own bytes, with ffight's (or megaman's) switches.
const MorvInputDesc kBankInputs[] = {
    {"P1 Coin", INPUT_CONTROL, &Bytes[0], "p1 coin"},
    {"Dip A", INPUT_SETTING, &CpsDipA, "dip"},
    {"Dip B", INPUT_SETTING, &CpsDipB, "dip"},
    {"Dip C", INPUT_SETTING, &CpsDipC, "dip"},
};

// Here rows 0 to 3 are the coin and the three banks, with the same indices in pInputBinding, so
// Dip C is binding 3. The game's named switches follow from row 4.
struct Switches : ::testing::Test {
  void SetUp() override {
    FakeReset();
    FakeOpen(0);
    CpsDipA = 0x00;
    CpsDipB = 0x03;
    CpsDipC = 0x60;
    Select("ffight");
    bGameRunning = true;
  }
  void TearDown() override {
    CloseAll();
    nMorvDrvActive = ~0u;
    CpsDipA = CpsDipB = CpsDipC = 0;
  }
  // Makes the named game active through its index in pMorvDriver; an unknown name leaves the
  // active one as it was.
  static void Select(const char* szGame) {
    for (u32 i = 0; i < MORV_DRIVER_COUNT; i++)
      if (std::string(pMorvDriver[i]->szShortName) == szGame) nMorvDrvActive = i;
  }
  // Kept out of SetUp so that a test can first choose another game or change a bank's byte, from
  // which the bindings get their constants.
  static void Open() {
    ASSERT_EQ(InputBindingsCreate(FakeInputs(kBankInputs)), 0);
    InputBindingsDefault();
    ASSERT_EQ(InputDialogOpen(), 0);
  }
  // Starts below the four input rows and returns -1 if no switch has that name.
  static int Row(const char* szSwitch) {
    for (int r = 4; r < PlatListCount(pInputDlg, IDC_INPUT_LIST); r++)
      if (PlatListCell(pInputDlg, IDC_INPUT_LIST, r, 0) == std::string(szSwitch)) return r;
    return -1;
  }
  static std::string Cell(int r, int c) { return PlatListCell(pInputDlg, IDC_INPUT_LIST, r, c); }
  static std::string Choice(int r) { return PlatListCell(pSettingDlg, IDC_SETTING_LIST, r, 0); }
};

TEST_F(Switches, EachSwitchIsARowWithItsSettingByName) {
  Open();
  ASSERT_EQ(PlatListCount(pInputDlg, IDC_INPUT_LIST), 4 + 15);  // ffight's fifteen switches
  EXPECT_EQ(Cell(3, 0), "Dip C") << "the banks' own rows stay, for the raw byte";
  struct Case {
    const char *szSwitch, *szSetting, *szBank;
  };
  const Case cases[] = {
      {"Coin A", "1 Coin/1 Credit", "Dip A"},
      {"Difficulty Level 2", "Easy", "Dip B"},
      {"Lives", "2", "Dip C"},
      {"Flip Screen", "Off", "Dip C"},
  };
  for (const Case& c : cases) {
    const int r = Row(c.szSwitch);
    ASSERT_GE(r, 4) << c.szSwitch;
    EXPECT_EQ(Cell(r, 1), c.szSetting) << c.szSwitch;
    EXPECT_EQ(Cell(r, 2), c.szBank) << c.szSwitch;
  }
  // Edit Constant still sets the raw byte, and the rows follow it.
  PlatDlgListActivate(pInputDlg, IDC_INPUT_LIST, 3);
  ASSERT_NE(pConstantDlg, nullptr);
  // 0x61 differs from 0x60 in the low two bits, which hold Lives: 0 there means "2" and 1 means
  // "3".
  PlatDlgEditChange(pConstantDlg, IDC_CONSTANT_EDIT, "61");
  EXPECT_EQ(Cell(Row("Lives"), 1), "3");
  // Delete on a switch row changes nothing.
  PlatListSelect(pInputDlg, IDC_INPUT_LIST, Row("Lives"), true);
  PlatDlgListKey(pInputDlg, IDC_INPUT_LIST, PK_DELETE);
  EXPECT_EQ(InputSourceText(&pInputBinding[3]), std::string("constant 0x61"));
}

TEST_F(Switches, ASettingChosenByNameGoesIntoTheBanksConstant) {
  Open();
  const int r = Row("Lives");
  PlatDlgListActivate(pInputDlg, IDC_INPUT_LIST, r);
  ASSERT_NE(pSettingDlg, nullptr);
  EXPECT_EQ(pSettingDlg->sCaption, "Lives (Dip C)");
  EXPECT_EQ(pSettingDlg->pParent, pInputDlg);
  ASSERT_EQ(PlatListCount(pSettingDlg, IDC_SETTING_LIST), 4);
  EXPECT_EQ(Choice(0), "1");
  EXPECT_EQ(Choice(1), "2 (factory setting)");
  EXPECT_EQ(PlatListNextSelected(pSettingDlg, IDC_SETTING_LIST, -1), 1) << "the current setting";
  // Enter on the row below: four lives, the bank's other switches as they were.
  PlatDlgKey(pSettingDlg, PK_DOWN);
  // Two rows down from row 1, "2", is row 3, "4". Its bits are 2, so the bank goes from 0x60 to
  // 0x62 and the bits of the other switches stay.
  PlatDlgKey(pSettingDlg, PK_DOWN);
  PlatDlgKey(pSettingDlg, PK_RETURN);
  PlatDialogCollect();
  EXPECT_EQ(pSettingDlg, nullptr);
  EXPECT_EQ(Cell(r, 1), "4");
  EXPECT_EQ(InputSourceText(&pInputBinding[3]), std::string("constant 0x62"));
  InputPoll();
  EXPECT_EQ(CpsDipC, 0x62);
  // The game reads the bank inverted: the low bits 2 arrive as 1, and ~ turns them back into 2.
  EXPECT_EQ(~CpsReadByte(0x80001E) & 0x03, 0x02u) << "bank C reads 0x01 in the Lives bits: 4";
  // Close leaves the byte alone.
  PlatDlgListActivate(pInputDlg, IDC_INPUT_LIST, Row("Flip Screen"));
  PlatDlgClick(pSettingDlg, ID_CANCEL);
  EXPECT_EQ(InputSourceText(&pInputBinding[3]), std::string("constant 0x62"));
}

// A byte that gives a switch none of its settings (a per-game file's, or two
// switches sharing bits) is shown as its bits and kept as it is.
TEST_F(Switches, BitsWithoutANameAreShownAndKept) {
  Select("megaman");
  MorvDipSwitch s{};
  // Describes a switch of the active game, so the game must be selected first.
  ASSERT_EQ(MorvDrvDipInfo(&s, 0), 0);
  ASSERT_STREQ(s.szName, "Coinage");
  int nUnnamed = -1;
  // Looks for the lowest value that matches no setting; the assertion below stops the test if the
  // switch names them all.
  for (int n = 0; n <= s.nMask && nUnnamed < 0; n++)
    if (MorvDipSettingOf(s, static_cast<u8>(n)) < 0) nUnnamed = n;
  ASSERT_GE(nUnnamed, 0);
  // Must precede Open, which builds the Dip A constant from this byte.
  CpsDipA = static_cast<u8>(nUnnamed);
  Open();
  char sz[16];
  std::snprintf(sz, sizeof sz, "bits 0x%.2x", nUnnamed);
  EXPECT_EQ(Cell(Row("Coinage"), 1), sz);
  PlatDlgListActivate(pInputDlg, IDC_INPUT_LIST, Row("Coinage"));
  ASSERT_NE(pSettingDlg, nullptr);
  // No setting matches the bits, so no row is marked as current and Enter has nothing to apply.
  EXPECT_EQ(PlatListNextSelected(pSettingDlg, IDC_SETTING_LIST, -1), -1);
  PlatDlgKey(pSettingDlg, PK_RETURN);  // nothing selected: nothing chosen
  PlatDialogCollect();
  EXPECT_EQ(pInputBinding[1].nConstant, nUnnamed);
  EXPECT_EQ(Cell(Row("Coinage"), 1), sz);
}

}  // namespace
