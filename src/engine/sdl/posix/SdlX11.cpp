// X11 specifics of the SDL platform, kept apart because Xlib's macros clash with our names.
#include "engine/sdl/SdlX11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstring>

namespace {

bool OnX11() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "x11") == 0;
}

// SDL loads Xlib itself; use the copy already loaded rather than linking against it.
void* XlibSymbol(const char* name) {
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (xlib == nullptr) return nullptr;
  void* sym = dlsym(xlib, name);
  dlclose(xlib);  // SDL still holds it
  return sym;
}

// A request on a window the server has already destroyed is harmless; Xlib would end the
// program for it, losing the game in play.
int ReportXError(Display*, XErrorEvent* e) {
  std::fprintf(stderr, "Gulpwater: X error %d on request %d ignored\n", e->error_code,
               e->request_code);
  return 0;
}

}  // namespace

void KeepXErrorsNonFatal() {
  if (!OnX11()) return;
  using TSetHandler = XErrorHandler (*)(XErrorHandler);
  if (auto set = reinterpret_cast<TSetHandler>(XlibSymbol("XSetErrorHandler"))) set(ReportXError);
}

void WatchForWindowDestruction() {
  if (OnX11()) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool WindowDestroyed(const SDL_Event& e, SDL_Window* window) {
  if (e.type != SDL_SYSWMEVENT || e.syswm.msg == nullptr || window == nullptr) return false;
  if (e.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& x = e.syswm.msg->msg.x11.event;
  if (x.type != DestroyNotify) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  return x.xdestroywindow.window == info.info.x11.window;
}

void SyncWithXServer(SDL_Window* window) {
  if (window == nullptr || !OnX11()) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  using TSync = int (*)(Display*, int);
  if (auto sync = reinterpret_cast<TSync>(XlibSymbol("XSync"))) sync(info.info.x11.display, 0);
}
