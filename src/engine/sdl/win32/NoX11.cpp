// The X11 watch of the SDL platform has nothing to do where there is no X server.
#include "engine/sdl/SdlX11.h"

void KeepXErrorsNonFatal() {}
void WatchForWindowDestruction() {}
bool WindowDestroyed(const SDL_Event&, SDL_Window*) { return false; }
void SyncWithXServer(SDL_Window*) {}
