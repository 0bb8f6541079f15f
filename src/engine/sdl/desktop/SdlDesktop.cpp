// The desktop's side of the SDL platform: a resizable window, OpenGL or software presentation,
// SDL's full screen and SDL's message boxes.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/sdl/SdlTarget.h"

namespace {

// True when the renderer draws with an OpenGL that runs on the processor (Mesa's llvmpipe and
// friends, as on machines without a graphics card and under a virtual display).
bool RendersOnSoftwareGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0)
    return false;
  using TGetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<TGetString>(SDL_GL_GetProcAddress("glGetString"));
  if (getString == nullptr) return false;
  const char* name = reinterpret_cast<const char*>(getString(0x1F01));  // GL_RENDERER
  if (name == nullptr) return false;
  for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
    if (std::strstr(name, soft)) return true;
  return false;
}

}  // namespace

void PrepareTargetSdl() {}

Uint32 TargetWindowFlags() { return SDL_WINDOW_RESIZABLE; }

SDL_Renderer* CreateTargetRenderer(SDL_Window* window) {
  SDL_Renderer* renderer =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (renderer != nullptr && RendersOnSoftwareGl(renderer)) {
    // Without a graphics card, OpenGL is emulated on the processor and costs several times what a
    // plain copy to the X server does (measured: a fifth of a core against a few per cent).
    SDL_DestroyRenderer(renderer);
    renderer = nullptr;
  }
  if (renderer == nullptr) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, 0);
  return renderer;
}

bool PresentTargetFrame(SDL_Window*, const TDirectDrawSurface&) { return false; }

bool SetTargetFullScreen(SDL_Window* window, bool on, int frameW, int frameH) {
  if (on) {
    // Full screen on the desktop's own mode: the frame is scaled, so no mode change can fail.
    if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      std::fprintf(stderr, "Gulpwater: full screen refused: %s\n", SDL_GetError());
      return false;
    }
    return true;
  }
  if (SDL_SetWindowFullscreen(window, 0) != 0) {
    std::fprintf(stderr, "Gulpwater: cannot leave full screen: %s\n", SDL_GetError());
    return false;
  }
  SDL_RestoreWindow(window);
  SDL_SetWindowMinimumSize(window, frameW, frameH);
  SDL_SetWindowSize(window, frameW, frameH);
  SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  return true;
}

bool TargetLeftFullScreen() { return false; }

TBoxEnd ShowTargetMessageBox(SDL_Window* window, const std::string& text,
                             const std::string& caption, TMsgIcon icon) {
  // Under a virtual display nobody can press OK, so unattended runs ask for the text on stderr.
  const char* quiet = std::getenv("GW_NO_MESSAGE_BOXES");
  if (quiet != nullptr && std::strcmp(quiet, "1") == 0) return TBoxEnd::NotShown;
  const Uint32 flags = icon == TMsgIcon::Error     ? SDL_MESSAGEBOX_ERROR
                       : icon == TMsgIcon::Warning ? SDL_MESSAGEBOX_WARNING
                                                   : SDL_MESSAGEBOX_INFORMATION;
  // SDL's boxes close on the key's release and keep it, so no release follows them.
  if (SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(), window) == 0)
    return TBoxEnd::ReleaseKept;
  return TBoxEnd::NotShown;
}

void HoldTargetPointer(bool) {}
