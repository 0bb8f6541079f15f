// The world table and the home page as a player's browser shows them: headless Chromium takes a
// picture of each (kept in build/server-review/ for people to look at), and the pictures must show
// the panel, the highlighted best rows and, when the build has it, the game's sea behind them.
#include <png.h>

#include "ServerFixture.h"
#include "server/WebAssets.h"

using namespace gwtest;

namespace {

struct TPicture {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Rgb;
  // Pixels within a small distance of the colour, inside the given rows.
  int Count(uint32_t rgb, int top = 0, int bottom = 1 << 30) const {
    int n = 0;
    for (int y = std::max(0, top); y < std::min(Height, bottom); ++y)
      for (int x = 0; x < Width; ++x) {
        const uint8_t* p = &Rgb[(static_cast<size_t>(y) * Width + x) * 3];
        if (std::abs(p[0] - int(rgb >> 16 & 255)) <= 6 &&
            std::abs(p[1] - int(rgb >> 8 & 255)) <= 6 && std::abs(p[2] - int(rgb & 255)) <= 6)
          ++n;
      }
    return n;
  }
  // Pixels of the sea floor's warm sand below the given row.
  int Sandy(int top) const {
    int n = 0;
    for (size_t i = static_cast<size_t>(std::max(0, top)) * Width * 3; i + 2 < Rgb.size(); i += 3)
      n += Rgb[i] > 140 && Rgb[i] > Rgb[i + 1] && Rgb[i + 1] > Rgb[i + 2] &&
           Rgb[i] - Rgb[i + 2] > 50;
    return n;
  }
};

bool LoadPng(const std::string& path, TPicture& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  out.Width = static_cast<int>(image.width);
  out.Height = static_cast<int>(image.height);
  out.Rgb.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, out.Rgb.data(), 0, nullptr) != 0;
}

// A screenshot of url by headless Chromium, with no network but loopback and a profile of its own.
bool Screenshot(const std::string& url, const std::string& png, const std::string& scratch) {
  const std::vector<std::string> argv = {"/usr/bin/chromium",
                                         "--headless",
                                         "--no-sandbox",
                                         "--disable-gpu",
                                         "--disable-quic",
                                         "--no-first-run",
                                         "--disable-background-networking",
                                         "--disable-component-update",
                                         "--disable-sync",
                                         "--hide-scrollbars",
                                         "--user-data-dir=" + scratch + "/profile",
                                         "--window-size=1000,900",
                                         "--virtual-time-budget=5000",
                                         "--screenshot=" + png,
                                         url};
  std::filesystem::remove(png);
  return RunProgram(argv, scratch + "/chromium.log", static_cast<uid_t>(-1), static_cast<gid_t>(-1),
                    120) == 0 &&
         std::filesystem::exists(png);
}

TEST(ServerPage, ChromiumShowsTheWorldTableInTheGamesLook) {
  ASSERT_EQ(::access("/usr/bin/chromium", X_OK), 0) << "Debian's chromium is not installed";
  const std::string scratch = MakeScratchDir("page");
  TServerProcess server;
  ASSERT_TRUE(server.Start("sqlite:" + scratch + "/scores.db")) << server.Error;
  const struct {
    const char* Name;
    uint32_t Score;
    const char* Tag;
  } sends[] = {{"Nemo", 48250, "reef"},    {"Dory", 41900, ""},       {"Marlin", 35600, "clown"},
               {"Bruce", 35600, "sharks"}, {"Gill", 22150, "tank"},   {"", 18000, ""},
               {"Pearl", 12400, "squid"},  {"Squirt", 9800, "turtle"}};
  for (const auto& s : sends) {
    TPlayer p(server.Port);
    ASSERT_TRUE(p.Send(s.Name, s.Score, s.Tag));
  }
  const std::string review = std::string(GW_BUILD_DIR) + "/server-review";
  std::filesystem::create_directories(review);
  const std::string base = "http://" + server.Address();

  TPicture table;
  ASSERT_TRUE(Screenshot(base + "/cgi/version.pl?prg=Gulpwater&show&type=0",
                         review + "/world-table.png", scratch))
      << ReadAll(scratch + "/chromium.log");
  ASSERT_TRUE(LoadPng(review + "/world-table.png", table));
  EXPECT_EQ(table.Width, 1000);
  EXPECT_GT(table.Count(0xFFE9A3), 40000);  // the three best rows, in gold
  EXPECT_GT(table.Count(0xCCE7F1), 70000);  // the other five, in the panel's blue
  if (!WebBackground().empty()) {
    EXPECT_GT(table.Sandy(700), 20000) << "no sea floor behind the table";
  }

  TPicture home;
  ASSERT_TRUE(Screenshot(base + "/", review + "/home.png", scratch));
  ASSERT_TRUE(LoadPng(review + "/home.png", home));
  EXPECT_GT(home.Count(0xFFDC4C, 0, 200), 3000);  // the yellow title
  EXPECT_EQ(server.Kill(SIGTERM), 0);
  std::filesystem::remove_all(scratch);
}

}  // namespace
