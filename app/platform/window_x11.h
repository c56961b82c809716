// window_x11.h - the desktop window under X11, when another client destroys it.
//
// Xlib's default error handler ends the program at the first request that
// names a window that is gone (BadWindow), so nothing would be saved. Once a
// window is watched, errors about it no longer end the program: a window
// found gone is reported here, and the platform turns that into a quit, so
// that the normal shutdown runs and writes the settings and the states.
#pragma once
#include <SDL.h>

// Watches the window (nothing happens unless it is an X11 window). Windows
// stay watched after they are closed: errors about them may come late.
void X11WatchWindow(SDL_Window* pWindow);
// After SDL closed a watched window: takes in the errors still to come about it.
void X11WindowClosed();
// True once, the first time it is asked after a watched window was found destroyed.
bool X11WindowGone();
// True from then on.
bool X11WindowLost();
