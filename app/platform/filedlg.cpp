// The open and save file pickers: a modal dialog with the folder's matching
// files, a name box and OK / Cancel; and the folder picker, the same dialog
// with the folder's subfolders.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/dialog.h"

namespace fs = std::filesystem;

// Runs two modal pickers over one control template, one for files and one for folders. Each entry
// function puts a pick struct on its stack and passes it to PlatDialogModal, and the dialog
// procedure reaches it through pUser. The procedure fills the list on DLG_INIT, copies the
// selected row into the name box and stores the accepted path in sChosen before ending the dialog
// with 0. Cancel and close end it with 1, and the caller's buffer is written only after a 0 with a
// non-empty path.
enum { IDC_FILES = 3001, IDC_NAME = 3002, IDC_FOLDER = 3003, IDC_LABEL = 3004 };

// Shared by both pickers, so a changed id or control affects FileProc and FolderProc alike. The
// empty texts are filled in at run time, and the folder picker also replaces "File name:".
static const PlatCtlDesc fileCtl[] = {
    {.nId = IDC_FOLDER, .nKind = CTL_LABEL, .szText = "", .x = 5, .y = 4, .w = 210, .h = 10},
    {.nId = IDC_FILES, .nKind = CTL_LIST, .szText = "", .x = 5, .y = 16, .w = 210, .h = 110},
    {.nId = IDC_LABEL, .nKind = CTL_LABEL, .szText = "File name:", .x = 5, .y = 132, .w = 40, .h = 10},
    {.nId = IDC_NAME, .nKind = CTL_EDIT, .szText = "", .x = 48, .y = 130, .w = 167, .h = 13},
    {.nId = ID_OK, .nKind = CTL_BUTTON, .szText = "OK", .x = 110, .y = 148, .w = 50, .h = 15},
    {.nId = ID_CANCEL, .nKind = CTL_BUTTON, .szText = "Cancel", .x = 165, .y = 148, .w = 50, .h = 15},
};

// pDesc is borrowed from the caller of PlatFileDialog, which stays blocked in the modal loop while
// this is in use. sChosen stays empty until TryFinish accepts a name.
struct FilePick {
  const PlatFileDialogDesc* pDesc;
  std::string sFilter;  // a wildcard pattern: text before and after one '*'
  std::string sStart;   // proposed name for the box
  std::string sChosen;
};

// Case-sensitive. Without a star the name must equal the pattern; a second star is matched
// literally as part of the tail.
static bool WildMatch(const std::string& name, const std::string& pat) {
  size_t star = pat.find('*');
  if (star == std::string::npos) return name == pat;
  std::string pre = pat.substr(0, star), post = pat.substr(star + 1);
  // The length test keeps head and tail from overlapping: "abc" fails "ab*bc" because 3 < 2 + 2,
  // though it starts and ends right. It also keeps the subtraction below from wrapping, so it has
  // to come first.
  return name.size() >= pre.size() + post.size() && name.compare(0, pre.size(), pre) == 0 &&
         name.compare(name.size() - post.size(), post.size(), post) == 0;
}

static void FillList(PlatDialog* d, FilePick* p) {
  PlatListClear(d, IDC_FILES);
  std::vector<std::string> names;
  std::error_code ec;
  // Errors go to ec instead of throwing, so a folder that can't be read gives an empty list.
  for (fs::directory_iterator it(p->pDesc->szFolder, ec), end; !ec && it != end; it.increment(ec)) {
    // An entry whose type can't be read is skipped; the increment then resets ec, so the listing
    // goes on.
    if (!it->is_regular_file(ec)) continue;
    std::string n = it->path().filename().string();
    if (WildMatch(n, p->sFilter)) names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  for (size_t i = 0; i < names.size(); i++) PlatListInsert(d, IDC_FILES, int(i), names[i].c_str());
}

// The name the user means: the box's text, else the selected file; with the default extension.
static std::string ChosenName(PlatDialog* d) {
  char buf[1024];
  PlatDlgGetText(d, IDC_NAME, buf, sizeof buf);
  std::string n = buf;
  if (n.empty()) {
    int r = PlatListNextSelected(d, IDC_FILES, -1);
    if (r >= 0) n = PlatListCell(d, IDC_FILES, r, 0);
  }
  return n;
}

// Handles OK and a double-clicked row alike. Each early return leaves the dialog open for another
// try.
static void TryFinish(PlatDialog* d, FilePick* p) {
  std::string n = ChosenName(d);
  if (n.empty()) return;
  if (n.find('*') != std::string::npos) {  // a new filter, as the system picker does
    p->sFilter = n;
    PlatDlgSetText(d, IDC_NAME, "");
    FillList(d, p);
    return;
  }
  // Comes after the wildcard test, so a filter like "game*" stays as typed. With szDefExt "sav",
  // "game" becomes "game.sav" while "game.old" is kept; szDefExt carries no dot of its own.
  if (fs::path(n).extension().empty() && p->pDesc->szDefExt && *p->pDesc->szDefExt)
    n += std::string(".") + p->pDesc->szDefExt;
  fs::path full = fs::path(n).is_absolute() ? fs::path(n) : fs::path(p->pDesc->szFolder) / n;
  std::error_code ec;
  bool bExists = fs::exists(full, ec);
  char msg[1200];
  if (!p->pDesc->bSave && !bExists) {
    std::snprintf(msg, sizeof msg, "%s\nFile not found.\nCheck the file name and try again.", n.c_str());
    PlatMessageBox(msg, p->pDesc->szTitle, MB_OK | MB_ICONWARNING);
    return;
  }
  if (p->pDesc->bSave && bExists && p->pDesc->bAskOverwrite) {
    std::snprintf(msg, sizeof msg, "%s already exists.\nDo you want to replace it?", n.c_str());
    if (PlatMessageBox(msg, p->pDesc->szTitle, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != ID_YES) return;
  }
  p->sChosen = full.string();
  PlatDialogEnd(d, 0);
}

static int FileProc(PlatDialog* d, int nMsg, int nId, int nCode) {
  auto* p = static_cast<FilePick*>(d->pUser);
  switch (nMsg) {
    case DLG_INIT:
      PlatDialogSetCaption(d, p->pDesc->szTitle);
      PlatDlgSetText(d, IDC_FOLDER, p->pDesc->szFolder);
      PlatListAddColumn(d, IDC_FILES, "Name", PlatDluX(200));
      FillList(d, p);
      PlatDlgSetText(d, IDC_NAME, p->sStart.c_str());
      return 0;
    case DLG_NOTIFY:
      if (nId == IDC_FILES && nCode == LVN_ITEMCHANGED) {  // a file picked fills the name box
        int r = PlatListNextSelected(d, IDC_FILES, -1);
        // With no row selected the box keeps its text, so a typed name survives a deselection.
        if (r >= 0) PlatDlgSetText(d, IDC_NAME, PlatListCell(d, IDC_FILES, r, 0));
      }
      if (nId == IDC_FILES && nCode == LVN_ITEMACTIVATE) {
        // ChosenName prefers the box, so it is emptied to make the activated row count rather than
        // leftover text.
        PlatDlgSetText(d, IDC_NAME, "");
        TryFinish(d, p);
      }
      return 0;
    case DLG_COMMAND:
      if (nId == ID_OK) TryFinish(d, p);
      if (nId == ID_CANCEL) PlatDialogEnd(d, 1);
      return 0;
    case DLG_CLOSE: PlatDialogEnd(d, 1); return 0;
  }
  return 0;
}

// pszName goes in as the proposed name or filter and comes out as the full path, at most nLen - 1
// bytes. It is untouched when 1 is returned.
int PlatFileDialog(const PlatFileDialogDesc& desc, char* pszName, int nLen) {
  if (!pszName || nLen <= 0) return 1;
  // Static and the same for each call, which is why the caption is set in DLG_INIT.
  static const PlatDialogDesc dlg = {.szCaption = "", .w = 220, .h = 168, .nFlags = 0, .pCtl = fileCtl,
                                     .nCtlCount = int(std::size(fileCtl))};
  FilePick pick{&desc, desc.szPattern, pszName, {}};
  // A proposed name with a wildcard filters the list; any other name fills the box.
  if (std::strchr(pszName, '*')) {
    pick.sFilter = pszName;
    pick.sStart.clear();
  }
  std::error_code ec;
  // Done before the dialog opens so that its first listing finds the folder; a failure is ignored
  // and shows as an empty list.
  fs::create_directories(desc.szFolder, ec);
  int r = PlatDialogModal(&dlg, FileProc, &pick);
  if (r != 0 || pick.sChosen.empty()) return 1;
  std::snprintf(pszName, nLen, "%s", pick.sChosen.c_str());
  return 0;
}

// ---- The folder picker

namespace {

struct FolderPick {
  fs::path current;  // absolute, the folder listed
  std::string sChosen;
};

// Called at the start and after each move to another folder. The box gets the current path too, so
// OK without a selection returns the folder listed.
void FolderFill(PlatDialog* d, FolderPick* p) {
  PlatDlgSetText(d, IDC_FOLDER, p->current.c_str());
  PlatDlgSetText(d, IDC_NAME, p->current.c_str());
  PlatListClear(d, IDC_FILES);
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(p->current, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_directory(ec)) names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  // Inserted after sorting so that it is the first row; a root has no relative part and gets no
  // such row.
  if (p->current.has_relative_path()) names.insert(names.begin(), "..");
  for (size_t i = 0; i < names.size(); i++) PlatListInsert(d, IDC_FILES, int(i), names[i].c_str());
}

// The selected row's folder, or the one listed.
fs::path FolderSelected(PlatDialog* d, const FolderPick* p) {
  const int r = PlatListNextSelected(d, IDC_FILES, -1);
  // Normalising resolves the ".." row by text alone: "/srv/data" with ".." becomes "/srv/".
  return r < 0 ? p->current : (p->current / PlatListCell(d, IDC_FILES, r, 0)).lexically_normal();
}

int FolderProc(PlatDialog* d, int nMsg, int nId, int nCode) {
  auto* p = static_cast<FolderPick*>(d->pUser);
  switch (nMsg) {
    case DLG_INIT:
      PlatListAddColumn(d, IDC_FILES, "Folder", PlatDluX(200));
      PlatDlgSetText(d, IDC_LABEL, "Folder:");
      FolderFill(d, p);
      return 0;
    case DLG_NOTIFY:
      if (nId == IDC_FILES && nCode == LVN_ITEMCHANGED) PlatDlgSetText(d, IDC_NAME, FolderSelected(d, p).c_str());
      if (nId == IDC_FILES && nCode == LVN_ITEMACTIVATE) {  // into the folder
        p->current = FolderSelected(d, p);
        FolderFill(d, p);
      }
      return 0;
    case DLG_COMMAND:
      if (nId == ID_OK) {
        char buf[1024];
        PlatDlgGetText(d, IDC_NAME, buf, sizeof buf);
        // An empty box means the folder listed. A relative entry is joined to it: "../x" typed in
        // "/a/b" gives "/a/x".
        const fs::path typed = *buf ? fs::path(buf) : p->current;
        p->sChosen = (typed.is_absolute() ? typed : p->current / typed).lexically_normal().string();
        PlatDialogEnd(d, 0);
      }
      if (nId == ID_CANCEL) PlatDialogEnd(d, 1);
      return 0;
    case DLG_CLOSE: PlatDialogEnd(d, 1); return 0;
  }
  return 0;
}

}  // namespace

int PlatFolderDialog(const char* szTitle, char* pszFolder, int nLen) {
  if (!pszFolder || nLen <= 0) return 1;
  std::error_code ec;
  FolderPick pick{fs::absolute(*pszFolder ? fs::path(pszFolder) : fs::path("."), ec).lexically_normal(), {}};
  // A folder that is gone is shown from its nearest parent that is there.
  while (pick.current.has_relative_path() && !fs::is_directory(pick.current, ec)) pick.current = pick.current.parent_path();
  // Drops a trailing separator: "." in "/home" normalises to "/home/", whose filename is empty,
  // and becomes "/home". The size test leaves "/" alone.
  if (pick.current.string().size() > 1 && pick.current.filename().empty()) pick.current = pick.current.parent_path();
  const PlatDialogDesc dlg = {.szCaption = szTitle ? szTitle : "", .w = 220, .h = 168, .nFlags = 0, .pCtl = fileCtl,
                              .nCtlCount = int(std::size(fileCtl))};
  if (PlatDialogModal(&dlg, FolderProc, &pick) != 0 || pick.sChosen.empty()) return 1;
  std::snprintf(pszFolder, nLen, "%s", pick.sChosen.c_str());
  return 0;
}
