// Program entry of the game in a real window (SDL platform).
#include <exception>
#include <memory>
#include <string>

#include "engine/sdl/SdlMain.h"
#include "shell/TForm1.h"

int main() {
  bool startFailed = false;
  int code = RunSdlApplication(
      [&](TPlatform& platform, TApplication& app) -> std::unique_ptr<IWindowEvents> {
        auto form = std::make_unique<TForm1>(platform, app);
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
