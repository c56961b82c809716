// gui.h - the dialogs of dialog.h drawn with Dear ImGui on the window's renderer.
// Used by platform_sdl.cpp only.
#pragma once
#include <SDL.h>

int PlatGuiInit(SDL_Window* pWindow, SDL_Renderer* pRenderer);
int PlatGuiExit();
bool PlatGuiEvent(const SDL_Event* e);  // true when ImGui looked at the event
bool PlatGuiWantsMouse();
bool PlatGuiActive();   // some dialog is visible
// Builds and draws this frame's dialogs. With pReuseAbove (software renderers
// only), dialogs lying wholly above that row over a black background are drawn
// once into a texture and only copied while they stay the same.
void PlatGuiRender(const int* pReuseAbove = nullptr);
// The notice line (platform.h's PlatNotice), drawn over everything; null or "" none.
void PlatGuiSetNotice(const char* szText);
