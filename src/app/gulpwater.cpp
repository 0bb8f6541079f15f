// Program entry of the game in a real window (SDL platform).
#include <exception>
#include <memory>
#include <random>
#include <string>

#include "engine/sdl/SdlMain.h"
#include "shell/TForm1.h"

int main() {
  bool startFailed = false;
  int code = RunSdlApplication(
      [&](TPlatform& platform, TApplication& app) -> std::unique_ptr<IWindowEvents> {
        auto form = std::make_unique<TForm1>(platform, app);
        // The platform clock counts from the program's start, which would give nearly the same
        // dice at every start; take the seed from the system instead.
        form->UseStartSeed = true;
        form->StartSeed = std::random_device{}();
        try {
          form->FormCreate();
        } catch (const std::exception& e) {
          // Without its archives or settings folder the game cannot show anything useful.
          platform.Shell->MessageBox(std::string("Gulpwater cannot start:\n") + e.what(),
                                     "Gulpwater", TMsgIcon::Error);
          startFailed = true;
          app.Terminate();
        }
        return form;
      },
      [&](TPlatform& platform) {
        if (!startFailed) OpenPlayShortcut(*platform.Shell);
      });
  return startFailed ? 1 : code;
}
