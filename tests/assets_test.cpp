// The generated pictures: every name the game asks for, fish strips and mirrors, sizes that make the
// eating rules look right, buttons that fit their hit areas, and clean colour-key edges.
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#ifndef GW_ART_DIR
// Pictures and their .manifest files are read from this folder; when the build defines no other,
// it is the art folder under the build directory.
#define GW_ART_DIR GW_BUILD_DIR "/art"
#endif

namespace {

// One manifest entry. File, class, pattern size, key flag and colour come from the manifest; the
// size and pixels come from the picture file itself. A pattern size of 0 makes the whole picture
// one cell.
struct TItemInfo {
  std::string File, Class;
  int PatternWidth = 0, PatternHeight = 0;
  bool Transparent = true;
  unsigned Color = 0;
  int Width = 0, Height = 0;
  // Left empty for JPEG pictures, whose pixels are never decoded.
  std::vector<uint32_t> Pixels;  // 0x00RRGGBB
  int CellW() const { return PatternWidth ? PatternWidth : Width; }
  int CellH() const { return PatternHeight ? PatternHeight : Height; }
  // Integer division, so a partial cell at the right end is not counted: a 305-wide strip with
  // 60-wide cells holds 5 patterns, and a strip with PatternWidth 0 holds 1.
  int Patterns() const { return Width / CellW(); }
  // Row-major lookup with no bounds check; callers keep x below Width and y below Height.
  uint32_t At(int x, int y) const { return Pixels[size_t(y) * Width + x]; }
};

using TArchive = std::map<std::string, TItemInfo>;

// For JPEG only the header is read, for the size, so Pixels stays empty. PNGs are decoded in full.
// A failed ASSERT returns from this helper only, and loading goes on with the next item.
void LoadPixels(const std::string& path, TItemInfo& it) {
  // The size check keeps substr in range. The comparison is case-sensitive, so only a lower-case
  // .jpg takes this path.
  if (path.size() > 4 && path.substr(path.size() - 4) == ".jpg") {
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr) << path;
    jpeg_decompress_struct c;
    jpeg_error_mgr e;
    c.err = jpeg_std_error(&e);
    jpeg_create_decompress(&c);
    jpeg_stdio_src(&c, f);
    jpeg_read_header(&c, TRUE);
    it.Width = c.image_width;
    it.Height = c.image_height;
    jpeg_destroy_decompress(&c);
    std::fclose(f);
    return;
  }
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&img, path.c_str())) << path;
  // The format is set between begin_read and finish_read, which is where libpng applies it. On a
  // little-endian machine the B, G, R, A bytes read as one 32-bit word give 0xAARRGGBB.
  img.format = PNG_FORMAT_BGRA;
  it.Width = img.width;
  it.Height = img.height;
  it.Pixels.resize(size_t(img.width) * img.height);
  // A row stride of 0 means rows are packed at the image width, which matches the width * height
  // words allocated above.
  ASSERT_TRUE(png_image_finish_read(&img, nullptr, it.Pixels.data(), 0, nullptr)) << path;
  // Dropping the alpha byte lets every pixel compare directly with 0x00RRGGBB constants such as
  // the key 0xFF00FF.
  for (auto& p : it.Pixels) p &= 0xFFFFFF;
}

// Each manifest line starts with a keyword. A line starting with "item" opens a named entry, and
// the lines after it fill that entry until the next "item". Unknown keywords are skipped. For
// example, "pattern 60 30" gives cells 60 wide and 30 high.
TArchive LoadManifest(const std::string& name) {
  TArchive a;
  std::string dir = GW_ART_DIR;
  std::ifstream in(dir + "/" + name + ".manifest");
  EXPECT_TRUE(in) << "no manifest " << name;
  std::string line, cur;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string key;
    ls >> key;
    if (key == "item") {
      ls >> cur;
      // A repeated item name resets that entry, so the last block with that name wins.
      a[cur] = {};
    } else if (key == "file") {
      ls >> a[cur].File;
    } else if (key == "class") {
      ls >> a[cur].Class;
    } else if (key == "pattern") {
      ls >> a[cur].PatternWidth >> a[cur].PatternHeight;
    } else if (key == "transparent") {
      // The default of 1 keeps the key on when the line has no number; only "transparent 0" turns
      // it off.
      int t = 1;
      ls >> t;
      a[cur].Transparent = t;
    } else if (key == "color") {
      // Hex parsing reads "FF00FF" and "0xFF00FF" alike as 0xFF00FF.
      ls >> std::hex >> a[cur].Color;
    }
  }
  // Pictures are loaded only after the whole manifest is read, from paths relative to the art
  // folder.
  for (auto& [n, it] : a) LoadPixels(dir + "/" + it.File, it);
  return a;
}

const TArchive& Menu() {
  // A function-local static: the manifest is read once, on first use, and shared by every test. A
  // missing manifest records a failure and leaves the archive empty.
  static TArchive a = LoadManifest("MData");
  return a;
}
const TArchive& Game() {
  static TArchive a = LoadManifest("GData");
  return a;
}

std::string Numbered(const char* fmt, int n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, fmt, n);
  return buf;
}
// Any side other than 'R' gives the left-facing name; FishName('R', 3) is "R3Fish".
std::string FishName(char side, int n) { return Numbered(side == 'R' ? "R%dFish" : "L%dFish", n); }

}  // namespace

TEST(Assets, EveryNameTheGameAsksFor) {
  for (const char* n : {"FonMenu", "FonGame1", "FonGame2", "FonOpt", "FonHScr", "FonHelp", "Qtns", "Start", "Opt",
                        "HScores", "Help", "Visit", "Exit", "OptBack", "Clear", "World", "HScrBack", "Previos",
                        "Next", "HelpBack", "Hlp1", "Hlp2", "Hlp3"})
    EXPECT_TRUE(Menu().count(n)) << n;
  // The game's list is the fixed names plus R1Fish to R8Fish, L1Fish to L8Fish and Obj1 to Obj6.
  std::vector<std::string> game = {"Lifes", "Sklt1", "Sklt2", "MParalich", "Paralich", "Skelet", "Puzir",
                                   "Puziri", "Vodorosl1", "Vodorosl2", "Vodorosl3"};
  for (int i = 1; i <= 8; ++i) {
    game.push_back(FishName('R', i));
    game.push_back(FishName('L', i));
  }
  for (int i = 1; i <= 6; ++i) game.push_back(Numbered("Obj%d", i));
  for (auto& n : game) EXPECT_TRUE(Game().count(n)) << n;
  // Play backgrounds are JPEG, full screen and opaque; both bitmap classes are in use.
  for (const char* n : {"FonGame1", "FonGame2", "FonMenu"}) {
    // at() throws for a missing name, and gtest reports that as a failure of this test.
    auto& it = Menu().at(n);
    EXPECT_EQ(it.Width, 800) << n;
    EXPECT_EQ(it.Height, 600) << n;
    EXPECT_FALSE(it.Transparent) << n;
  }
  EXPECT_EQ(Menu().at("FonGame1").Class, "TJPEGImage");
  // operator[] inserts 0 for an absent class, so the two checks below fail cleanly instead of
  // throwing.
  std::map<std::string, int> classes;
  for (auto* a : {&Menu(), &Game()})
    for (auto& [n, it] : *a) classes[it.Class]++;
  EXPECT_GT(classes["TDIB"], 0);
  EXPECT_GT(classes["TBitmap"], 0);
}

TEST(Assets, FishStripsAndMirrors) {
  for (int n = 1; n <= 8; ++n) {
    auto& r = Game().at(FishName('R', n));
    auto& l = Game().at(FishName('L', n));
    EXPECT_EQ(r.Patterns(), 5) << n;
    EXPECT_EQ(r.Width, 5 * r.PatternWidth) << n;
    EXPECT_EQ(r.Height, r.PatternHeight) << n;
    EXPECT_LT(r.PatternHeight, 515) << n;
    ASSERT_EQ(l.PatternWidth, r.PatternWidth);
    ASSERT_EQ(l.PatternHeight, r.PatternHeight);
    ASSERT_EQ(l.Width, r.Width);
    int w = r.PatternWidth, diffs = 0;
    for (int y = 0; y < r.Height; ++y)
      for (int x = 0; x < r.Width; ++x) diffs += r.At(x, y) != l.At((x / w) * w + (w - 1 - x % w), y);
    EXPECT_EQ(diffs, 0) << "L" << n << "Fish is not the mirror of R" << n << "Fish";
    // The open mouth differs from the closed one, and the swim frames move.
    int moved = 0, mouth = 0;
    // Frame 0 is compared with frame 1 for movement and with frame 4 for the mouth. For a 100 by
    // 50 cell, more than 100 and more than 50 differing pixels are needed.
    for (int y = 0; y < r.Height; ++y)
      for (int x = 0; x < w; ++x) {
        moved += r.At(x, y) != r.At(w + x, y);
        mouth += r.At(x, y) != r.At(4 * w + x, y);
      }
    EXPECT_GT(moved, w * r.Height / 50) << n;
    EXPECT_GT(mouth, w * r.Height / 100) << n;
  }
}

// Whenever the size rules let one fish eat another, the eater is drawn at least as large; checked for
// every size class and divisor the levels bring together.
TEST(Assets, EatersAreDrawnAtLeastAsLarge) {
  // The drawn width is the R-fish cell width divided by the divisor, with integer division: a
  // 120-wide cell at divisor 3 draws 40 wide.
  auto width = [](int cls, int div) { return Game().at(FishName('R', cls)).PatternWidth / div; };
  for (int level = 1; level <= 8; ++level) {
    // pc is simply the level for levels 1 to 8. maxFish is level + 2 below level 6, so level 3
    // meets fish classes 1 to 5, and 8 from level 6 on.
    int pc = std::min(level, 8), maxFish = level < 6 ? level + 2 : 8;
    for (int fc = 1; fc <= maxFish; ++fc) {
      std::vector<int> divisors;
      if (level == 1) divisors = {1, 2, 3, 4};
      else if (fc == 8) divisors = {1, 2};
      else if (fc == 7) divisors = {2, 3};
      else divisors = {1, 2, 3};
      for (int fd : divisors)
        for (int pd = 1; pd <= 6; ++pd) {
          // Example: pc 2, pd 3 against fc 3, fd 2. The player does not eat, because pc < fc but
          // pd is not below fd. The fish catches, because fc > pc and fd <= pd. So width(3, 2)
          // must be at least width(2, 3).
          bool playerEats = (pc >= fc && pd <= fd) || (pc < fc && pd < fd);
          bool fishCatches = pd <= 3 && ((fc > pc && fd <= pd) || (fc == pc && fd < pd) || (fc < pc && pd >= fd + 2));
          if (playerEats) {
            EXPECT_GE(width(pc, pd), width(fc, fd)) << "level " << level << " player " << pc << "/" << pd
                                                    << " eats " << fc << "/" << fd;
          }
          if (fishCatches) {
            EXPECT_GE(width(fc, fd), width(pc, pd)) << "level " << level << " fish " << fc << "/" << fd
                                                    << " catches " << pc << "/" << pd;
          }
        }
    }
  }
}

TEST(Assets, ObjectsAndIconsFitTheirPlaces) {
  for (int k = 1; k <= 6; ++k) {
    auto& o = Game().at(Numbered("Obj%d", k));
    EXPECT_EQ(o.Patterns(), 5) << k;
    EXPECT_LT(o.PatternHeight, 515) << k;
  }
  auto& lifes = Game().at("Lifes");
  EXPECT_LE(lifes.CellW(), 50);  // three icons 50 pixels apart from x = 170, all above y = 63
  EXPECT_LE(20 + lifes.CellH(), 63);
  auto& meal = Game().at("Sklt1");
  EXPECT_LE(meal.CellW(), 21);  // five icons 21 pixels apart from x = 339
  EXPECT_LE(7 + meal.CellH(), 28 + 1);
  auto& grow = Game().at("Sklt2");
  EXPECT_LE(28 + grow.CellH(), 63);
  EXPECT_LE(369 + grow.CellW(), 550);
  for (const char* n : {"MParalich", "Paralich"}) {
    auto& b = Game().at(n);
    EXPECT_LE(3 + b.CellH(), 63) << n;
    EXPECT_LE(550 + b.CellW(), 650) << n;
  }
  auto& sk = Game().at("Skelet");
  EXPECT_LT(sk.CellH(), 600);
  EXPECT_LE(sk.CellW(), 700);
}

// Each button picture covers its caption exactly where the screen puts it; its own hit area holds it
// and no button tested later in the same screen takes any of its pixels.
TEST(Assets, ButtonsAndHitAreas) {
  struct TB { const char* Name; int X, Y, L, T, R, B; };  // hit area: L < x < W + R, T < y < H + B
  std::vector<std::vector<TB>> screens = {
      {{"Start", 189, 186, 189, 186, 189, 186}, {"Opt", 189, 242, 189, 242, 189, 242},
       {"HScores", 189, 300, 189, 300, 189, 300}, {"Help", 189, 356, 189, 356, 189, 356},
       {"Visit", 189, 414, 189, 414, 189, 414}, {"Exit", 189, 471, 189, 471, 189, 471}},
      {{"OptBack", 24, 466, 4, 446, 4, 486}},
      {{"Clear", 21, 461, 1, 441, 41, 481}, {"World", 308, 459, 288, 439, 328, 479},
       {"HScrBack", 24, 520, 4, 500, 44, 540}},
      {{"Previos", 27, 462, 7, 442, 47, 482}, {"Next", 404, 462, 384, 442, 424, 482},
       {"HelpBack", 24, 536, 4, 516, 44, 556}}};
  for (auto& screen : screens)
    for (size_t i = 0; i < screen.size(); ++i) {
      auto& b = screen[i];
      auto& it = Menu().at(b.Name);
      int w = it.CellW(), h = it.CellH();
      EXPECT_GE(w, 60) << b.Name;
      EXPECT_GE(h, 30) << b.Name;
      EXPECT_LE(b.X + w, 800) << b.Name;
      EXPECT_LE(b.Y + h, 600) << b.Name;
      // The centre pixel must not be the key, so no button is hollow where its caption sits.
      EXPECT_NE(it.At(w / 2, h / 2), 0xFF00FFu) << b.Name;
      // The options Back area ends 20 pixels short of its picture; everything else covers it whole.
      int right = std::min(b.X + w, b.R + w);
      EXPECT_GE(right - b.X, w * 4 / 5) << b.Name;
      // Only interior pixels are scanned, matching the strict inequalities of the hit area. For
      // Start, x runs from 190 up to 188 + w, all below R + w = 189 + w.
      for (int y = b.Y + 1; y < b.Y + h; ++y)
        for (int x = b.X + 1; x < right; ++x) {
          ASSERT_TRUE(b.L < x && x < b.R + w && b.T < y && y < b.B + h) << b.Name;
          // Only later buttons of the same screen are checked, so each pair is tested once. The
          // ASSERT ends the test at the first shared pixel.
          for (size_t j = i + 1; j < screen.size(); ++j) {
            auto& o = screen[j];
            auto& oi = Menu().at(o.Name);
            ASSERT_FALSE(o.L < x && x < o.R + oi.CellW() && o.T < y && y < o.B + oi.CellH())
                << o.Name << " takes a pixel of " << b.Name;
          }
        }
    }
  // The panels and the question box hold the lettering the game writes on them.
  auto& opt = Menu().at("FonOpt");
  EXPECT_GE(19 + opt.Width, 496);
  EXPECT_GE(135 + opt.Height, 506);
  auto& hs = Menu().at("FonHScr");
  EXPECT_GE(135 + hs.Height, 560);
  auto& q = Menu().at("Qtns");
  EXPECT_GE(210 + q.Width, 560);
  EXPECT_GE(170 + q.Height, 370);
}

// Keyed pictures have holes of the exact key colour and no rim that blends into it.
TEST(Assets, CleanColourKeyEdges) {
  for (auto* a : {&Menu(), &Game()})
    for (auto& [n, it] : *a) {
      // Opaque pictures and JPEGs, which have no pixels loaded, are skipped.
      if (!it.Transparent || it.Pixels.empty()) continue;
      EXPECT_EQ(it.Color, 0x00FF00FFu) << n;
      size_t keys = 0, halo = 0;
      for (int y = 0; y < it.Height; ++y)
        for (int x = 0; x < it.Width; ++x) {
          uint32_t p = it.At(x, y);
          if (p == 0xFF00FF) {
            ++keys;
            continue;
          }
          // A rim pixel touches a key pixel left, right, above or below. It counts as halo when it
          // is strongly red and blue with little green: (200, 48, 200) counts, (200, 200, 200)
          // does not.
          bool rim = (x > 0 && it.At(x - 1, y) == 0xFF00FF) || (x + 1 < it.Width && it.At(x + 1, y) == 0xFF00FF) ||
                     (y > 0 && it.At(x, y - 1) == 0xFF00FF) || (y + 1 < it.Height && it.At(x, y + 1) == 0xFF00FF);
          int r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
          if (rim && r > 180 && b > 180 && g < 80) ++halo;
        }
      EXPECT_GT(keys, 0u) << n << " has no transparent pixel";
      EXPECT_LT(keys, it.Pixels.size()) << n << " is all key";
      EXPECT_EQ(halo, 0u) << n << " has rim pixels blended toward the key";
      // Sprites that move are never cut by their cell: every cell's border is all key.
      bool moving = n.find("Fish") != std::string::npos || n.rfind("Obj", 0) == 0 || n == "Skelet";
      for (int p = 0; moving && p < it.Patterns(); ++p) {
        int w = it.CellW(), h = it.CellH(), cut = 0;
        // The top and bottom rows, then the left and right columns, of each cell. Corners are
        // counted twice, which does not matter because any non-zero count fails.
        for (int x = 0; x < w; ++x) cut += (it.At(p * w + x, 0) != 0xFF00FF) + (it.At(p * w + x, h - 1) != 0xFF00FF);
        for (int y = 0; y < h; ++y) cut += (it.At(p * w, y) != 0xFF00FF) + (it.At(p * w + w - 1, y) != 0xFF00FF);
        EXPECT_EQ(cut, 0) << n << " pattern " << p << " is cut at its edge";
      }
      // Fish, objects, buttons and boxes are mostly solid in the middle third of every pattern.
      bool solid = n.find("Fish") != std::string::npos || n.rfind("Obj", 0) == 0 || a == &Menu();
      for (int p = 0; solid && p < it.Patterns(); ++p) {
        int w = it.CellW(), h = it.CellH(), filled = 0, all = 0;
        // The middle third by integer division: for h = 30, rows 10 to 19. More than half of those
        // pixels must be non-key.
        for (int y = h / 3; y < 2 * h / 3; ++y)
          for (int x = w / 3; x < 2 * w / 3; ++x, ++all) filled += it.At(p * w + x, y) != 0xFF00FF;
        EXPECT_GT(filled * 2, all) << n << " pattern " << p;
      }
    }
}

#ifdef GW_HAVE_ARCHIVES
#include "engine/Pictures.h"

// The packed archives carry every picture as generated: names, pattern sizes, key, class and pixels.
TEST(Assets, ArchivesHoldThePicturesAsGenerated) {
  const std::pair<const char*, const TArchive*> archives[] = {{"/Data/MData.dxg", &Menu()},
                                                              {"/Data/GData.dxg", &Game()}};
  for (auto& [file, generated] : archives) {
    TPictureCollection c;
    c.LoadFromFile(std::string(GW_BUILD_DIR) + file);
    // An equal count together with a Find for every generated name means the archive has no extra
    // or missing pictures.
    EXPECT_EQ(size_t(c.Count()), generated->size()) << file;
    for (auto& [n, it] : *generated) {
      auto& item = c.Find(n);
      EXPECT_EQ(item.PatternWidth, it.PatternWidth) << n;
      EXPECT_EQ(item.PatternHeight, it.PatternHeight) << n;
      EXPECT_EQ(item.Transparent, it.Transparent) << n;
      if (it.Transparent) {
        EXPECT_EQ(item.TransparentColor(), 0x00FF00FFu) << n;
      }
      EXPECT_EQ(item.Picture.ClassName, it.Class) << n;
      EXPECT_EQ(item.Picture.Width, it.Width) << n;
      EXPECT_EQ(item.Picture.Height, it.Height) << n;
      EXPECT_EQ(item.PatternCount(), it.Patterns()) << n;
      // JPEG pixels are never decoded on the generated side, so only their sizes and class are
      // compared.
      if (it.Class != "TJPEGImage") {
        EXPECT_TRUE(item.Picture.Pixels == it.Pixels) << n << " pixels changed";
      }
    }
  }
}

// Drawn by the engine at the sizes the game uses, keyed pictures leave no key colour behind.
TEST(Assets, EngineDrawingShowsNoKeyColour) {
  for (const char* file : {"/Data/MData.dxg", "/Data/GData.dxg"}) {
    TPictureCollection c;
    c.LoadFromFile(std::string(GW_BUILD_DIR) + file);
    c.Initialize(true);
    c.Restore();
    for (int i = 0; i < c.Count(); ++i) {
      auto& item = c.Items(i);
      if (!item.Transparent) continue;
      // The target is 4 pixels larger than the item and is cleared to 0 before each draw. Any
      // non-zero pixel therefore came from the drawing, and none may be the key 0xFF00FF.
      TDirectDrawSurface dest(item.Width() + 4, item.Height() + 4);
      for (int p = 0; p < item.PatternCount(); ++p)
        for (int div : {1, 3}) {
          dest.Fill(0);
          // Each pattern is drawn at full size and at a third of it, offset 2 pixels into the
          // target.
          item.DrawStretched(dest, Bounds(2, 2, item.Width() / div, item.Height() / div), p);
          int key = 0, drawn = 0;
          // The whole target is counted, margin included, so key colour spilled outside the drawn
          // rectangle is also caught.
          for (int k = 0; k < dest.Width() * dest.Height(); ++k) {
            key += dest.Pixels()[k] == 0xFF00FF;
            drawn += dest.Pixels()[k] != 0;
          }
          EXPECT_EQ(key, 0) << item.Name() << " pattern " << p << " divisor " << div;
          EXPECT_GT(drawn, 0) << item.Name() << " pattern " << p << " divisor " << div;
        }
    }
  }
}
#endif
