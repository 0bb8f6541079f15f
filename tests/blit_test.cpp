// The software blitters and the canvas outline: clipping, colour keys, scaling, blending, turning.
#include "engine/Blit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Platform.h"
#include "engine/Surface.h"

namespace {

// The colour key: MakeSource puts it on the diagonal, so in keyed cases those destination pixels
// must keep what was there before.
constexpr uint32_t kKey = 0x00FF00FF;
// Every destination starts filled with this, so later checks can treat a pixel still equal to it
// as one the blitter did not write.
constexpr uint32_t kBack = 0x00123456;

// A source whose every pixel is distinct, with a key-coloured diagonal.
void MakeSource(TDirectDrawSurface& s, int w, int h) {
  s.SetSize(w, h);
  // Off the diagonal a pixel is 0x010000*(y+1) + 0x0101*(x+1); for example, (2, 0) gives
  // 0x00010303. The +1 keeps every pixel nonzero, and each position gets its own value while x
  // stays below 255.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      s.Row(y)[x] = (x == y) ? kKey : 0x00010000u * (y + 1) + 0x0101u * (x + 1);
}

// Clear resizes the surface before filling it, so a test can reuse one surface at different sizes.
void Clear(TDirectDrawSurface& s, int w, int h, uint32_t pixel = kBack) {
  s.SetSize(w, h);
  s.Fill(pixel);
}

// What a destination pixel must show when the destination offset (dx, dy) inside the
// unclipped destination samples source pixel (sr.Left + mapX(dx), sr.Top + mapY(dy)).
template <class MapX, class MapY>
std::vector<uint32_t> Expected(const TDirectDrawSurface& dst, const TDirectDrawSurface& src,
                               const TRect& dr, const TRect& sr, bool keyed, MapX mapX, MapY mapY) {
  // Starts from the destination's current pixels, so any pixel the rules below skip keeps its old
  // value.
  std::vector<uint32_t> out(dst.Pixels(), dst.Pixels() + dst.Width() * dst.Height());
  for (int y = 0; y < dst.Height(); ++y)
    for (int x = 0; x < dst.Width(); ++x) {
      // Pixels outside the unclipped rectangle are left alone. Because x and y only range over the
      // destination, clipping to the destination needs no separate step.
      if (x < dr.Left || x >= dr.Right || y < dr.Top || y >= dr.Bottom) continue;
      // Offsets are measured from dr's unclipped corner. A rectangle hanging off the left
      // therefore still maps its visible pixels to the same source pixels it would use unclipped.
      const int sx = sr.Left + mapX(x - dr.Left), sy = sr.Top + mapY(y - dr.Top);
      // A sample that falls off the source leaves the pixel alone. In "source off left and top"
      // (sr.Left = -2), offsets 0 and 1 read columns -2 and -1 and are skipped.
      if (sx < 0 || sy < 0 || sx >= src.Width() || sy >= src.Height()) continue;
      const uint32_t p = src.Row(sy)[sx];
      if (keyed && p == kKey) continue;
      out[y * dst.Width() + x] = p;
    }
  return out;
}

// Treats the pixels as one row-major block of Width*Height, indexed y*Width+x, the same order
// Expected builds.
std::vector<uint32_t> PixelsOf(const TDirectDrawSurface& s) {
  return std::vector<uint32_t>(s.Pixels(), s.Pixels() + s.Width() * s.Height());
}

// The documented 16.16 nearest rule, sampling at pixel centres.
int Nearest(int d, int srcLen, int dstLen) {
  // step is srcLen/dstLen in 16.16 fixed point, and the result is floor((d + 0.5) * step). For 8
  // onto 4, step = 131072, so d=0 gives 65536>>16 = 1 and d=1 gives 196608>>16 = 3.
  const int64_t step = (int64_t(srcLen) << 16) / dstLen;
  // The product is computed in int64 because step is int64. For 8 onto 6, step truncates to 87381,
  // so d=1 gives 131071>>16 = 1: the tie falls left.
  return static_cast<int>((d * step + step / 2) >> 16);
}

// X and Y are the destination corner. The destination rectangle takes Sr's size, so every case
// here is an unscaled copy.
struct TAtCase {
  const char* Name;
  int X, Y;
  TRect Sr;
};

// A 6x5 source onto a 10x8 destination.
const TAtCase kAtCases[] = {
    {"inside", 2, 1, {0, 0, 6, 5}},
    {"left", -3, 2, {0, 0, 6, 5}},
    {"top", 1, -4, {0, 0, 6, 5}},
    {"right", 7, 2, {0, 0, 6, 5}},
    {"bottom", 2, 6, {0, 0, 6, 5}},
    {"all sides", -1, -1, {0, 0, 6, 5}},
    {"sub rect", 3, 3, {2, 1, 5, 4}},
    {"source off left and top", 2, 2, {-2, -1, 3, 3}},
    {"source off right and bottom", 4, 4, {3, 2, 9, 8}},
    {"both surfaces", -2, 5, {-1, 1, 8, 7}},
    {"fully off", 10, 0, {0, 0, 6, 5}},
    {"fully off negative", -6, -5, {0, 0, 6, 5}},
    {"empty rect", 1, 1, {3, 3, 3, 5}},
};

TEST(BltAt, ClipsOnEverySideOfBothSurfacesAndSkipsKey) {
  TDirectDrawSurface src, dst;
  MakeSource(src, 6, 5);
  for (bool keyed : {false, true})
    for (const TAtCase& c : kAtCases) {
      Clear(dst, 10, 8);
      // The destination box is Sr's size placed at the corner. For "sub rect" it is {3,3,6,6}, and
      // destination (3,3) reads source (2,1). For "empty rect" the width is 0, so nothing may
      // change.
      const TRect dr = Bounds(c.X, c.Y, c.Sr.Width(), c.Sr.Height());
      auto want = Expected(
          dst, src, dr, c.Sr, keyed, [](int d) { return d; }, [](int d) { return d; });
      BltAt(dst, c.X, c.Y, src, c.Sr, keyed, kKey);
      EXPECT_EQ(PixelsOf(dst), want) << c.Name << (keyed ? " keyed" : "");
    }
}

// y values 0 and -2 fit or clip at the top; 5 runs past the bottom (5+5 > 8); 9 starts below the
// surface, so nothing is drawn.
TEST(BltAt, FullWidthCopiesClipLikeAnyOther) {
  TDirectDrawSurface src, dst;
  MakeSource(src, 10, 5);
  for (int y : {0, 5, -2, 9}) {
    Clear(dst, 10, 8);
    auto want = Expected(
        dst, src, Bounds(0, y, 10, 5), src.ClientRect(), false, [](int d) { return d; },
        [](int d) { return d; });
    BltAt(dst, 0, y, src, src.ClientRect(), false, kKey);
    EXPECT_EQ(PixelsOf(dst), want) << "y " << y;
  }
}

TEST(BltAt, WideRowsUseTheSameKeyRuleAsShortOnes) {
  // 37 columns: the four-pixel loop and the leftover pixels both run.
  TDirectDrawSurface src, dst;
  src.SetSize(37, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 37; ++x) src.Row(y)[x] = (x * 7 + y) % 3 == 0 ? kKey : 0x00000100u * x + y;
  // 40 columns at x = 1 hold all 37 source columns, so no clipping mixes into this test.
  Clear(dst, 40, 3);
  auto want = Expected(
      dst, src, Bounds(1, 0, 37, 3), src.ClientRect(), true, [](int d) { return d; },
      [](int d) { return d; });
  BltAt(dst, 1, 0, src, src.ClientRect(), true, kKey);
  EXPECT_EQ(PixelsOf(dst), want);
}

// The surface is drawn onto itself shifted by (1,1). A copy that wrote rows and columns in
// increasing order without a temporary would overwrite pixels before reading them, smearing (0,0)
// down the diagonal.
TEST(BltAt, SameSurfaceOverlapReadsTheOriginalPixels) {
  TDirectDrawSurface s, orig;
  MakeSource(s, 6, 5);
  MakeSource(orig, 6, 5);
  // Unkeyed, so the key diagonal is copied too and must also shift.
  BltAt(s, 1, 1, s, s.ClientRect(), false, kKey);
  // Row 0 and column 0 are outside the shifted rectangle and are not checked.
  for (int y = 1; y < 5; ++y)
    for (int x = 1; x < 6; ++x) EXPECT_EQ(s.Row(y)[x], orig.Row(y - 1)[x - 1]) << x << "," << y;
}

// Dr and Sr differ in size, so each case exercises scaling. A zero-width Dr must draw nothing.
struct TStretchCase {
  const char* Name;
  TRect Dr, Sr;
};

// A 12x10 source onto a 16x12 destination.
const TStretchCase kStretchCases[] = {
    {"shrink by 2", {2, 1, 8, 6}, {0, 0, 12, 10}},
    {"shrink by 3", {0, 0, 4, 3}, {0, 0, 12, 10}},
    {"grow", {1, 1, 15, 11}, {2, 2, 7, 6}},
    {"odd ratio", {3, 2, 10, 9}, {1, 0, 12, 9}},
    {"clipped left and top", {-5, -3, 6, 5}, {0, 0, 12, 10}},
    {"clipped right and bottom", {9, 7, 21, 17}, {0, 0, 12, 10}},
    {"clipped all sides", {-4, -4, 20, 16}, {0, 0, 12, 10}},
    {"source off surface", {0, 0, 16, 12}, {-4, -2, 16, 12}},
    {"mirror-free empty", {5, 5, 5, 9}, {0, 0, 12, 10}},
    {"fully off", {16, 0, 30, 10}, {0, 0, 12, 10}},
};

TEST(BltStretched, NearestMappingKeepsTheUnclippedSourceMapping) {
  TDirectDrawSurface src, dst;
  MakeSource(src, 12, 10);
  for (bool keyed : {false, true})
    for (const TStretchCase& c : kStretchCases) {
      Clear(dst, 16, 12);
      // Mapping uses the full unclipped sizes, so a clipped destination pixel samples exactly the
      // source column it would sample unclipped.
      const int sw = c.Sr.Width(), sh = c.Sr.Height(), dw = c.Dr.Width(), dh = c.Dr.Height();
      auto want = Expected(
          dst, src, c.Dr, c.Sr, keyed, [&](int d) { return Nearest(d, sw, dw); },
          [&](int d) { return Nearest(d, sh, dh); });
      BltStretched(dst, c.Dr, src, c.Sr, keyed, kKey);
      EXPECT_EQ(PixelsOf(dst), want) << c.Name << (keyed ? " keyed" : "");
    }
}

// Each source pixel holds its own column number, so a destination row shows which columns were
// sampled, and 99 marks pixels that were not written.
TEST(BltStretched, SamplesPixelCentres) {
  TDirectDrawSurface src, dst;
  src.SetSize(8, 1);
  for (int x = 0; x < 8; ++x) src.Row(0)[x] = x;
  struct {
    TRect Dr;
    std::vector<uint32_t> Row;
  } cases[] = {
      {{0, 0, 4, 1}, {1, 3, 5, 7, 99, 99}},     // halved: odd columns
      {{0, 0, 6, 1}, {0, 1, 3, 4, 5, 7}},       // 8 onto 6: exact ties fall left
      {{-2, 0, 2, 1}, {5, 7, 99, 99, 99, 99}},  // halved, left half off screen
      {{4, 0, 8, 1}, {99, 99, 99, 99, 1, 3}},   // halved, right half off screen
  };
  for (auto& c : cases) {
    Clear(dst, 6, 1, 99);
    // In the left-half-off case, destination x=0 is offset 2 of the box, and Nearest(2, 8, 4) =
    // 327680>>16 = 5, matching the expected 5 then 7.
    BltStretched(dst, c.Dr, src, src.ClientRect(), false, kKey);
    EXPECT_EQ(PixelsOf(dst), c.Row) << c.Dr.Left << ".." << c.Dr.Right;
  }
  Clear(dst, 6, 1, 99);
  // Step = (2<<16)/6 = 21845. Offset 2 gives 54612>>16 = 0 and offset 3 gives 76457>>16 = 1, so
  // each source column covers three pixels.
  BltStretched(dst, {0, 0, 6, 1}, src, {0, 0, 2, 1}, false, kKey);  // tripled
  EXPECT_EQ(PixelsOf(dst), (std::vector<uint32_t>{0, 0, 0, 1, 1, 1}));
}

// Each channel becomes round((s*a + d*(255-a)) / 255). For example, 0xFF over 0x00 at alpha 150
// gives 150 = 0x96, and 0x10 over 0x80 at 128 gives 18304/255 = 71.8, which rounds to 0x48.
TEST(BltBlended, MixesEachChannelWithRounding) {
  struct {
    uint32_t S, D;
    int Alpha;
    uint32_t Want;
  } cases[] = {
      {0x00FFFFFF, 0x00000000, 150, 0x00969696}, {0x00000000, 0x00FFFFFF, 1, 0x00FEFEFE},
      {0x00102030, 0x00806040, 128, 0x00484038}, {0x00FF0000, 0x0000FF00, 100, 0x00649B00},
      {0x00ABCDEF, 0x00ABCDEF, 77, 0x00ABCDEF},
  };
  for (auto& c : cases) {
    TDirectDrawSurface src, dst;
    Clear(src, 9, 1, c.S);  // 9 wide: the four-pixel path and the leftovers
    Clear(dst, 9, 1, c.D);
    BltBlended(dst, dst.ClientRect(), src, src.ClientRect(), c.Alpha, false, kKey);
    for (int x = 0; x < 9; ++x)
      EXPECT_EQ(dst.Row(0)[x], c.Want) << std::hex << c.S << " " << c.D << " x" << x;
  }
}

TEST(BltBlended, MatchesExactRoundingForEveryAlpha) {
  TDirectDrawSurface src, dst;
  src.SetSize(7, 1);
  // Sources are varied and masked to 24 bits, so the top byte is 0 in both the input and the
  // reference.
  for (int x = 0; x < 7; ++x) src.Row(0)[x] = (0x00F1D3B5u * (x + 3)) & 0x00FFFFFF;
  for (int a = 1; a < 255; ++a) {
    dst.SetSize(7, 1);
    // The destination is rebuilt for every alpha, because each blend overwrites it.
    for (int x = 0; x < 7; ++x) dst.Row(0)[x] = (0x0029E4C7u * (x + a)) & 0x00FFFFFF;
    std::vector<uint32_t> want(7);
    for (int x = 0; x < 7; ++x) {
      uint32_t p = 0;
      // Only the three low channels are mixed, and lround gives the reference rounding. ASSERT
      // stops at the first alpha that differs.
      for (int sh = 0; sh < 24; sh += 8) {
        const double s = (src.Row(0)[x] >> sh) & 255, d = (dst.Row(0)[x] >> sh) & 255;
        p |= static_cast<uint32_t>(std::lround((s * a + d * (255 - a)) / 255.0)) << sh;
      }
      want[x] = p;
    }
    BltBlended(dst, dst.ClientRect(), src, src.ClientRect(), a, false, kKey);
    ASSERT_EQ(PixelsOf(dst), want) << "alpha " << a;
  }
}

TEST(BltBlended, AlphaBoundsKeyAndClipping) {
  TDirectDrawSurface src, a, b;
  MakeSource(src, 12, 10);
  for (const TStretchCase& c : kStretchCases) {
    // Alpha 255 (and above) is a stretched draw, key included.
    for (int alpha : {255, 300}) {
      Clear(a, 16, 12);
      Clear(b, 16, 12);
      BltBlended(a, c.Dr, src, c.Sr, alpha, true, kKey);
      BltStretched(b, c.Dr, src, c.Sr, true, kKey);
      EXPECT_EQ(PixelsOf(a), PixelsOf(b)) << c.Name << " alpha " << alpha;
    }
    // Alpha 0 or below draws nothing.
    for (int alpha : {0, -5}) {
      Clear(a, 16, 12);
      BltBlended(a, c.Dr, src, c.Sr, alpha, true, kKey);
      EXPECT_EQ(PixelsOf(a), std::vector<uint32_t>(16 * 12, kBack)) << c.Name << " alpha " << alpha;
    }
    // A half mix touches exactly the pixels a keyed stretch writes.
    Clear(a, 16, 12);
    Clear(b, 16, 12);
    BltBlended(a, c.Dr, src, c.Sr, 100, true, kKey);
    BltStretched(b, c.Dr, src, c.Sr, true, kKey);
    // Only written-or-not is compared here, since the mixed values themselves differ from a plain
    // stretch.
    for (int i = 0; i < 16 * 12; ++i)
      EXPECT_EQ(a.Pixels()[i] == kBack, b.Pixels()[i] == kBack) << c.Name << " pixel " << i;
  }
}

// From these cases, 64 steps is a quarter turn, so 256 draws with no turn at all.
TEST(BltRotated, QuarterAndHalfTurnsMoveWholePixels) {
  TDirectDrawSurface src, dst, ref;
  MakeSource(src, 4, 4);
  // No turn: a stretched draw of the box centred on (5, 5).
  Clear(dst, 10, 10);
  Clear(ref, 10, 10);
  // An 8x6 box centred on (5,5) has its corner at (5-4, 5-3) = (1,2), which is the Bounds used for
  // the reference stretch.
  BltRotated(dst, 5, 5, 8, 6, src, src.ClientRect(), 0.5, 0.5, 256, 255, true, kKey);
  BltStretched(ref, Bounds(1, 2, 8, 6), src, src.ClientRect(), true, kKey);
  EXPECT_EQ(PixelsOf(dst), PixelsOf(ref));
  // Quarter turn clockwise: source (c, r) lands on (6 - r, 3 + c); half turn: (6 - c, 6 - r).
  for (int steps : {64, 128, 192}) {
    Clear(dst, 10, 10);
    BltRotated(dst, 5, 5, 4, 4, src, src.ClientRect(), 0.5, 0.5, steps, 255, false, kKey);
    int drawn = 0;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) {
        int x = 0, y = 0;
        // At 64 steps, source (0,0) lands on (6,3) and source (3,0) lands on (6,6).
        if (steps == 64) x = 6 - r, y = 3 + c;
        if (steps == 128) x = 6 - c, y = 6 - r;
        // At 192 steps the quarter-turn mapping is mirrored: source (0,0) lands on (3,6).
        if (steps == 192) x = 3 + r, y = 6 - c;
        EXPECT_EQ(dst.Row(y)[x], src.Row(r)[c]) << steps << " steps, source " << c << "," << r;
      }
    // Unkeyed, and no source pixel equals kBack, so a turn moving whole pixels changes exactly 4x4
    // = 16 of them.
    for (uint32_t p : PixelsOf(dst)) drawn += p != kBack;
    EXPECT_EQ(drawn, 16) << steps;
  }
}

TEST(BltRotated, EighthTurnStaysInsideItsCircleAndIsClipped) {
  TDirectDrawSurface src, dst;
  // A single colour that is neither the key nor the background, so every drawn pixel is counted.
  Clear(src, 8, 8, 0x00000777);
  Clear(dst, 20, 20);
  BltRotated(dst, 10, 10, 8, 8, src, src.ClientRect(), 0.5, 0.5, 32, 255, true, kKey);
  int drawn = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      if (dst.Row(y)[x] != kBack) {
        ++drawn;
        // Each drawn pixel's centre must lie within the half-diagonal 4√2 ≈ 5.66 of the 8x8 box
        // around (10,10), with 0.01 of slack.
        EXPECT_LE(std::hypot(x + 0.5 - 10, y + 0.5 - 10), 4 * std::sqrt(2.0) + 0.01)
            << x << "," << y;
      }
  EXPECT_NEAR(drawn, 64, 6);  // a turned square keeps its area
  // Across the corner of the destination: only the visible part, no stray writes.
  Clear(dst, 20, 20);
  // Centred on the surface corner, only about a quarter of the turned box is visible. (10,10) is
  // farther than 5.66 from (0,0), so it must stay untouched.
  BltRotated(dst, 0, 0, 8, 8, src, src.ClientRect(), 0.5, 0.5, 32, 100, false, kKey);
  EXPECT_NE(dst.Row(0)[0], kBack);
  EXPECT_EQ(dst.Row(10)[10], kBack);
}

// Which pixels of a 12x10 surface the pen covers, as rows of '#'.
std::vector<std::string> Outline(int left, int top, int right, int bottom, int width) {
  TDirectDrawSurface s;
  // The surface is cleared to 0 so that any pen pixel reads as '#'.
  Clear(s, 12, 10, 0);
  s.Canvas().Pen.Color = RGB(255, 0, 0);
  s.Canvas().Pen.Width = width;
  s.Canvas().Rectangle(left, top, right, bottom);
  std::vector<std::string> rows;
  for (int y = 0; y < 10; ++y) {
    std::string r;
    for (int x = 0; x < 12; ++x) {
      // Every pixel must be either untouched or exactly the pen colour: no blend, no edge shading,
      // and no fill inside.
      EXPECT_TRUE(s.Row(y)[x] == 0 || s.Row(y)[x] == 0x00FF0000u);
      r += s.Row(y)[x] ? '#' : '.';
    }
    rows.push_back(r);
  }
  return rows;
}

// Right and bottom are exclusive. For Rectangle(3,2,10,8) the edge columns are 3 and 9 and the
// edge rows are 2 and 7. A 3-pixel pen covers one pixel each side of those, giving columns 2–4 and
// 8–10 and rows 1–3 and 6–8.
TEST(Canvas, RectangleOutlineGeometry) {
  using R = std::vector<std::string>;
  // One pixel: the edges are the first and last column and row inside the rectangle.
  EXPECT_EQ(Outline(2, 1, 7, 5, 1),
            (R{"............", "..#####.....", "..#...#.....", "..#...#.....", "..#####.....",
               "............", "............", "............", "............", "............"}));
  // Three pixels straddle the same edges.
  EXPECT_EQ(Outline(3, 2, 10, 8, 3),
            (R{"............", "..#########.", "..#########.", "..#########.", "..###...###.",
               "..###...###.", "..#########.", "..#########.", "..#########.", "............"}));
  // Off the surface: only the visible part.
  EXPECT_EQ(Outline(-3, -3, 3, 4, 1),
            (R{"..#.........", "..#.........", "..#.........", "###.........", "............",
               "............", "............", "............", "............", "............"}));
  // The pen fills a rectangle too small for a hole.
  EXPECT_EQ(Outline(9, 7, 11, 9, 3),
            (R{"............", "............", "............", "............", "............",
               "............", "........####", "........####", "........####", "........####"}));
}

// Records each DrawText call as "x,y,text,font name,size" and reports an empty ink box.
class TRecordingText : public ITextRenderer {
 public:
  void DrawText(TDirectDrawSurface&, int x, int y, const std::string& text, const TFont& font,
                double) override {
    Calls.push_back(Format("%d,%d,%s,%s,%d", x, y, text.c_str(), font.Name.c_str(), font.Size));
  }
  TRect InkBounds(const std::string&, const TFont&, double) override { return {}; }
  std::vector<std::string> Calls;
};

TEST(Canvas, TextGoesToTheRendererWhenThereIsOne) {
  TDirectDrawSurface s;
  Clear(s, 4, 4);
  s.Canvas().TextOut(1, 2, "nobody listens");  // no renderer: nothing happens
  EXPECT_EQ(PixelsOf(s), std::vector<uint32_t>(16, kBack));
  TRecordingText text;
  // TextRenderer is a static pointer shared by every surface. It is cleared again after use so
  // later tests do not call through a pointer to this local.
  TDirectDrawSurface::TextRenderer = &text;
  s.Canvas().Font.Size = 20;
  s.Canvas().TextOut(10, 18, "Level");
  TDirectDrawSurface::TextRenderer = nullptr;
  // The test never sets a font name, so Arial is the canvas default.
  EXPECT_EQ(text.Calls, std::vector<std::string>{"10,18,Level,Arial,20"});
}

// Ink as a real face gives it: whole-pixel sizes, a side bearing and a bold rim that do not scale.
class TStepInk : public ITextRenderer {
 public:
  void DrawText(TDirectDrawSurface&, int, int, const std::string&, const TFont&, double) override {}
  TRect InkBounds(const std::string& text, const TFont&, double scale) override {
    // Counts measurements; a fit may take at most six.
    ++Calls;
    // Rounding to whole pixels makes the ink grow in steps. Scale 1 gives 23 pixels and scale 2
    // gives 46.
    const int px = static_cast<int>(std::lround(23 * scale));  // a 23-pixel em at scale 1
    // Ink starts 2 right and 5 down and is px tall. Its right edge is 2 + len*px*3/4 + 1 using
    // integer division. "YES" at scale 1 ends at 2 + 51 + 1 = 54, so from x = 335 it reaches 389,
    // past 380, and must shrink.
    return TRect{2, 5, 2 + static_cast<int>(text.size()) * px * 3 / 4 + 1, 5 + px};
  }
  int Calls = 0;
};

TEST(Canvas, FittingFindsTheLargestScaleThatKeepsTheInkInside) {
  TStepInk ink;
  TDirectDrawSurface::TextRenderer = &ink;
  TDirectDrawSurface surface(1, 1);
  TCanvas& c = surface.Canvas();
  // The absolute right edge of the ink when the text starts at x.
  auto right = [&](int x, const std::string& t, double s) {
    return x + ink.InkBounds(t, {}, s).Right;
  };
  struct TCase {
    int X, Right;
    const char* Text;
    double Largest;
  };
  for (TCase k : {TCase{268, 448, "WWWWWWWWWW|", 1.0},
                  {300, 568, "WWWWWWWWWWWW|", 1.0},
                  {335, 380, "YES", 1.0},
                  {410, 460, "NO", 1.0},
                  {176, 295, "WINDOW", 1.0},
                  {285, 511, "GAME OVER", 2.0},
                  {50, 60, "far too long for ten columns", 1.0}}) {
    ink.Calls = 0;
    double s = c.ScaleToFit(k.X, k.Text, k.Right, k.Largest);
    EXPECT_LE(s, k.Largest) << k.Text;
    EXPECT_LE(ink.Calls, 6) << k.Text;
    // At scale 0.1, px = round(2.3) = 2. The 28-character text then ends at 50 + 2 + 42 + 1 = 95,
    // beyond 60, so the smallest scale is the expected answer.
    if (right(k.X, k.Text, 0.1) > k.Right) {  // cannot fit: the smallest size
      EXPECT_DOUBLE_EQ(s, 0.1) << k.Text;
      continue;
    }
    EXPECT_LE(right(k.X, k.Text, s), k.Right) << k.Text << " at " << s;
    // No size between it and the largest allowed fits as well (whole pixels: 1/23 apart).
    double bigger = std::min(k.Largest, s + 1.0 / 23);
    // Skipped when s already equals the largest allowed scale.
    if (bigger > s + 1e-9) {
      EXPECT_GT(right(k.X, k.Text, bigger), k.Right) << k.Text << " at " << s;
    }
  }
  // Centred: as far right of the centre as the ink starts left of it, give or take a pixel.
  double s = c.ScaleToCentre(285, "GAME OVER", 398, 2.0);
  TRect g = ink.InkBounds("GAME OVER", {}, s);
  // Right-1 is the last ink column, so this is the midpoint of the ink. It must lie within 4
  // pixels of 398.
  EXPECT_NEAR((285 + g.Left + 285 + g.Right - 1) / 2.0, 398, 4.0) << s;
  EXPECT_GT(s, 1.0);
  TDirectDrawSurface::TextRenderer = nullptr;
  // With the renderer removed, this fit yields 1.0.
  EXPECT_EQ(c.ScaleToFit(0, "no renderer", 1, 1.0), 1.0);
}

TEST(Surface, FillAndSize) {
  TDirectDrawSurface s(3, 2);
  EXPECT_EQ(s.ClientRect(), (TRect{0, 0, 3, 2}));
  s.Fill(0x00ABCDEF);
  EXPECT_EQ(PixelsOf(s), std::vector<uint32_t>(6, 0x00ABCDEF));
  s.Fill(0);
  EXPECT_EQ(PixelsOf(s), std::vector<uint32_t>(6, 0));
  // A negative width empties the surface in both dimensions, including the height given as 5.
  s.SetSize(-4, 5);
  EXPECT_EQ(s.Width(), 0);
  EXPECT_EQ(s.Height(), 0);
  s.Fill(1);  // nothing to fill, no fault
}

}  // namespace
