// Canvas text through SDL2_ttf: font choice, placement like a Windows TextOut, colour, clipping.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>

#include "engine/Surface.h"
#include "engine/sdl/text/SdlTextRenderer.h"

namespace {

const std::string KProgramDir = std::string(GW_BUILD_DIR) + "/";

struct TBox {
  int Left = INT32_MAX, Top = INT32_MAX, Right = -1, Bottom = -1;  // right, bottom inclusive
  int Count = 0;
};

TBox Changed(const TDirectDrawSurface& s, uint32_t background) {
  TBox b;
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x)
      if (s.Row(y)[x] != background) {
        b.Left = std::min(b.Left, x);
        b.Right = std::max(b.Right, x);
        b.Top = std::min(b.Top, y);
        b.Bottom = std::max(b.Bottom, y);
        ++b.Count;
      }
  return b;
}

TFont Font(const std::string& name, int size, bool bold, TColor color) {
  TFont f;
  f.Name = name;
  f.Size = size;
  f.Bold = bold;
  f.Color = color;
  return f;
}

TEST(TextRender, FontsResolveFromTheProgramFolderWithFallbacks) {
  TSdlTextRenderer r(KProgramDir);
  struct TCase {
    TFont F;
    const char* File;
  };
  const TCase cases[] = {
      {Font("Staccato222 BT", 22, true, 0), "KaushanScript-Regular.otf"},
      {Font("staccato222 bt", 16, false, 0), "KaushanScript-Regular.otf"},
      {Font("Arial", 16, false, 0), "LiberationSans-Regular.ttf"},
      {Font("Arial", 16, true, 0), "LiberationSans-Bold.ttf"},
      {Font("Comic Sans MS", 16, true, 0), "LiberationSans-Bold.ttf"},
  };
  for (const TCase& c : cases) {
    std::string path = r.FontFileFor(c.F);
    EXPECT_EQ(path, KProgramDir + "Fonts/" + c.File) << c.F.Name;
  }
  // A program folder without fonts falls back to the system's.
  TSdlTextRenderer elsewhere("/nonexistent/");
  std::string path = elsewhere.FontFileFor(Font("Arial", 16, false, 0));
  EXPECT_EQ(path.rfind("/usr/share/fonts/", 0), 0u) << path;
}

TEST(TextRender, PointSizesAreAt96Dpi) {
  for (auto [pt, px] : {std::pair{8, 11}, {16, 21}, {20, 27}, {22, 29}, {24, 32}, {25, 33}, {45, 60}})
    EXPECT_EQ(TSdlTextRenderer::PixelSize(pt), px) << pt;
  EXPECT_EQ(TSdlTextRenderer::PixelSize(-18), 18);  // negative: a pixel height already
}

TEST(TextRender, TextSitsBelowAndRightOfItsOriginInItsColour) {
  TSdlTextRenderer r(KProgramDir);
  TDirectDrawSurface s(800, 600);
  const uint32_t grey = 0x808080;
  s.Fill(grey);
  // Arial 16 pt is a 21-pixel em; a capital's top lies about ascent - cap height = 4 px down.
  r.DrawText(s, 50, 215, "HIGH", Font("Arial", 16, false, RGB(255, 0, 0)), 1.0);
  TBox b = Changed(s, grey);
  ASSERT_GT(b.Count, 50);
  EXPECT_GE(b.Left, 50);
  EXPECT_LE(b.Left, 53);
  EXPECT_GE(b.Top, 218);
  EXPECT_LE(b.Top, 221);
  EXPECT_LE(b.Bottom, 215 + 21);
  EXPECT_LT(b.Right, 50 + 60);
  // Every touched pixel lies between the background and red; the inside of the strokes is red.
  bool solid = false;
  for (int y = b.Top; y <= b.Bottom; ++y)
    for (int x = b.Left; x <= b.Right; ++x) {
      uint32_t p = s.Row(y)[x];
      int red = (p >> 16) & 0xFF, green = (p >> 8) & 0xFF, blue = p & 0xFF;
      ASSERT_GE(red, 0x80);
      ASSERT_EQ(green, blue);
      ASSERT_LE(green, 0x80);
      solid |= p == 0xFF0000;
    }
  EXPECT_TRUE(solid);
}

// Fitting measures with InkBounds and then draws: both must agree to the pixel, and a scaled text
// stays on the line its font's size gives it.
TEST(TextRender, MeasuredInkIsDrawnInkAndScalingKeepsTheBaseline) {
  TSdlTextRenderer r(KProgramDir);
  for (const char* face : {"Arial", "Staccato222 BT"})
    for (bool bold : {false, true}) {
      TFont f = Font(face, 22, bold, RGB(255, 255, 255));
      int baseline = 0;
      for (double scale : {1.0, 0.55, 1.6}) {
        TDirectDrawSurface s(700, 300);
        r.DrawText(s, 40, 120, "HEXAMETER", f, scale);
        TBox drawn = Changed(s, 0);
        TRect ink = r.InkBounds("HEXAMETER", f, scale);
        std::string what = Format("%s%s at %.2f", face, bold ? " bold" : "", scale);
        EXPECT_EQ(ink, (TRect{drawn.Left - 40, drawn.Top - 120, drawn.Right + 1 - 40,
                              drawn.Bottom + 1 - 120}))
            << what;
        // Capitals without descenders: the ink's bottom is the baseline, to a brush's dip.
        if (scale == 1.0) baseline = ink.Bottom;
        EXPECT_NEAR(ink.Bottom, baseline, 2) << what;
      }
    }
  EXPECT_EQ(r.InkBounds("   ", Font("Arial", 16, false, 0), 1.0), TRect{});
  EXPECT_EQ(r.InkBounds("", Font("Arial", 16, false, 0), 1.0), TRect{});
}

TEST(TextRender, BoldIsHeavierForBothFaces) {
  TSdlTextRenderer r(KProgramDir);
  for (const char* face : {"Arial", "Staccato222 BT"}) {
    TDirectDrawSurface regular(400, 100), bold(400, 100);
    r.DrawText(regular, 10, 10, "WINDOW", Font(face, 22, false, RGB(255, 255, 255)), 1.0);
    r.DrawText(bold, 10, 10, "WINDOW", Font(face, 22, true, RGB(255, 255, 255)), 1.0);
    int inkRegular = 0, inkBold = 0;
    for (int i = 0; i < 400 * 100; ++i) {
      inkRegular += regular.Pixels()[i] & 0xFF;
      inkBold += bold.Pixels()[i] & 0xFF;
    }
    EXPECT_GT(inkRegular, 0) << face;
    EXPECT_GT(inkBold, inkRegular * 11 / 10) << face;
  }
}

TEST(TextRender, ClippingAtEveryEdgeKeepsTheVisiblePart) {
  TSdlTextRenderer r(KProgramDir);
  TFont f = Font("Staccato222 BT", 24, true, RGB(255, 255, 255));
  TDirectDrawSurface whole(200, 80), clipped(200, 80);
  r.DrawText(whole, 20, 20, "EXIT GAME?", f, 1.0);
  r.DrawText(clipped, -7, -9, "EXIT GAME?", f, 1.0);  // 27 left and 29 up of the first
  for (int y = 0; y + 29 < 80; ++y)
    for (int x = 0; x + 27 < 200; ++x)
      ASSERT_EQ(clipped.Row(y)[x], whole.Row(y + 29)[x + 27]) << x << "," << y;

  // Text hanging off the right and bottom, far outside, or on a tiny surface: no stray writes.
  TDirectDrawSurface tiny(6, 5);
  for (auto [x, y] : {std::pair{4, 3}, {-3, -20}, {-100000, 5}, {5, 100000}, {INT32_MAX - 5, 0},
                      {INT32_MIN + 5, INT32_MIN + 5}})
    r.DrawText(tiny, x, y, "Clipped", Font("Arial", 45, true, RGB(255, 255, 255)), 1.0);
  TDirectDrawSurface empty;
  r.DrawText(empty, 0, 0, "Nothing", f, 1.0);
  r.DrawText(whole, 0, 0, "", f, 1.0);
  r.DrawText(whole, 0, 0, "   ", f, 1.0);
}

TEST(TextRender, SingleByteTextIsDrawn) {
  TSdlTextRenderer r(KProgramDir);
  TDirectDrawSurface s(100, 40);
  r.DrawText(s, 5, 5, "\xC4\xD6", Font("Arial", 16, false, RGB(255, 255, 255)), 1.0);  // Latin-1
  EXPECT_GT(Changed(s, 0).Count, 20);
  // Single-byte text is Windows text: 0x80 is the euro sign, 0x8A an S with caron.
  TDirectDrawSurface cp(100, 40), utf(100, 40);
  r.DrawText(cp, 5, 5, "\x80\x8A", Font("Arial", 16, false, RGB(255, 255, 255)), 1.0);
  r.DrawText(utf, 5, 5, "\xE2\x82\xAC\xC5\xA0", Font("Arial", 16, false, RGB(255, 255, 255)), 1.0);
  EXPECT_GT(Changed(cp, 0).Count, 20);
  EXPECT_TRUE(std::equal(cp.Pixels(), cp.Pixels() + 100 * 40, utf.Pixels()));
}

}  // namespace
