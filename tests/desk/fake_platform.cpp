// The test double of platform.h (see fake_platform.h).
#include "fake_platform.h"

#include <algorithm>
#include <cstring>

#include "platform/dialog.h"

// The one state shared by the functions below: tests write its fields to steer them and read the
// fields to see what was asked.
FakePlat fake;

void FakeReset() {
  for (FakeSurface* s : fake.surfaces) delete s;
  // Queued messages, scripted keys and the window procedure go too, with no MSG_DESTROY sent, and
  // the clock is back at 1000.
  fake = FakePlat{};
}

int PlatInit() { return fake.bDisplay ? 0 : 1; }
int PlatExit() { return 0; }
bool PlatHasDisplay() { return fake.bDisplay; }
int PlatRaisePriority() { return 0; }

// The user's next key while a modal dialog is open, when it is time for it;
// as on the desktop, it is addressed to the dialog that has the keyboard.
static void UserKey() {
  const auto& all = PlatDialogList();
  bool bModal = std::any_of(all.begin(), all.end(), [](const PlatDialog* d) { return d->bModal; });
  // Peeks count only while a key is waiting and a modal dialog is open. With nPeeksPerKey at 3,
  // two calls return here and the third delivers the key.
  if (fake.userKeys.empty() || !bModal || ++fake.nPeeks < fake.nPeeksPerKey) return;
  PlatDialog* d = PlatFocusDialog();
  fake.nPeeks = 0;
  PlatMsg m;
  m.nKind = MSG_KEYDOWN;
  m.nKey = fake.userKeys.front().nKey;
  m.bShift = fake.userKeys.front().bShift;
  m.pDialog = d;
  fake.userKeys.pop_front();
  fake.queue.push_back(m);
}

bool PlatPeekMessage(PlatMsg* pMsg, bool bRemove) {
  PlatDialogCollect();
  // Scripted keys wait until posted messages are used up; a key pushed here is returned by this
  // same call.
  if (fake.queue.empty()) UserKey();
  if (fake.queue.empty()) return false;
  if (pMsg) *pMsg = fake.queue.front();
  if (bRemove) fake.queue.pop_front();
  return true;
}
int PlatDispatch(const PlatMsg& m) {
  if (m.nKind == MSG_DIALOG) return PlatDialogDispatch(m);
  // With no procedure to call, MSG_ENTERIDLE answers 1 and other kinds 0. Dialog messages have
  // already gone their way above, so they need no window.
  if (!fake.bWindow || !fake.pProc) return m.nKind == MSG_ENTERIDLE ? 1 : 0;
  return fake.pProc(m);
}
int PlatDefault(const PlatMsg&) { return 0; }
int PlatPostApp() {
  PlatMsg m;
  m.nKind = MSG_APP;
  fake.queue.push_back(m);
  return 0;
}
int PlatPostQuit() {
  PlatMsg m;
  m.nKind = MSG_QUIT;
  fake.queue.push_back(m);
  return 0;
}
int PlatPost(const PlatMsg& m) {
  fake.queue.push_back(m);
  return 0;
}
int PlatDispatchPaintOnly() { return 0; }

int PlatWindowCreate(bool, PlatWndProc pProc) {
  if (fake.bFailWindow || fake.bWindow) return 1;
  fake.bWindow = true;
  fake.pProc = pProc;
  fake.sTitle = "Quarnel";
  return 0;
}
int PlatWindowDestroy() {
  if (!fake.bWindow) return 1;
  PlatMsg m;
  m.nKind = MSG_DESTROY;
  // Called directly, not through the queue, and before bWindow is cleared, so the procedure still
  // finds its window existing.
  if (fake.pProc) fake.pProc(m);
  fake.bWindow = false;
  fake.pProc = nullptr;
  return 0;
}
bool PlatWindowExists() { return fake.bWindow; }
int PlatWindowShow() { return fake.bWindow ? 0 : 1; }
int PlatWindowMove(int x, int y, int w, int h) {
  if (!fake.bWindow) return 1;
  // Stored as edges, not sizes: x 46 with w 908 gives right 954, so tests subtract to get the
  // width back.
  fake.moved = {x, y, x + w, y + h};
  return 0;
}
int PlatWindowSetTitle(const char* sz) {
  fake.sTitle = sz ? sz : "";
  return 0;
}
const char* PlatWindowTitle() { return fake.sTitle.c_str(); }
int PlatWindowSetIcon(const u32* pPixels, int nWidth, int nHeight) {
  if (!fake.bWindow || !pPixels) return 1;
  fake.icon.assign(pPixels, pPixels + size_t(nWidth) * nHeight);
  fake.nIconW = nWidth;
  return 0;
}
int PlatClientSize(int* w, int* h) {
  *w = fake.nClientW;
  *h = fake.nClientH;
  return 0;
}
int PlatClientOrigin(int* x, int* y) {
  *x = fake.nOriginX;
  *y = fake.nOriginY;
  return 0;
}
int PlatInvalidate() {
  fake.nInvalidated++;
  return 0;
}
int PlatUpdate() { return 0; }
int PlatValidate() { return 0; }
// An active dialog makes the main window inactive, whatever bMainActive says.
bool PlatMainActive() { return fake.bMainActive && !PlatActiveDialog(); }
int PlatWorkArea(PlatRect* p) {
  *p = fake.work;
  return 0;
}
int PlatFrameMetrics(int* cx, int* cy, int* cap) {
  *cx = fake.nCxFrame;
  *cy = fake.nCyFrame;
  *cap = fake.nCyCaption;
  return 0;
}
// A running count, not a flag: each hide needs its own show to get back to the same value.
int PlatShowCursor(bool bShow) { return fake.nCursor += bShow ? 1 : -1; }
bool PlatKeyDown(int nKey) { return nKey >= 0 && nKey < 256 && fake.keys[nKey]; }
const u8* PlatKeyboardState(int* pnCount) {
  static u8 none[512];
  *pnCount = 512;
  return none;
}

int PlatMessageBox(const char* szText, const char* szCaption, int nFlags) {
  // Recorded before it is answered, in both modes; null becomes "" because a std::string cannot be
  // built from null.
  fake.boxes.push_back({szText ? szText : "", szCaption ? szCaption : "", nFlags});
  // A real modal dialog needs the window and is answered by userKeys. Otherwise the answer comes
  // at once: nBoxAnswer for a yes/no box, ID_OK for the rest.
  if (fake.bOwnBoxes && fake.bWindow) return PlatDialogMessageBox(szText, szCaption, nFlags);
  return (nFlags & MB_YESNO) ? fake.nBoxAnswer : ID_OK;
}

u32 PlatTime() { return fake.nTime; }
void PlatSleep(int nMs) {
  fake.nSleeps++;
  // Sleeping moves the clock instead of waiting, so a loop that sleeps until a given time ends
  // without real delay.
  fake.nTime += u32(nMs);
}

int PlatDisplayMode(int, int, int nDepth, int) {
  if (fake.bModeFails) return 1;
  fake.nModeSet = nDepth;
  return 0;
}
int PlatDisplayModeRestore() {
  fake.nModeSet = 0;
  return 0;
}
int PlatExclusive(bool) { return 0; }
int PlatFlipping(bool) { return 0; }
bool PlatCanStretch() { return true; }
int PlatPrimaryDepth(int* pnBits, u32* pnGreen) {
  *pnBits = fake.nPrimaryBits;
  *pnGreen = fake.nPrimaryGreen;
  return 0;
}
bool PlatPrimaryLost() { return fake.bPrimaryLost; }
int PlatPrimaryRestore() {
  fake.bPrimaryLost = false;
  return 0;
}

struct PlatSurface : FakeSurface {};

PlatSurface* PlatSurfaceCreate(int w, int h, int depth, bool) {
  auto* s = new PlatSurface;
  s->w = w;
  s->h = h;
  s->depth = depth;
  // Bits round up to whole bytes: depth 15 gives 22 / 8 = 2, depth 24 gives 3. PlatSurfaceLock
  // must work out its pitch the same way.
  s->mem.assign(size_t(w) * h * ((depth + 7) / 8), 0xAA);  // not zero: clearing must be seen
  fake.surfaces.push_back(s);
  return s;
}
void PlatSurfaceRelease(PlatSurface* s) {
  auto it = std::find(fake.surfaces.begin(), fake.surfaces.end(), s);
  // Null or a surface no longer on the list is ignored, so nothing is deleted twice.
  if (it == fake.surfaces.end()) return;
  fake.surfaces.erase(it);
  delete s;
}
u8* PlatSurfaceLock(PlatSurface* s, int* pnPitch) {
  // A lost surface stays unlockable until PlatSurfaceRestore; on failure the pitch is left unset.
  if (!s || s->bLost) return nullptr;
  *pnPitch = s->w * ((s->depth + 7) / 8);
  return s->mem.data();
}
void PlatSurfaceUnlock(PlatSurface*) {}
bool PlatSurfaceLost(PlatSurface* s) { return s && s->bLost; }
int PlatSurfaceRestore(PlatSurface* s) {
  if (!s) return 1;
  s->bLost = false;
  return 0;
}
int PlatSurfaceClear(PlatSurface* s) {
  if (!s) return 1;
  std::fill(s->mem.begin(), s->mem.end(), 0);
  return 0;
}
int PlatBlit(PlatSurface*, const PlatRect& r) {
  fake.nBlits++;
  fake.blitRect = r;
  return 0;
}
int PlatClearScreen() { return 0; }

int PlatAudioOpen(int, int nBytes) {
  if (fake.bAudioFails || nBytes <= 0) return 1;
  fake.bAudioOpen = true;
  // Filled with a non-zero byte so that a test can tell whether the buffer was really silenced.
  fake.audio.assign(size_t(nBytes), 0x55);
  return 0;
}
int PlatAudioClose() {
  fake.bAudioOpen = fake.bAudioPlaying = false;
  fake.audio.clear();
  return 0;
}
int PlatAudioPlay() {
  if (!fake.bAudioOpen) return 1;
  fake.bAudioPlaying = true;
  return 0;
}
int PlatAudioStop() {
  fake.bAudioPlaying = false;
  return 0;
}
u32 PlatAudioPosition() { return fake.nAudioPos; }
int PlatAudioWrite(u32 nOffset, const void* pData, u32 nBytes) {
  // Subtracting avoids a sum that could wrap. In 8832 bytes, offset 7360 leaves room for 1472; one
  // byte more is refused, not wrapped to the start, and not logged in writes.
  if (!fake.bAudioOpen || nOffset > fake.audio.size() || nBytes > fake.audio.size() - nOffset) return 1;
  std::memcpy(fake.audio.data() + nOffset, pData, nBytes);
  fake.writes.push_back({nOffset, nBytes});
  return 0;
}
int PlatAudioClearBuffer() {
  if (!fake.bAudioOpen) return 1;
  std::fill(fake.audio.begin(), fake.audio.end(), 0);
  return 0;
}
bool PlatAudioKeepsTime() { return fake.bAudioRealTime; }
bool PlatAudioSilent() { return fake.bAudioSilent; }
int PlatNotice(const char* sz) {
  fake.sNotice = sz ? sz : "";
  // An empty text clears sNotice but is not added to the history.
  if (sz && *sz) fake.notices.push_back(sz);
  return 0;
}
