// The web page's side of the SDL platform: the canvas, full screen through the page, message boxes
// drawn by the page over the game, the pointer held while the game hides it, and pages opened in
// new tabs. The page (src/app/web/index.html) provides Module.page; without it the browser's
// own dialogs stand in.
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/sdl/DesktopOpen.h"
#include "engine/sdl/SdlTarget.h"
#include "engine/sdl/SdlX11.h"

namespace {

bool LeftFullScreen = false;

// clang-format off
EM_JS(int, gw_web_set_full_screen, (int on), {
  const page = Module.page;
  return page && page.setFullScreen ? (page.setFullScreen(!!on) ? 1 : 0) : (on ? 0 : 1);
});

// Resolves when the box is closed: 2 by a key press, 1 by the OK button.
EM_JS(int, gw_web_message_box, (const char* text, const char* caption, const char* icon), {
  return Asyncify.handleAsync(async () => {
    const page = Module.page;
    if (page && page.messageBox)
      return (await page.messageBox(UTF8ToString(text), UTF8ToString(caption), UTF8ToString(icon))) ? 2 : 1;
    alert(UTF8ToString(caption) + "\n\n" + UTF8ToString(text));
    return 1;
  });
});

// Puts w x h RGBA pixels at rgba (in the module's memory) on the canvas. The image looks at that
// memory directly, so the browser copies the pixels once; it is made again when the memory grows
// (which replaces the buffer under it) or the frame moves.
EM_JS(void, gw_web_put_frame, (const void* rgba, int w, int h), {
  let f = Module.gwFrame;
  if (!f || f.at !== rgba || f.w !== w || f.h !== h || f.buffer !== HEAPU8.buffer) {
    f = Module.gwFrame = { at: rgba, w: w, h: h, buffer: HEAPU8.buffer,
                           context: Module.canvas.getContext("2d"),
                           image: new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4), w, h) };
  }
  f.context.putImageData(f.image, 0, 0);
});

// A page of our own server opens on the origin the game was loaded from (https stays https).
EM_JS(void, gw_web_open, (const char* target), {
  let url = UTF8ToString(target);
  const own = "http://" + location.host + "/";
  if (url.startsWith(own)) url = location.origin + url.substring(own.length - 1);
  if (!url.startsWith("http://") && !url.startsWith("https://")) {
    console.warn("Gulpwater: not a web address: " + url);
    return;
  }
  window.open(url, "_blank", "noopener");
});
// clang-format on

}  // namespace

// The page calls this when it left full screen on its own.
extern "C" EMSCRIPTEN_KEEPALIVE void gw_web_full_screen_left() { LeftFullScreen = true; }

void PrepareTargetSdl() {
  // SDL would hand control back to the browser after every frame it shows; the browser's frame
  // loop already does, and a hand-back in the middle of the game's frame would cost a whole
  // unwinding of the stack.
  SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");
}

Uint32 TargetWindowFlags() { return 0; }

SDL_Renderer* CreateTargetRenderer(SDL_Window* window) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

bool PresentTargetFrame(SDL_Window*, const TDirectDrawSurface& frame) {
  // 0x00RRGGBB words become the canvas's R, G, B, A bytes (A opaque).
  static std::vector<uint32_t> rgba;
  const size_t n = static_cast<size_t>(frame.Width()) * static_cast<size_t>(frame.Height());
  rgba.resize(n);
  const uint32_t* p = frame.Pixels();
  uint32_t* out = rgba.data();
  for (size_t i = 0; i < n; ++i) {
    const uint32_t c = p[i];
    out[i] = 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
  }
  gw_web_put_frame(out, frame.Width(), frame.Height());
  return true;
}

bool SetTargetFullScreen(SDL_Window*, bool on, int, int) {
  LeftFullScreen = false;
  return gw_web_set_full_screen(on ? 1 : 0) != 0;
}

bool TargetLeftFullScreen() {
  const bool left = LeftFullScreen;
  LeftFullScreen = false;
  return left;
}

TBoxEnd ShowTargetMessageBox(SDL_Window*, const std::string& text, const std::string& caption,
                             TMsgIcon icon) {
  const char* name = icon == TMsgIcon::Error         ? "error"
                     : icon == TMsgIcon::Warning     ? "warning"
                     : icon == TMsgIcon::Information ? "information"
                                                     : "";
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  return gw_web_message_box(text.c_str(), caption.c_str(), name) == 2 ? TBoxEnd::ReleaseFollows
                                                                      : TBoxEnd::ReleaseKept;
}

void HoldTargetPointer(bool hold) { SDL_SetRelativeMouseMode(hold ? SDL_TRUE : SDL_FALSE); }

void OpenWithDesktop(const std::string& target) { gw_web_open(target.c_str()); }

// A page has no X server.
void KeepXErrorsNonFatal() {}
void WatchForWindowDestruction() {}
bool WindowDestroyed(const SDL_Event&, SDL_Window*) { return false; }
void SyncWithXServer(SDL_Window*) {}
