// Dialogs: notifications, keyboard navigation, ownership, the modal loop and
// the file picker, driven through the test double of the platform.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "platform/dialog.h"

namespace {

struct Seen {
  int nMsg, nId, nCode;
};
std::vector<Seen> seen;

int Recorder(PlatDialog* d, int nMsg, int nId, int nCode) {
  seen.push_back({nMsg, nId, nCode});
  if (nMsg == DLG_COMMAND && nId == ID_OK) PlatDialogEnd(d, 42);
  if (nMsg == DLG_COMMAND && nId == ID_CANCEL) PlatDialogEnd(d, -1);
  if (nMsg == DLG_CLOSE) PlatDialogDestroy(d);  // a dialog that closes itself from its procedure
  return 0;
}

const PlatCtlDesc ctl[] = {
    {1000, CTL_LIST, "", 5, 5, 100, 100},
    {1001, CTL_EDIT, "", 5, 110, 50, 12},
    {1002, CTL_CHECK, "Box", 60, 110, 40, 10},
    {ID_OK, CTL_BUTTON, "OK", 5, 125, 40, 14},
};
const PlatDialogDesc desc = {"Test", 120, 150, 0, ctl, int(std::size(ctl))};
const PlatDialogDesc childDesc = {"", 120, 27, DLG_CHILD, ctl, 1};

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeReset();
    seen.clear();
  }
  void TearDown() override {
    while (!PlatDialogList().empty()) PlatDialogDestroy(PlatDialogList().back());
    PlatDialogCollect();
  }
};

TEST_F(DialogTest, ControlsKeepTheirStateAndNotify) {
  PlatDialog* d = PlatDialogCreate(&desc, Recorder, nullptr);
  ASSERT_NE(d, nullptr);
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
  EXPECT_STREQ(PlatListCell(d, 1000, 7, 0), "");
  EXPECT_EQ(PlatListNextSelected(d, 1000, -1), -1);
  PlatDlgListActivate(d, 1000, 1);
  EXPECT_EQ(PlatListNextSelected(d, 1000, -1), 1);
  EXPECT_EQ(PlatListNextSelected(d, 1000, 1), -1);
  EXPECT_EQ(seen.back().nMsg, DLG_NOTIFY);
  EXPECT_EQ(seen.back().nCode, LVN_ITEMACTIVATE);
  PlatDlgListKey(d, 1000, PK_DELETE);
  EXPECT_EQ(seen.back().nCode, LVN_KEYDOWN);
  EXPECT_EQ(d->nKeyParam, PK_DELETE);
}

TEST_F(DialogTest, KeyboardNavigationBelongsToTheFocusedDialog) {
  PlatDialog* a = PlatDialogCreate(&desc, Recorder, nullptr);
  PlatDialog* b = PlatDialogCreate(&desc, Recorder, nullptr);
  PlatMsg key;
  key.nKind = MSG_KEYDOWN;
  key.nKey = PK_ESCAPE;
  key.pDialog = b;  // the message pump aims keys at the focused dialog
  seen.clear();
  EXPECT_FALSE(PlatIsDialogMessage(a, key));
  EXPECT_TRUE(seen.empty());
  EXPECT_TRUE(PlatIsDialogMessage(b, key));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].nId, ID_CANCEL);
  key.nKey = PK_RETURN;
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
  PlatDialogSetFocus(owned);
  seen.clear();
  PlatDialogDestroy(owner);
  EXPECT_FALSE(PlatDialogAlive(owner));
  EXPECT_FALSE(PlatDialogAlive(owned));
  EXPECT_EQ(PlatFocusDialog(), nullptr);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].nMsg, DLG_DESTROY);
  // Calls on a dead handle are refused, not crashes.
  EXPECT_EQ(PlatDlgClick(owner, ID_OK), 1);
  EXPECT_EQ(PlatDialogDestroy(owner), 1);
  EXPECT_EQ(PlatListCount(owned, 1000), 0);
}

TEST_F(DialogTest, ADialogMayCloseItselfFromItsProcedure) {
  PlatDialog* d = PlatDialogCreate(&desc, Recorder, nullptr);
  PlatDispatch(PlatDialogMessage(d, DLG_CLOSE, 0, 0));
  EXPECT_FALSE(PlatDialogAlive(d));
  PlatDispatch(PlatDialogMessage(d, DLG_COMMAND, ID_OK, 0));  // a late click for it goes nowhere
}

int nIdle = 0;
int IdleProc(const PlatMsg& m) {
  if (m.nKind != MSG_ENTERIDLE) return 0;
  // The owner works while the box waits; after three idle calls the user clicks OK.
  if (++nIdle == 3) PlatPost(PlatDialogMessage(PlatDialogList().back(), DLG_COMMAND, ID_OK, BN_CLICKED));
  return 0;
}

TEST_F(DialogTest, ModalLoopLetsTheOwnerWorkAndReturnsTheResult) {
  nIdle = 0;
  PlatWindowCreate(false, IdleProc);
  EXPECT_EQ(PlatDialogModal(&desc, Recorder), 42);
  EXPECT_EQ(nIdle, 3);
  EXPECT_TRUE(PlatDialogList().empty());
  PlatWindowDestroy();
}

TEST_F(DialogTest, ModalLoopKeepsQuitAndRestartForTheMainLoop) {
  PlatWindowCreate(false, IdleProc);
  nIdle = 100;  // no click comes; the quit ends the box
  PlatPostApp();
  PlatPostQuit();
  EXPECT_EQ(PlatDialogModal(&desc, Recorder), -1);
  ASSERT_EQ(fake.queue.size(), 2u);
  EXPECT_EQ(fake.queue[0].nKind, MSG_APP);
  EXPECT_EQ(fake.queue[1].nKind, MSG_QUIT);
  PlatWindowDestroy();
}

class FileDialogTest : public DialogTest {
 protected:
  std::filesystem::path dir;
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
  PlatFileDialogDesc d = {bSave ? "Save State" : "Load State", folder.c_str(), "*.qs", "qs", bSave, bSave};
  // The picker runs its own loop; the test plays the user from the owner's idle calls.
  return PlatFileDialog(d, name, len);
}

TEST_F(FileDialogTest, ListsMatchingFilesAndAddsTheExtension) {
  static std::vector<std::string> listed;
  listed.clear();
  fake.pProc = [](const PlatMsg& m) -> int {
    if (m.nKind != MSG_ENTERIDLE) return 0;
    PlatDialog* d = PlatDialogList().back();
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

TEST_F(FileDialogTest, OverwriteQuestionAnsweredNoKeepsThePickerOpen) {
  static int nAsked = 0;
  nAsked = 0;
  fake.nBoxAnswer = ID_NO;
  fake.pProc = [](const PlatMsg& m) -> int {
    if (m.nKind != MSG_ENTERIDLE) return 0;
    PlatDialog* d = PlatDialogList().back();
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
  EXPECT_NE(fake.boxes[0].flags & MB_DEFBUTTON2, 0);
  EXPECT_STREQ(name, "sf2");  // cancelled: the caller's text is untouched
}

TEST_F(FileDialogTest, LoadingNeedsAnExistingFile) {
  static int nStep = 0;
  nStep = 0;
  fake.pProc = [](const PlatMsg& m) -> int {
    if (m.nKind != MSG_ENTERIDLE) return 0;
    PlatDialog* d = PlatDialogList().back();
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
  EXPECT_EQ(std::string(name), (dir / "ffight1.qs").string());
}

}  // namespace
