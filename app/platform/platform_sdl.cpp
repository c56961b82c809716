// The platform services on SDL2: window and message queue, message boxes,
// screen metrics, time, picture surfaces on an SDL renderer, and the looping
// sound buffer on an SDL audio device.
#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/gui.h"
#include "platform/platform.h"
#ifdef QUARNEL_X11
#include "platform/window_x11.h"
#endif

// Runs the front end's one window, its message queue, its pictures and its looping sound on SDL2.
// SDL events become PlatMsg entries in a queue that PlatPeekMessage hands out and PlatDispatch
// passes to the window's procedure, while painting is only a flag. A picture is written into plain
// memory, marked stale on unlock, and copied to a texture when Present draws it under the dialogs.
// Surfaces need the renderer, so PlatInit and PlatWindowCreate come first. The sound buffer is
// shared with SDL's audio thread under the device lock.
static bool bVideo = false;  // SDL video is up: there is a display
static SDL_Window* pWindow = nullptr;
static SDL_Renderer* pRenderer = nullptr;
static bool bSoftRenderer = false;  // SDL draws with the CPU: scaling is ours
static PlatWndProc pWndProc = nullptr;
static std::string sTitle;
static std::deque<PlatMsg> queue;
// A flag instead of a queue entry, so several invalidations before the next pump merge into one
// MSG_PAINT.
static bool bPaintPending = false;
// Together these tell PlatDefault whether the procedure already presented a frame during the
// current MSG_PAINT.
static bool bInPaint = false, bPaintPresented = false;
static bool bPrimaryLost = false;
static u32 tLastPresent = 0;
// Works as a counter: the cursor shows while it is 0 or more, so two hides need two shows.
static int nCursorCount = 0;
static int nModeDepth = 0;  // depth of a display mode we set, 0 = none

// The pixels in mem are the master copy and outlive the textures, which can be rebuilt from them
// after a device reset or in a new window. While bLost is set, PlatSurfaceLock refuses access
// until PlatSurfaceRestore has made a texture again.
struct PlatSurface {
  SDL_Texture* pTex = nullptr;
  int nWidth = 0, nHeight = 0, nDepth = 0;
  int nPitch = 0;
  std::vector<u8> mem;   // the surface's pixels; the texture is its copy on the device
  std::vector<u32> grey; // 8-bit surfaces go to the device as 32-bit grey
  bool bLost = false;
  // Whole-number zooms, made here when SDL would otherwise stretch pixel by pixel.
  SDL_Texture* pBig = nullptr;
  // The zoom factors pBig was made for; other factors need a new texture.
  int nBigX = 0, nBigY = 0;
  // Two separate flags, because a frame refreshes only the texture it shows; the other stays stale
  // until it is needed.
  bool bBigStale = true;
  bool bTexStale = true;
};
// Live surfaces are registered here so that a device reset or the window's end can mark them lost.
static std::vector<PlatSurface*> surfaces;
static PlatSurface* pShown = nullptr;  // the picture the window presents
static SDL_Rect shownRect{};

// SIGTERM, SIGINT and SIGHUP are a quit like any other, wherever the program
// is (a modal loop ends on MSG_QUIT and passes it on). A second one of them
// ends the program at once, as it would without us.
static volatile std::sig_atomic_t nSignalled = 0;
static void OnQuitSignal(int) { nSignalled = 1; }

static void CatchQuitSignals() {
  struct sigaction sa{};
  sa.sa_handler = OnQuitSignal;
  sa.sa_flags = SA_RESETHAND;
  sigemptyset(&sa.sa_mask);
  for (int nSignal : {SIGTERM, SIGINT, SIGHUP}) sigaction(nSignal, &sa, nullptr);
}

int PlatInit() {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // ours below reach the modal loops too
  CatchQuitSignals();
  SDL_Init(SDL_INIT_TIMER | SDL_INIT_EVENTS);
  bVideo = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  SDL_InitSubSystem(SDL_INIT_JOYSTICK);
  return bVideo ? 0 : 1;
}

int PlatExit() {
  // Sound stops first, then the window goes while SDL is still up, since its textures and renderer
  // must be destroyed before SDL_Quit.
  PlatAudioClose();
  PlatWindowDestroy();
  SDL_Quit();
  bVideo = false;
  return 0;
}

bool PlatHasDisplay() { return bVideo; }

int PlatRaisePriority() { return SDL_SetThreadPriority(SDL_THREAD_PRIORITY_HIGH) ? 1 : 0; }

// ---- Messages

static int TranslateKey(SDL_Keycode k) {
  // Letters, digits and function keys are consecutive in both numberings, so an offset converts
  // them: SDLK_c is 2 past SDLK_a and gives 'A' + 2 = 'C'. The rest go through the table; a key in
  // neither gives 0, and TranslateEvent drops it.
  if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
  if (k >= SDLK_F1 && k <= SDLK_F12) return PK_F1 + (k - SDLK_F1);
  static const struct { SDL_Keycode sdl; int pk; } keys[] = {
      {SDLK_BACKSPACE, PK_BACK}, {SDLK_TAB, PK_TAB},     {SDLK_RETURN, PK_RETURN}, {SDLK_KP_ENTER, PK_RETURN},
      {SDLK_ESCAPE, PK_ESCAPE},  {SDLK_SPACE, PK_SPACE}, {SDLK_LEFT, PK_LEFT},     {SDLK_UP, PK_UP},
      {SDLK_RIGHT, PK_RIGHT},    {SDLK_DOWN, PK_DOWN},   {SDLK_DELETE, PK_DELETE},
      {SDLK_PAGEUP, PK_PRIOR},   {SDLK_PAGEDOWN, PK_NEXT}, {SDLK_HOME, PK_HOME},    {SDLK_END, PK_END},
  };
  for (auto& e : keys)
    if (e.sdl == k) return e.pk;
  return 0;
}

// The reverse direction for PlatKeyDown, but to a key's physical position, where TranslateKey goes
// by the symbol of the keyboard layout.
static SDL_Scancode ScancodeOf(int nKey) {
  if (nKey >= 'A' && nKey <= 'Z') return SDL_Scancode(SDL_SCANCODE_A + (nKey - 'A'));
  if (nKey >= '1' && nKey <= '9') return SDL_Scancode(SDL_SCANCODE_1 + (nKey - '1'));
  // SDL's scan codes run 1 to 9 and then 0, so '0' can't share the offset above.
  if (nKey == '0') return SDL_SCANCODE_0;
  if (nKey >= PK_F1 && nKey <= PK_F12) return SDL_Scancode(SDL_SCANCODE_F1 + (nKey - PK_F1));
  static const struct { int pk; SDL_Scancode sc; } keys[] = {
      {PK_BACK, SDL_SCANCODE_BACKSPACE}, {PK_TAB, SDL_SCANCODE_TAB},   {PK_RETURN, SDL_SCANCODE_RETURN},
      {PK_ESCAPE, SDL_SCANCODE_ESCAPE},  {PK_SPACE, SDL_SCANCODE_SPACE}, {PK_LEFT, SDL_SCANCODE_LEFT},
      {PK_UP, SDL_SCANCODE_UP},          {PK_RIGHT, SDL_SCANCODE_RIGHT}, {PK_DOWN, SDL_SCANCODE_DOWN},
      {PK_DELETE, SDL_SCANCODE_DELETE},  {PK_PRIOR, SDL_SCANCODE_PAGEUP}, {PK_NEXT, SDL_SCANCODE_PAGEDOWN},
      {PK_HOME, SDL_SCANCODE_HOME},      {PK_END, SDL_SCANCODE_END},
  };
  for (auto& e : keys)
    if (e.pk == nKey) return e.sc;
  return SDL_SCANCODE_UNKNOWN;
}

static void Push(int nKind) {
  PlatMsg m;
  m.nKind = nKind;
  queue.push_back(m);
}

static void Present();

static void TranslateEvent(const SDL_Event& e) {
  // The dialogs get to see the event first, whether or not it also becomes a message.
  bool bGui = PlatGuiEvent(&e);
  switch (e.type) {
    case SDL_QUIT: Push(MSG_CLOSE); break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: Push(MSG_CLOSE); break;
        case SDL_WINDOWEVENT_EXPOSED: bPaintPending = true; break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
          PlatMsg m;
          m.nKind = MSG_SIZE;
          m.nX = e.window.data1;
          m.nY = e.window.data2;
          queue.push_back(m);
          // A new size also needs a repaint. MSG_SIZE is queued, so the procedure learns the size
          // before PlatPeekMessage offers the paint.
          bPaintPending = true;
          break;
        }
        case SDL_WINDOWEVENT_FOCUS_GAINED: Push(MSG_SETFOCUS); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: Push(MSG_KILLFOCUS); break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      PlatMsg m;
      m.nKind = e.type == SDL_KEYDOWN ? MSG_KEYDOWN : MSG_KEYUP;
      m.nKey = TranslateKey(e.key.keysym.sym);
      m.bAlt = (e.key.keysym.mod & KMOD_ALT) != 0;
      m.bShift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
      // The receiving dialog is fixed now, so a focus change before the message is dispatched
      // doesn't redirect the key.
      m.pDialog = PlatFocusDialog();
      if (m.nKey) queue.push_back(m);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
      // A click is withheld when ImGui both looked at it and wants the mouse. Otherwise a right
      // click becomes a message, and a left click outside the dialogs takes the keyboard back from
      // them.
      if (!bGui || !PlatGuiWantsMouse()) {
        if (e.button.button == SDL_BUTTON_RIGHT) Push(MSG_RBUTTONDOWN);
        if (e.button.button == SDL_BUTTON_LEFT && !PlatGuiWantsMouse()) PlatDialogSetFocus(nullptr);
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      // The textures' contents may be gone. The pixels in memory are not touched, so
      // PlatSurfaceRestore can bring each picture back.
      bPrimaryLost = true;
      for (PlatSurface* s : surfaces) s->bLost = true;
      break;
  }
}

bool PlatPeekMessage(PlatMsg* pMsg, bool bRemove) {
  PlatDialogCollect();
  SDL_Event e;
  while (SDL_PollEvent(&e)) TranslateEvent(e);
#ifdef QUARNEL_X11
  // Destroyed by another client: a quit, which also ends any modal loop.
  if (X11WindowGone()) Push(MSG_QUIT);
#endif
  if (nSignalled == 1) {
    nSignalled = 2;  // one quit per signal
    Push(MSG_QUIT);
  }
  // Dialogs need drawing even when no picture comes (no game, or paused).
  if (pRenderer && PlatGuiActive() && SDL_GetTicks() - tLastPresent > 20) Present();
  if (queue.empty() && bPaintPending && pWindow) {
    if (!bRemove) {
      if (pMsg) pMsg->nKind = MSG_PAINT;
      return true;
    }
    bPaintPending = false;
    *pMsg = PlatMsg{};
    pMsg->nKind = MSG_PAINT;
    return true;
  }
  if (queue.empty()) return false;
  if (pMsg) *pMsg = queue.front();
  if (bRemove) queue.pop_front();
  return true;
}

int PlatDispatch(const PlatMsg& m) {
  if (m.nKind == MSG_DIALOG) return PlatDialogDispatch(m);
  // Dialog messages were routed above and need no window. Without one, MSG_ENTERIDLE gets 1 and
  // the other kinds 0.
  if (!pWndProc || !pWindow) return m.nKind == MSG_ENTERIDLE ? 1 : 0;
  if (m.nKind == MSG_PAINT) {
    bInPaint = true;
    // Reset before the procedure runs; Present sets it when the procedure blits or clears during
    // this paint.
    bPaintPresented = false;
    int r = pWndProc(m);
    bInPaint = false;
    return r;
  }
  return pWndProc(m);
}

int PlatDefault(const PlatMsg& m) {
  // A procedure that blits and then calls PlatDefault shows one frame, not two. One that only
  // calls PlatDefault still gets the last picture and the dialogs redrawn.
  if (m.nKind == MSG_PAINT && !bPaintPresented) Present();
  return 0;
}

int PlatPost(const PlatMsg& m) {
  queue.push_back(m);
  return 0;
}
int PlatPostApp() {
  Push(MSG_APP);
  return 0;
}
int PlatPostQuit() {
  Push(MSG_QUIT);
  return 0;
}

int PlatDispatchPaintOnly() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) TranslateEvent(e);
  // Unlike PlatPeekMessage, this paints even while other messages wait. Events read above have
  // joined the queue and keep their order.
  if (bPaintPending && pWindow) {
    bPaintPending = false;
    PlatMsg m;
    m.nKind = MSG_PAINT;
    PlatDispatch(m);
  }
  return 0;
}

// ---- The window

// A GL renderer drawn by the CPU (Mesa's llvmpipe, as under Xvfb) costs far more
// than SDL's own software renderer writing straight into the window.
static bool SoftwareGl(SDL_Renderer* r) {
  SDL_RendererInfo info{};
  // Comparing six characters also accepts the OpenGL ES drivers, whose names begin the same way.
  if (SDL_GetRendererInfo(r, &info) || std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned);
  // Looked up at run time, so the program needn't link to GL. The call relies on the GL context of
  // the renderer just created being current.
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const char* name = get ? reinterpret_cast<const char*>(get(0x1F01)) : nullptr;  // GL_RENDERER
  return name && (std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe") || std::strstr(name, "Software"));
}

int PlatWindowCreate(bool bPopup, PlatWndProc pProc) {
  // Only one window can exist; a second call fails and leaves the first untouched.
  if (!bVideo || pWindow) return 1;
  Uint32 flags = SDL_WINDOW_HIDDEN | (bPopup ? SDL_WINDOW_BORDERLESS : SDL_WINDOW_RESIZABLE);
  pWindow = SDL_CreateWindow("Quarnel", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 320, 224, flags);
  if (!pWindow) return 1;
  pRenderer = SDL_CreateRenderer(pWindow, -1, SDL_RENDERER_ACCELERATED);
  // A driver named in the environment is kept, even when it draws GL with the CPU.
  if (pRenderer && !SDL_getenv("SDL_RENDER_DRIVER") && SoftwareGl(pRenderer)) {
    SDL_DestroyRenderer(pRenderer);
    pRenderer = nullptr;
  }
  if (!pRenderer) {
    // Keeps SDL from sending the software renderer's window surface through a 3D texture, which
    // would bring back the cost just avoided. It has to be set before that renderer is made.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    pRenderer = SDL_CreateRenderer(pWindow, -1, SDL_RENDERER_SOFTWARE);
  }
  SDL_RendererInfo info{};
  // Asks the renderer actually obtained, because the first attempt can also yield a software one.
  bSoftRenderer = pRenderer && SDL_GetRendererInfo(pRenderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  // Undoing the window keeps pWindow and pRenderer both set or both null between calls, and lets
  // the caller try again.
  if (!pRenderer) {
    SDL_DestroyWindow(pWindow);
    pWindow = nullptr;
    return 1;
  }
#ifdef QUARNEL_X11
  X11WatchWindow(pWindow);
#endif
  sTitle = "Quarnel";
  pWndProc = pProc;
  bPrimaryLost = false;
  PlatGuiInit(pWindow, pRenderer);
  return 0;
}

int PlatWindowDestroy() {
  if (!pWindow) return 1;
  // The procedure hears of the end while window, renderer and surfaces still work, so it can
  // release its own things here.
  if (pWndProc) {
    PlatMsg m;
    m.nKind = MSG_DESTROY;
    pWndProc(m);
  }
  // Textures belong to the renderer and go before it. The PlatSurface objects stay with their
  // holders, marked lost, and can be restored once a new window exists.
  for (PlatSurface* s : surfaces) {
    if (s->pTex) SDL_DestroyTexture(s->pTex);
    if (s->pBig) SDL_DestroyTexture(s->pBig);
    s->pTex = s->pBig = nullptr;
    s->bLost = true;
  }
  pShown = nullptr;
  PlatGuiExit();
  SDL_DestroyRenderer(pRenderer);
  SDL_DestroyWindow(pWindow);
#ifdef QUARNEL_X11
  X11WindowClosed();
#endif
  pRenderer = nullptr;
  pWindow = nullptr;
  pWndProc = nullptr;
  nModeDepth = 0;
  // Messages for the old window die with it; thread messages stay.
  std::erase_if(queue, [](const PlatMsg& m) { return m.nKind != MSG_APP && m.nKind != MSG_QUIT; });
  bPaintPending = false;
  return 0;
}

bool PlatWindowExists() { return pWindow != nullptr; }

int PlatWindowShow() {
  if (!pWindow) return 1;
  SDL_ShowWindow(pWindow);
  SDL_RaiseWindow(pWindow);
  bPaintPending = true;
  return 0;
}

static void Borders(int* l, int* t, int* r, int* b) {
  *l = *t = *r = *b = 0;
  // SDL's order is top, left, bottom, right, unlike this function's. On failure the sizes are
  // zeroed again, so callers then treat the window as frameless.
  if (pWindow && SDL_GetWindowBordersSize(pWindow, t, l, b, r) != 0) *l = *t = *r = *b = 0;
}

int PlatWindowMove(int x, int y, int w, int h) {
  if (!pWindow) return 1;
  int l, t, r, b;
  Borders(&l, &t, &r, &b);
  // SDL measures the client area, so the frame is taken off: an outer width of 336 with borders of
  // 8 gives 320. The position moves in by the left and top borders for the same reason.
  SDL_SetWindowSize(pWindow, std::max(1, w - l - r), std::max(1, h - t - b));
  SDL_SetWindowPosition(pWindow, x + l, y + t);
  bPaintPending = true;
  return 0;
}

int PlatWindowSetTitle(const char* szTitle) {
  // The text is stored even without a window, though the result is then 1; PlatWindowCreate sets
  // it back to its own title.
  sTitle = szTitle ? szTitle : "";
  if (pWindow) SDL_SetWindowTitle(pWindow, sTitle.c_str());
  return pWindow ? 0 : 1;
}

const char* PlatWindowTitle() { return sTitle.c_str(); }

int PlatWindowSetIcon(const u32* pPixels, int nWidth, int nHeight) {
  if (!pWindow || !pPixels) return 1;
  // The surface only borrows the caller's pixels, hence the cast; the masks describe 0xAARRGGBB.
  SDL_Surface* s = SDL_CreateRGBSurfaceFrom(const_cast<u32*>(pPixels), nWidth, nHeight, 32, nWidth * 4, 0x00FF0000,
                                            0x0000FF00, 0x000000FF, 0xFF000000);
  if (!s) return 1;
  SDL_SetWindowIcon(pWindow, s);  // SDL keeps its own copy
  SDL_FreeSurface(s);
  return 0;
}

int PlatClientSize(int* pnW, int* pnH) {
  *pnW = *pnH = 0;
  if (!pWindow) return 1;
  SDL_GetWindowSize(pWindow, pnW, pnH);
  return 0;
}

int PlatClientOrigin(int* pnX, int* pnY) {
  *pnX = *pnY = 0;
  if (!pWindow) return 1;
  SDL_GetWindowPosition(pWindow, pnX, pnY);
  return 0;
}

int PlatInvalidate() {
  bPaintPending = pWindow != nullptr;
  return 0;
}

int PlatUpdate() {
  if (!bPaintPending || !pWindow) return 0;
  // Cleared before dispatch, so PlatInvalidate called by the procedure asks for another paint.
  // This paint overtakes messages still queued.
  bPaintPending = false;
  PlatMsg m;
  m.nKind = MSG_PAINT;
  return PlatDispatch(m);
}

int PlatValidate() {
  bPaintPending = false;
  return 0;
}

bool PlatMainActive() {
  // Dialogs live inside the same SDL window, so keyboard focus alone isn't enough: an active
  // dialog makes this false.
  return pWindow && SDL_GetKeyboardFocus() == pWindow && !PlatActiveDialog();
}

int PlatWorkArea(PlatRect* p) {
  SDL_Rect r{0, 0, 640, 480};
  // SDL gives a negative index on failure; the first display is used then.
  int nDisplay = pWindow ? std::max(0, SDL_GetWindowDisplayIndex(pWindow)) : 0;
  if (bVideo) SDL_GetDisplayUsableBounds(nDisplay, &r);
  *p = {r.x, r.y, r.x + r.w, r.y + r.h};
  return 0;
}

int PlatFrameMetrics(int* pnCxFrame, int* pnCyFrame, int* pnCyCaption) {
  int l, t, r, b;
  // Borders of 8 left, right and below with 31 on top give 8, 8 and a caption of 31 - 8 = 23. A
  // frameless window gives zeros.
  Borders(&l, &t, &r, &b);
  *pnCxFrame = (l + r) / 2;
  *pnCyFrame = b;
  *pnCyCaption = std::max(0, t - b);
  return 0;
}

int PlatShowCursor(bool bShow) {
  nCursorCount += bShow ? 1 : -1;
  if (bVideo) SDL_ShowCursor(nCursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
  return nCursorCount;
}

bool PlatKeyDown(int nKey) {
  SDL_Scancode sc = ScancodeOf(nKey);
  int n = 0;
  const Uint8* k = SDL_GetKeyboardState(&n);
  // The state changes as SDL handles events, so the queue must be pumped for it to stay current.
  // Keys without a scan code read as up.
  return sc != SDL_SCANCODE_UNKNOWN && sc < n && k[sc];
}

const u8* PlatKeyboardState(int* pnCount) { return SDL_GetKeyboardState(pnCount); }

// ---- Message boxes

int PlatMessageBox(const char* szText, const char* szCaption, int nFlags) {
  bool bYesNo = (nFlags & MB_YESNO) != 0;
  // Quitting on a signal or without the window, no box may hold the shutdown:
  // what it would say goes to standard error, with its default answer.
  bool bQuitting = nSignalled != 0;
#ifdef QUARNEL_X11
  bQuitting = bQuitting || X11WindowLost();
#endif
  if (!bQuitting && pWindow && pRenderer) return PlatDialogMessageBox(szText, szCaption, nFlags);
  // No window yet (a failure at start-up): the system's box, where it has one.
  if (!bQuitting && bVideo) {
    // Yes/No boxes answer No to Enter and Escape alike unless the user picks Yes.
    const SDL_MessageBoxButtonData yesNo[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, ID_NO, "No"},
        {0, ID_YES, "Yes"},
    };
    const SDL_MessageBoxButtonData ok[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, ID_OK, "OK"}};
    SDL_MessageBoxData box{};
    box.flags = (nFlags & 0xF0) == MB_ICONWARNING ? SDL_MESSAGEBOX_WARNING
                : (nFlags & 0xF0) == MB_ICONERROR ? SDL_MESSAGEBOX_ERROR
                                                  : SDL_MESSAGEBOX_INFORMATION;
    box.title = szCaption;
    box.message = szText;
    box.numbuttons = bYesNo ? 2 : 1;
    box.buttons = bYesNo ? yesNo : ok;
    int nHit = -1;
    if (SDL_ShowMessageBox(&box, &nHit) == 0) return nHit < 0 ? (bYesNo ? ID_NO : ID_OK) : nHit;
  }
  std::fprintf(stderr, "%s: %s\n", szCaption ? szCaption : "", szText ? szText : "");
  return bYesNo ? ID_NO : ID_OK;
}

// ---- Time

u32 PlatTime() { return SDL_GetTicks(); }
// SDL_Delay takes an unsigned count, so a negative wait would become one of weeks.
void PlatSleep(int nMs) { SDL_Delay(nMs > 0 ? nMs : 0); }

// ---- Picture

static Uint32 TextureFormat(int nDepth) {
  // Each format matches the surface's own byte layout, so pixels are uploaded without conversion,
  // except for 8-bit grey.
  switch (nDepth) {
    case 15: return SDL_PIXELFORMAT_RGB555;
    case 16: return SDL_PIXELFORMAT_RGB565;
    case 24: return SDL_PIXELFORMAT_BGR24;  // value r << 16 | g << 8 | b, low byte first
    default: return SDL_PIXELFORMAT_RGB888; // 32 bits, and 8-bit grey expanded to it
  }
}

int PlatDisplayMode(int nWidth, int nHeight, int nDepth, int nRefresh) {
  if (!pWindow) return 1;
  SDL_DisplayMode want{.format = 0, .w = nWidth, .h = nHeight, .refresh_rate = nRefresh, .driverdata = nullptr}, got{};
  int nDisplay = std::max(0, SDL_GetWindowDisplayIndex(pWindow));
  if (!SDL_GetClosestDisplayMode(nDisplay, &want, &got) || got.w != nWidth || got.h != nHeight ||
      (nRefresh && got.refresh_rate != nRefresh))
    return 1;
  if (SDL_SetWindowDisplayMode(pWindow, &got) || SDL_SetWindowFullscreen(pWindow, SDL_WINDOW_FULLSCREEN)) return 1;
  nModeDepth = nDepth;
  return 0;
}

int PlatDisplayModeRestore() {
  if (!pWindow) return 1;
  SDL_SetWindowFullscreen(pWindow, 0);
  nModeDepth = 0;
  return 0;
}

int PlatExclusive(bool bOn) {
  if (!pWindow) return 1;
  // The desktop kind of full screen contains this bit too, so either kind counts as done. A mode
  // set by PlatDisplayMode is thus kept.
  if (bOn && (SDL_GetWindowFlags(pWindow) & SDL_WINDOW_FULLSCREEN) == SDL_WINDOW_FULLSCREEN) return 0;
  if (bOn) {  // cover the display even where no window manager honours the full-screen request
    SDL_Rect r{};
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(pWindow)), &r) == 0) {
      SDL_SetWindowPosition(pWindow, r.x, r.y);
      SDL_SetWindowSize(pWindow, r.w, r.h);
    }
  }
  return SDL_SetWindowFullscreen(pWindow, bOn ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) ? 1 : 0;
}

int PlatFlipping(bool bOn) {
  if (!pRenderer) return 1;
#if SDL_VERSION_ATLEAST(2, 0, 18)
  return SDL_RenderSetVSync(pRenderer, bOn ? 1 : 0) ? 1 : 0;
#else
  // Older SDL can't change this on a living renderer: switching on fails, switching off counts as
  // done.
  return bOn ? 1 : 0;
#endif
}

bool PlatCanStretch() {
  SDL_RendererInfo info{};
  return pRenderer && SDL_GetRendererInfo(pRenderer, &info) == 0 && (info.flags & SDL_RENDERER_ACCELERATED);
}

int PlatPrimaryDepth(int* pnBits, u32* pnGreenMask) {
  *pnBits = 0;
  *pnGreenMask = 0;
  if (!pWindow) return 1;
  // Depth 15 is reported as 16 bits; the green mask tells the two apart, 0x03E0 for 5-5-5 and
  // 0x07E0 for 5-6-5.
  if (nModeDepth) {  // the display mode we set decides the picture format
    *pnBits = nModeDepth == 15 ? 16 : nModeDepth;
    *pnGreenMask = nModeDepth == 15 ? 0x03E0 : nModeDepth == 16 ? 0x07E0 : 0xFF00;
    return 0;
  }
  Uint32 fmt = SDL_GetWindowPixelFormat(pWindow);
  if (fmt == SDL_PIXELFORMAT_UNKNOWN) return 1;
  int bpp = 0;
  Uint32 r, g, b, a;
  if (!SDL_PixelFormatEnumToMasks(fmt, &bpp, &r, &g, &b, &a)) return 1;
  *pnBits = SDL_BYTESPERPIXEL(fmt) == 4 ? 32 : bpp;
  *pnGreenMask = g;
  return 0;
}

bool PlatPrimaryLost() { return bPrimaryLost; }

int PlatPrimaryRestore() {
  // Clears the common flag only; each lost surface still needs its own PlatSurfaceRestore.
  bPrimaryLost = false;
  return pRenderer ? 0 : 1;
}

static int MakeTexture(PlatSurface* s) {
  if (!pRenderer) return 1;
  if (s->pTex) SDL_DestroyTexture(s->pTex);
  if (s->pBig) SDL_DestroyTexture(s->pBig);
  // The zoomed copy is only dropped here; ShownTexture makes a new one on demand. Nothing is
  // uploaded either, so the stale flags must be set for the new texture to be filled.
  s->pBig = nullptr;
  s->pTex = SDL_CreateTexture(pRenderer, TextureFormat(s->nDepth), SDL_TEXTUREACCESS_STREAMING, s->nWidth, s->nHeight);
  s->bLost = s->pTex == nullptr;
  return s->pTex ? 0 : 1;
}

PlatSurface* PlatSurfaceCreate(int nWidth, int nHeight, int nDepth, bool) {
  if (!pRenderer || nWidth <= 0 || nHeight <= 0 || nWidth > 4096 || nHeight > 4096) return nullptr;
  auto* s = new PlatSurface;
  s->nWidth = nWidth;
  s->nHeight = nHeight;
  s->nDepth = nDepth;
  // Rows have no padding: 320 pixels at depth 15 take (15 + 7) / 8 = 2 bytes each, 640 in all.
  s->nPitch = nWidth * ((nDepth + 7) / 8);
  s->mem.assign(size_t(s->nPitch) * nHeight, 0);
  if (nDepth <= 8) s->grey.assign(size_t(nWidth) * nHeight, 0);
  if (MakeTexture(s)) {
    delete s;
    return nullptr;
  }
  surfaces.push_back(s);
  return s;
}

void PlatSurfaceRelease(PlatSurface* s) {
  // The pointer is looked up before it is used, so null or an unregistered one is ignored.
  auto it = std::find(surfaces.begin(), surfaces.end(), s);
  if (it == surfaces.end()) return;
  surfaces.erase(it);
  // Without this the next Present would read a deleted surface; now it draws black.
  if (pShown == s) pShown = nullptr;
  if (s->pTex) SDL_DestroyTexture(s->pTex);
  if (s->pBig) SDL_DestroyTexture(s->pBig);
  delete s;
}

u8* PlatSurfaceLock(PlatSurface* s, int* pnPitch) {
  if (!s || s->bLost) return nullptr;
  *pnPitch = s->nPitch;
  return s->mem.data();
}

// The device copies are brought up to date when the picture is shown.
static void Upload(PlatSurface* s) { s->bTexStale = s->bBigStale = true; }

static void UploadTexture(PlatSurface* s) {
  // Redrawing an unchanged picture, as when only dialogs move, costs no new copy.
  if (!s->pTex || !s->bTexStale) return;
  s->bTexStale = false;
  if (s->nDepth <= 8) {
    // The factor repeats the grey value in red, green and blue: 0x80 becomes 0x808080.
    for (size_t i = 0; i < s->grey.size(); i++) s->grey[i] = s->mem[i] * 0x010101u;
    SDL_UpdateTexture(s->pTex, nullptr, s->grey.data(), s->nWidth * 4);
  } else {
    SDL_UpdateTexture(s->pTex, nullptr, s->mem.data(), s->nPitch);
  }
}

void PlatSurfaceUnlock(PlatSurface* s) {
  // Nothing reaches the device yet, so several unlocks between two frames cost one upload.
  if (s) Upload(s);
}

bool PlatSurfaceLost(PlatSurface* s) { return s && s->bLost; }

int PlatSurfaceRestore(PlatSurface* s) {
  if (!s || MakeTexture(s)) return 1;
  // The new texture is empty; marking it stale makes the next Present refill it from memory.
  Upload(s);
  return 0;
}

int PlatSurfaceClear(PlatSurface* s) {
  if (!s) return 1;
  std::fill(s->mem.begin(), s->mem.end(), 0);
  Upload(s);
  return 0;
}

// The zoom is a compile-time constant so that the widening loop vectorises:
// this runs on every frame the software renderer shows.
template <typename T, int Kx>
static void ExpandBy(const u8* pSrc, int nSrcPitch, int w, int h, u8* pDst, int nDstPitch, int ky) {
  const size_t nLine = size_t(w) * Kx * sizeof(T);
  for (int y = 0; y < h; y++) {
    const T* s = reinterpret_cast<const T*>(pSrc + size_t(y) * nSrcPitch);
    // Source row y starts at target row y * ky. Only that row is widened pixel by pixel; the loop
    // below copies it to the other ky - 1 rows.
    u8* pLine = pDst + size_t(y) * ky * size_t(nDstPitch);
    T* d = reinterpret_cast<T*>(pLine);
    for (int x = 0; x < w; x++)
      for (int k = 0; k < Kx; k++) d[x * Kx + k] = s[x];
    for (int r = 1; r < ky; r++) std::memcpy(pLine + size_t(r) * nDstPitch, pLine, nLine);
  }
}

template <typename T>
static void Expand(const u8* pSrc, int nSrcPitch, int w, int h, u8* pDst, int nDstPitch, int kx, int ky) {
  using Fn = void (*)(const u8*, int, int, int, u8*, int, int);
  // One instance for each horizontal zoom, picked by kx - 1, so kx must be 1 to 4; ShownTexture
  // checks this before calling.
  static constexpr Fn kBy[4] = {ExpandBy<T, 1>, ExpandBy<T, 2>, ExpandBy<T, 3>, ExpandBy<T, 4>};
  kBy[kx - 1](pSrc, nSrcPitch, w, h, pDst, nDstPitch, ky);
}

// The texture to show at shownRect: the surface's own, or its whole-number zoom.
static SDL_Texture* ShownTexture(PlatSurface* s) {
  int kx = shownRect.w / s->nWidth, ky = shownRect.h / s->nHeight;
  // The division must leave no rest: 640 over 320 gives 2 and fits, while 700 also gives 2 but 2 *
  // 320 isn't 700, so SDL stretches it. A 1:1 picture needs no zoomed copy.
  bool bWhole = kx >= 1 && ky >= 1 && kx <= 4 && ky <= 4 && kx * s->nWidth == shownRect.w &&
                ky * s->nHeight == shownRect.h && (kx > 1 || ky > 1);
  int nBytes = s->nDepth <= 8 ? 4 : (s->nDepth + 7) / 8;
  // Expand works on 16- and 32-bit units, so three-byte pixels are left to SDL.
  if (!bSoftRenderer || !bWhole || (nBytes != 2 && nBytes != 4)) {
    UploadTexture(s);
    return s->pTex;
  }
  if (!s->pBig || s->nBigX != kx || s->nBigY != ky) {
    if (s->pBig) SDL_DestroyTexture(s->pBig);
    s->pBig = SDL_CreateTexture(pRenderer, TextureFormat(s->nDepth), SDL_TEXTUREACCESS_STREAMING, s->nWidth * kx,
                                s->nHeight * ky);
    // Without the larger texture the picture is still shown, stretched by SDL.
    if (!s->pBig) {
      UploadTexture(s);
      return s->pTex;
    }
    s->nBigX = kx;
    s->nBigY = ky;
    s->bBigStale = true;
  }
  void* pDst = nullptr;
  int nDstPitch = 0;
  // If the lock fails the flag stays set, and the next Present tries again.
  if (s->bBigStale && SDL_LockTexture(s->pBig, nullptr, &pDst, &nDstPitch) == 0) {
    if (s->nDepth <= 8)
      for (size_t i = 0; i < s->grey.size(); i++) s->grey[i] = s->mem[i] * 0x010101u;
    const u8* pSrc = s->nDepth <= 8 ? reinterpret_cast<const u8*>(s->grey.data()) : s->mem.data();
    int nSrcPitch = s->nDepth <= 8 ? s->nWidth * 4 : s->nPitch;
    if (nBytes == 4)
      Expand<u32>(pSrc, nSrcPitch, s->nWidth, s->nHeight, static_cast<u8*>(pDst), nDstPitch, kx, ky);
    else
      Expand<u16>(pSrc, nSrcPitch, s->nWidth, s->nHeight, static_cast<u8*>(pDst), nDstPitch, kx, ky);
    SDL_UnlockTexture(s->pBig);
    s->bBigStale = false;
  }
  return s->pBig;
}

static void Present() {
  if (!pRenderer) return;
  SDL_SetRenderDrawColor(pRenderer, 0, 0, 0, 255);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(pRenderer, &w, &h);
  int nBlackAbove = h;  // rows that are black before the dialogs are drawn
  if (pShown && pShown->pTex) {
    // Black only around the picture; the picture covers the rest.
    const SDL_Rect& p = shownRect;
    // A picture starting at row 80 leaves 80 black rows above it, where PlatGuiRender may reuse
    // drawn dialogs; without a picture the whole height counts.
    nBlackAbove = std::max(0, p.y);
    // Top and bottom strips span the full width, left and right ones only the picture's height, so
    // no corner is filled twice.
    SDL_Rect border[4] = {{0, 0, w, p.y}, {0, p.y + p.h, w, h - p.y - p.h}, {0, p.y, p.x, p.h},
                          {p.x + p.w, p.y, w - p.x - p.w, p.h}};
    SDL_RenderFillRects(pRenderer, border, 4);
    SDL_RenderCopy(pRenderer, ShownTexture(pShown), nullptr, &shownRect);
  } else {
    SDL_RenderClear(pRenderer);
  }
  PlatGuiRender(bSoftRenderer ? &nBlackAbove : nullptr);
  SDL_RenderPresent(pRenderer);
  tLastPresent = SDL_GetTicks();
  if (bInPaint) bPaintPresented = true;
}

int PlatBlit(PlatSurface* s, const PlatRect& r) {
  // A surface without a texture is refused before pShown changes, so the previous picture stays.
  // Null passes and clears the window.
  if (!pRenderer || (s && !s->pTex)) return 1;
  // Picture and rectangle are remembered, so later paints and dialog redraws can show them without
  // another blit.
  pShown = s;
  shownRect = {r.left, r.top, r.right - r.left, r.bottom - r.top};
  Present();
  return 0;
}

int PlatClearScreen() {
  pShown = nullptr;
  Present();
  return 0;
}

// ---- Sound
// The buffer and the play position belong to both threads: the device's
// callback reads and advances, the pump writes whole segments. Both sides hold
// the device lock for every access, so neither sees half a segment.

static SDL_AudioDeviceID nAudioDev = 0;
static bool bAudioStandIn = false;  // no device: SDL's dummy driver plays instead
static std::vector<u8> audioBuf;
static u32 nAudioPos = 0;       // where the device reads next
static u32 nAudioChunkPos = 0;  // start of the piece the device took last
static u32 nAudioChunkLen = 0;
static u64 tAudioChunk = 0;     // performance-counter time of that callback
static int nAudioBytesPerSec = 0;

static void AudioCallback(void*, Uint8* pOut, int nLen) {
  u32 n = u32(audioBuf.size());
  if (!n) {
    std::memset(pOut, 0, nLen);
    return;
  }
  nAudioChunkPos = nAudioPos;
  nAudioChunkLen = u32(nLen);
  tAudioChunk = SDL_GetPerformanceCounter();
  for (int done = 0; done < nLen;) {
    u32 take = std::min<u32>(u32(nLen - done), n - nAudioPos);
    std::memcpy(pOut + done, audioBuf.data() + nAudioPos, take);
    // Played once: a lap the writer has not reached is silence, not an echo.
    std::memset(audioBuf.data() + nAudioPos, 0, take);
    done += take;
    nAudioPos = (nAudioPos + take) % n;
  }
}

// The device's piece: 256 samples, smaller for a short ring (a low sound
// lag), so that the ring holds at least eight pieces, down to 64.
static int DevicePiece(int nRingBytes) {
  int n = 256;
  while (n > 64 && n * 8 > nRingBytes / 4) n /= 2;
  return n;
}

static SDL_AudioDeviceID OpenDevice(int nRate, int nRingBytes) {
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO)) return 0;
  SDL_AudioSpec want{}, have{};
  want.freq = nRate;
  want.format = AUDIO_S16LSB;
  want.channels = 2;
  want.samples = Uint16(DevicePiece(nRingBytes));  // small pieces keep the play position fine-grained
  want.callback = AudioCallback;
  return SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
}

int PlatAudioOpen(int nRate, int nBytes) {
  PlatAudioClose();
  if (nRate <= 0 || nBytes <= 0) return 1;
  audioBuf.assign(size_t(nBytes), 0);
  nAudioPos = nAudioChunkPos = nAudioChunkLen = 0;
  tAudioChunk = 0;
  nAudioBytesPerSec = nRate * 4;
  nAudioDev = OpenDevice(nRate, nBytes);
  if (!nAudioDev && !SDL_getenv("SDL_AUDIODRIVER")) {
    // No sound device: SDL's silent driver still plays in time, so sound keeps pacing.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    nAudioDev = OpenDevice(nRate, nBytes);
    bAudioStandIn = nAudioDev != 0;
  }
  if (!nAudioDev) {
    audioBuf.clear();
    return 1;
  }
  return 0;
}

int PlatAudioClose() {
  if (nAudioDev) SDL_CloseAudioDevice(nAudioDev);
  nAudioDev = 0;
  bAudioStandIn = false;
  audioBuf.clear();
  return 0;
}

int PlatAudioPlay() {
  if (!nAudioDev) return 1;
  SDL_PauseAudioDevice(nAudioDev, 0);
  return 0;
}

int PlatAudioStop() {
  if (!nAudioDev) return 1;
  // The read position is kept, so PlatAudioPlay goes on from the same place.
  SDL_PauseAudioDevice(nAudioDev, 1);
  return 0;
}

u32 PlatAudioPosition() {
  if (!nAudioDev) return 0;
  SDL_LockAudioDevice(nAudioDev);
  u32 n = u32(audioBuf.size());
  // The device takes pieces; between two pieces the position moves on with the clock.
  u64 dt = SDL_GetPerformanceCounter() - tAudioChunk;
  u64 moved = tAudioChunk ? dt * u64(nAudioBytesPerSec) / SDL_GetPerformanceFrequency() : 0;
  // The clock may not run past the piece taken. At 176400 bytes a second, 2 ms after a piece of
  // 1024 began at 8000, this gives 8352, which wraps to 160 in a buffer of 8192.
  u32 p = nAudioChunkPos + u32(std::min<u64>(moved, nAudioChunkLen));
  SDL_UnlockAudioDevice(nAudioDev);
  // Rounded down to a whole stereo frame.
  return n ? (p % n) & ~3u : 0;
}

int PlatAudioWrite(u32 nOffset, const void* pData, u32 nBytes) {
  if (!nAudioDev || !pData) return 1;
  SDL_LockAudioDevice(nAudioDev);
  // The offset is checked first, so the subtraction can't wrap. A write across the end is refused,
  // not wrapped: at 8000 of 8192 bytes, 192 fit and 400 return 1.
  bool bFits = nOffset <= audioBuf.size() && nBytes <= audioBuf.size() - nOffset;
  if (bFits) std::memcpy(audioBuf.data() + nOffset, pData, nBytes);
  SDL_UnlockAudioDevice(nAudioDev);
  return bFits ? 0 : 1;
}

int PlatAudioClearBuffer() {
  if (!nAudioDev) return 1;
  SDL_LockAudioDevice(nAudioDev);
  // Only the contents become silent; the play position runs on.
  std::fill(audioBuf.begin(), audioBuf.end(), 0);
  SDL_UnlockAudioDevice(nAudioDev);
  return 0;
}

bool PlatAudioKeepsTime() {
  const char* sz = SDL_GetCurrentAudioDriver();
  return nAudioDev && sz && std::strcmp(sz, "dummy") != 0 && std::strcmp(sz, "disk") != 0;
}

bool PlatAudioSilent() { return nAudioDev && bAudioStandIn; }

// ---- Notices

int PlatNotice(const char* szText) {
  PlatGuiSetNotice(szText);
  return 0;
}
