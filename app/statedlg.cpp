// The panel's state buttons: pick a file, then load or save the whole state.
#include <cstdio>
#include <string>

#include "app.h"
#include "common/host.h"
#include "platform/dialog.h"
#include "scrn.h"
#include "common/state.h"

static int StatePick(bool bSave, char* szName, int nLen) {
  const PlatFileDialogDesc d = {.szTitle = bSave ? "Save State" : "Load State", .szFolder = "state",
                                .szPattern = "*.qs", .szDefExt = "qs", .bSave = bSave, .bAskOverwrite = bSave};
  bool bWasPaused = bPaused;
  bPaused = true;  // the game holds still while the user picks
  int r = PlatFileDialog(d, szName, nLen);
  bPaused = bWasPaused;
  return r;
}

int StateDialogLoad() {
  if (!bGameRunning) return 1;
  char szName[1024];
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
