// Play backgrounds, seaweed and bubbles.
#include <cmath>
#include <stdexcept>

#include "Generator.h"

namespace {

std::pair<int, int> Size(const TArtSection& s) {
  auto v = s.Nums("size");
  if (v.size() != 2) throw std::runtime_error(s.File + ": [" + s.Kind + " " + s.Name + "] size wants two numbers");
  return {int(v[0]), int(v[1])};
}

// A rocky silhouette along the bottom: a ridge line from hashed heights.
void Ridge(cairo_t* cr, double base, double amp, double step, uint32_t seed, const TRgb& c) {
  cairo_new_path(cr);
  cairo_move_to(cr, -20, 620);
  std::vector<std::pair<double, double>> pts;
  for (double x = -20; x <= 820; x += step) {
    // Adding 100 turns the starting x of -20 into 80, so the value converted to `uint32_t` is
    // never negative.
    double h = amp * (0.35 + 0.65 * Hash01(seed, uint32_t(x + 100)));
    cairo_line_to(cr, x, base - h);
  }
  cairo_line_to(cr, 820, 620);
  cairo_close_path(cr);
  SetRgb(cr, c);
  cairo_fill(cr);
  // Light catches the top of the rocks.
  cairo_new_path(cr);
  for (double x = -20; x <= 820; x += step) {
    double h = amp * (0.35 + 0.65 * Hash01(seed, uint32_t(x + 100)));
    cairo_line_to(cr, x, base - h + 1.5);
  }
  SetRgb(cr, c.Lighter(0.3), 0.6);
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
}

// A branching coral growing up from (x, y).
void Coral(cairo_t* cr, double x, double y, double size, double angle, int depth, uint32_t seed, const TRgb& c) {
  // Each segment is 0.55 to 0.85 of size long, depending on the hash. With angle 0 the segment
  // points straight up, because y grows downward. Each level spawns two children at 0.72 of the
  // size, so depth 3 draws 1 + 2 + 4 + 8 = 15 segments and ends in 8 round tips.
  double len = size * (0.55 + 0.3 * Hash01(seed, depth, 1));
  double ex = x + std::sin(angle) * len, ey = y - std::cos(angle) * len;
  cairo_new_path(cr);
  cairo_move_to(cr, x, y);
  cairo_line_to(cr, ex, ey);
  SetRgb(cr, c);
  // The stroke is never thinner than 2.5, even on small twigs.
  cairo_set_line_width(cr, std::max(2.5, size * 0.34));
  cairo_stroke(cr);
  if (depth == 0) {
    cairo_new_path(cr);
    cairo_arc(cr, ex, ey, std::max(1.5, size * 0.16), 0, 2 * M_PI);
    SetRgb(cr, c.Lighter(0.25));
    cairo_fill(cr);
    return;
  }
  // The children get different seeds (seed*3+1 and seed*5+2, wrapping in `uint32_t`), so sibling
  // branches differ in length.
  Coral(cr, ex, ey, size * 0.72, angle - 0.45, depth - 1, seed * 3 + 1, c);
  Coral(cr, ex, ey, size * 0.72, angle + 0.4, depth - 1, seed * 5 + 2, c);
}

// A small school of far-off fish, only a shade darker than the water.
void School(cairo_t* cr, double x, double y, int count, uint32_t seed, const TRgb& c) {
  // Fish positions fall in a 90x40 box from (x, y), with body radius 4 to 6, all taken from the
  // hash.
  for (int i = 0; i < count; ++i) {
    double fx = x + 90 * Hash01(seed, i, 1), fy = y + 40 * Hash01(seed, i, 2), s = 4 + 2 * Hash01(seed, i, 3);
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, fx, fy);
    // The arc is added while the scale is in force. cairo stores path points in device space, so
    // the 1.8:0.8 ellipse survives `cairo_restore`.
    cairo_scale(cr, 1.8, 0.8);
    cairo_arc(cr, 0, 0, s, 0, 2 * M_PI);
    cairo_restore(cr);
    // The `move_to` starts the tail triangle behind the body as a separate subpath. Body and tail
    // are filled together at alpha 0.2.
    cairo_move_to(cr, fx - s * 1.5, fy);
    cairo_line_to(cr, fx - s * 2.6, fy - s * 0.9);
    cairo_line_to(cr, fx - s * 2.6, fy + s * 0.9);
    cairo_close_path(cr);
    SetRgb(cr, c, 0.2);
    cairo_fill(cr);
  }
}

// Walks 10 points 36° apart, alternating the full radius r with 0.45 r, which makes a five-pointed
// star. Every y offset is scaled by 0.6, so the star looks as if it lies flat on the sand.
void Starfish(cairo_t* cr, double x, double y, double r, double turn, const TRgb& c) {
  cairo_new_path(cr);
  for (int k = 0; k < 10; ++k) {
    double a = turn + k * M_PI / 5, rr = k % 2 ? r * 0.45 : r;
    double px = x + std::cos(a) * rr, py = y + std::sin(a) * rr * 0.6;
    if (k == 0) cairo_move_to(cr, px, py);
    else cairo_line_to(cr, px, py);
  }
  cairo_close_path(cr);
  SetRgb(cr, c);
  // `cairo_fill_preserve` keeps the path, so the darker outline strokes the same star.
  cairo_fill_preserve(cr);
  SetRgb(cr, c.Darker(0.45));
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
}

// Paints the score bar across the top 63 px of the play background, using colours from the HUD
// section: a glass gradient, a 3 px rim, the rounded wells and their labels.
void Hud(cairo_t* cr, const TArtSection& h) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 63);
  AddStop(g, 0, h.Rgb("glass_top"));
  AddStop(g, 1, h.Rgb("glass_bottom"));
  // The glass covers y 0–61 and the rim y 60–63. They overlap by one row, so no seam shows between
  // them.
  cairo_rectangle(cr, 0, 0, 800, 61);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  cairo_rectangle(cr, 0, 60, 800, 3);
  SetRgb(cr, h.Rgb("rim"));
  cairo_fill(cr);
  // Wells behind the indicators.
  struct W { double x, y, w, hh; };
  // The well rectangles sit at fixed screen positions; each one is filled half-transparent and
  // given a faint rim.
  for (W w : {W{40, 4, 80, 52}, W{160, 4, 164, 54}, W{330, 3, 122, 56}, W{544, 1, 62, 58}, W{642, 4, 146, 52}}) {
    RoundedRect(cr, w.x, w.y, w.w, w.hh, 10);
    SetRgb(cr, h.Rgb("well"), 0.55);
    cairo_fill_preserve(cr);
    SetRgb(cr, h.Rgb("rim"), 0.35);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
  }
  TTextStyle lab{TFontId::Script, 15, h.Rgb("label")};
  DrawText(cr, lab, 46, 2, "Level");
  DrawText(cr, lab, 166, 2, "Lives");
  DrawText(cr, lab, 727, 2, "Score");
  cairo_move_to(cr, 0, 0);
}

// Paints back to front: water, light shafts, far ridge, the arch or wreck, fish schools, near
// ridge, corals, sand and its details, specks, the surface shimmer, and finally the HUD. All
// random placement comes from Hash01 with the section's seed, so a new seed rearranges the scene.
void Background(cairo_t* cr, const TArtSection& s, const TArtSection& hud) {
  uint32_t seed = s.Int("seed");
  // Water: bright under the surface, deep toward the floor.
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 63, 0, 560);
  AddStop(g, 0, s.Rgb("water_top"));
  AddStop(g, 0.45, s.Rgb("water_mid"));
  AddStop(g, 1, s.Rgb("water_deep"));
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
  // Light shafts fanning down from the surface.
  int rays = s.Int("rays");
  for (int i = 0; i < rays; ++i) {
    // Splits 40..760 into `rays` equal slots and puts each shaft between 0.3 and 0.7 of its own
    // slot. For example, rays = 6, i = 0 and a hash of 0.5 give x = 40 + 720·0.5/6 = 100. With
    // rays = 0 the loop never runs, so nothing is divided by zero.
    double x = 40 + 720 * (i + 0.3 + 0.4 * Hash01(seed, i, 1)) / rays;
    double w = 18 + 40 * Hash01(seed, i, 2);
    double lean = -120 + 240 * Hash01(seed, i, 3);
    cairo_new_path(cr);
    cairo_move_to(cr, x - w / 2, 63);
    cairo_line_to(cr, x + w / 2, 63);
    // At y = 560 the shaft is 3.2 times its top width and shifted sideways by `lean` (between -120
    // and 120).
    cairo_line_to(cr, x + w * 1.6 + lean, 560);
    cairo_line_to(cr, x - w * 1.6 + lean, 560);
    cairo_close_path(cr);
    cairo_pattern_t* r = cairo_pattern_create_linear(0, 63, 0, 560);
    // The white starts at alpha 0.16–0.24 under the surface and fades to nothing at y = 560.
    AddStop(r, 0, {1, 1, 1}, 0.16 + 0.08 * Hash01(seed, i, 4));
    AddStop(r, 1, {1, 1, 1}, 0);
    cairo_set_source(cr, r);
    cairo_fill(cr);
    cairo_pattern_destroy(r);
  }
  // Far and near rock ridges, hazed by depth.
  Ridge(cr, 500, 120, 38, seed + 1, s.Rgb("far_rocks").Mix(s.Rgb("water_mid"), 0.35));
  // Only the value "arch" draws the arch; any other value draws the wreck.
  if (s.Get("feature") == "arch") {
    cairo_new_path(cr);
    cairo_move_to(cr, 470, 560);
    cairo_curve_to(cr, 470, 360, 520, 300, 610, 300);
    cairo_curve_to(cr, 700, 300, 760, 360, 770, 560);
    cairo_line_to(cr, 715, 560);
    cairo_curve_to(cr, 705, 420, 670, 380, 615, 380);
    cairo_curve_to(cr, 560, 380, 530, 430, 525, 560);
    cairo_close_path(cr);
    SetRgb(cr, s.Rgb("near_rocks").Mix(s.Rgb("water_mid"), 0.2));
    cairo_fill(cr);
  } else {
    // A sunken ship's bow, tilted into the sand.
    cairo_save(cr);
    // The wreck is drawn in local coordinates around (560, 470), turned by -0.12 rad (about 6.9°).
    cairo_translate(cr, 560, 470);
    cairo_rotate(cr, -0.12);
    cairo_new_path(cr);
    cairo_move_to(cr, -40, 90);
    cairo_line_to(cr, -30, -40);
    cairo_curve_to(cr, 40, -60, 150, -70, 240, -110);
    cairo_curve_to(cr, 220, -20, 200, 40, 170, 90);
    cairo_close_path(cr);
    SetRgb(cr, s.Rgb("near_rocks").Mix(s.Rgb("water_mid"), 0.2));
    cairo_fill(cr);
    // The mast reuses the hull colour, because the source set before the hull fill is still
    // current.
    cairo_rectangle(cr, 40, -150, 10, 110);  // broken mast
    cairo_fill(cr);
    for (int i = 0; i < 3; ++i) {  // portholes
      // Each porthole is filled on its own; the fill clears the path, so each new arc starts
      // without a joining line.
      cairo_arc(cr, 30 + i * 50, -20 - i * 6, 7, 0, 2 * M_PI);
      SetRgb(cr, s.Rgb("water_mid").Lighter(0.15));
      cairo_fill(cr);
    }
    cairo_restore(cr);
  }
  School(cr, 90 + 500 * Hash01(seed, 40), 160 + 120 * Hash01(seed, 41), 7, seed, s.Rgb("water_deep"));
  School(cr, 300 + 400 * Hash01(seed, 42), 300 + 80 * Hash01(seed, 43), 5, seed + 9, s.Rgb("water_deep"));
  // The near ridge is painted after the schools, so it hides any fish that reach down to it.
  Ridge(cr, 545, 60, 26, seed + 2, s.Rgb("near_rocks"));
  for (int i = 0; i < 5; ++i) {  // corals on the near rocks, tinted by the water
    // The corals alternate between two fixed colours, each blended with water_mid by 0.35.
    TRgb tint = ParseRgb(i % 2 ? "#E07A8A" : "#F0A050").Mix(s.Rgb("water_mid"), 0.35);
    Coral(cr, 60 + 700 * Hash01(seed, i, 50), 540 + 6 * Hash01(seed, i, 51), 24 + 14 * Hash01(seed, i, 52), 0, 3,
          seed + i, tint);
  }
  // Sand floor with ripples, pebbles and shells.
  cairo_new_path(cr);
  cairo_move_to(cr, 0, 600);
  // The top edge of the sand is the sum of two sines, which keeps it between y 534 and 562. The
  // seed shifts the phase of the slower wave.
  for (int x = 0; x <= 800; x += 10) cairo_line_to(cr, x, 548 + 10 * std::sin(x * 0.012 + seed) + 4 * std::sin(x * 0.05));
  cairo_line_to(cr, 800, 600);
  cairo_close_path(cr);
  cairo_pattern_t* sg = cairo_pattern_create_linear(0, 540, 0, 600);
  AddStop(sg, 0, s.Rgb("sand_top"));
  AddStop(sg, 1, s.Rgb("sand_bottom"));
  cairo_set_source(cr, sg);
  cairo_fill(cr);
  cairo_pattern_destroy(sg);
  for (int i = 0; i < 14; ++i) {  // ripples
    double y = 565 + 32 * Hash01(seed, i, 7), x = 800 * Hash01(seed, i, 8);
    cairo_new_path(cr);
    cairo_move_to(cr, x - 30, y);
    cairo_curve_to(cr, x - 10, y - 4, x + 10, y - 4, x + 30, y);
    SetRgb(cr, s.Rgb("sand_bottom").Darker(0.15), 0.5);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
  }
  for (int i = 0; i < 40; ++i) {  // pebbles
    // Pebbles lie between y 560 and 598. Each is squashed 1.4:1 through the same
    // scale-then-restore trick used for the fish, and coloured between sand and rock.
    double x = 800 * Hash01(seed, i, 9), y = 560 + 38 * Hash01(seed, i, 10), r = 1.5 + 4 * Hash01(seed, i, 11);
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, 1.4, 1);
    cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
    cairo_restore(cr);
    SetRgb(cr, s.Rgb("sand_bottom").Mix(s.Rgb("near_rocks"), 0.3 + 0.4 * Hash01(seed, i, 12)));
    cairo_fill(cr);
  }
  for (int i = 0; i < 3; ++i) {  // shells
    double x = 100 + 600 * Hash01(seed, i, 13), y = 575 + 15 * Hash01(seed, i, 14);
    cairo_new_path(cr);
    cairo_move_to(cr, x, y + 6);
    // Seven spokes run from π to 2π, which is the upper half, each returning to the hinge at (x,
    // y+6). Together they fan out into a scallop 20 wide and 9 high.
    for (int k = 0; k <= 6; ++k) {
      double a = M_PI + k * M_PI / 6;
      cairo_line_to(cr, x + 10 * std::cos(a), y + 6 + 9 * std::sin(a));
      cairo_line_to(cr, x, y + 6);
    }
    SetRgb(cr, {0.98, 0.88, 0.8});
    cairo_fill_preserve(cr);
    SetRgb(cr, {0.55, 0.35, 0.3});
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  }
  Starfish(cr, 140 + 520 * Hash01(seed, 60), 584, 11, 0.3, ParseRgb("#E8743B"));
  Starfish(cr, 120 + 560 * Hash01(seed, 61), 570, 8, 1.1, ParseRgb("#F2C14E"));
  // Caustic light on the upper water and drifting specks.
  for (int i = 0; i < 90; ++i) {
    double x = 800 * Hash01(seed, i, 20), y = 70 + 470 * Hash01(seed, i, 21), r = 0.8 + 1.6 * Hash01(seed, i, 22);
    cairo_new_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    SetRgb(cr, {1, 1, 1}, 0.15 + 0.3 * Hash01(seed, i, 23));
    cairo_fill(cr);
  }
  for (int i = 0; i < 26; ++i) {
    // The shimmer squiggles stay in y 66–86, just below the HUD's bottom edge at 63.
    double x = 800 * Hash01(seed, i, 30), y = 66 + 20 * Hash01(seed, i, 31);
    cairo_new_path(cr);
    cairo_move_to(cr, x - 25, y);
    cairo_curve_to(cr, x - 8, y + 6, x + 8, y - 6, x + 25, y);
    SetRgb(cr, {1, 1, 1}, 0.18);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
  }
  // The HUD goes last so that it covers the top of the water and the shafts.
  Hud(cr, hud);
}

// One seaweed plant; phase turns through a full sway over the patterns.
void Weed(cairo_t* cr, const TArtSection& s, int frame, int frames) {
  // Draws one frame of a strip. Since phase = 2π·frame/frames, the frame after the last would
  // equal frame 0, so the animation loops without a jump.
  auto [w, h] = Size(s);
  double phase = 2 * M_PI * frame / frames;
  int blades = s.Int("blades");
  std::string style = s.Get("style");
  TRgb c = s.Rgb("colour"), dark = s.Rgb("dark"), line = s.Rgb("outline");
  double sway = s.Num("sway", 0.16);
  for (int b = 0; b < blades; ++b) {
    // u spreads the blades evenly from 0 to 1; a single blade gets 0.5 and stands in the middle.
    double u = blades == 1 ? 0.5 : double(b) / (blades - 1);
    // Roots fall between 32% and 68% of the width. For example, w = 60 and u = 1 give 40.8.
    double baseX = w * (0.32 + 0.36 * u);
    // The height hash uses only the blade index, not a section seed, so blade b gets the same
    // height in every weed of the same style.
    double height = h * (style == "leafy" ? 0.72 + 0.25 * Hash01(b, 5) : 0.8 + 0.18 * Hash01(b, 6)) - 6;
    double lean = (u - 0.5) * w * (style == "kelp" ? 0.25 : 0.4);
    double width = style == "kelp" ? w * 0.2 : style == "leafy" ? w * 0.05 : w * 0.15;
    const int n = 32;
    // The stem's centre line: fixed at the root, swaying more toward the tip.
    std::vector<std::pair<double, double>> mid;
    for (int i = 0; i <= n; ++i) {
      double t = double(i) / n;
      // The offset grows with t², so the root stays put and the tip swings widest. The `b·1.7`
      // term keeps the blades out of step, and `-t·2.4` makes the wave travel up each blade.
      double off = std::sin(phase + b * 1.7 - t * 2.4) * w * sway * t * t;
      double curl = std::sin(t * 3.1 + b) * w * 0.05 * t;
      mid.push_back({baseX + lean * t + off + curl, h - 2 - height * t});
    }
    auto halfAt = [&](int i) {
      double t = double(i) / n;
      double ruffle = style == "ribbon" ? 0.82 + 0.18 * std::sin(t * 15 + b * 2 + phase) : 1.0;
      // The half-width tapers to 30% at the tip (50% for leafy). The ribbon style also ripples it
      // between 0.64 and 1.0 of that, varying along the blade and with phase.
      return width / 2 * (1 - (style == "leafy" ? 0.5 : 0.7) * t) * ruffle;
    };
    std::vector<std::pair<double, double>> left, right;
    for (int i = 0; i <= n; ++i) {
      // The direction at each point is a central difference. At the two ends it falls back to a
      // one-sided step, so no index leaves 0..n.
      int j = std::min(i + 1, n), k = std::max(i - 1, 0);
      double dx = mid[j].first - mid[k].first, dy = mid[j].second - mid[k].second, len = std::hypot(dx, dy);
      // (nx, ny) is the unit normal of the centre line. The two edges sit at ±hw along it.
      double nx = -dy / len, ny = dx / len, hw = halfAt(i);
      left.push_back({mid[i].first + nx * hw, mid[i].second + ny * hw});
      right.push_back({mid[i].first - nx * hw, mid[i].second - ny * hw});
    }
    cairo_new_path(cr);
    cairo_move_to(cr, left[0].first, left[0].second);
    for (auto& p : left) cairo_line_to(cr, p.first, p.second);
    auto tip = mid.back();
    double tr = halfAt(n);
    // The arc runs from the last left-edge point around the tip to the start of the right edge.
    // Walking the right edge in reverse then closes the outline at the root.
    cairo_arc_negative(cr, tip.first, tip.second, std::max(tr, 1.0), M_PI, 0);  // a rounded tip
    for (auto it = right.rbegin(); it != right.rend(); ++it) cairo_line_to(cr, it->first, it->second);
    cairo_close_path(cr);
    // The gradient runs from the root (y = h) to the tip height, going from dark through the
    // colour to a lighter tip.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, h, 0, h - height);
    AddStop(g, 0, dark);
    AddStop(g, 0.6, c);
    AddStop(g, 1, c.Lighter(0.25));
    FillOutlined(cr, g, line, 2.0);
    if (style != "leafy") {
      cairo_new_path(cr);
      cairo_move_to(cr, mid[0].first, mid[0].second);
      // The light midrib starts at the root and stops two points short of the tip, so it ends
      // inside the narrowing blade.
      for (int i = 0; i < n - 2; ++i) cairo_line_to(cr, mid[i].first, mid[i].second);
      SetRgb(cr, c.Lighter(0.4), 0.75);
      cairo_set_line_width(cr, 1.2);
      cairo_stroke(cr);
    }
    if (style == "leafy") {  // narrow leaves along the stem, pointing upward on alternate sides
      // Leaves grow at i = 5, 8, …, 32, which is ten leaves. The side flips with (i/3) % 2: i = 5
      // gives +1 and i = 8 gives -1.
      for (int i = 5; i <= n; i += 3) {
        double side = (i / 3) % 2 ? 1 : -1;
        auto p = mid[i];
        double t = double(i) / n, len = w * (0.2 - 0.08 * t);
        cairo_save(cr);
        cairo_translate(cr, p.first, p.second);
        // Rotating by -π/2 points the leaf's +x axis upward. It then leans 0.7 rad to its side and
        // sways by ±0.12 rad with the phase.
        cairo_rotate(cr, -M_PI / 2 + side * (0.7 + 0.12 * std::sin(phase + i)));
        cairo_new_path(cr);
        cairo_move_to(cr, 0, 0);
        cairo_curve_to(cr, len * 0.3, -len * 0.22, len * 0.8, -len * 0.16, len, 0);
        cairo_curve_to(cr, len * 0.8, len * 0.16, len * 0.3, len * 0.22, 0, 0);
        // The path is already in device space, so restoring before the fill keeps the leaf shape
        // while dropping the rotation.
        cairo_restore(cr);
        SetRgb(cr, c.Mix(dark, 0.25 * Hash01(b, i)));
        cairo_fill_preserve(cr);
        SetRgb(cr, line);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
      }
    }
    if (style == "kelp") {  // gas floats on short stalks
      // Floats sit at i = 6, 12, 18, 24 and 30 (five of them), on alternating sides starting at
      // +1.
      for (int i = 6; i < n; i += 6) {
        double side = (i / 6) % 2 ? 1 : -1;
        auto p = mid[i];
        // Each float's radius is 0.22 of the blade width. Its centre is placed just outside the
        // blade's edge and slightly above the attachment point.
        double r = width * 0.22, px = p.first + side * (halfAt(i) + r * 1.3), py = p.second - r * 0.5;
        cairo_new_path(cr);
        cairo_move_to(cr, p.first + side * halfAt(i) * 0.8, p.second);
        cairo_line_to(cr, px, py);
        SetRgb(cr, line);
        cairo_set_line_width(cr, 2.2);
        cairo_stroke(cr);
        cairo_new_path(cr);
        cairo_arc(cr, px, py, r, 0, 2 * M_PI);
        // The radial gradient's bright centre is offset up and to the left of the float's centre,
        // giving a highlight.
        cairo_pattern_t* fg = cairo_pattern_create_radial(px - r * 0.4, py - r * 0.4, 0.5, px, py, r);
        AddStop(fg, 0, c.Lighter(0.6));
        AddStop(fg, 1, c);
        FillOutlined(cr, fg, line, 1.6);
      }
    }
  }
}

void Bubbles(cairo_t* cr, const TArtSection& s) {
  auto [w, h] = Size(s);
  int count = s.Int("count");
  struct B { double x, y, r; };
  std::vector<B> bs;
  // A count of 1 makes one bubble filling the frame, inset 1.5 px. Any other count draws a fixed
  // group of three bubbles sized from the width.
  if (count == 1)
    bs.push_back({w / 2.0, h / 2.0, w / 2.0 - 1.5});
  else
    bs = {{w * 0.45, h - w * 0.42, w * 0.4}, {w * 0.68, h * 0.42, w * 0.24}, {w * 0.35, h * 0.17, w * 0.15}};
  for (auto& b : bs) {
    cairo_new_path(cr);
    // The radius shrinks by 1 so the ring's stroke stays inside the bubble.
    cairo_arc(cr, b.x, b.y, b.r - 1, 0, 2 * M_PI);
    SetRgb(cr, s.Rgb("ring"));
    cairo_set_line_width(cr, std::max(1.6, b.r * 0.22));
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_arc(cr, b.x - b.r * 0.35, b.y - b.r * 0.35, std::max(1.2, b.r * 0.22), 0, 2 * M_PI);
    SetRgb(cr, {1, 1, 1});
    cairo_fill(cr);
  }
}

}  // namespace

void MakeScenery(const TArtData& data, TArtOutput& out) {
  // The HUD style section is looked up once and reused for every background.
  const TArtSection& hud = data.Find("hud", "style");
  for (auto* s : data.OfKind("background")) {
    TArt art(800, 600);
    Background(art.Cr(), *s, hud);
    // Backgrounds are flattened to opaque 800x600 images with no frame size.
    out.Add("MData", s->Name, art.Opaque(), "TJPEGImage", 0, 0, false);
  }
  for (auto* s : data.OfKind("weed")) {
    auto [w, h] = Size(*s);
    int frames = s->Int("frames");
    // Each weed becomes a strip of `frames` pictures, each w by h, drawn by Weed with its frame
    // index.
    out.Add("GData", s->Name,
            DrawStrip(w, h, frames, s->Rgb("outline"), [&](cairo_t* cr, int i) { Weed(cr, *s, i, frames); }),
            "TDIB", w, h, true);
  }
  for (auto* s : data.OfKind("bubble")) {
    auto [w, h] = Size(*s);
    // Bubbles become a one-frame strip coloured with the section's "edge" colour.
    out.Add("GData", s->Name, DrawStrip(w, h, 1, s->Rgb("edge"), [&](cairo_t* cr, int) { Bubbles(cr, *s); }),
            "TDIB", 0, 0, true);
  }
}
