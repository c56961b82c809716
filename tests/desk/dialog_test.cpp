// Dialogs: notifications, keyboard navigation, ownership, the modal loop and
// the file picker, driven through the test double of the platform.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "platform/dialog.h"

namespace {

// One call of a dialog procedure as the recorder saw it. What nId and nCode carry depends on nMsg:
// a DLG_COMMAND from a button brings its id and BN_CLICKED, a DLG_NOTIFY from the list brings the
// list's id and an LVN_ code.
struct Seen {
  int nMsg, nId, nCode;
};
// Shared by every dialog in a test, so calls from two dialogs land here in one sequence. Creating
// a dialog already adds a DLG_INIT entry, which is why tests that count entries clear this after
// their setup.
std::vector<Seen> seen;

// Records first and acts afterwards, so a DLG_DESTROY caused by the destroy call below is stored
// behind the DLG_CLOSE that led to it. The results 42 and -1 let a modal test tell an OK from any
// other ending.
int Recorder(PlatDialog* d, int nMsg, int nId, int nCode) {
  seen.push_back({nMsg, nId, nCode});
  if (nMsg == DLG_COMMAND && nId == ID_OK) PlatDialogEnd(d, 42);
  if (nMsg == DLG_COMMAND && nId == ID_CANCEL) PlatDialogEnd(d, -1);
  if (nMsg == DLG_CLOSE) PlatDialogDestroy(d);  // a dialog that closes itself from its procedure
  return 0;
}

const PlatCtlDesc ctl[] = {
    {.nId = 1000, .nKind = CTL_LIST, .szText = "", .x = 5, .y = 5, .w = 100, .h = 100},
    {.nId = 1001, .nKind = CTL_EDIT, .szText = "", .x = 5, .y = 110, .w = 50, .h = 12},
    {.nId = 1002, .nKind = CTL_CHECK, .szText = "Box", .x = 60, .y = 110, .w = 40, .h = 10},
    {.nId = ID_OK, .nKind = CTL_BUTTON, .szText = "OK", .x = 5, .y = 125, .w = 40, .h = 14},
};
const PlatDialogDesc desc = {.szCaption = "Test", .w = 120, .h = 150, .nFlags = 0, .pCtl = ctl,
                             .nCtlCount = int(std::size(ctl))};
const PlatDialogDesc childDesc = {.szCaption = "", .w = 120, .h = 27, .nFlags = DLG_CHILD, .pCtl = ctl, .nCtlCount = 1};

class DialogTest : public ::testing::Test {
 protected:
  // Both the fake platform and the record are global and would otherwise carry queue entries and
  // calls over from the previous test.
  void SetUp() override {
    FakeReset();
    seen.clear();
  }
  // Reads the list afresh on each pass instead of iterating over it, because destroying an owner
  // also takes the dialogs it owns out of the list. Collecting comes last, when no dialog is left
  // alive.
  void TearDown() override {
    while (!PlatDialogList().empty()) PlatDialogDestroy(PlatDialogList().back());
    PlatDialogCollect();
  }
};

TEST_F(DialogTest, ControlsKeepTheirStateAndNotify) {
  PlatDialog* d = PlatDialogCreate(&desc, Recorder, nullptr);
  ASSERT_NE(d, nullptr);
  // DLG_INIT has been delivered by the time the create call returns, without any message being
  // dispatched.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].nMsg, DLG_INIT);

  // A plain check box only notifies; the program sets the mark.
  PlatDlgClick(d, 1002);
  EXPECT_FALSE(PlatDlgChecked(d, 1002));
  EXPECT_EQ(seen.back().nMsg, DLG_COMMAND);
  EXPECT_EQ(seen.back().nId, 1002);
  PlatDlgCheck(d, 1002, true);
  EXPECT_TRUE(PlatDlgChecked(d, 1002));

  // Setting an edit box's text notifies like typing.
  PlatDlgSetText(d, 1001, "1ff");
  EXPECT_EQ(seen.back().nCode, EN_CHANGE);
  // Just large enough for the three characters and the terminator.
  char buf[4];
  PlatDlgGetText(d, 1001, buf, sizeof buf);
  EXPECT_STREQ(buf, "1ff");

  // List rows stay in insertion order; activation selects the row.
  PlatListAddColumn(d, 1000, "Game", 208);
  PlatListAddColumn(d, 1000, "Name", 176);
  for (int i = 0; i < 3; i++) PlatListInsert(d, 1000, i, std::to_string(i).c_str());
  PlatListSetCell(d, 1000, 2, 1, "two");
  EXPECT_EQ(PlatListCount(d, 1000), 3);
  EXPECT_STREQ(PlatListCell(d, 1000, 2, 1), "two");
  // A row past the end reads as an empty string, not as a null pointer, which EXPECT_STREQ would
  // tell apart.
  EXPECT_STREQ(PlatListCell(d, 1000, 7, 0), "");
  // The search begins after the row given, so -1 starts it at the top; a result of -1 means no
  // further selected row. With row 1 selected, a start of -1 finds 1 and a start of 1 finds
  // nothing.
  EXPECT_EQ(PlatListNextSelected(d, 1000, -1), -1);
  PlatDlgListActivate(d, 1000, 1);
  EXPECT_EQ(PlatListNextSelected(d, 1000, -1), 1);
  EXPECT_EQ(PlatListNextSelected(d, 1000, 1), -1);
  EXPECT_EQ(seen.back().nMsg, DLG_NOTIFY);
  EXPECT_EQ(seen.back().nCode, LVN_ITEMACTIVATE);
  PlatDlgListKey(d, 1000, PK_DELETE);
  EXPECT_EQ(seen.back().nCode, LVN_KEYDOWN);
  // The notification has room only for the control and the code, so the key itself is read from
  // the dialog.
  EXPECT_EQ(d->nKeyParam, PK_DELETE);
}

TEST_F(DialogTest, KeyboardNavigationBelongsToTheFocusedDialog) {
  PlatDialog* a = PlatDialogCreate(&desc, Recorder, nullptr);
  PlatDialog* b = PlatDialogCreate(&desc, Recorder, nullptr);
  PlatMsg key;
  key.nKind = MSG_KEYDOWN;
  key.nKey = PK_ESCAPE;
  key.pDialog = b;  // the message pump aims keys at the focused dialog
  // Drops the two DLG_INIT entries, so that the check on dialog a can demand an empty record.
  seen.clear();
  EXPECT_FALSE(PlatIsDialogMessage(a, key));
  EXPECT_TRUE(seen.empty());
  EXPECT_TRUE(PlatIsDialogMessage(b, key));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].nId, ID_CANCEL);
  key.nKey = PK_RETURN;
  // The Escape above made the recorder end b with -1; b was not opened by the modal loop and still
  // takes the Enter.
  EXPECT_TRUE(PlatIsDialogMessage(b, key));
  EXPECT_EQ(seen.back().nId, ID_OK);
  key.pDialog = nullptr;  // a key for the main window is nobody's dialog message
  EXPECT_FALSE(PlatIsDialogMessage(a, key));
}

TEST_F(DialogTest, ChildFocusLeavesTheParentActive) {
  PlatDialog* top = PlatDialogCreate(&desc, Recorder, nullptr);
  PlatDialog* child = PlatDialogCreate(&childDesc, Recorder, nullptr);
  PlatDialogSetFocus(child);
  EXPECT_EQ(PlatActiveDialog(), nullptr);  // a panel inside the main window
  PlatDialogSetFocus(top);
  EXPECT_EQ(PlatActiveDialog(), top);
  PlatDialogSetFocus(nullptr);
  EXPECT_EQ(PlatActiveDialog(), nullptr);
}

TEST_F(DialogTest, DestroyingAnOwnerDestroysWhatItOwns) {
  PlatDialog* owner = PlatDialogCreate(&desc, Recorder, nullptr);
  PlatDialog* owned = PlatDialogCreate(&desc, Recorder, owner);
  // Focus is put on the owned dialog, not the owner, so the check below proves that focus is
  // cleared even when its holder dies indirectly.
  PlatDialogSetFocus(owned);
  seen.clear();
  PlatDialogDestroy(owner);
  EXPECT_FALSE(PlatDialogAlive(owner));
  EXPECT_FALSE(PlatDialogAlive(owned));
  EXPECT_EQ(PlatFocusDialog(), nullptr);
  // One DLG_DESTROY for each of the two dialogs: the owned one is told as well, not just dropped.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].nMsg, DLG_DESTROY);
  // Calls on a dead handle are refused, not crashes.
  EXPECT_EQ(PlatDlgClick(owner, ID_OK), 1);
  EXPECT_EQ(PlatDialogDestroy(owner), 1);
  // A query on a dead handle gives the empty answer 0, while the actions above report refusal with
  // 1.
  EXPECT_EQ(PlatListCount(owned, 1000), 0);
}

TEST_F(DialogTest, ADialogMayCloseItselfFromItsProcedure) {
  PlatDialog* d = PlatDialogCreate(&desc, Recorder, nullptr);
  // The recorder destroys d while the dispatcher is still inside the call to d's procedure, so the
  // dispatcher must not rely on d being alive when that call returns.
  PlatDispatch(PlatDialogMessage(d, DLG_CLOSE, 0, 0));
  EXPECT_FALSE(PlatDialogAlive(d));
  PlatDispatch(PlatDialogMessage(d, DLG_COMMAND, ID_OK, 0));  // a late click for it goes nowhere
}

int nIdle = 0;
// Window procedure that plays the user. The comparison is for exactly 3, so a single click is
// posted however long the box idles, and a counter started above 3 never clicks at all. The click
// goes through the queue, so the modal loop itself has to fetch and dispatch it.
int IdleProc(const PlatMsg& m) {
  if (m.nKind != MSG_ENTERIDLE) return 0;
  // The owner works while the box waits; after three idle calls the user clicks OK.
  if (++nIdle == 3) PlatPost(PlatDialogMessage(PlatDialogList().back(), DLG_COMMAND, ID_OK, BN_CLICKED));
  return 0;
}

TEST_F(DialogTest, ModalLoopLetsTheOwnerWorkAndReturnsTheResult) {
  nIdle = 0;
  // The window has to exist before the box opens, since its procedure receives the idle calls that
  // end the loop.
  PlatWindowCreate(false, IdleProc);
  EXPECT_EQ(PlatDialogModal(&desc, Recorder), 42);
  // Exactly three: the loop takes the posted click from the queue before it idles again.
  EXPECT_EQ(nIdle, 3);
  EXPECT_TRUE(PlatDialogList().empty());
  PlatWindowDestroy();
}

TEST_F(DialogTest, ModalLoopKeepsQuitAndRestartForTheMainLoop) {
  PlatWindowCreate(false, IdleProc);
  nIdle = 100;  // no click comes; the quit ends the box
  // Both messages are queued before the box opens, so its loop meets them first. It must hand them
  // back in the same order, restart before quit, or the main loop would never see them.
  PlatPostApp();
  PlatPostQuit();
  EXPECT_EQ(PlatDialogModal(&desc, Recorder), -1);
  ASSERT_EQ(fake.queue.size(), 2u);
  EXPECT_EQ(fake.queue[0].nKind, MSG_APP);
  EXPECT_EQ(fake.queue[1].nKind, MSG_QUIT);
  PlatWindowDestroy();
}

// ---- The keyboard in a dialog

PlatMsg KeyFor(PlatDialog* d, int nKey, bool bShift = false) {
  PlatMsg m;
  m.nKind = MSG_KEYDOWN;
  m.nKey = nKey;
  m.bShift = bShift;
  m.pDialog = d;
  return m;
}

TEST_F(DialogTest, ListKeysMoveTheSelectionAndEveryKeyNotifies) {
  struct Case {
    const char* szWhat;
    int nStart;  // row selected before the keys; -1 none
    std::vector<int> keys;
    int nRow;    // the one row selected afterwards
    int nChanges;  // keys that changed the selection, each notified
  } cases[] = {
      {"Down from nothing takes the top row", -1, {PK_DOWN}, 0, 1},
      {"Up from nothing takes the top row too", -1, {PK_UP}, 0, 1},
      {"Down, Down", -1, {PK_DOWN, PK_DOWN}, 1, 2},
      {"Down from a clicked row", 5, {PK_DOWN}, 6, 1},
      {"Up stops at the top", 1, {PK_UP, PK_UP, PK_UP}, 0, 1},
      {"End, then Down stays on the last", -1, {PK_END, PK_DOWN}, 29, 1},
      {"Home", 17, {PK_HOME}, 0, 1},
      {"Page Down keeps the old bottom row in view", 0, {PK_NEXT}, 9, 1},
      {"Page Down stops at the end", 25, {PK_NEXT}, 29, 1},
      {"Page Up", 29, {PK_PRIOR}, 20, 1},
      {"Page Up stops at the top", 29, {PK_PRIOR, PK_PRIOR, PK_PRIOR, PK_PRIOR}, 0, 4},
      {"Delete moves nothing", 3, {PK_DELETE}, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szWhat);
    PlatDialog* d = PlatDialogCreate(&desc, Recorder, nullptr);
    PlatListAddColumn(d, 1000, "Game", 100);
    for (int i = 0; i < 30; i++) PlatListInsert(d, 1000, i, std::to_string(i).c_str());
    PlatDlgItem(d, 1000)->nPageRows = 10;  // as the drawing found it
    if (c.nStart >= 0) PlatDlgListActivate(d, 1000, c.nStart);  // a click
    ASSERT_EQ(PlatDlgSetFocusItem(d, 1000), 0);
    seen.clear();
    for (int k : c.keys) EXPECT_TRUE(PlatIsDialogMessage(d, KeyFor(d, k)));
    auto Count = [](int nCode) {
      return std::count_if(seen.begin(), seen.end(), [&](const Seen& e) { return e.nCode == nCode; });
    };
    ASSERT_EQ(Count(LVN_KEYDOWN), long(c.keys.size()));
    EXPECT_EQ(Count(LVN_ITEMCHANGED), c.nChanges);
    EXPECT_EQ(seen.size(), c.keys.size() + size_t(c.nChanges));
    EXPECT_EQ(seen.back().nCode, LVN_KEYDOWN);
    EXPECT_EQ(d->nKeyParam, c.keys.back());
    EXPECT_EQ(PlatListNextSelected(d, 1000, -1), c.nRow);
    EXPECT_EQ(PlatListNextSelected(d, 1000, c.nRow), -1);  // only that one
    EXPECT_EQ(PlatDlgItem(d, 1000)->bShowCaret, c.keys.back() != PK_DELETE);  // the drawing brings it into view
    PlatDialogDestroy(d);
  }
  // An empty list takes the keys without a selection.
  PlatDialog* d = PlatDialogCreate(&desc, Recorder, nullptr);
  PlatDlgSetFocusItem(d, 1000);
  for (int k : {PK_DOWN, PK_END, PK_NEXT}) PlatIsDialogMessage(d, KeyFor(d, k));
  EXPECT_EQ(PlatListNextSelected(d, 1000, -1), -1);
}

TEST_F(DialogTest, TabMovesTheFocusAndEnterActsOnIt) {
  PlatDialog* d = PlatDialogCreate(&desc, Recorder, nullptr);
  PlatListAddColumn(d, 1000, "Name", 100);
  PlatListInsert(d, 1000, 0, "only");
  EXPECT_EQ(PlatDlgFocusItem(d), 1001);  // the edit box takes the typing at once
  std::vector<int> order;
  for (int i = 0; i < 4; i++) {
    PlatIsDialogMessage(d, KeyFor(d, PK_TAB));
    order.push_back(PlatDlgFocusItem(d));
  }
  EXPECT_EQ(order, (std::vector<int>{1002, ID_OK, 1000, 1001}));  // labels are skipped, the end wraps
  // The four Tabs came back to 1001, so one step backwards gives 1000, the control before it in
  // the table.
  PlatIsDialogMessage(d, KeyFor(d, PK_TAB, true));
  EXPECT_EQ(PlatDlgFocusItem(d), 1000);

  struct Case {
    int nFocus, nKey;
    bool bSelected;
    Seen want;
  } cases[] = {
      {1000, PK_RETURN, false, {DLG_COMMAND, ID_OK, BN_CLICKED}},   // no row to activate
      {1000, PK_RETURN, true, {DLG_NOTIFY, 1000, LVN_ITEMACTIVATE}},
      {1002, PK_SPACE, false, {DLG_COMMAND, 1002, BN_CLICKED}},     // Space clicks the check box
      {1002, PK_RETURN, false, {DLG_COMMAND, ID_OK, BN_CLICKED}},   // Enter does not
      {1001, PK_ESCAPE, false, {DLG_COMMAND, ID_CANCEL, BN_CLICKED}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nFocus * 100 + c.nKey);
    // One dialog serves all the cases, so the row is selected or deselected explicitly in each of
    // them.
    PlatListSelect(d, 1000, 0, c.bSelected);
    PlatDlgSetFocusItem(d, c.nFocus);
    seen.clear();
    PlatIsDialogMessage(d, KeyFor(d, c.nKey));
    // Exactly one notification: Enter on a selected row must activate it without pressing OK as
    // well.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].nMsg, c.want.nMsg);
    EXPECT_EQ(seen[0].nId, c.want.nId);
    EXPECT_EQ(seen[0].nCode, c.want.nCode);
  }
  // Alt+Enter is the program's command, not the focused button's.
  PlatDlgSetFocusItem(d, ID_OK);
  seen.clear();
  PlatMsg altEnter = KeyFor(d, PK_RETURN);
  altEnter.bAlt = true;
  // The dialog claims the key although it does nothing with it; the empty record below shows that
  // the focused OK button was not clicked.
  EXPECT_TRUE(PlatIsDialogMessage(d, altEnter));
  EXPECT_TRUE(seen.empty());
  // A child dialog (the panel) has no focused control until Tab: Space there clicks nothing.
  PlatDialog* child = PlatDialogCreate(&childDesc, Recorder, nullptr);
  EXPECT_EQ(PlatDlgFocusItem(child), 0);
  EXPECT_EQ(PlatDlgSetFocusItem(child, -1), 1);  // a label takes no focus
}

TEST_F(DialogTest, UpAndDownPickInAFocusedDropDownList) {
  static const PlatCtlDesc comboCtl[] = {
      {.nId = 1027, .nKind = CTL_COMBO, .szText = "", .x = 5, .y = 5, .w = 60, .h = 55}};
  static const PlatDialogDesc comboDesc = {.szCaption = "Combo", .w = 80, .h = 30, .nFlags = 0, .pCtl = comboCtl,
                                           .nCtlCount = 1};
  PlatDialog* d = PlatDialogCreate(&comboDesc, Recorder, nullptr);
  for (const char* s : {"Keyboard", "Joystick 1", "Joystick 2"}) PlatComboAdd(d, 1027, s);
  seen.clear();
  std::vector<int> picks;
  for (int k : {PK_UP, PK_DOWN, PK_DOWN, PK_END, PK_DOWN, PK_HOME}) {
    size_t n = seen.size();
    PlatIsDialogMessage(d, KeyFor(d, k));
    picks.push_back(seen.size() > n ? PlatComboSelection(d, 1027) : -9);  // -9: nothing notified
  }
  EXPECT_EQ(picks, (std::vector<int>{-9, 0, 1, 2, -9, 0}));
  for (const Seen& e : seen) EXPECT_EQ(e.nCode, CBN_SELCHANGE);
  // Enter and Space open and close the list, Escape and Tab close it; none of
  // them reaches the dialog while the drop-down has the keyboard.
  struct Case {
    std::vector<int> keys;
    bool bDropped;
  } cases[] = {
      {{PK_RETURN}, true}, {{PK_SPACE}, true}, {{PK_RETURN, PK_RETURN}, false}, {{PK_SPACE, PK_RETURN}, false},
      {{PK_RETURN, PK_ESCAPE}, false}, {{PK_RETURN, PK_DOWN}, true},
  };
  PlatControl* pCombo = PlatDlgItem(d, 1027);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.size() * 1000 + c.keys[0]);
    pCombo->bDropped = false;
    seen.clear();
    for (int k : c.keys) PlatIsDialogMessage(d, KeyFor(d, k));
    EXPECT_EQ(pCombo->bDropped, c.bDropped);
    EXPECT_TRUE(pCombo->bDropChanged);  // the drawing opens or closes it
    for (const Seen& e : seen) EXPECT_EQ(e.nCode, CBN_SELCHANGE);
  }
  // Closed, Escape is the dialog's again.
  pCombo->bDropped = false;
  seen.clear();
  PlatIsDialogMessage(d, KeyFor(d, PK_ESCAPE));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].nId, ID_CANCEL);
  // Picked with the mouse, the entry already shown notifies again: the choice is made again.
  seen.clear();
  PlatDlgComboPick(d, 1027, 0);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].nCode, CBN_SELCHANGE);
}

// ---- Message boxes of our own

int nBoxIdle = 0;
// Only counts and never answers, so a box under this procedure ends through the scripted keys or a
// quit.
int CountIdle(const PlatMsg& m) {
  if (m.nKind == MSG_ENTERIDLE) nBoxIdle++;
  return 0;
}

TEST_F(DialogTest, MessageBoxAnswersFromTheKeyboardWhileTheOwnerWorks) {
  using K = FakePlat::Key;
  struct Case {
    const char* szWhat;
    int nFlags;
    std::vector<K> keys;
    int nAnswer;
  } cases[] = {
      {"OK with Enter", MB_OK | MB_ICONERROR, {{PK_RETURN, false}}, ID_OK},
      {"OK with Escape", MB_OK | MB_ICONWARNING, {{PK_ESCAPE, false}}, ID_OK},
      {"OK with Space", MB_OK, {{PK_SPACE, false}}, ID_OK},
      {"Enter takes the default No", MB_YESNO | MB_DEFBUTTON2, {{PK_RETURN, false}}, ID_NO},
      {"Tab to Yes, Enter", MB_YESNO | MB_DEFBUTTON2, {{PK_TAB, false}, {PK_RETURN, false}}, ID_YES},
      {"Shift+Tab to Yes, Space", MB_YESNO | MB_DEFBUTTON2, {{PK_TAB, true}, {PK_SPACE, false}}, ID_YES},
      {"Escape is No", MB_YESNO | MB_DEFBUTTON2, {{PK_TAB, false}, {PK_ESCAPE, false}}, ID_NO},
      {"Yes is the default without MB_DEFBUTTON2", MB_YESNO, {{PK_RETURN, false}}, ID_YES},
      {"keys that mean nothing here wait", MB_YESNO | MB_DEFBUTTON2, {{'Y', false}, {PK_DOWN, false}, {PK_RETURN, false}}, ID_NO},
      {"Left to Yes, Enter", MB_YESNO | MB_DEFBUTTON2, {{PK_LEFT, false}, {PK_RETURN, false}}, ID_YES},
      {"Left, Right back to No, Space", MB_YESNO | MB_DEFBUTTON2, {{PK_LEFT, false}, {PK_RIGHT, false}, {PK_SPACE, false}}, ID_NO},
      {"Right from No goes round to Yes", MB_YESNO | MB_DEFBUTTON2, {{PK_RIGHT, false}, {PK_RETURN, false}}, ID_YES},
      {"an OK box's one button stays", MB_OK, {{PK_LEFT, false}, {PK_RETURN, false}}, ID_OK},
  };
  PlatWindowCreate(false, CountIdle);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szWhat);
    nBoxIdle = 0;
    fake.userKeys.assign(c.keys.begin(), c.keys.end());
    fake.nPeeksPerKey = 5;
    EXPECT_EQ(PlatDialogMessageBox("Reset all controls for this game to defaults?", "Reset to Defaults", c.nFlags),
              c.nAnswer);
    EXPECT_TRUE(fake.userKeys.empty());
    EXPECT_GE(nBoxIdle, int(c.keys.size()) * 4);  // the owner went on working while the box waited
    EXPECT_TRUE(PlatDialogList().empty());
  }
  PlatWindowDestroy();
}

TEST_F(DialogTest, MessageBoxShowsTheCallersTextAndButtons) {
  // Static because a lambda without captures serves as the window procedure and can reach no
  // ordinary local.
  static std::vector<std::string> shown;
  shown.clear();
  PlatWindowCreate(false, [](const PlatMsg& m) -> int {
    // A filled list means the box has been recorded, so further idle calls add nothing to the
    // exact comparison below.
    if (m.nKind != MSG_ENTERIDLE || !shown.empty()) return 0;
    PlatDialog* d = PlatDialogList().back();
    shown.push_back(d->sCaption);
    for (const PlatControl& c : d->ctl) shown.push_back(c.sText);
    PlatDlgCloseBox(d);  // the close box of an OK box is OK
    return 0;
  });
  const char* szText = "There was an error starting 'Final Fight (World)'.\n";
  EXPECT_EQ(PlatDialogMessageBox(szText, "Quarnel Error", MB_OK | MB_ICONERROR), ID_OK);
  // Caption first, then the controls in their order: the text and a single button. The error icon
  // flag adds no control.
  EXPECT_EQ(shown, (std::vector<std::string>{"Quarnel Error", szText, "OK"}));
  PlatWindowDestroy();
}

TEST_F(DialogTest, ALongTextGivesABoxThatFitsTheWindow) {
  static int nBoxH = 0;
  PlatWindowCreate(false, [](const PlatMsg& m) -> int {
    if (m.nKind != MSG_ENTERIDLE) return 0;
    // Measured while the box is open, as the dialog is gone once the call returns.
    nBoxH = PlatDialogHeight(PlatDialogList().back());
    PlatDlgKey(PlatDialogList().back(), PK_RETURN);
    return 0;
  });
  std::string sText;
  for (int i = 0; i < 100; i++) sText += "sf2t_" + std::to_string(i) + ".bin is missing\n";
  EXPECT_EQ(PlatDialogMessageBox(sText.c_str(), "Quarnel Error", MB_OK), ID_OK);
  EXPECT_GT(nBoxH, 200);                 // room for many lines: the rest scrolls
  EXPECT_LE(nBoxH + 18, fake.nClientH);  // with its caption bar, inside the window
  PlatWindowDestroy();
}

TEST_F(DialogTest, QuitWhileABoxIsOpenAnswersItAndStaysForTheMainLoop) {
  PlatWindowCreate(false, CountIdle);
  PlatPostQuit();
  // A quit answers a Yes/No box like Escape does, so a question about resetting is not taken as
  // agreed when the program closes.
  EXPECT_EQ(PlatDialogMessageBox("Reset?", "Reset to Defaults", MB_YESNO | MB_DEFBUTTON2), ID_NO);
  ASSERT_EQ(fake.queue.size(), 1u);
  EXPECT_EQ(fake.queue[0].nKind, MSG_QUIT);
  PlatWindowDestroy();
}

// The window taking the focus back while a box is open (the box at start-up,
// before the window is shown) gives the keyboard to the panel; a click beside
// the box gives it to the window. The box still answers the keys.
PlatDialog* pStealer = nullptr;
int StealFocus(const PlatMsg& m) {
  if (m.nKind == MSG_SETFOCUS) PlatDialogSetFocus(pStealer);
  return 0;
}

TEST_F(DialogTest, ABoxKeepsTheKeyboardWhenTheWindowGivesItAway) {
  PlatDialog* pPanel = PlatDialogCreate(&childDesc, Recorder, nullptr);
  PlatWindowCreate(false, StealFocus);
  for (PlatDialog* pTo : {pPanel, static_cast<PlatDialog*>(nullptr)}) {
    SCOPED_TRACE(pTo ? "to the panel" : "to the window");
    pStealer = pTo;
    PlatMsg focus;
    focus.nKind = MSG_SETFOCUS;
    PlatPost(focus);
    fake.userKeys = {{PK_TAB, false}, {PK_RETURN, false}};
    fake.nPeeksPerKey = 3;
    EXPECT_EQ(PlatDialogMessageBox("Reset?", "Reset to Defaults", MB_YESNO | MB_DEFBUTTON2), ID_YES);
    EXPECT_TRUE(fake.userKeys.empty());
  }
  EXPECT_TRUE(seen.size() == 1 && seen[0].nMsg == DLG_INIT);  // the panel heard none of the keys
  PlatWindowDestroy();
}

// After a box, the keyboard is the panel's again: Enter clicks the button
// Tab gave the focus to, with no click needed first.
TEST_F(DialogTest, ThePanelTakesEnterAfterABoxCloses) {
  static const PlatCtlDesc panelCtl[] = {
      {.nId = 1006, .nKind = CTL_BUTTON, .szText = "Load", .x = 1, .y = 3, .w = 30, .h = 20}};
  static const PlatDialogDesc panelDesc = {.szCaption = "", .w = 120, .h = 27, .nFlags = DLG_CHILD, .pCtl = panelCtl,
                                           .nCtlCount = 1};
  PlatWindowCreate(false, nullptr);
  PlatDialog* pPanel = PlatDialogCreate(&panelDesc, Recorder, nullptr);
  PlatDialogSetFocus(pPanel);
  PlatIsDialogMessage(pPanel, KeyFor(pPanel, PK_TAB));
  ASSERT_EQ(PlatDlgFocusItem(pPanel), 1006);
  fake.userKeys = {{PK_RETURN, false}};
  EXPECT_EQ(PlatDialogMessageBox("Error saving state", "Quarnel Warning", MB_OK), ID_OK);
  EXPECT_EQ(PlatFocusDialog(), pPanel);
  seen.clear();
  PlatMsg enter = KeyFor(PlatFocusDialog(), PK_RETURN);
  EXPECT_TRUE(PlatIsDialogMessage(pPanel, enter));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].nId, 1006);
  EXPECT_EQ(seen[0].nCode, BN_CLICKED);
  PlatWindowDestroy();
}

class FileDialogTest : public DialogTest {
 protected:
  std::filesystem::path dir;
  // The process id keeps parallel runs apart, and the removal clears what an earlier run with the
  // same id may have left. ffight2 is written before ffight1 to show that the list is sorted,
  // while sf2.qs and ffight.txt each fail one half of the pattern ffight*.qs. The window starts
  // without a procedure; each test sets its own in fake.pProc.
  void SetUp() override {
    DialogTest::SetUp();
    dir = std::filesystem::temp_directory_path() / ("qfd" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (const char* n : {"ffight2.qs", "ffight1.qs", "sf2.qs", "ffight.txt"}) std::ofstream(dir / n) << "x";
    PlatWindowCreate(false, nullptr);
  }
  void TearDown() override {
    PlatWindowDestroy();
    std::filesystem::remove_all(dir);
    DialogTest::TearDown();
  }
  std::string Folder() const { return dir.string(); }
};

int RunPicker(bool bSave, char* name, int len, const std::string& folder) {
  PlatFileDialogDesc d = {.szTitle = bSave ? "Save State" : "Load State", .szFolder = folder.c_str(),
                          .szPattern = "*.qs", .szDefExt = "qs", .bSave = bSave, .bAskOverwrite = bSave};
  // The picker runs its own loop; the test plays the user from the owner's idle calls.
  return PlatFileDialog(d, name, len);
}

TEST_F(FileDialogTest, ListsMatchingFilesAndAddsTheExtension) {
  static std::vector<std::string> listed;
  listed.clear();
  fake.pProc = [](const PlatMsg& m) -> int {
    if (m.nKind != MSG_ENTERIDLE) return 0;
    PlatDialog* d = PlatDialogList().back();
    // In the picker, 3001 is the file list and 3002 the name box. Names are added on every idle
    // call, so the comparison below also relies on the posted OK being handled before a second
    // one.
    for (int i = 0; i < PlatListCount(d, 3001); i++) listed.push_back(PlatListCell(d, 3001, i, 0));
    PlatDlgSetText(d, 3002, "mine");
    PlatPost(PlatDialogMessage(d, DLG_COMMAND, ID_OK, BN_CLICKED));
    return 0;
  };
  char name[1024] = "ffight*.qs";
  ASSERT_EQ(RunPicker(true, name, sizeof name, Folder()), 0);
  EXPECT_EQ(listed, (std::vector<std::string>{"ffight1.qs", "ffight2.qs"}));
  EXPECT_EQ(std::string(name), (dir / "mine.qs").string());
}

// Picking a file in the list (a click or the arrows) puts its name in the name box.
TEST_F(FileDialogTest, PickingAFileFillsTheNameBox) {
  static std::vector<std::string> names;
  names.clear();
  fake.pProc = [](const PlatMsg& m) -> int {
    if (m.nKind != MSG_ENTERIDLE) return 0;
    PlatDialog* d = PlatDialogList().back();
    char sz[256];
    PlatDlgGetText(d, 3002, sz, sizeof sz);
    names.push_back(sz);
    switch (names.size()) {
      case 1:  // a click on the second row, as the drawing reports it
        PlatListSelect(d, 3001, 1, true);
        PlatPost(PlatDialogMessage(d, DLG_NOTIFY, 3001, LVN_ITEMCHANGED));
        break;
      case 2:  // the list takes the keyboard; Up
        PlatDlgSetFocusItem(d, 3001);
        PlatPost(PlatDialogMessage(d, DLG_NOTIFY, 3001, LVN_KEYDOWN, PK_UP));
        break;
      case 3: PlatPost(PlatDialogMessage(d, DLG_COMMAND, ID_OK, BN_CLICKED)); break;
    }
    return 0;
  };
  char name[1024] = "*.qs";
  ASSERT_EQ(RunPicker(false, name, sizeof name, Folder()), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"", "ffight2.qs", "ffight1.qs"}));
  EXPECT_EQ(std::string(name), (dir / "ffight1.qs").string());
}

// The folder picker lists the subfolders (and ".."), enters one on activation,
// fills the box from the selection, and takes a typed path from the folder shown.
TEST_F(FileDialogTest, FolderPickerWalksTheFoldersAndTakesATypedPath) {
  for (const char* n : {"b", "a", "a/inner"}) std::filesystem::create_directories(dir / n);
  struct Step {
    std::vector<std::string> rows;  // what the list shows
    std::string sBox;               // and the box
  };
  static std::vector<Step> steps;
  static int nTyped = 0;
  steps.clear();
  fake.pProc = [](const PlatMsg& m) -> int {
    if (m.nKind != MSG_ENTERIDLE) return 0;
    PlatDialog* d = PlatDialogList().back();
    Step st;
    for (int i = 0; i < PlatListCount(d, 3001); i++) st.rows.push_back(PlatListCell(d, 3001, i, 0));
    char sz[1024];
    PlatDlgGetText(d, 3002, sz, sizeof sz);
    st.sBox = sz;
    steps.push_back(st);
    switch (steps.size()) {
      case 1:  // "a" picked, then entered
        PlatListSelect(d, 3001, 1, true);
        PlatPost(PlatDialogMessage(d, DLG_NOTIFY, 3001, LVN_ITEMCHANGED));
        break;
      case 2: PlatPost(PlatDialogMessage(d, DLG_NOTIFY, 3001, LVN_ITEMACTIVATE)); break;
      case 3:  // a path typed from here
        PlatDlgSetText(d, 3002, nTyped ? "../gone" : "inner");
        PlatPost(PlatDialogMessage(d, DLG_COMMAND, ID_OK, BN_CLICKED));
        break;
    }
    return 0;
  };
  for (nTyped = 0; nTyped < 2; nTyped++) {
    SCOPED_TRACE(nTyped);
    steps.clear();
    char folder[1024];
    std::snprintf(folder, sizeof folder, "%s", (dir / "gone/deeper").c_str());  // from its nearest parent that is there
    ASSERT_EQ(PlatFolderDialog("ROM folder", folder, sizeof folder), 0);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].rows, (std::vector<std::string>{"..", "a", "b"}));
    EXPECT_EQ(steps[0].sBox, dir.string());
    EXPECT_EQ(steps[1].sBox, (dir / "a").string());
    EXPECT_EQ(steps[2].rows, (std::vector<std::string>{"..", "inner"}));
    EXPECT_EQ(std::string(folder), (nTyped ? dir / "gone" : dir / "a/inner").string());  // need not exist
  }
}

TEST_F(FileDialogTest, OverwriteQuestionAnsweredNoKeepsThePickerOpen) {
  static int nAsked = 0;
  nAsked = 0;
  fake.nBoxAnswer = ID_NO;
  fake.pProc = [](const PlatMsg& m) -> int {
    if (m.nKind != MSG_ENTERIDLE) return 0;
    PlatDialog* d = PlatDialogList().back();
    // The second idle call is reached only if the picker stayed open after the No; it then cancels
    // to end the loop.
    if (nAsked++ == 0) {
      PlatPost(PlatDialogMessage(d, DLG_COMMAND, ID_OK, BN_CLICKED));  // "sf2" exists: asks, No
    } else {
      PlatPost(PlatDialogMessage(d, DLG_COMMAND, ID_CANCEL, BN_CLICKED));
    }
    return 0;
  };
  char name[1024] = "sf2";
  EXPECT_EQ(RunPicker(true, name, sizeof name, Folder()), 1);
  ASSERT_EQ(fake.boxes.size(), 1u);
  EXPECT_NE(fake.boxes[0].text.find("already exists"), std::string::npos);
  // The question must default to No, so that a stray Enter does not overwrite a state.
  EXPECT_NE(fake.boxes[0].flags & MB_DEFBUTTON2, 0);
  EXPECT_STREQ(name, "sf2");  // cancelled: the caller's text is untouched
}

TEST_F(FileDialogTest, LoadingNeedsAnExistingFile) {
  static int nStep = 0;
  nStep = 0;
  fake.pProc = [](const PlatMsg& m) -> int {
    if (m.nKind != MSG_ENTERIDLE) return 0;
    PlatDialog* d = PlatDialogList().back();
    // The first answer names a missing file and must leave the picker open behind the message. The
    // second empties the name box, so OK has to take the selected row instead.
    if (nStep++ == 0) {
      PlatDlgSetText(d, 3002, "nothing");
      PlatPost(PlatDialogMessage(d, DLG_COMMAND, ID_OK, BN_CLICKED));
    } else {
      PlatDlgSetText(d, 3002, "");
      PlatListSelect(d, 3001, 0, true);  // the first file, ffight1.qs
      PlatPost(PlatDialogMessage(d, DLG_COMMAND, ID_OK, BN_CLICKED));
    }
    return 0;
  };
  char name[1024] = "ffight*.qs";
  ASSERT_EQ(RunPicker(false, name, sizeof name, Folder()), 0);
  ASSERT_EQ(fake.boxes.size(), 1u);
  EXPECT_NE(fake.boxes[0].text.find("File not found"), std::string::npos);
  // The result is the row's name joined to the folder, not the pattern the buffer held at the
  // start.
  EXPECT_EQ(std::string(name), (dir / "ffight1.qs").string());
}

}  // namespace
