// The panel's state buttons: pick a file, then load or save the whole state;
// and the quick-save keys, one file per slot and game.
#include <cstdio>
#include <string>

#include "app.h"
#include "common/host.h"
#include "platform/dialog.h"
#include "scrn.h"
#include "common/state.h"

// Moves whole states between the running game and .qs files, either through a file dialog or
// straight to a numbered slot. The four load and save calls return 1 at once when no game runs;
// otherwise they build a name from the first eight characters of MorvDrvText(0) and pass it to
// StateFileRead or StateFileWrite. The dialogs speak up only on failure, while the quick calls
// show a notice either way.
static int StatePick(bool bSave, char* szName, int nLen) {
  const PlatFileDialogDesc d = {.szTitle = bSave ? "Save State" : "Load State", .szFolder = "state",
                                .szPattern = "*.qs", .szDefExt = "qs", .bSave = bSave, .bAskOverwrite = bSave};
  // Put back afterwards, so a game that was already paused stays paused.
  bool bWasPaused = bPaused;
  bPaused = true;  // the game holds still while the user picks
  int r = PlatFileDialog(d, szName, nLen);
  bPaused = bWasPaused;
  return r;
}

int StateDialogLoad() {
  if (!bGameRunning) return 1;
  char szName[1024];
  // The pattern also finds quick saves: ffight*.qs matches ffight-1.qs.
  std::snprintf(szName, sizeof szName, "%.8s*.qs", MorvDrvText(0));
  if (StatePick(false, szName, sizeof szName)) return 1;
  int r = StateFileRead(szName, true);
  if (r) AppMessageBox(StateLoadMessage(szName, r).c_str(), false);
  return r ? 1 : 0;
}

int StateDialogSave() {
  if (!bGameRunning) return 1;
  char szName[1024];
  std::snprintf(szName, sizeof szName, "%.8s", MorvDrvText(0));
  if (StatePick(true, szName, sizeof szName)) return 1;
  if (StateFileWrite(szName, true)) {
    AppMessageBox(("Error saving state\n" + AppWriteFailure(szName)).c_str(), true);
    return 1;
  }
  return 0;
}

// ---- Quick save and quick load: state/NAME-N.qs, whole states.

int nStateSlot = 1;

std::string StateSlotName(int nSlot) {
  char sz[64];
  std::snprintf(sz, sizeof sz, "state/%.8s-%d.qs", MorvDrvText(0), nSlot);
  return sz;
}

int StateQuickSave() {
  if (!bGameRunning) return 1;
  const std::string sName = StateSlotName(nStateSlot);
  const int r = StateFileWrite(sName.c_str(), true);
  AppNotice(((r ? "Error saving state " : "State saved: ") + sName).c_str());
  return r ? 1 : 0;
}

int StateQuickLoad() {
  if (!bGameRunning) return 1;
  const std::string sName = StateSlotName(nStateSlot);
  const int r = StateFileRead(sName.c_str(), true);
  std::string sNotice = r ? StateLoadMessage(sName.c_str(), r) : "State loaded: " + sName;
  // Ends because the replacement holds no newline, so each pass removes one.
  for (size_t n; (n = sNotice.find('\n')) != std::string::npos;) sNotice.replace(n, 1, ": ");  // one line
  AppNotice(sNotice.c_str());
  return r ? 1 : 0;
}

int StateNextSlot() {
  // Stays within 1 to 9: 1 becomes 2, and 9 % 9 + 1 gives 1.
  nStateSlot = nStateSlot % kStateSlots + 1;
  char sz[32];
  std::snprintf(sz, sizeof sz, "State slot %d", nStateSlot);
  AppNotice(sz);
  return 0;
}
