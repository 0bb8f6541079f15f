// Program entry helper for the game in a real window.
#pragma once

#include <functional>
#include <memory>

#include "engine/Application.h"
#include "engine/Platform.h"

using TMakeGame = std::function<std::unique_ptr<IWindowEvents>(TPlatform&, TApplication&)>;

// Opens the SDL platform, makes the application object and the game (makeGame runs its own
// start-up, typically through app.Dispatch), runs the message loop until the game closes its
// window, destroys the game, then calls afterLoop while the platform still exists (for work that
// follows the window, such as opening a shortcut). Returns the process exit code: 0, or 1 when
// there is no display. On a web page it returns as soon as the game has started: the page's frames
// run the loop from then on, and afterLoop runs when the game has closed, long after main has
// returned (so it must not refer to main's locals).
int RunSdlApplication(const TMakeGame& makeGame,
                      const std::function<void(TPlatform&)>& afterLoop = {});
