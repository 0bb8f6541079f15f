// The standard busy play frame drawn with our own blitters: per-frame clock and instruction counts.
//
// The scene has the sizes, counts and draw order of the SDL peer's busy frame so the two can be
// compared: fill black, an 800x600 background, 3 seaweed, 30 keyed fish shrunk by 1..4 (every fifth
// across a screen edge), 5 objects, 20 bubbles, the player blended at alpha 150, 12 icons and, when
// a text renderer is linked in, 4 lines of text. The pictures are our own, drawn procedurally.
//
//   busy_frame_bench [--frames N] [--warmup N] [--rounds R] [--block N] [--csv FILE]
//                    [--save FILE.ppm] [--scene] [--collect PATH N]
//
// Paths: "notext" (always) and "full" (only with a text renderer). For callgrind:
//   valgrind --tool=callgrind --toggle-collect=gw_collect_frames busy_frame_bench --collect notext
//   100
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "engine/Blit.h"
#include "engine/Platform.h"
#include "engine/Random.h"
#include "engine/Surface.h"

// The SDL2_ttf renderer draws the text of the "full" path when the build has it.
#if __has_include("engine/sdl/text/SdlTextRenderer.h")
#include "engine/sdl/text/SdlTextRenderer.h"
// With the renderer header present, main tries to create a text renderer and can offer the "full"
// path. Without it, only "notext" is measured and "--collect full" fails with exit code 3.
#define GW_BENCH_HAS_TEXT 1
#else
#define GW_BENCH_HAS_TEXT 0
#endif

namespace {

using TClock = std::chrono::steady_clock;

// The size of the back surface and background. The fish, object, bubble and icon placements are
// computed against these two values.
constexpr int kW = 800, kH = 600;
// Keyed, stretched and blended draws all skip source pixels of this value. Blank fills with it by
// default, so any pixel a picture generator leaves untouched stays transparent.
constexpr uint32_t kKey = 0x00FF00FF;  // magenta, the colour key of every sprite picture

// ----- pictures
// -----------------------------------------------------------------------------------

uint32_t Rgb(double r, double g, double b) {
  // Each channel is clamped before truncation, so out-of-range shading saturates instead of
  // spilling into the next channel. For example, Rgb(300, -5, 10) gives 0xFF000A.
  auto c = [](double v) { return static_cast<uint32_t>(std::clamp(v, 0.0, 255.0)); };
  return (c(r) << 16) | (c(g) << 8) | c(b);
}

// Sprite pictures start as all key, i.e. fully transparent. MakeBackground passes 0 instead,
// because it overwrites every pixel anyway.
std::unique_ptr<TDirectDrawSurface> Blank(int w, int h, uint32_t fill = kKey) {
  auto s = std::make_unique<TDirectDrawSurface>(w, h);
  s->Fill(fill);
  return s;
}

// Normalised ellipse test; points exactly on the outline count as inside.
bool InEllipse(double x, double y, double cx, double cy, double rx, double ry) {
  const double u = (x - cx) / rx, v = (y - cy) / ry;
  return u * u + v * v <= 1;
}

// A sea from light to deep with wandering light, over a sand bank.
std::unique_ptr<TDirectDrawSurface> MakeBackground() {
  auto s = Blank(kW, kH, 0);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      // depth runs from 0 at the top row to just under 1 at the bottom. It raises red and lowers
      // green and blue, so the sea darkens with depth.
      const double depth = y / double(kH);
      const double light =
          std::sin(x * 0.017 + std::sin(y * 0.013) * 2.1) * std::cos(y * 0.009 - x * 0.004);
      // The top four bits of the unsigned product give a per-pixel texture value of 0..15. It is
      // the same on every run, which keeps the frame hash stable.
      const int grain = static_cast<int>((x * 2654435761u + y * 40503u) >> 28);
      uint32_t p = Rgb(20 + 25 * depth + 8 * light, 110 - 60 * depth + 14 * light,
                       190 - 90 * depth + 22 * light + grain);
      // The sand line wanders around y = 548, by at most 16 pixels either way. Every pixel below
      // it is replaced by sand.
      const double dune = 548 + 11 * std::sin(x * 0.011 + 1) + 5 * std::sin(x * 0.047);
      if (y > dune) p = Rgb(200 + grain * 2, 175 + grain * 2, 120 + grain);
      s->Row(y)[x] = p;
    }
  return s;
}

// Two ribbons of weed swaying around a stem.
std::unique_ptr<TDirectDrawSurface> MakeSeaweed() {
  auto s = Blank(60, 180);
  for (int y = 0; y < 180; ++y)
    for (int x = 0; x < 60; ++x) {
      // a and b are the centres of the two ribbons, swaying around x = 30. Ribbon a widens from a
      // half-width of 3 at the top to 7 at the bottom.
      const double a = 30 + 10 * std::sin(y / 17.0), b = 30 + 14 * std::sin(y / 23.0 + 2);
      const double wa = 3 + 4 * (y / 180.0), wb = 2 + 3 * std::fabs(std::sin(y / 9.0));
      // Where the two ribbons overlap, the first one wins because of the else.
      if (std::fabs(x - a) <= wa)
        s->Row(y)[x] = Rgb(20 + y % 13, 130 + 2 * (x - a), 50);
      else if (std::fabs(x - b) <= wb)
        s->Row(y)[x] = Rgb(60, 160 - (y % 7) * 4, 40);
    }
  return s;
}

// One 200x100 fish facing right, drawn into the cell at (ox, 0); mirrored faces left.
void DrawFish(TDirectDrawSurface& s, int ox, uint32_t back, uint32_t belly, uint32_t fin,
              bool mirror) {
  for (int y = 0; y < 100; ++y)
    for (int i = 0; i < 200; ++i) {
      // Mirroring reads the right-facing shape from column 199 - i. The left-facing cell is
      // therefore an exact flip, with the same pixel count.
      const double x = mirror ? 199 - i : i;
      uint32_t p = kKey;
      // The spread shrinks to zero at x = 52, where the tail meets the body. At x = 6 the spread
      // is 39.1, so the fin covers |y - 50| from about 9.7 to 45.1, with a gap in the middle that
      // forms the fork.
      const double spread = (52 - x) * 0.85;  // forked tail
      if (x >= 6 && x <= 52 && std::fabs(y - 50) <= spread + 6 &&
          std::fabs(y - 50) >= spread * 0.35 - 4)
        p = fin;
      if (x >= 80 && x <= 135 && y >= 8 && y < 30 && y >= 8 + (x - 80) * 0.4) p = fin;  // back fin
      if (x >= 95 && x <= 125 && y > 70 && y <= 90 && y <= 90 - (x - 95) * 0.6)
        p = fin;  // belly fin
      // The body is tested after the fins so that it covers their inner ends. The eye, pupil and
      // mouth are tested later still and overwrite the body.
      if (InEllipse(x, y, 112, 50, 80, 37)) {
        p = y > 58 ? belly : back;
        if (static_cast<int>(x) % 24 < 4 && x > 75 && x < 150) p = fin;  // bands
        if (InEllipse(x, y, 160, 40, 8, 8)) p = Rgb(250, 250, 250);
        if (InEllipse(x, y, 162, 40, 4, 4)) p = Rgb(15, 15, 30);
        if (x > 176 && std::fabs(y - 56) < 1.5) p = Rgb(90, 20, 20);  // mouth
      }
      // Every pixel of the 200x100 cell is written, key included, so the cell is fully defined
      // whatever the sheet held before.
      s.Row(y)[ox + i] = p;
    }
}

// The sheet is 400x100: the right-facing frame is at x 0 and the mirrored frame at x 200.
// BuildScene selects a frame as frame * 200.
std::unique_ptr<TDirectDrawSurface> MakeFishSheet(uint32_t back, uint32_t belly, uint32_t fin) {
  auto s = Blank(400, 100);
  DrawFish(*s, 0, back, belly, fin, false);
  DrawFish(*s, 200, back, belly, fin, true);
  return s;
}

// Three 48x48 hazards and bonuses: a spiked mine, a shell and a pearl in an oyster.
std::unique_ptr<TDirectDrawSurface> MakeObjects() {
  // Three 48-pixel cells side by side: the mine at x 0, the shell at 48 and the pearl at 96.
  // BuildScene picks a cell as i % 3 * 48.
  auto s = Blank(144, 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) {
      // Centring on 23.5 makes the shapes symmetric in a 48-pixel cell. cos(8a) > 0.93 yields
      // eight narrow spikes between radius 15 and 22.
      const double dx = x - 23.5, dy = y - 23.5, r = std::hypot(dx, dy), a = std::atan2(dy, dx);
      if (r < 15 || (r < 22 && std::cos(8 * a) > 0.93))
        s->Row(y)[x] = Rgb(60 + r * 3, 60 + r * 3, 70);
      if (dy < 8 && r < 21 && std::sin(a * 9) > -0.8)
        s->Row(y)[48 + x] = Rgb(235, 150 + r * 3, 140);
      if (InEllipse(x, y, 23.5, 28, 22, 12)) s->Row(y)[96 + x] = Rgb(120, 100, 90);
      // The pearl is drawn after the oyster, so it overwrites the oyster's middle.
      if (r < 8) s->Row(y)[96 + x] = Rgb(240, 240, 250 - r * 4);
    }
  return s;
}

std::unique_ptr<TDirectDrawSurface> MakeBubble() {
  auto s = Blank(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const double r = std::hypot(x - 7.5, y - 7.5);
      // A ring between radius 6 and 7.6; the highlight tested next is drawn over it.
      if (r <= 7.6 && r >= 6) s->Row(y)[x] = Rgb(190, 225, 255);
      if (InEllipse(x, y, 5, 4.5, 1.8, 1.4)) s->Row(y)[x] = Rgb(255, 255, 255);
    }
  return s;
}

// Three 24x24 head-up icons: a life, a heart and a star.
std::unique_ptr<TDirectDrawSurface> MakeIcons() {
  auto s = Blank(72, 24);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      if (InEllipse(x, y, 14, 12, 9, 6) || (x < 7 && std::fabs(y - 12) < 7 - x))
        s->Row(y)[x] = Rgb(250, 140, 40);
      // This uses the heart curve (u² + v² - 1)³ - u²v³ ≤ 0. v is taken as 12 - y, so the
      // picture's point faces down.
      const double u = (x - 11.5) / 10, v = (12 - y) / 10.0, q = u * u + v * v - 1;
      if (q * q * q - u * u * v * v * v <= 0) s->Row(y)[24 + x] = Rgb(225, 35, 60);
      const double r = std::hypot(x - 11.5, y - 11.5), a = std::atan2(y - 11.5, x - 11.5);
      // |cos(2.5a)| repeats every fifth of a turn, so the radius swells five times and draws a
      // five-pointed star.
      if (r < 5 + 6 * std::pow(std::fabs(std::cos(2.5 * a + 0.3)), 3))
        s->Row(y)[48 + x] = Rgb(250, 230, 60);
    }
  return s;
}

// ----- the frame
// ----------------------------------------------------------------------------------

enum class TOpKind { Opaque, Keyed, Stretched, Blended };

// One draw call of the frame. Image is not owned and points into TScene::Images. Group only labels
// the op for PrintSceneCounts. Alpha is read only by blended ops.
struct TOp {
  const TDirectDrawSurface* Image;
  TRect Src, Dst;
  TOpKind Kind;
  int Alpha;
  const char* Group;
};

// Images owns every picture the Ops point at, so it must outlive them. Ops are kept in draw order,
// and Back is the frame they are all drawn onto.
struct TScene {
  std::vector<std::unique_ptr<TDirectDrawSurface>> Images;
  std::vector<TOp> Ops;
  TDirectDrawSurface Back{kW, kH};
  bool HasText = false;
};

// A function-local static lets gw_collect_frames, which takes only a frame count, draw the same
// scene that main built.
TScene& Scene() {
  static TScene scene;
  return scene;
}

// The returned pointer stays valid when Images grows, because the vector moves only the
// unique_ptrs, not the surfaces they point at.
const TDirectDrawSurface* Keep(TScene& sc, std::unique_ptr<TDirectDrawSurface> s) {
  sc.Images.push_back(std::move(s));
  return sc.Images.back().get();
}

// The order of push_back calls is the draw order. The fixed seed and the fixed order of rnd calls
// reproduce the same scene on every run, so frame hashes from different builds can be compared.
void BuildScene(TScene& sc) {
  const auto* background = Keep(sc, MakeBackground());
  const auto* seaweed = Keep(sc, MakeSeaweed());
  const TDirectDrawSurface* fish[3] = {
      Keep(sc, MakeFishSheet(Rgb(70, 150, 230), Rgb(210, 235, 245), Rgb(30, 70, 170))),
      Keep(sc, MakeFishSheet(Rgb(225, 80, 60), Rgb(250, 210, 180), Rgb(140, 25, 25))),
      Keep(sc, MakeFishSheet(Rgb(110, 195, 90), Rgb(225, 240, 170), Rgb(35, 100, 45)))};
  const auto* objects = Keep(sc, MakeObjects());
  const auto* bubble = Keep(sc, MakeBubble());
  const auto* player =
      Keep(sc, MakeFishSheet(Rgb(255, 170, 30), Rgb(255, 235, 160), Rgb(210, 90, 10)));
  const auto* icons = Keep(sc, MakeIcons());

  TRandom rnd;
  rnd.Seed(0x5EA5EA);
  // range asks rnd.Random for hi - lo + 1 values, offset by lo. Every call advances the shared
  // generator, so inserting or reordering calls changes the whole scene.
  auto range = [&](int lo, int hi) { return lo + rnd.Random(hi - lo + 1); };

  sc.Ops.push_back(
      {background, {0, 0, kW, kH}, {0, 0, kW, kH}, TOpKind::Opaque, 255, "background"});
  for (int i = 0; i < 3; ++i) {
    const int x = 70 + i * 270 + range(-40, 40), y = kH - 180 - range(0, 30);
    sc.Ops.push_back(
        {seaweed, {0, 0, 60, 180}, Bounds(x, y, 60, 180), TOpKind::Keyed, 255, "seaweed"});
  }
  // The same mix of fish sizes as the peer's frame (12 whole, 6 halved, 4 thirds, 8 quarters),
  // in our own order, so the two frames ask for the same amount of scaling.
  std::vector<int> divisors;
  // This builds 12 ones, 6 twos, 4 threes and 8 fours: 30 divisors, one per fish.
  for (int d = 1; d <= 4; ++d)
    divisors.insert(divisors.end(), d == 1 ? 12 : d == 2 ? 6 : d == 3 ? 4 : 8, d);
  // A Fisher–Yates shuffle with the seeded generator, so the mix of sizes is fixed while their
  // order is spread out.
  for (int i = 29; i > 0; --i) std::swap(divisors[i], divisors[rnd.Random(i + 1)]);
  for (int i = 0; i < 30; ++i) {
    const int div = divisors[i];
    // Division rounded to nearest. For div = 3, dw = (200 + 1) / 3 = 67 and dh = (100 + 1) / 3 =
    // 33.
    const int dw = (200 + div / 2) / div, dh = (100 + div / 2) / div;
    const auto* sheet = fish[rnd.Random(3)];
    const int frame = rnd.Random(2);
    int x, y;
    // Fish 0, 5, 10, 15, 20 and 25 land on the left, right, top, bottom, left and right edges in
    // that order, since (i / 5) % 4 cycles 0, 1, 2, 3, 0, 1.
    if (i % 5 == 0) {  // across an edge: left, right, top, bottom in turn
      switch ((i / 5) % 4) {
        case 0:
          // Half the fish's width lies left of the screen, so the stretch must clip.
          x = -dw / 2, y = range(0, kH - dh);
          break;
        case 1:
          x = kW - dw / 2, y = range(0, kH - dh);
          break;
        case 2:
          x = range(0, kW - dw), y = -dh / 2;
          break;
        default:
          // Only the top third of the fish stays on screen; the rest is cut off at the bottom.
          x = range(0, kW - dw), y = kH - dh / 3;
          break;
      }
    } else {
      x = range(0, kW - dw), y = range(20, kH - dh);
    }
    sc.Ops.push_back({sheet, Bounds(frame * 200, 0, 200, 100), Bounds(x, y, dw, dh),
                      TOpKind::Stretched, 255, "fish"});
  }
  for (int i = 0; i < 5; ++i) {
    const int x = range(0, kW - 48), y = range(kH - 110, kH - 48);
    sc.Ops.push_back({objects, Bounds(i % 3 * 48, 0, 48, 48), Bounds(x, y, 48, 48), TOpKind::Keyed,
                      255, "object"});
  }
  for (int i = 0; i < 20; ++i) {
    const int x = range(0, kW - 16), y = range(0, kH - 16);
    sc.Ops.push_back({bubble, {0, 0, 16, 16}, Bounds(x, y, 16, 16), TOpKind::Keyed, 255, "bubble"});
  }
  // The destination is 100x50 at (360, 270), as the 200 and 100 differences show. The right-facing
  // 200x100 frame is therefore blended at half size with alpha 150.
  sc.Ops.push_back(
      {player, {0, 0, 200, 100}, {360, 270, 460, 320}, TOpKind::Blended, 150, "player"});
  for (int i = 0; i < 12; ++i) {
    // This gives 5 life icons, 4 hearts and 3 stars.
    const int frame = i < 5 ? 0 : i < 9 ? 1 : 2;
    // The first icon starts at 800 - 336 - 8 = 456, and each following one is 28 pixels further.
    // The last ends at 788, inside the frame.
    sc.Ops.push_back({icons, Bounds(frame * 24, 0, 24, 24),
                      Bounds(kW - 12 * 28 - 8 + i * 28, 8, 24, 24), TOpKind::Keyed, 255, "icon"});
  }
}

// Opaque ops copy without a key. The other three kinds pass kKey, so magenta pixels in any sprite
// are left undrawn.
void DrawOp(TDirectDrawSurface& back, const TOp& op) {
  switch (op.Kind) {
    case TOpKind::Opaque:
      BltAt(back, op.Dst.Left, op.Dst.Top, *op.Image, op.Src, false, 0);
      break;
    case TOpKind::Keyed:
      BltAt(back, op.Dst.Left, op.Dst.Top, *op.Image, op.Src, true, kKey);
      break;
    case TOpKind::Stretched:
      BltStretched(back, op.Dst, *op.Image, op.Src, true, kKey);
      break;
    case TOpKind::Blended:
      BltBlended(back, op.Dst, *op.Image, op.Src, op.Alpha, true, kKey);
      break;
  }
}

// The head-up lines; the score changes every frame as it does in play. Sizes are canvas points
// (96 dpi), giving the pixel heights of the peer's 16, 16, 20 and 45 point lines at 72 dpi.
void DrawText(TDirectDrawSurface& back, int frame) {
  TCanvas& c = back.Canvas();
  char score[32];
  // The score text differs from frame to frame, so text drawing is timed as it would be in play.
  // The modulo keeps it at seven digits.
  std::snprintf(score, sizeof score, "SCORE %07d", (frame * 37) % 10000000);
  struct {
    const char* Text;
    int Size, X, Y;
    TColor Color;
  } lines[] = {{score, 12, 10, 8, RGB(255, 255, 255)},
               {"HIGH 0123456", 12, 10, 30, RGB(255, 255, 128)},
               {"LEVEL 4", 15, 10, 560, RGB(255, 255, 255)},
               {"GET READY!", 34, 260, 200, RGB(255, 208, 64)}};
  for (const auto& l : lines) {
    c.Font.Size = l.Size;
    c.Font.Color = l.Color;
    c.TextOut(l.X, l.Y, l.Text);
  }
  c.Release();
}

void DrawFrame(TScene& sc, bool text, int frame) {
  // Clearing to black first makes each frame independent of the one before. That is also why the
  // hash of frame 0 is reproducible.
  sc.Back.Fill(0);
  for (const TOp& op : sc.Ops) DrawOp(sc.Back, op);
  if (text) DrawText(sc.Back, frame);
}

// The callgrind target path; set before gw_collect_frames runs.
bool gCollectText = false;

}  // namespace

// Callgrind counts only inside this function (--toggle-collect=gw_collect_frames).
extern "C" __attribute__((noinline)) void gw_collect_frames(int n) {
  TScene& sc = Scene();
  // Passing i as the frame number varies the score text across the collected frames.
  for (int i = 0; i < n; ++i) DrawFrame(sc, gCollectText, i);
}

namespace {

struct TStats {
  double Median, Mean, P5, P95, Min, Max;
};

TStats StatsOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  // Nearest-rank quantile on the sorted copy, since v is taken by value. With 2000 samples, p95 is
  // index (int)(0.95 × 1999 + 0.5) = 1899.
  auto at = [&](double q) { return v[static_cast<size_t>(q * (v.size() - 1) + 0.5)]; };
  return {at(0.5),   std::accumulate(v.begin(), v.end(), 0.0) / v.size(),
          at(0.05),  at(0.95),
          v.front(), v.back()};
}

uint64_t FrameHash(const TDirectDrawSurface& s) {
  // 64-bit FNV-1a over every byte of the frame, including each pixel's top byte.
  uint64_t h = 1469598103934665603ull;
  const auto* b = reinterpret_cast<const uint8_t*>(s.Pixels());
  for (size_t i = 0; i < size_t(s.Width()) * s.Height() * 4; ++i) h = (h ^ b[i]) * 1099511628211ull;
  return h;
}

void SavePpm(const TDirectDrawSurface& s, const std::string& path) {
  std::ofstream f(path, std::ios::binary);
  // Binary PPM: each pixel's top byte is dropped, and the three colour bytes are written in red,
  // green, blue order.
  f << "P6\n" << s.Width() << " " << s.Height() << "\n255\n";
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) {
      const uint32_t p = s.Row(y)[x];
      const char rgb[3] = {char(p >> 16), char(p >> 8), char(p)};
      f.write(rgb, 3);
    }
}

// Visible pixels each op writes (drawn alone over a marker no picture contains) and the
// clipped rectangles it has to visit.
void PrintSceneCounts(TScene& sc, bool listOps) {
  // Rgb never sets the top byte, so this marker differs from every picture colour. Any pixel that
  // no longer equals it was written by the op.
  constexpr uint32_t kMarker = 0x01000000;
  TDirectDrawSurface probe(kW, kH);
  std::map<std::string, long long> written;
  long long spriteWritten = 0, spriteArea = 0;
  for (const TOp& op : sc.Ops) {
    probe.Fill(kMarker);
    DrawOp(probe, op);
    long long n = 0;
    for (int i = 0; i < kW * kH; ++i) n += probe.Pixels()[i] != kMarker;
    // This is the destination rectangle clipped to the frame. A fish at x = -50 with a width of
    // 100 contributes only 50 columns.
    const long long area = std::max(0, std::min(op.Dst.Right, kW) - std::max(op.Dst.Left, 0)) *
                           std::max(0, std::min(op.Dst.Bottom, kH) - std::max(op.Dst.Top, 0));
    written[op.Group] += n;
    // The opaque background is excluded from the sprite totals and is reported on its own.
    if (op.Kind != TOpKind::Opaque) spriteWritten += n, spriteArea += area;
    if (listOps)
      std::printf("  %-10s src %3d,%3d %3dx%-3d  dst %4d,%4d %3dx%-3d  visible %6lld\n", op.Group,
                  op.Src.Left, op.Src.Top, op.Src.Width(), op.Src.Height(), op.Dst.Left, op.Dst.Top,
                  op.Dst.Width(), op.Dst.Height(), n);
  }
  std::printf(
      "scene: %zu draw ops; pixels written per frame: fill %d, background %lld, sprites %lld "
      "(clipped sprite rectangles cover %lld)\n",
      sc.Ops.size(), kW * kH, written["background"], spriteWritten, spriteArea);
  std::printf("  by group:");
  for (const char* g : {"seaweed", "fish", "object", "bubble", "player", "icon"})
    std::printf(" %s %lld", g, written[g]);
  std::printf("\n");
}

int Positive(const char* s) {
  // atoi returns 0 for text that is not a number, so such text is rejected as well.
  const int v = std::atoi(s);
  if (v <= 0) {
    std::fprintf(stderr, "busy_frame_bench: expected a positive number, got '%s'\n", s);
    std::exit(2);
  }
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 2000, warmup = 100, rounds = 3, block = 50, collectFrames = 0;
  std::string csvPath, savePath, collectPath;
  bool listScene = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // need(n) checks that n more arguments follow before the branch reads them with ++i.
    auto need = [&](int n) {
      if (i + n >= argc) {
        std::fprintf(stderr, "busy_frame_bench: %s needs %d argument(s)\n", a.c_str(), n);
        std::exit(2);
      }
    };
    if (a == "--frames")
      need(1), frames = Positive(argv[++i]);
    else if (a == "--warmup")
      need(1), warmup = Positive(argv[++i]);
    else if (a == "--rounds")
      need(1), rounds = Positive(argv[++i]);
    else if (a == "--block")
      need(1), block = Positive(argv[++i]);
    else if (a == "--csv")
      need(1), csvPath = argv[++i];
    else if (a == "--save")
      need(1), savePath = argv[++i];
    else if (a == "--scene")
      listScene = true;
    else if (a == "--collect")
      need(2), collectPath = argv[++i], collectFrames = Positive(argv[++i]);
    else {
      std::fprintf(
          stderr,
          "usage: busy_frame_bench [--frames N] [--warmup N] [--rounds R] [--block N] [--csv "
          "FILE]\n"
          "                        [--save FILE.ppm] [--scene] [--collect notext|full N]\n");
      // Any unknown option prints the usage. Only "--help" exits with 0; everything else exits
      // with 2.
      return a == "--help" ? 0 : 2;
    }
  }

  TScene& sc = Scene();
  BuildScene(sc);
  std::unique_ptr<ITextRenderer> text;
#if GW_BENCH_HAS_TEXT
  {
    auto ttf = std::make_unique<TSdlTextRenderer>(GW_BUILD_DIR "/");
    TFont probe;
    probe.Name = sc.Back.Canvas().Font.Name;
    // The renderer is kept only if it finds a font file for the canvas's default font. Otherwise
    // text stays null and the "full" path is dropped.
    if (!ttf->FontFileFor(probe).empty()) text = std::move(ttf);
  }
#endif
  // A static hook used by every surface. It is cleared at the end of main, before the text
  // renderer it points at is destroyed.
  TDirectDrawSurface::TextRenderer = text.get();
  sc.HasText = text != nullptr;

  if (!collectPath.empty()) {
    if (collectPath != "notext" && collectPath != "full") {
      std::fprintf(stderr, "busy_frame_bench: unknown path '%s'\n", collectPath.c_str());
      return 2;
    }
    if (collectPath == "full" && !sc.HasText) {
      std::fprintf(stderr, "busy_frame_bench: no text renderer, path 'full' is not available\n");
      return 3;
    }
    gCollectText = collectPath == "full";
    // These 20 frames are drawn outside gw_collect_frames, so callgrind does not count first-use
    // costs.
    for (int i = 0; i < 20; ++i) DrawFrame(sc, gCollectText, i);
    gw_collect_frames(collectFrames);
    return 0;
  }

  PrintSceneCounts(sc, listScene);
  if (listScene) return 0;

  struct TPath {
    std::string Name;
    bool Text;
    std::vector<double> Ms;
    std::vector<double> RoundMedians;
  };
  std::vector<TPath> paths = {{"ours/notext", false, {}, {}}};
  if (sc.HasText)
    paths.push_back({"ours/full", true, {}, {}});
  else
    std::printf("no text renderer linked in: measuring ours/notext only\n");
  std::printf(
      "run: %d rounds x (%d warm-up + %d timed frames) per path, paths interleaved in blocks of "
      "%d\n",
      rounds, warmup, frames, block);

  int frameNo = 0;
  for (int r = 0; r < rounds; ++r) {
    // Samples are kept per round so that each round's median can be reported next to the pooled
    // statistics.
    std::vector<std::vector<double>> roundMs(paths.size());
    for (auto& p : paths)
      for (int i = 0; i < warmup; ++i) DrawFrame(sc, p.Text, frameNo++);
    // Paths take turns drawing a block each, so slow drift in the machine's speed affects both
    // paths alike. With 120 frames and a block of 50, each path draws 50, 50 and then 20 frames.
    for (int done = 0; done < frames; done += block) {
      const int n = std::min(block, frames - done);
      for (size_t k = 0; k < paths.size(); ++k)
        for (int i = 0; i < n; ++i) {
          const auto t0 = TClock::now();
          DrawFrame(sc, paths[k].Text, frameNo++);
          const auto t1 = TClock::now();
          // Only the DrawFrame call is inside the timed interval.
          roundMs[k].push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        }
    }
    for (size_t k = 0; k < paths.size(); ++k) {
      paths[k].RoundMedians.push_back(StatsOf(roundMs[k]).Median);
      paths[k].Ms.insert(paths[k].Ms.end(), roundMs[k].begin(), roundMs[k].end());
    }
  }

  // If the file cannot be opened, csv stays null and the CSV output is skipped without an error.
  std::FILE* csv = csvPath.empty() ? nullptr : std::fopen(csvPath.c_str(), "w");
  if (csv)
    std::fprintf(csv, "path,frames,median_ms,mean_ms,p5_ms,p95_ms,min_ms,max_ms,fps_at_median\n");
  std::printf("\nper-frame time, ms (all rounds pooled; round medians show run-to-run noise):\n");
  std::printf("  %-14s %8s %8s %8s %8s %8s   %-26s %8s\n", "path", "median", "mean", "p5", "p95",
              "min", "round medians", "fps@med");
  for (auto& p : paths) {
    const TStats s = StatsOf(p.Ms);
    std::string rm;
    for (double m : p.RoundMedians) {
      if (!rm.empty()) rm += ' ';
      rm += Format("%.3f", m);
    }
    std::printf("  %-14s %8.3f %8.3f %8.3f %8.3f %8.3f   %-26s %8.0f\n", p.Name.c_str(), s.Median,
                s.Mean, s.P5, s.P95, s.Min, rm.c_str(), 1000.0 / s.Median);
    if (csv)
      std::fprintf(csv, "%s,%zu,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.1f\n", p.Name.c_str(), p.Ms.size(),
                   s.Median, s.Mean, s.P5, s.P95, s.Min, s.Max, 1000.0 / s.Median);
  }
  if (csv) std::fclose(csv);

  // The hash is always taken from notext frame 0, so it does not depend on whether a text renderer
  // is present.
  DrawFrame(sc, false, 0);
  std::printf("notext frame hash: %016llx\n", static_cast<unsigned long long>(FrameHash(sc.Back)));
  if (!savePath.empty()) {
    // The saved picture includes the text whenever a renderer is available.
    DrawFrame(sc, sc.HasText, 0);
    SavePpm(sc.Back, savePath);
    std::printf("saved a frame to %s\n", savePath.c_str());
  }
  // The static hook is cleared here because text, which it points at, is destroyed when main
  // returns.
  TDirectDrawSurface::TextRenderer = nullptr;
  return 0;
}
