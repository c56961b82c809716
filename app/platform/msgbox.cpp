// The message box as one of our own modal dialogs: it is drawn in the main
// window like every other dialog, and its modal loop lets the window's owner
// go on working (MSG_ENTERIDLE) while it waits for an answer.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/dialog.h"

namespace {

// Dialog units: margins, the text's width limits, one line of text, a button.
constexpr int MARGIN = 7, TEXT_MIN_W = 110, TEXT_MAX_W = 280, LINE_H = 9, BUTTON_W = 50, BUTTON_H = 14, GAP = 4;
constexpr int CAPTION_H = 18;  // pixels: a dialog's caption bar, at most
// Width of an average character of the dialogs' face (a little over its mean,
// so that an estimated line is never longer than the drawn one).
constexpr int CHAR_W_NUM = 9, CHAR_W_DEN = 2;

struct Box {
  int nFlags;
  int nCancel;  // the answer of Escape and the close box
};

int BoxProc(PlatDialog* d, int nMsg, int nId, int nCode) {
  const Box* b = static_cast<const Box*>(d->pUser);
  switch (nMsg) {
    case DLG_INIT: {
      bool bYesNo = b->nFlags & MB_YESNO;
      PlatDlgSetFocusItem(d, !bYesNo ? ID_OK : (b->nFlags & MB_DEFBUTTON2) ? ID_NO : ID_YES);
      return 0;
    }
    case DLG_COMMAND:
      if (nCode != BN_CLICKED) return 0;
      if (nId == ID_OK || nId == ID_YES || nId == ID_NO) PlatDialogEnd(d, nId);
      if (nId == ID_CANCEL) PlatDialogEnd(d, b->nCancel);
      return 0;
    case DLG_CLOSE: PlatDialogEnd(d, b->nCancel); return 0;
  }
  return 0;
}

// Estimated lines of the text wrapped at nWidth dialog units; a final newline ends the last line.
int TextLines(const char* sz, int nWidth) {
  int nPerLine = std::max(1, nWidth * CHAR_W_DEN / CHAR_W_NUM);
  int nLines = 0;
  for (const char* p = sz; *p;) {
    const char* e = std::strchr(p, '\n');
    int n = int(e ? e - p : std::strlen(p));
    nLines += std::max(1, (n + nPerLine - 1) / nPerLine);
    p += e ? n + 1 : n;
  }
  return std::max(1, nLines);
}

int LongestLine(const char* sz) {
  int nMax = 0;
  for (const char* p = sz;;) {
    const char* e = std::strchr(p, '\n');
    nMax = std::max(nMax, int(e ? e - p : std::strlen(p)));
    if (!e) return nMax;
    p = e + 1;
  }
}

}  // namespace

int PlatDialogMessageBox(const char* szText, const char* szCaption, int nFlags) {
  if (!szText) szText = "";
  bool bYesNo = nFlags & MB_YESNO;
  int nButtons = bYesNo ? 2 : 1;
  int nTextW = std::clamp(LongestLine(szText) * CHAR_W_NUM / CHAR_W_DEN + 1, TEXT_MIN_W, TEXT_MAX_W);
  int nTextH = TextLines(szText, nTextW) * LINE_H;
  // A long text scrolls in a box that fits the window, caption bar included.
  int nClientW = 0, nClientH = 0;
  PlatClientSize(&nClientW, &nClientH);
  int nMaxTextH = (nClientH - 2 * CAPTION_H) * 8 / 13 - 3 * MARGIN - BUTTON_H;
  if (nMaxTextH >= 2 * LINE_H) nTextH = std::min(nTextH, nMaxTextH);
  int w = std::max(nTextW, nButtons * BUTTON_W + (nButtons - 1) * GAP) + 2 * MARGIN;
  int y = MARGIN + nTextH + MARGIN;
  int h = y + BUTTON_H + MARGIN;
  int x = w - MARGIN - BUTTON_W;  // buttons from the right
  const PlatCtlDesc ok[] = {
      {.nId = -1, .nKind = CTL_LABEL, .szText = szText, .x = MARGIN, .y = MARGIN, .w = nTextW, .h = nTextH},
      {.nId = ID_OK, .nKind = CTL_BUTTON, .szText = "OK", .x = x, .y = y, .w = BUTTON_W, .h = BUTTON_H},
  };
  const PlatCtlDesc yesNo[] = {
      {.nId = -1, .nKind = CTL_LABEL, .szText = szText, .x = MARGIN, .y = MARGIN, .w = nTextW, .h = nTextH},
      {.nId = ID_YES, .nKind = CTL_BUTTON, .szText = "Yes", .x = x - GAP - BUTTON_W, .y = y, .w = BUTTON_W,
       .h = BUTTON_H},
      {.nId = ID_NO, .nKind = CTL_BUTTON, .szText = "No", .x = x, .y = y, .w = BUTTON_W, .h = BUTTON_H},
  };
  // As the system's boxes: a Yes/No question has no close box and must be answered.
  const PlatDialogDesc desc = {.szCaption = szCaption ? szCaption : "", .w = w, .h = h,
                               .nFlags = bYesNo ? DLG_NOCLOSE : 0, .pCtl = bYesNo ? yesNo : ok,
                               .nCtlCount = bYesNo ? int(std::size(yesNo)) : int(std::size(ok))};
  Box box{nFlags, bYesNo ? ID_NO : ID_OK};
  int r = PlatDialogModal(&desc, BoxProc, &box);
  return r == ID_OK || r == ID_YES || r == ID_NO ? r : box.nCancel;
}
