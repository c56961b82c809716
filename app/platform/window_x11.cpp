// Errors about our own X11 windows, kept from Xlib's default handler.
#include "platform/window_x11.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

namespace {

Display* pWatchedDisplay = nullptr;
std::vector<XID> Watched;
bool bGone = false;
int (*PrevHandler)(Display*, XErrorEvent*) = nullptr;

// Called by Xlib as errors arrive, which is some time after the request that
// caused them. It may make no requests itself.
int OnError(Display* pDisplay, XErrorEvent* e) {
  if (std::find(Watched.begin(), Watched.end(), e->resourceid) == Watched.end()) {
    // A window that went before a request about it arrived (SDL asks about
    // the one around ours when it moves it, say, as a game starts under a
    // box whose window was just closed) is no reason to end the program.
    // Nor, once the window is gone, is any error that follows its loss
    // (SDL freeing what it made for the window): the program is on its way out.
    if (e->error_code == BadWindow || bGone) return 0;
    return PrevHandler ? PrevHandler(pDisplay, e) : 0;
  }
  // No error about our windows ends the program. These two say the window is
  // gone; those that come with them (extensions still drawing into it) are dropped.
  if (e->error_code == BadWindow || e->error_code == BadDrawable) bGone = true;
  return 0;
}

}  // namespace

void X11WatchWindow(SDL_Window* pWindow) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!pWindow || !SDL_GetWindowWMInfo(pWindow, &info) || info.subsystem != SDL_SYSWM_X11) return;
  pWatchedDisplay = info.info.x11.display;
  Watched.push_back(info.info.x11.window);
  // After SDL's own handler is in place (it is set when SDL's video starts), once.
  static bool bInstalled = false;
  if (!bInstalled) PrevHandler = XSetErrorHandler(OnError);
  bInstalled = true;
}

bool X11WindowGone() {
  static bool bReported = false;
  if (!bGone || bReported) return false;
  bReported = true;
  return true;
}

bool X11WindowLost() { return bGone; }

void X11WindowClosed() {
  // SDL puts the default handler back when it stops; the errors of the
  // window's last requests must have come in before then.
  if (pWatchedDisplay) XSync(pWatchedDisplay, False);
}
