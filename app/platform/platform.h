// platform.h - the windowing, picture, sound and time services the front end
// runs on. One implementation sits on SDL2 + Dear ImGui (platform_sdl.cpp,
// dialog_imgui.cpp); unit tests link a test double of the same functions.
//
// The model is one main window with a procedure, a message queue that never
// blocks, dialogs built from templates (dialog.h), and a handful of device
// objects: an off-screen picture surface that is locked, written and blitted,
// and a looping sound buffer whose play position is read.
//
//   PlatInit();  PlatWindowCreate(bFullScreen, ScrnProc);
//   loop: PlatPeekMessage(&m) ? (PlatIsDialogMessage(d, m) || PlatDispatch(m)) : pace
//   PlatWindowDestroy();  PlatExit();
//
// Every operation returns 0 for success and 1 for failure unless it says more.
#pragma once
#include <cstdint>

#include "morv.h"

// ---- Keys: Windows virtual-key values, so letters are 'A'..'Z' and digits '0'..'9'.
enum : int {
  PK_BACK = 0x08, PK_TAB = 0x09, PK_RETURN = 0x0D, PK_ESCAPE = 0x1B, PK_SPACE = 0x20,
  PK_PRIOR = 0x21, PK_NEXT = 0x22, PK_END = 0x23, PK_HOME = 0x24,  // Page Up, Page Down, End, Home
  PK_LEFT = 0x25, PK_UP = 0x26, PK_RIGHT = 0x27, PK_DOWN = 0x28, PK_DELETE = 0x2E,
  PK_F1 = 0x70, PK_F8 = 0x77, PK_F12 = 0x7B,
};

// ---- Messages.
enum PlatMsgKind : int {
  MSG_NONE = 0,
  MSG_QUIT,       // leave the program (PlatPostQuit)
  MSG_APP,        // private restart message, posted to the thread (no window)
  MSG_PAINT,      // the main window needs repainting
  MSG_SIZE,       // client size changed: nX, nY = width, height
  MSG_SETFOCUS,   // the main window got the keyboard
  MSG_KILLFOCUS,
  MSG_KEYDOWN,    // nKey = PK_ value; bAlt = Alt held (lParam bit 29)
  MSG_KEYUP,
  MSG_RBUTTONDOWN,
  MSG_CLOSE,      // the user asked to close the window
  MSG_DESTROY,    // the window is going away
  MSG_ENTERIDLE,  // a modal dialog waits for input: the owner may work meanwhile
  MSG_DIALOG,     // a dialog notification; routed by PlatIsDialogMessage
};

struct PlatDialog;

struct PlatMsg {
  int nKind = MSG_NONE;
  int nKey = 0;
  bool bAlt = false;
  bool bShift = false;
  int nX = 0, nY = 0;
  PlatDialog* pDialog = nullptr;  // MSG_DIALOG and keys aimed at a dialog
  int nDlgMsg = 0, nDlgId = 0, nDlgCode = 0;
};

using PlatWndProc = int (*)(const PlatMsg& m);

// ---- Start and stop of the whole layer.
int PlatInit();   // 1 when no display could be opened (message boxes go to stderr)
int PlatExit();
bool PlatHasDisplay();
int PlatRaisePriority();  // the thread's priority above normal, where allowed

// ---- Message queue.
bool PlatPeekMessage(PlatMsg* pMsg, bool bRemove = true);  // false when nothing waits
int PlatDispatch(const PlatMsg& m);   // to the main window's procedure (or a dialog)
int PlatDefault(const PlatMsg& m);    // default handling (paint fills the background)
int PlatPostApp();
int PlatPostQuit();
int PlatPost(const PlatMsg& m);
bool PlatIsDialogMessage(PlatDialog* pDlg, const PlatMsg& m);  // true when the dialog took it
int PlatDispatchPaintOnly();  // dispatch waiting paint messages, keep all others queued

// ---- The main window (one at a time).
int PlatWindowCreate(bool bPopup, PlatWndProc pProc);  // title "Quarnel"
int PlatWindowDestroy();                                // sends MSG_DESTROY first
bool PlatWindowExists();
int PlatWindowShow();
int PlatWindowMove(int x, int y, int w, int h);  // outer rectangle, frame included
int PlatWindowSetTitle(const char* szTitle);
int PlatWindowSetIcon(const u32* pPixels, int nWidth, int nHeight);  // rows from the top, 0xAARRGGBB
const char* PlatWindowTitle();
int PlatClientSize(int* pnW, int* pnH);
int PlatClientOrigin(int* pnX, int* pnY);  // screen position of the client's top-left
int PlatInvalidate();  // the next pump delivers MSG_PAINT
int PlatUpdate();      // deliver a waiting paint at once
int PlatValidate();
bool PlatMainActive();  // the main window (or a child of it) has the keyboard

struct PlatRect { int left, top, right, bottom; };
int PlatWorkArea(PlatRect* pRect);
// Frame sizes: horizontal and vertical border, caption height.
int PlatFrameMetrics(int* pnCxFrame, int* pnCyFrame, int* pnCyCaption);
int PlatShowCursor(bool bShow);  // returns the new display count
bool PlatKeyDown(int nKey);      // asynchronous key state of a PK_ key
// Keyboard state indexed by SDL scan code (SDL_Scancode numbering), nCount entries.
const u8* PlatKeyboardState(int* pnCount);

// ---- Message boxes.
constexpr int MB_OK = 0, MB_YESNO = 1;
constexpr int MB_ICONERROR = 0x10, MB_ICONWARNING = 0x30, MB_DEFBUTTON2 = 0x100;
constexpr int ID_OK = 1, ID_CANCEL = 2, ID_YES = 6, ID_NO = 7;
// Shows a box and returns the ID_ value of the answer. With a main window the box
// is a modal dialog of our own in it (PlatDialogMessageBox, dialog.h), so the
// window's procedure keeps getting MSG_ENTERIDLE meanwhile; before there is a
// window, the system's box; without a display, standard error (OK, or No).
int PlatMessageBox(const char* szText, const char* szCaption, int nFlags);

// ---- Time.
u32 PlatTime();  // milliseconds, wrapping at 32 bits
void PlatSleep(int nMs);

// ---- Picture: the primary (window or display) and off-screen surfaces.
// Depth of the picture format: 8 grey, 15 (5-5-5), 16 (5-6-5), 24 (8-8-8 in
// three bytes), 32 (8-8-8 in four), little-endian values.
struct PlatSurface;
int PlatDisplayMode(int nWidth, int nHeight, int nDepth, int nRefresh);  // full screen only
int PlatDisplayModeRestore();
int PlatExclusive(bool bOn);    // the window covers the whole display
int PlatFlipping(bool bOn);     // present in step with the display (the triple buffer); 1 when impossible
bool PlatCanStretch();          // the device scales pictures in hardware
int PlatPrimaryDepth(int* pnBits, u32* pnGreenMask);  // format of the primary
bool PlatPrimaryLost();      // the render target was reset
int PlatPrimaryRestore();
PlatSurface* PlatSurfaceCreate(int nWidth, int nHeight, int nDepth, bool bSysMemory);
void PlatSurfaceRelease(PlatSurface* p);
u8* PlatSurfaceLock(PlatSurface* p, int* pnPitch);  // null when it cannot be locked
void PlatSurfaceUnlock(PlatSurface* p);
bool PlatSurfaceLost(PlatSurface* p);
int PlatSurfaceRestore(PlatSurface* p);
int PlatSurfaceClear(PlatSurface* p);
// Shows the whole surface scaled into rectangle r of the client area; null clears.
int PlatBlit(PlatSurface* p, const PlatRect& r);
int PlatClearScreen();

// ---- Sound: one looping buffer of nBytes, 16-bit stereo at nRate.
int PlatAudioOpen(int nRate, int nBytes);
int PlatAudioClose();
int PlatAudioPlay();
int PlatAudioStop();
u32 PlatAudioPosition();  // play position in bytes, 0 .. nBytes - 1
// Copies nBytes into the buffer at nOffset as one piece the player never sees half-done.
int PlatAudioWrite(u32 nOffset, const void* pData, u32 nBytes);
int PlatAudioClearBuffer();
// False when the device does not play in real time (SDL's dummy and disk drivers).
bool PlatAudioKeepsTime();
// True when no sound device could be opened and a silent stand-in plays instead.
bool PlatAudioSilent();

// ---- Notices: one short line of text over the picture, drawn with the window's
// dialogs (never into the picture surface); null or "" takes it away.
int PlatNotice(const char* szText);
