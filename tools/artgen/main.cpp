// artgen: draws every picture of the game from the art sources and writes them with their manifests.
#include <chrono>
#include <cstdio>
#include <exception>
#include <sys/stat.h>

#include "Generator.h"

// Exit code 2 marks a usage error and exit code 1 marks any exception thrown while generating.
int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: artgen ART_SOURCE_DIR OUT_DIR [REVIEW_DIR]\n");
    return 2;
  }
  auto start = std::chrono::steady_clock::now();
  try {
    TFonts::Load();
    TArtData data = TArtData::LoadFolder(argv[1]);
    // The result of mkdir is not checked, so an output folder that already exists is simply
    // reused.
    mkdir(argv[2], 0755);
    TArtOutput out(argv[2]);
    MakeFish(data, out);
    MakeObjects(data, out);
    MakeScenery(data, out);
    MakeScreens(data, out);
    out.WriteAll();
    // Icons go straight to OUT_DIR/icons instead of through out, so they are not part of the count
    // printed at the end.
    MakeIcons(data, std::string(argv[2]) + "/icons");
    if (argc == 4) {
      mkdir(argv[3], 0755);
      MakeReview(data, out, argv[3]);
    }
    // Elapsed steady-clock time in seconds as a double; for example, 1530 ms prints as "1.53 s".
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("artgen: %zu pictures in %.2f s\n", out.Items().size(), s);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "artgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
