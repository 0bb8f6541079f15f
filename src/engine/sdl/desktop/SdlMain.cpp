// Program entry helper: platform, application object, game and message loop, in that order.
#include "engine/sdl/SdlMain.h"

#include <cstdio>

#include "engine/Errors.h"
#include "engine/sdl/SdlPlatform.h"

// Returns 1 when the platform cannot be made or makeGame throws, and afterLoop is not called then;
// otherwise afterLoop runs and the result of Run, or 0 without a game, is returned.
int RunSdlApplication(const TMakeGame& makeGame, const std::function<void(TPlatform&)>& afterLoop) {
  std::unique_ptr<TSdlPlatform> platform;
  try {
    platform = std::make_unique<TSdlPlatform>();
  } catch (const Exception& e) {
    std::fprintf(stderr, "Gulpwater: %s\n", e.Message().c_str());
    return 1;
  }
  TPlatform& p = platform->Platform();
  TDirectDrawSurface::TextRenderer = p.Text;
  int rc = 0;
  {
    TApplication app(*p.Clock, p.Shell);
    std::unique_ptr<IWindowEvents> game;
    try {
      game = makeGame(p, app);
    } catch (const std::exception& e) {
      p.Shell->MessageBox(e.what(), "Gulpwater", TMsgIcon::Error);
      return 1;
    }
    // A null game skips the loop and leaves the result at 0.
    if (game) rc = platform->Run(app, *game);
  }
  if (afterLoop) afterLoop(p);
  TDirectDrawSurface::TextRenderer = nullptr;
  return rc;
}
