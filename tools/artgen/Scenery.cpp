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
    double h = amp * (0.35 + 0.65 * Hash01(seed, uint32_t(x + 100)));
    cairo_line_to(cr, x, base - h);
  }
  cairo_line_to(cr, 820, 620);
  cairo_close_path(cr);
  SetRgb(cr, c);
  cairo_fill(cr);
}

void Hud(cairo_t* cr, const TArtSection& h) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 63);
  AddStop(g, 0, h.Rgb("glass_top"));
  AddStop(g, 1, h.Rgb("glass_bottom"));
  cairo_rectangle(cr, 0, 0, 800, 61);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  cairo_rectangle(cr, 0, 60, 800, 3);
  SetRgb(cr, h.Rgb("rim"));
  cairo_fill(cr);
  // Wells behind the indicators.
  struct W { double x, y, w, hh; };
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
    double x = 40 + 720 * (i + 0.3 + 0.4 * Hash01(seed, i, 1)) / rays;
    double w = 18 + 40 * Hash01(seed, i, 2);
    double lean = -120 + 240 * Hash01(seed, i, 3);
    cairo_new_path(cr);
    cairo_move_to(cr, x - w / 2, 63);
    cairo_line_to(cr, x + w / 2, 63);
    cairo_line_to(cr, x + w * 1.6 + lean, 560);
    cairo_line_to(cr, x - w * 1.6 + lean, 560);
    cairo_close_path(cr);
    cairo_pattern_t* r = cairo_pattern_create_linear(0, 63, 0, 560);
    AddStop(r, 0, {1, 1, 1}, 0.16 + 0.08 * Hash01(seed, i, 4));
    AddStop(r, 1, {1, 1, 1}, 0);
    cairo_set_source(cr, r);
    cairo_fill(cr);
    cairo_pattern_destroy(r);
  }
  // Far and near rock ridges, hazed by depth.
  Ridge(cr, 500, 120, 38, seed + 1, s.Rgb("far_rocks").Mix(s.Rgb("water_mid"), 0.35));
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
    cairo_rectangle(cr, 40, -150, 10, 110);  // broken mast
    cairo_fill(cr);
    for (int i = 0; i < 3; ++i) {  // portholes
      cairo_arc(cr, 30 + i * 50, -20 - i * 6, 7, 0, 2 * M_PI);
      SetRgb(cr, s.Rgb("water_mid").Lighter(0.15));
      cairo_fill(cr);
    }
    cairo_restore(cr);
  }
  Ridge(cr, 545, 60, 26, seed + 2, s.Rgb("near_rocks"));
  // Sand floor with ripples, pebbles and shells.
  cairo_new_path(cr);
  cairo_move_to(cr, 0, 600);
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
  // Caustic light on the upper water and drifting specks.
  for (int i = 0; i < 90; ++i) {
    double x = 800 * Hash01(seed, i, 20), y = 70 + 470 * Hash01(seed, i, 21), r = 0.8 + 1.6 * Hash01(seed, i, 22);
    cairo_new_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    SetRgb(cr, {1, 1, 1}, 0.15 + 0.3 * Hash01(seed, i, 23));
    cairo_fill(cr);
  }
  for (int i = 0; i < 26; ++i) {
    double x = 800 * Hash01(seed, i, 30), y = 66 + 20 * Hash01(seed, i, 31);
    cairo_new_path(cr);
    cairo_move_to(cr, x - 25, y);
    cairo_curve_to(cr, x - 8, y + 6, x + 8, y - 6, x + 25, y);
    SetRgb(cr, {1, 1, 1}, 0.18);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
  }
  Hud(cr, hud);
}

// One seaweed plant; phase turns through a full sway over the patterns.
void Weed(cairo_t* cr, const TArtSection& s, int frame, int frames) {
  auto [w, h] = Size(s);
  double phase = 2 * M_PI * frame / frames;
  int blades = s.Int("blades");
  std::string style = s.Get("style");
  TRgb c = s.Rgb("colour"), dark = s.Rgb("dark"), line = s.Rgb("outline");
  for (int b = 0; b < blades; ++b) {
    double u = blades == 1 ? 0.5 : double(b) / (blades - 1);
    double baseX = w * (0.3 + 0.4 * u);
    double height = h * (style == "leafy" ? 0.6 + 0.35 * Hash01(b, 5) : 0.78 + 0.2 * Hash01(b, 6)) - 4;
    double lean = (u - 0.5) * w * 0.5;
    double width = style == "kelp" ? w * 0.2 : style == "leafy" ? w * 0.09 : w * 0.16;
    const int n = 24;
    std::vector<std::pair<double, double>> left, right, mid;
    for (int i = 0; i <= n; ++i) {
      double t = double(i) / n;
      double sway = std::sin(phase + b * 1.7 - t * 2.2) * w * s.Num("sway", 0.16) * t * t;
      double x = baseX + lean * t + sway;
      double y = h - 2 - height * t;
      double half = width / 2 * (1 - 0.85 * t) * (0.8 + 0.2 * std::sin(t * 9 + b));
      left.push_back({x - half, y});
      right.push_back({x + half, y});
      mid.push_back({x, y});
    }
    cairo_new_path(cr);
    cairo_move_to(cr, left[0].first, left[0].second);
    for (auto& p : left) cairo_line_to(cr, p.first, p.second);
    for (auto it = right.rbegin(); it != right.rend(); ++it) cairo_line_to(cr, it->first, it->second);
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(baseX - width, 0, baseX + width, 0);
    AddStop(g, 0, dark);
    AddStop(g, 0.5, c);
    AddStop(g, 1, dark);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    SetRgb(cr, line);
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, mid[0].first, mid[0].second);
    for (auto& p : mid) cairo_line_to(cr, p.first, p.second);
    SetRgb(cr, c.Lighter(0.35), 0.8);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    if (style != "ribbon") {  // leaves or floats along the stem
      for (int i = 4; i < n; i += style == "kelp" ? 5 : 3) {
        double side = (i / 3) % 2 ? 1 : -1;
        auto p = mid[i];
        cairo_new_path(cr);
        if (style == "kelp") {
          cairo_arc(cr, p.first + side * width * 0.55, p.second, width * 0.28, 0, 2 * M_PI);
          SetRgb(cr, c.Lighter(0.25));
        } else {
          cairo_save(cr);
          cairo_translate(cr, p.first, p.second);
          cairo_rotate(cr, side * 0.9 + 0.2 * std::sin(phase + i));
          cairo_scale(cr, 1, 0.4);
          cairo_arc(cr, 0, -w * 0.1, w * 0.1, 0, 2 * M_PI);
          cairo_restore(cr);
          SetRgb(cr, c);
        }
        cairo_fill_preserve(cr);
        SetRgb(cr, line);
        cairo_set_line_width(cr, 1.6);
        cairo_stroke(cr);
      }
    }
  }
}

void Bubbles(cairo_t* cr, const TArtSection& s) {
  auto [w, h] = Size(s);
  int count = s.Int("count");
  struct B { double x, y, r; };
  std::vector<B> bs;
  if (count == 1)
    bs.push_back({w / 2.0, h / 2.0, w / 2.0 - 1.5});
  else
    bs = {{w * 0.45, h - w * 0.42, w * 0.4}, {w * 0.68, h * 0.42, w * 0.24}, {w * 0.35, h * 0.17, w * 0.15}};
  for (auto& b : bs) {
    cairo_new_path(cr);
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
  const TArtSection& hud = data.Find("hud", "style");
  for (auto* s : data.OfKind("background")) {
    TArt art(800, 600);
    Background(art.Cr(), *s, hud);
    out.Add("MData", s->Name, art.Opaque(), "TJPEGImage", 0, 0, false);
  }
  for (auto* s : data.OfKind("weed")) {
    auto [w, h] = Size(*s);
    int frames = s->Int("frames");
    out.Add("GData", s->Name,
            DrawStrip(w, h, frames, s->Rgb("outline"), [&](cairo_t* cr, int i) { Weed(cr, *s, i, frames); }),
            "TDIB", w, h, true);
  }
  for (auto* s : data.OfKind("bubble")) {
    auto [w, h] = Size(*s);
    out.Add("GData", s->Name, DrawStrip(w, h, 1, s->Rgb("edge"), [&](cairo_t* cr, int) { Bubbles(cr, *s); }),
            "TDIB", 0, 0, true);
  }
}
