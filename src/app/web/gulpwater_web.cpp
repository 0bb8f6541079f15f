// Program entry of the game on a web page (SDL platform on the page's canvas). The world table is
// on the server that served the page; everything else is the desktop game.
#include <emscripten.h>

#include <exception>
#include <memory>
#include <random>
#include <string>

#include "app/web/TestHooks.h"
#include "engine/sdl/SdlMain.h"
#include "scores/WorldClient.h"
#include "shell/TForm1.h"

namespace {

// clang-format off
EM_JS(char*, gw_web_page_host, (), {
  return stringToNewUTF8(location.host);
});
// clang-format on

TScoreServer PageServer() {
  char* host = gw_web_page_host();
  TScoreServer server;
  if (!ParseScoreServer(host, server)) server = DefaultScoreServer();
  std::free(host);
  return server;
}

}  // namespace

int main() {
  SetDefaultScoreServer(PageServer());
  return RunSdlApplication(
      [](TPlatform& platform, TApplication& app) -> std::unique_ptr<IWindowEvents> {
        auto form = std::make_unique<TForm1>(platform, app);
        form->UseStartSeed = true;
        form->StartSeed = TestSeed(std::random_device{}());
        try {
          form->FormCreate();
        } catch (const std::exception& e) {
          platform.Shell->MessageBox(std::string("Gulpwater cannot start:\n") + e.what(),
                                     "Gulpwater", TMsgIcon::Error);
          app.Terminate();
        }
        ExposeTestHooks(*form);
        return form;
      });
}
