// Dialog state, notifications and the modal loop; no drawing here.
#include "platform/dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Keeps dialogs as plain data and turns input into calls of each dialog's procedure. A dialog
// enters the open list on creation, and keys or posted messages then change its controls and reach
// the procedure through Send. Functions given a dialog check it against that list first, so a
// pointer to a closed one is refused. A destroyed dialog waits in the graveyard until no procedure
// is running, and the modal loop is built on the same calls.
static std::vector<PlatDialog*> dialogs;  // open, in creation order
static std::vector<PlatDialog*> graveyard;  // destroyed, freed once no procedure can hold them
static PlatDialog* pFocus = nullptr;
// Set by PlatDialogSetFocus and cleared by the first PlatDialogTakeFocusRequest, so one request is
// handed out once.
static bool bFocusRequest = false;
// A count rather than a flag, because sends nest: a procedure that calls PlatDlgSetText on an edit
// box is entered again for EN_CHANGE.
static int nSendDepth = 0;  // procedures running; a dead dialog may be on their stack

const std::vector<PlatDialog*>& PlatDialogList() { return dialogs; }

// Only addresses are compared and pDlg is not read, so the question may be asked about a dialog
// already freed.
bool PlatDialogAlive(const PlatDialog* pDlg) {
  return pDlg && std::find(dialogs.begin(), dialogs.end(), pDlg) != dialogs.end();
}

static bool TakesFocus(const PlatControl& c) {
  return c.desc.nKind != CTL_LABEL && c.desc.nKind != CTL_CLABEL;
}

// The first edit box, where a name is typed at once, else the first control that takes the keyboard.
static int FirstFocus(const PlatDialog* d) {
  // An edit box wins even when other controls stand before it in the template; -1 means nothing
  // here takes the keyboard.
  int nFirst = -1;
  for (int i = 0; i < int(d->ctl.size()); i++) {
    if (d->ctl[i].desc.nKind == CTL_EDIT) return i;
    if (nFirst < 0 && TakesFocus(d->ctl[i])) nFirst = i;
  }
  return nFirst;
}

// The procedure may destroy d, so a caller that goes on using the dialog has to ask
// PlatDialogAlive again afterwards. A closed dialog or one without a procedure answers 0.
static int Send(PlatDialog* d, int nMsg, int nId, int nCode) {
  if (!PlatDialogAlive(d) || !d->pProc) return 0;
  nSendDepth++;
  int r = d->pProc(d, nMsg, nId, nCode);
  nSendDepth--;
  return r;
}

void PlatDialogCollect() {
  // Inside a procedure this does nothing, and the dead dialogs wait for a later call.
  if (nSendDepth) return;
  for (PlatDialog* d : graveyard) delete d;
  graveyard.clear();
}

PlatDialog* PlatDialogCreate(const PlatDialogDesc* pDesc, PlatDlgProc pProc, PlatDialog* pParent, void* pUser) {
  if (!pDesc) return nullptr;
  PlatDialogCollect();
  auto* d = new PlatDialog;
  // The description is kept by pointer and read again for size and flags, so it must outlive the
  // dialog.
  d->pDesc = pDesc;
  d->pProc = pProc;
  d->pParent = PlatDialogAlive(pParent) ? pParent : nullptr;
  d->sCaption = pDesc->szCaption ? pDesc->szCaption : "";
  d->pUser = pUser;
  for (int i = 0; i < pDesc->nCtlCount; i++) {
    PlatControl c;
    c.desc = pDesc->pCtl[i];
    c.sText = c.desc.szText ? c.desc.szText : "";
    d->ctl.push_back(std::move(c));
  }
  // Has to come before DLG_INIT, since Send ignores a dialog that is not in the list.
  dialogs.push_back(d);
  Send(d, DLG_INIT, 0, 0);
  // The procedure may have destroyed its dialog during DLG_INIT; the caller then gets null.
  if (!PlatDialogAlive(d)) return nullptr;
  // A focus the procedure chose in DLG_INIT is kept, and a child dialog starts with none.
  if (d->nFocusCtl < 0 && !(pDesc->nFlags & DLG_CHILD)) d->nFocusCtl = FirstFocus(d);
  return d;
}

int PlatDialogDestroy(PlatDialog* pDlg) {
  if (!PlatDialogAlive(pDlg)) return 1;
  // Owned dialogs go first, as their windows would.
  for (;;) {
    // Searched from the start each time, because the nested call erases from the list and so
    // invalidates the iterator.
    auto it = std::find_if(dialogs.begin(), dialogs.end(), [&](PlatDialog* o) { return o->pParent == pDlg; });
    if (it == dialogs.end()) break;
    PlatDialogDestroy(*it);
  }
  // The procedure hears DLG_SHOW with 0 and then DLG_DESTROY, both while the dialog is still
  // listed, as Send requires.
  if (pDlg->bVisible) PlatDialogShow(pDlg, false);
  Send(pDlg, DLG_DESTROY, 0, 0);
  dialogs.erase(std::find(dialogs.begin(), dialogs.end(), pDlg));
  if (pFocus == pDlg) pFocus = nullptr;
  pDlg->bDead = true;
  graveyard.push_back(pDlg);
  return 0;
}

// Only records the result and the wish to end. PlatDialogModal sees bEnded and does the
// destroying, so the procedure can finish its work on the dialog.
int PlatDialogEnd(PlatDialog* pDlg, int nResult) {
  if (!PlatDialogAlive(pDlg)) return 1;
  pDlg->nResult = nResult;
  pDlg->bEnded = true;
  return 0;
}

int PlatDialogShow(PlatDialog* pDlg, bool bShow) {
  if (!PlatDialogAlive(pDlg)) return 1;
  // DLG_SHOW is sent for a real change only; repeating the present state succeeds silently.
  if (pDlg->bVisible == bShow) return 0;
  pDlg->bVisible = bShow;
  if (!bShow && pFocus == pDlg) pFocus = nullptr;
  Send(pDlg, DLG_SHOW, 0, bShow);
  return 0;
}

int PlatDialogSetCaption(PlatDialog* pDlg, const char* sz) {
  if (!PlatDialogAlive(pDlg)) return 1;
  pDlg->sCaption = sz ? sz : "";
  return 0;
}

int PlatDialogHeight(const PlatDialog* pDlg) {
  if (!PlatDialogAlive(pDlg)) return 0;
  // A height set by PlatDialogMove wins; until then the template's height is converted to pixels.
  return pDlg->nPixelH >= 0 ? pDlg->nPixelH : PlatDluY(pDlg->pDesc->h);
}

int PlatDialogMove(PlatDialog* pDlg, int x, int y, int w, int h) {
  if (!PlatDialogAlive(pDlg)) return 1;
  pDlg->nPixelX = x;
  pDlg->nPixelY = y;
  pDlg->nPixelW = w;
  pDlg->nPixelH = h;
  return 0;
}

int PlatDialogCentre(PlatDialog* pDlg, PlatDialog* pOver) {
  if (!PlatDialogAlive(pDlg)) return 1;
  int cx = 0, cy = 0, w = 0, h = 0;
  // An owner not yet placed has a negative position and counts as none, so the client area is used
  // instead.
  if (PlatDialogAlive(pOver) && pOver->nPixelX >= 0) {
    cx = pOver->nPixelX + (PlatDluX(pOver->pDesc->w) >> 1);
    cy = pOver->nPixelY + (PlatDluY(pOver->pDesc->h) >> 1);
  } else {
    PlatClientSize(&w, &h);
    cx = w >> 1;
    cy = h >> 1;
  }
  // With an owner at x 100 that is 200 pixels wide, the centre is 200, and a dialog 120 wide goes
  // to 140. One too large for the place starts at 0 rather than off the edge.
  pDlg->nPixelX = std::max(0, cx - (PlatDluX(pDlg->pDesc->w) >> 1));
  pDlg->nPixelY = std::max(0, cy - (PlatDluY(pDlg->pDesc->h) >> 1));
  return 0;
}

int PlatDialogSetFocus(PlatDialog* pDlg) {
  // Null or a closed dialog takes the focus from all dialogs, and that too counts as a request.
  pFocus = PlatDialogAlive(pDlg) ? pDlg : nullptr;
  bFocusRequest = true;
  return 0;
}

bool PlatDialogTakeFocusRequest(PlatDialog** ppDlg) {
  bool b = bFocusRequest;
  bFocusRequest = false;
  *ppDlg = PlatFocusDialog();
  return b;
}

// Records where the focus already is without raising a request, unlike PlatDialogSetFocus.
void PlatDialogNoteFocus(PlatDialog* pDlg) { pFocus = PlatDialogAlive(pDlg) ? pDlg : nullptr; }

PlatDialog* PlatFocusDialog() { return PlatDialogAlive(pFocus) ? pFocus : nullptr; }

PlatDialog* PlatActiveDialog() {
  PlatDialog* d = PlatFocusDialog();
  // A child belongs to its parent window; only a dialog of its own is active.
  while (d && (d->pDesc->nFlags & DLG_CHILD)) d = d->pParent;
  return d;
}

// With a repeated number the first control wins, so labels sharing -1 cannot be told apart here.
PlatControl* PlatDlgItem(PlatDialog* pDlg, int nId) {
  if (!PlatDialogAlive(pDlg)) return nullptr;
  for (PlatControl& c : pDlg->ctl)
    if (c.desc.nId == nId) return &c;
  return nullptr;
}

int PlatDlgCheck(PlatDialog* pDlg, int nId, bool bChecked) {
  PlatControl* c = PlatDlgItem(pDlg, nId);
  if (!c) return 1;
  c->bChecked = bChecked;
  return 0;
}

bool PlatDlgChecked(PlatDialog* pDlg, int nId) {
  PlatControl* c = PlatDlgItem(pDlg, nId);
  return c && c->bChecked;
}

int PlatDlgSetText(PlatDialog* pDlg, int nId, const char* sz) {
  PlatControl* c = PlatDlgItem(pDlg, nId);
  if (!c) return 1;
  c->sText = sz ? sz : "";
  // Text set by the program is announced like typed text. A procedure that sets an edit box while
  // handling its EN_CHANGE is therefore called again from within.
  if (c->desc.nKind == CTL_EDIT) Send(pDlg, DLG_COMMAND, nId, EN_CHANGE);
  return 0;
}

int PlatDlgGetText(PlatDialog* pDlg, int nId, char* pBuf, int nLen) {
  PlatControl* c = PlatDlgItem(pDlg, nId);
  if (!c || !pBuf || nLen <= 0) return 1;
  // Text too long for the buffer is cut to nLen - 1 characters, and the ending zero is always
  // written.
  std::snprintf(pBuf, nLen, "%s", c->sText.c_str());
  return 0;
}

bool PlatDlgHeld(PlatDialog* pDlg, int nId) {
  PlatControl* c = PlatDlgItem(pDlg, nId);
  return c && c->bHeld;
}

static PlatControl* List(PlatDialog* pDlg, int nId) {
  PlatControl* c = PlatDlgItem(pDlg, nId);
  return c && c->desc.nKind == CTL_LIST ? c : nullptr;
}

int PlatListAddColumn(PlatDialog* pDlg, int nId, const char* szTitle, int nWidth) {
  PlatControl* c = List(pDlg, nId);
  if (!c) return 1;
  c->colTitle.push_back(szTitle ? szTitle : "");
  c->colWidth.push_back(nWidth);
  // Rows already present get an empty cell for the new column.
  for (auto& r : c->rows) r.resize(c->colTitle.size());
  return 0;
}

int PlatListClear(PlatDialog* pDlg, int nId) {
  PlatControl* c = List(pDlg, nId);
  if (!c) return 1;
  c->rows.clear();
  c->selected.clear();
  c->nCaret = -1;
  return 0;
}

int PlatListInsert(PlatDialog* pDlg, int nId, int nRow, const char* szText) {
  PlatControl* c = List(pDlg, nId);
  if (!c || nRow < 0) return 1;
  // A row number past the end appends.
  size_t at = std::min<size_t>(nRow, c->rows.size());
  std::vector<std::string> row(std::max<size_t>(1, c->colTitle.size()));
  row[0] = szText ? szText : "";
  c->rows.insert(c->rows.begin() + at, std::move(row));
  // rows and selected must grow and shrink together, since one index serves both.
  c->selected.insert(c->selected.begin() + at, false);
  // The caret stays with its row: at 3 it becomes 4 after an insertion at 2, but stays 3 after one
  // at 5.
  if (c->nCaret >= int(at)) c->nCaret++;
  return 0;
}

int PlatListSetCell(PlatDialog* pDlg, int nId, int nRow, int nCol, const char* szText) {
  PlatControl* c = List(pDlg, nId);
  if (!c || nRow < 0 || nCol < 0 || size_t(nRow) >= c->rows.size()) return 1;
  auto& row = c->rows[nRow];
  if (size_t(nCol) >= row.size()) row.resize(nCol + 1);
  row[nCol] = szText ? szText : "";
  return 0;
}

// The pointer leads into the cell itself and holds only until that cell or the list changes.
const char* PlatListCell(PlatDialog* pDlg, int nId, int nRow, int nCol) {
  PlatControl* c = List(pDlg, nId);
  if (!c || nRow < 0 || nCol < 0 || size_t(nRow) >= c->rows.size() || size_t(nCol) >= c->rows[nRow].size())
    return "";
  return c->rows[nRow][nCol].c_str();
}

int PlatListCount(PlatDialog* pDlg, int nId) {
  PlatControl* c = List(pDlg, nId);
  return c ? int(c->rows.size()) : 0;
}

// Start with -1 and pass each result back in: with rows 1 and 4 selected the answers are 1, 4,
// then -1.
int PlatListNextSelected(PlatDialog* pDlg, int nId, int nAfter) {
  PlatControl* c = List(pDlg, nId);
  if (!c) return -1;
  for (size_t i = size_t(std::max(nAfter + 1, 0)); i < c->selected.size(); i++)
    if (c->selected[i]) return int(i);
  return -1;
}

int PlatListSelect(PlatDialog* pDlg, int nId, int nRow, bool bOn) {
  PlatControl* c = List(pDlg, nId);
  if (!c || nRow < 0 || size_t(nRow) >= c->selected.size()) return 1;
  // Other rows keep their state, the caret stays, and the procedure is not told.
  c->selected[nRow] = bOn;
  return 0;
}

int PlatComboAdd(PlatDialog* pDlg, int nId, const char* szText) {
  PlatControl* c = PlatDlgItem(pDlg, nId);
  if (!c) return 1;
  c->items.push_back(szText ? szText : "");
  return 0;
}

int PlatComboSelection(PlatDialog* pDlg, int nId) {
  PlatControl* c = PlatDlgItem(pDlg, nId);
  return c ? c->nSel : -1;
}

int PlatComboSelect(PlatDialog* pDlg, int nId, int nIndex) {
  PlatControl* c = PlatDlgItem(pDlg, nId);
  // An index of -1 clears the choice. Nothing is sent, so a procedure can call this while
  // refreshing its controls; PlatDlgComboPick is the one that notifies.
  if (!c || nIndex < -1 || nIndex >= int(c->items.size())) return 1;
  c->nSel = nIndex;
  return 0;
}

int PlatDlgClick(PlatDialog* pDlg, int nId) {
  // ID_OK and ID_CANCEL pass even without such a control, as Enter and Escape may send them to a
  // dialog that has no buttons for them.
  if (!PlatDialogAlive(pDlg) || (!PlatDlgItem(pDlg, nId) && nId != ID_OK && nId != ID_CANCEL)) return 1;
  Send(pDlg, DLG_COMMAND, nId, BN_CLICKED);
  return 0;
}

int PlatDlgComboPick(PlatDialog* pDlg, int nId, int nIndex) {
  // The choice is stored before the procedure is told, so it reads the new one; a refused index
  // sends nothing.
  if (PlatComboSelect(pDlg, nId, nIndex)) return 1;
  Send(pDlg, DLG_COMMAND, nId, CBN_SELCHANGE);
  return 0;
}

int PlatDlgEditChange(PlatDialog* pDlg, int nId, const char* sz) {
  PlatControl* c = PlatDlgItem(pDlg, nId);
  if (!c || c->desc.nKind != CTL_EDIT) return 1;
  return PlatDlgSetText(pDlg, nId, sz);
}

int PlatDlgListActivate(PlatDialog* pDlg, int nId, int nRow) {
  PlatControl* c = List(pDlg, nId);
  if (!c) return 1;
  // A row outside the list leaves the selection alone, yet the activation is still sent.
  if (nRow >= 0 && size_t(nRow) < c->selected.size()) {
    std::fill(c->selected.begin(), c->selected.end(), false);
    c->selected[nRow] = true;
    c->nCaret = nRow;
  }
  Send(pDlg, DLG_NOTIFY, nId, LVN_ITEMACTIVATE);
  return 0;
}

// Where a movement key takes the caret in a list of n rows; -1 for any other key.
static int ListMove(const PlatControl& c, int nKey) {
  int n = int(c.rows.size());
  if (n == 0) return -1;
  int nFrom = c.nCaret;
  // Without a valid caret the first selected row serves; if none is selected the search ends at n,
  // which bNone catches.
  if (nFrom < 0 || nFrom >= n) nFrom = int(std::find(c.selected.begin(), c.selected.end(), true) - c.selected.begin());
  bool bNone = nFrom >= n;  // nothing to move from: any movement starts at the top
  // A page keeps its last row in view, as the list views of the desktop do.
  int nPage = std::max(1, (c.nPageRows > 0 ? c.nPageRows : PlatDluY(c.desc.h) / 17 - 1) - 1);
  int nTo;
  switch (nKey) {
    case PK_UP: nTo = nFrom - 1; break;
    case PK_DOWN: nTo = nFrom + 1; break;
    case PK_PRIOR: nTo = nFrom - nPage; break;
    case PK_NEXT: nTo = nFrom + nPage; break;
    case PK_HOME: return 0;
    case PK_END: return n - 1;
    default: return -1;
  }
  return bNone ? 0 : std::clamp(nTo, 0, n - 1);
}

int PlatDlgListKey(PlatDialog* pDlg, int nId, int nKey) {
  PlatControl* c = List(pDlg, nId);
  if (!c) return 1;
  int nTo = ListMove(*c, nKey);
  if (nTo >= 0) {
    // Pressing Up on the top row changes nothing and sends no LVN_ITEMCHANGED, unless several rows
    // were selected and now collapse to one.
    bool bChanged = c->nCaret != nTo || !c->selected[nTo] ||
                    std::count(c->selected.begin(), c->selected.end(), true) != 1;
    std::fill(c->selected.begin(), c->selected.end(), false);
    c->selected[nTo] = true;
    c->nCaret = nTo;
    c->bShowCaret = true;
    if (bChanged) Send(pDlg, DLG_NOTIFY, nId, LVN_ITEMCHANGED);
  }
  // The LVN_ITEMCHANGED handler may have destroyed the dialog.
  if (!PlatDialogAlive(pDlg)) return 0;
  // Send has no argument for the key, so the procedure reads it here. LVN_KEYDOWN follows for
  // movement keys too, after the selection has moved.
  pDlg->nKeyParam = nKey;
  Send(pDlg, DLG_NOTIFY, nId, LVN_KEYDOWN);
  return 0;
}

static int ComboKey(PlatDialog* pDlg, PlatControl& c, int nKey) {
  int n = int(c.items.size());
  int nTo = nKey == PK_UP ? c.nSel - 1 : nKey == PK_DOWN ? c.nSel + 1 : nKey == PK_HOME ? 0 : nKey == PK_END ? n - 1 : -1;
  if (nKey == PK_DOWN && c.nSel < 0) nTo = 0;
  // There is no wrapping: with 3 items and the last chosen, Down gives 3 and is refused. Other
  // keys give -1 and end here too.
  if (nTo < 0 || nTo >= n || nTo == c.nSel) return 1;
  return PlatDlgComboPick(pDlg, c.desc.nId, nTo);
}

int PlatDlgSetFocusItem(PlatDialog* pDlg, int nId) {
  PlatControl* c = PlatDlgItem(pDlg, nId);
  if (!c || !TakesFocus(*c)) return 1;
  pDlg->nFocusCtl = int(c - pDlg->ctl.data());
  return 0;
}

// Answers 0 when no control has the keyboard.
int PlatDlgFocusItem(const PlatDialog* pDlg) {
  if (!PlatDialogAlive(pDlg) || pDlg->nFocusCtl < 0 || pDlg->nFocusCtl >= int(pDlg->ctl.size())) return 0;
  return pDlg->ctl[pDlg->nFocusCtl].desc.nId;
}

// The next control (in template order, round) that takes the keyboard, or with
// bButtons the next button: Tab and Left/Right.
static void MoveFocus(PlatDialog* d, bool bBack, bool bButtons = false) {
  int n = int(d->ctl.size());
  // Without a focus the start is chosen so that the first step lands on control 0 going forward,
  // or on the last one going back.
  int i = d->nFocusCtl >= 0 && d->nFocusCtl < n ? d->nFocusCtl : (bBack ? 0 : n - 1);
  for (int k = 0; k < n; k++) {
    // Adding n - 1 steps back without a negative remainder. The nth step returns to the start, so
    // a lone candidate keeps the focus.
    i = (i + (bBack ? n - 1 : 1)) % n;
    if (bButtons ? d->ctl[i].desc.nKind == CTL_BUTTON : TakesFocus(d->ctl[i])) {
      d->nFocusCtl = i;
      return;
    }
  }
}

int PlatDlgCloseBox(PlatDialog* pDlg) {
  if (!PlatDialogAlive(pDlg)) return 1;
  // Closing is left to the procedure; one that ignores DLG_CLOSE stays open.
  Send(pDlg, DLG_CLOSE, 0, 0);
  return 0;
}

int PlatDlgKey(PlatDialog* pDlg, int nKey, bool bShift) {
  if (!PlatDialogAlive(pDlg)) return 1;
  PlatControl* f = PlatDlgItem(pDlg, PlatDlgFocusItem(pDlg));
  int nKind = f ? f->desc.nKind : -1;
  if (nKind == CTL_COMBO) {
    // Enter and Space open the focused drop-down's list and close it again;
    // Escape closes an open one rather than the dialog.
    bool bToggle = nKey == PK_RETURN || nKey == PK_SPACE || (nKey == PK_ESCAPE && f->bDropped);
    if (bToggle) {
      f->bDropped = !f->bDropped;
      f->bDropChanged = true;
      return 0;
    }
  }
  switch (nKey) {
    case PK_TAB:
      // Leaving the drop-down by Tab closes its list first, so none stays open without the
      // keyboard.
      if (nKind == CTL_COMBO && f->bDropped) {
        f->bDropped = false;
        f->bDropChanged = true;
      }
      MoveFocus(pDlg, bShift);
      return 0;
    case PK_LEFT:
    case PK_RIGHT:
      // Not in a child such as the panel, where the arrows are the game's.
      if (nKind == CTL_BUTTON && !(pDlg->pDesc->nFlags & DLG_CHILD)) {
        MoveFocus(pDlg, nKey == PK_LEFT, true);
        return 0;
      }
      break;
    case PK_ESCAPE: Send(pDlg, DLG_COMMAND, ID_CANCEL, BN_CLICKED); return 0;
    // Enter presses the focused button or activates the selected list row; anything else,
    // including a list with no selection, counts as OK. A drop-down was already dealt with above.
    case PK_RETURN:
      if (nKind == CTL_BUTTON)
        Send(pDlg, DLG_COMMAND, f->desc.nId, BN_CLICKED);
      else if (nKind == CTL_LIST && PlatListNextSelected(pDlg, f->desc.nId, -1) >= 0)
        Send(pDlg, DLG_NOTIFY, f->desc.nId, LVN_ITEMACTIVATE);
      else
        Send(pDlg, DLG_COMMAND, ID_OK, BN_CLICKED);
      return 0;
    case PK_SPACE:
      if (nKind == CTL_BUTTON || nKind == CTL_CHECK) Send(pDlg, DLG_COMMAND, f->desc.nId, BN_CLICKED);
      return 0;
  }
  if (nKind == CTL_LIST) return PlatDlgListKey(pDlg, f->desc.nId, nKey);
  if (nKind == CTL_COMBO) ComboKey(pDlg, *f, nKey);
  return 0;
}

PlatMsg PlatDialogMessage(PlatDialog* pDlg, int nDlgMsg, int nId, int nCode, int nKey) {
  PlatMsg m;
  m.nKind = MSG_DIALOG;
  m.pDialog = pDlg;
  m.nDlgMsg = nDlgMsg;
  m.nDlgId = nId;
  m.nDlgCode = nCode;
  m.nKey = nKey;
  return m;
}

// A dialog message posted by the drawing code, delivered to its dialog.
static int Deliver(const PlatMsg& m) {
  PlatDialog* d = m.pDialog;
  if (!PlatDialogAlive(d)) return 1;
  // A list key goes through PlatDlgListKey so that the selection moves before the procedure hears
  // of the key.
  if (m.nDlgMsg == DLG_NOTIFY && m.nDlgCode == LVN_KEYDOWN) return PlatDlgListKey(d, m.nDlgId, m.nKey);
  Send(d, m.nDlgMsg, m.nDlgId, m.nDlgCode);
  return 0;
}

// True means the message is used up. Key releases are taken without any action.
bool PlatIsDialogMessage(PlatDialog* pDlg, const PlatMsg& m) {
  if (!PlatDialogAlive(pDlg) || m.pDialog != pDlg) return false;
  if (m.nKind == MSG_DIALOG) {
    Deliver(m);
    return true;
  }
  if (m.nKind == MSG_KEYDOWN) {
    if (!m.bAlt) PlatDlgKey(pDlg, m.nKey, m.bShift);  // Alt+Enter and the like are the program's commands
    return true;
  }
  return m.nKind == MSG_KEYUP;
}

int PlatDialogDispatch(const PlatMsg& m) { return m.nKind == MSG_DIALOG ? Deliver(m) : 1; }

int PlatDialogModal(const PlatDialogDesc* pDesc, PlatDlgProc pProc, void* pUser) {
  // Taken before the creation, because DLG_INIT may already move the focus.
  PlatDialog* pPrevFocus = PlatFocusDialog();
  PlatDialog* d = PlatDialogCreate(pDesc, pProc, nullptr, pUser);
  if (!d) {
    return -1;
  }
  d->bModal = true;
  // A procedure may end the dialog during DLG_INIT; it is then never shown, and its result is
  // returned at once.
  if (!d->bEnded) {
    PlatDialogCentre(d, nullptr);
    PlatDialogShow(d, true);
    PlatDialogSetFocus(d);
  }
  std::vector<PlatMsg> held;  // thread messages that must outlive the modal loop
  while (!d->bEnded && PlatDialogAlive(d)) {
    // The box in front keeps the keyboard: the window getting the focus back
    // (at start-up, say) or a click beside the box must not take it away.
    if (PlatFocusDialog() != d) PlatDialogSetFocus(d);
    PlatMsg m;
    if (!PlatPeekMessage(&m)) {
      PlatMsg idle;
      idle.nKind = MSG_ENTERIDLE;
      // With nothing to read, the program gets an idle turn, and the loop sleeps only when
      // PlatDispatch answers nonzero.
      if (PlatDispatch(idle)) PlatSleep(2);
      continue;
    }
    switch (m.nKind) {
      case MSG_CLOSE:  // the main window closed under the box: a quit like any other
        m.nKind = MSG_QUIT;
        [[fallthrough]];
      case MSG_QUIT:
        held.push_back(m);
        // Escape comes first, so the procedure can cancel in its own way and set its own result.
        // If that only closed an open drop-down, the dialog is ended with -1.
        PlatDlgKey(d, PK_ESCAPE);
        if (!d->bEnded) PlatDialogEnd(d, -1);
        break;
      // Posting it back now would hand it straight to this loop again, so it waits until the
      // dialog is gone.
      case MSG_APP: held.push_back(m); break;
      case MSG_KEYDOWN:
      case MSG_KEYUP:
        // Every key is the box's, whatever had the keyboard when it was pressed;
        // the owner is disabled while the box runs.
        m.pDialog = d;
        PlatIsDialogMessage(d, m);
        break;
      case MSG_DIALOG:
        // Messages for other dialogs are dropped while this one runs.
        if (m.pDialog == d) Deliver(m);
        break;
      case MSG_RBUTTONDOWN: break;
      default: PlatDispatch(m);
    }
  }
  // Read before the dialog is destroyed.
  int r = d->nResult;
  PlatDialogDestroy(d);
  // If the earlier dialog was closed meanwhile, no dialog gets the focus.
  PlatDialogSetFocus(pPrevFocus);
  // Posted again in the order of arrival, so the outer loop sees the quit that ended the box.
  for (const PlatMsg& m : held) PlatPost(m);
  return r;
}
