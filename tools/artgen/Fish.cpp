// The fish pictures: eight size classes, each a strip of four swim frames and the open mouth,
// right-facing and mirrored left-facing twins.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "Generator.h"

namespace {

using TPt = std::pair<double, double>;

struct TFin {
  double From = 0, To = 0, Height = 0;  // body positions (0 tail .. 1 nose) and height (share of depth)
  std::string Style = "round";
  // Stays false when the key is absent, and then DrawFin draws nothing.
  bool Present = false;
};

TFin ReadFin(const TArtSection& s, const std::string& key) {
  TFin f;
  if (!s.Has(key)) return f;
  std::istringstream in(s.Get(key));
  in >> f.From >> f.To >> f.Height >> f.Style;
  f.Present = true;
  return f;
}

double SmoothStep(double a, double b, double x) {
  // Below a the result is 0, above b it is 1, with a cubic ease in between. At the midpoint of a
  // and b it is 0.5.
  double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// Geometry of one fish, facing right, in cell pixels.
class TFishShape {
 public:
  TFishShape(const TArtSection& s, int frame) : S(s), Frame(frame) {
    W = s.Num("width");
    H = s.Num("height");
    // Swim frames 0..3 step the phase by a quarter turn. The open-mouth frame 4 reuses frame 0's
    // pose.
    Phase = (frame == 4 ? 0 : frame) * M_PI / 2;
    Outline = std::max(2.6, W * s.Num("outline_width", 0.022));
    // The margin keeps the outline inside the cell. Example: W 100 with the default outline share
    // gives Outline max(2.6, 2.2) = 2.6, m = max(3.12, 2.5) = 3.12, XL 3.12 and XN 96.88. With
    // tail_length 0.3, TailLen is 28.128, the body starts at XP 31.248 and BL is 65.632.
    double m = std::max(Outline * 1.2, W * 0.025);
    XL = m;
    XN = W - m;
    TailLen = s.Num("tail_length") * (XN - XL);
    XP = XL + TailLen;
    BL = XN - XP;
    D = s.Num("body_depth") * H;
    YC = s.Num("centre", 0.5) * H;
    Tm = s.Num("depth_at", 0.55);
    B = s.Num("nose_round", 0.5);
    // This A puts the peak of t^A (1 - t)^B exactly at t = Tm, since the peak lies at A / (A + B).
    // Norm is that peak value, so the shape term reaches 1 there.
    A = B * Tm / (1 - Tm);
    Ped = s.Num("peduncle", 0.25);
    TopScale = s.Num("top_scale", 1.0);
    BotScale = s.Num("bottom_scale", 1.0);
    NoseDrop = s.Num("nose_drop", 0.0);
    Norm = std::pow(Tm, A) * std::pow(1 - Tm, B);
  }

  // t runs from 0 at the tail root (XP) to 1 at the nose.
  double X(double t) const { return XP + t * BL; }
  double Half(double t) const {
    t = std::clamp(t, 0.0, 1.0);
    double sh = std::pow(t, A) * std::pow(1 - t, B) / Norm;
    // At t = Tm the shape term is 1 and the bracket sums to 1, so the half-depth is D/2. At t = 0
    // the shape term is 0 and the half-depth is Ped * D/2, the peduncle. At t = 1 both terms are
    // 0, giving a pointed nose.
    return (Ped * (1 - t) + (1 - Ped * (1 - Tm)) * sh) * D / 2;
  }
  // The cubic in t bends the nose down while leaving the tail root where it is.
  double Drop(double t) const { return NoseDrop * D * t * t * t; }
  double Top(double t) const { return YC - TopScale * Half(t) + Drop(t); }
  double Bot(double t) const { return YC + BotScale * Half(t) + Drop(t); }
  TPt NosePt() const { return {X(1), YC + Drop(1)}; }

  // The body outline; with the mouth open the jaws turn apart around the hinge.
  std::vector<TPt> Outline_(bool open, TPt* upperTip, TPt* lowerTip, TPt* hinge) const {
    const int n = 80;
    // The hinge sits gape * BL behind the nose and slightly below the nose line.
    TPt h{X(1) - S.Num("gape", 0.24) * BL, YC + Drop(1) + 0.04 * D};
    double up = S.Num("jaw_upper", 0.22), down = S.Num("jaw_lower", 0.75);
    // The lower jaw drops from the mouth corner; the snout lifts a little from further forward.
    auto turn = [&](TPt p, double ang) {
      // The rotation is weighted by x: points behind the ramp stay put and points past it turn by
      // the full angle. The upper jaw (negative angle) ramps over 0.14 BL forward of the hinge,
      // and the lower jaw over a short window around it.
      double w = ang < 0 ? SmoothStep(h.first, h.first + 0.14 * BL, p.first)
                         : SmoothStep(h.first - 0.03 * BL, h.first + 0.05 * BL, p.first);
      double a = ang * w, dx = p.first - h.first, dy = p.second - h.second;
      return TPt{h.first + dx * std::cos(a) - dy * std::sin(a), h.second + dx * std::sin(a) + dy * std::cos(a)};
    };
    std::vector<TPt> top, bot;
    for (int i = 0; i <= n; ++i) {
      // The back runs nose to tail and the belly tail to nose, so appending one to the other walks
      // round the body.
      double t = 1.0 - double(i) / n;
      top.push_back({X(t), Top(t)});
    }
    for (int i = 0; i <= n; ++i) {
      double t = double(i) / n;
      bot.push_back({X(t), Bot(t)});
    }
    std::vector<TPt> pts;
    if (!open) {
      pts = top;
      // The final belly sample is dropped because at t = 1 it coincides with the nose, where Half
      // is zero.
      pts.insert(pts.end(), bot.begin() + 1, bot.end() - 1);
      return pts;
    }
    // Open: upper jaw from its tip back to the tail, lower jaw back to its tip, then into the hinge.
    for (auto& p : top) pts.push_back(turn(p, -up));
    // The belly's first point is skipped, and the last turned point is the lower jaw tip. The tips
    // and hinge are written only in this branch.
    for (size_t i = 1; i < bot.size(); ++i) pts.push_back(turn(bot[i], down));
    *upperTip = pts.front();
    *lowerTip = pts.back();
    *hinge = h;
    // Closing through the hinge cuts a wedge out of the outline, which is the open mouth.
    pts.push_back(h);
    return pts;
  }

  const TArtSection& S;
  int Frame;
  double W, H, Phase, Outline, XL, XN, TailLen, XP, BL, D, YC, Tm, A, B, Ped, TopScale, BotScale, NoseDrop,
      Norm;
};

void PolyPath(cairo_t* cr, const std::vector<TPt>& pts) {
  // Expects at least one point.
  cairo_move_to(cr, pts[0].first, pts[0].second);
  for (size_t i = 1; i < pts.size(); ++i) cairo_line_to(cr, pts[i].first, pts[i].second);
  cairo_close_path(cr);
}

void FinFill(cairo_t* cr, const TArtSection& s, double x0, double y0, double x1, double y1,
             const std::string& baseKey = "fin") {
  // The gradient runs from the base colour at (x0, y0) to fin_edge, which defaults to the base
  // darkened by 30%. fill_preserve leaves the path for Rays and the outline stroke that follow.
  cairo_pattern_t* g = cairo_pattern_create_linear(x0, y0, x1, y1);
  AddStop(g, 0, s.Rgb(baseKey));
  AddStop(g, 1, s.Rgb("fin_edge", s.Rgb(baseKey).Darker(0.3)));
  cairo_set_source(cr, g);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
}

void StrokeOutline(cairo_t* cr, const TArtSection& s, double w) {
  SetRgb(cr, s.Rgb("outline"));
  cairo_set_line_width(cr, w);
  // Consumes the current path.
  cairo_stroke(cr);
}

// Rays: thin darker lines from a root across a fin, clipped to the fin's path (already set).
void Rays(cairo_t* cr, const TArtSection& s, const std::vector<std::pair<TPt, TPt>>& rays, double w) {
  // The fin path is copied because clipping consumes it. After restore drops the clip, the copy is
  // appended back, so the caller can still stroke the fin's outline.
  cairo_path_t* fin = cairo_copy_path(cr);
  cairo_save(cr);
  cairo_clip(cr);
  // Rays are drawn at 28% opacity.
  SetRgb(cr, s.Rgb("outline"), 0.28);
  cairo_set_line_width(cr, w);
  for (auto& [a, b] : rays) {
    cairo_move_to(cr, a.first, a.second);
    cairo_line_to(cr, b.first, b.second);
  }
  cairo_stroke(cr);
  cairo_restore(cr);
  cairo_append_path(cr, fin);
  cairo_path_destroy(fin);
}

void DrawTail(cairo_t* cr, const TFishShape& f) {
  const TArtSection& s = f.S;
  // The tail is centred on the body's mid-height at the root and made 15% taller than that root,
  // so it overlaps the body.
  double ycp = (f.Top(0) + f.Bot(0)) / 2;
  double hp = (f.Bot(0) - f.Top(0)) / 2 * 1.15;
  double tl = f.TailLen;
  // The spread is capped so the tail tip stays a margin inside the cell above and below.
  double ts = std::min(s.Num("tail_spread") * f.H / 2, std::min(ycp, f.H - ycp) - f.Outline * 1.2);
  double fork = s.Num("tail_fork", 0.45);
  double ovl = 0.05 * f.BL;
  cairo_save(cr);
  // The tail base is tucked 5% of BL under the body, which is drawn later. Growing tl by the same
  // amount keeps the tip at its unshifted x.
  cairo_translate(cr, f.XP + ovl, ycp);
  cairo_rotate(cr, 0.07 * std::sin(f.Phase));
  // The flap comes from phase: a swing of ±0.07 rad, and a length scale of 1.0 at phase 0 down to
  // 0.56 at phase π.
  cairo_scale(cr, 0.78 + 0.22 * std::cos(f.Phase), 1.0);
  tl += ovl;
  cairo_new_path(cr);
  std::string style = s.Get("tail", "forked");
  if (style == "round") {
    cairo_move_to(cr, 0, -hp);
    cairo_curve_to(cr, -0.35 * tl, -ts * 0.95, -0.95 * tl, -ts * 1.0, -tl, -ts * 0.1);
    cairo_curve_to(cr, -1.02 * tl, 0, -1.02 * tl, 0, -tl, ts * 0.1);
    cairo_curve_to(cr, -0.95 * tl, ts * 1.0, -0.35 * tl, ts * 0.95, 0, hp);
  } else {
    // fork sets the depth of the notch. With fork 0.45 the notch lies at 0.55 tl behind the base.
    double nx = -tl * (1 - fork);
    cairo_move_to(cr, 0, -hp);
    cairo_curve_to(cr, -0.35 * tl, -hp * 1.1, -0.75 * tl, -ts * 0.85, -tl, -ts);
    cairo_curve_to(cr, -0.9 * tl, -ts * 0.55, nx - 0.06 * tl, -ts * 0.2, nx, 0);
    cairo_curve_to(cr, nx - 0.06 * tl, ts * 0.2, -0.9 * tl, ts * 0.55, -tl, ts);
    cairo_curve_to(cr, -0.75 * tl, ts * 0.85, -0.35 * tl, hp * 1.1, 0, hp);
  }
  cairo_close_path(cr);
  FinFill(cr, s, 0, 0, -tl, 0, s.Has("tail_colour") ? "tail_colour" : "fin");
  std::vector<std::pair<TPt, TPt>> rays;
  // Seven rays fan from the base to the rear edge.
  for (int k = -3; k <= 3; ++k) rays.push_back({{0, k * hp * 0.2}, {-tl * 1.05, k * ts * 0.33}});
  Rays(cr, s, rays, std::max(1.0, f.Outline * 0.4));
  // Restoring before the stroke means the outline width is not squeezed by the tail's x-scale. The
  // path keeps its scaled shape.
  cairo_restore(cr);
  StrokeOutline(cr, s, f.Outline);
}

// Dorsal (up = true) or anal fin along the body's edge.
void DrawFin(cairo_t* cr, const TFishShape& f, const TFin& fin, bool up) {
  if (!fin.Present) return;
  const TArtSection& s = f.S;
  const int n = 40;
  double fh = fin.Height * f.D;
  std::vector<TPt> base;
  std::vector<double> ts, gs;
  // Round and low fins share the default sweep.
  double sweep = fin.Style == "sail" ? 0.9 : fin.Style == "spiky" ? 0.35 : 0.55;
  // About 14 spikes per unit of body length, and never fewer than 3.
  int spikes = std::max(3, int((fin.To - fin.From) * 14));
  for (int i = 0; i <= n; ++i) {
    double u = double(i) / n;  // 0 front .. 1 back
    // Samples go from the front (To) back to From.
    double t = fin.To - u * (fin.To - fin.From);
    double by = up ? f.Top(t) : f.Bot(t);
    // The fin root is pushed 12% of the depth into the body, so the body drawn later covers it.
    double inset = (up ? 1 : -1) * 0.12 * f.D;
    base.push_back({f.X(t), by + inset});
    double g;
    if (fin.Style == "sail")
      g = std::pow(u, 0.6) * std::pow(1 - u, 0.25) / 0.75;
    else if (fin.Style == "low")
      g = 0.45 + 0.55 * std::sin(M_PI * u);
    else if (fin.Style == "spiky") {
      double env = std::pow(std::sin(M_PI * std::min(1.0, u * 1.15)), 0.5);
      double sp = std::pow(std::fabs(std::cos(M_PI * u * spikes)), 3.0);
      g = env * (0.62 + 0.38 * sp);
    } else
      g = std::pow(std::sin(M_PI * u), 0.7);
    // Phase makes the fin's height wobble by up to ±7% from frame to frame.
    g *= 1 + 0.07 * std::sin(f.Phase + u * 3);
    ts.push_back(t);
    gs.push_back(g);
  }
  // Keep the whole fin inside the picture: lower it, then sweep it back less, where space runs out.
  double m = f.Outline * 1.2;
  for (int i = 0; i <= n; ++i) {
    double room = up ? f.Top(ts[i]) - m : f.H - m - f.Bot(ts[i]);
    // fh shrinks until every sample's tip stays a margin inside the cell. Samples with near-zero
    // height are ignored, which avoids huge quotients.
    if (gs[i] > 0.05) fh = std::min(fh, room / gs[i]);
  }
  for (int i = 0; i <= n; ++i) {
    double u = double(i) / n, back = fh * gs[i] * (0.4 + u);
    // The sweep is reduced where the swept-back edge would pass the left margin.
    if (back > 1) sweep = std::min(sweep, (f.X(ts[i]) - m) / back);
  }
  std::vector<TPt> edge;
  for (int i = 0; i <= n; ++i) {
    double u = double(i) / n;
    // The tip is pushed back by more toward the rear, scaled by 0.4 + u.
    double ex = f.X(ts[i]) - sweep * fh * gs[i] * (0.4 + u);
    double ey = (up ? f.Top(ts[i]) : f.Bot(ts[i])) + (up ? -1 : 1) * fh * gs[i];
    edge.push_back({ex, ey});
  }
  cairo_new_path(cr);
  cairo_move_to(cr, base[0].first, base[0].second);
  for (auto& p : edge) cairo_line_to(cr, p.first, p.second);
  for (auto it = base.rbegin(); it != base.rend(); ++it) cairo_line_to(cr, it->first, it->second);
  cairo_close_path(cr);
  double mid = (fin.From + fin.To) / 2;
  // The gradient runs from the body edge at mid-fin out to the fin's full height.
  FinFill(cr, s, f.X(mid), up ? f.Top(mid) : f.Bot(mid), f.X(mid), (up ? f.Top(mid) - fh : f.Bot(mid) + fh));
  std::vector<std::pair<TPt, TPt>> rays;
  // Spiky fins get about one ray per spike. The others get a ray every fourth sample.
  for (int i = 2; i < n; i += fin.Style == "spiky" ? std::max(1, n / spikes) : 4)
    rays.push_back({base[i], edge[i]});
  Rays(cr, s, rays, std::max(1.0, f.Outline * (fin.Style == "spiky" ? 0.6 : 0.4)));
  StrokeOutline(cr, s, f.Outline);
}

void DrawPectoral(cairo_t* cr, const TFishShape& f) {
  const TArtSection& s = f.S;
  double len = s.Num("pectoral", 0.4) * f.D;
  double t = s.Num("pectoral_at", 0.62);
  // The root sits below the centre line and follows the nose drop.
  double rx = f.X(t), ry = f.YC + 0.12 * f.D + f.Drop(t);
  cairo_save(cr);
  cairo_translate(cr, rx, ry);
  // The fin swings between about 0.05 and 0.65 rad, out of step with the tail by the 1.2 offset.
  cairo_rotate(cr, 0.35 + 0.3 * std::sin(f.Phase + 1.2));
  cairo_new_path(cr);
  cairo_move_to(cr, 0, -len * 0.16);
  cairo_curve_to(cr, -len * 0.4, -len * 0.3, -len * 0.95, -len * 0.2, -len, len * 0.02);
  cairo_curve_to(cr, -len * 0.8, len * 0.22, -len * 0.35, len * 0.25, 0, len * 0.14);
  cairo_close_path(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, -len, 0);
  // 95% opacity lets the body show faintly through the fin.
  AddStop(g, 0, s.Rgb("fin"), 0.95);
  AddStop(g, 1, s.Rgb("fin_edge", s.Rgb("fin").Darker(0.3)), 0.95);
  cairo_set_source(cr, g);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
  std::vector<std::pair<TPt, TPt>> rays;
  for (int k = -1; k <= 1; ++k) rays.push_back({{0, 0}, {-len, k * len * 0.14}});
  Rays(cr, s, rays, std::max(1.0, f.Outline * 0.35));
  // Restored before stroking so the outline is drawn in cell coordinates.
  cairo_restore(cr);
  cairo_set_line_width(cr, f.Outline * 0.7);
  SetRgb(cr, s.Rgb("outline"));
  cairo_stroke(cr);
}

void DrawMarkings(cairo_t* cr, const TFishShape& f) {
  const TArtSection& s = f.S;
  std::string kind = s.Get("marks", "none");
  if (kind == "none") return;
  TRgb mc = s.Rgb("mark");
  double alpha = s.Num("mark_alpha", 1.0);
  double mw = s.Num("mark_width", 0.1);
  if (kind == "bands" || kind == "bars") {
    for (double t : s.Nums("mark_at")) {
      double x = f.X(t), w = mw * f.BL, bow = 0.08 * f.BL;
      // Bands reach 0.2 D beyond the back and belly. The caller's body clip trims them to the
      // outline.
      double yt = f.Top(t) - f.D * 0.2, yb = f.Bot(t) + f.D * 0.2;
      double wb = kind == "bars" ? w * 0.45 : w;  // bars taper toward the belly
      cairo_new_path(cr);
      cairo_move_to(cr, x - w / 2, yt);
      // bow shifts the middle of both sides toward the nose, curving each band.
      cairo_curve_to(cr, x - w / 2 + bow, (2 * yt + yb) / 3, x - wb / 2 + bow, (yt + 2 * yb) / 3, x - wb / 2, yb);
      cairo_line_to(cr, x + wb / 2, yb);
      cairo_curve_to(cr, x + wb / 2 + bow, (yt + 2 * yb) / 3, x + w / 2 + bow, (2 * yt + yb) / 3, x + w / 2, yt);
      cairo_close_path(cr);
      SetRgb(cr, mc, alpha);
      // Bands get an edge line, while bars are filled only.
      if (kind == "bands") {
        cairo_fill_preserve(cr);
        SetRgb(cr, s.Rgb("mark_edge", s.Rgb("outline")));
        cairo_set_line_width(cr, f.Outline * 0.7);
        cairo_stroke(cr);
      } else {
        cairo_fill(cr);
      }
    }
  } else if (kind == "lateral") {
    double y0 = s.Num("mark_y", 0.0);
    const int n = 40;
    double t0 = s.Num("mark_from", 0.02), t1 = s.Num("mark_to", 0.85);
    std::vector<TPt> upper, lower;
    for (int i = 0; i <= n; ++i) {
      double t = t0 + (t1 - t0) * i / n;
      double c = (f.Top(t) + f.Bot(t)) / 2 + y0 * f.D;
      // The stripe is 35% of its width at its ends and full width in the middle.
      double th = mw * f.D * (0.35 + 0.65 * std::sin(M_PI * i / n));
      upper.push_back({f.X(t), c - th / 2});
      lower.push_back({f.X(t), c + th / 2});
    }
    cairo_new_path(cr);
    cairo_move_to(cr, upper[0].first, upper[0].second);
    for (auto& p : upper) cairo_line_to(cr, p.first, p.second);
    for (auto it = lower.rbegin(); it != lower.rend(); ++it) cairo_line_to(cr, it->first, it->second);
    cairo_close_path(cr);
    SetRgb(cr, mc, alpha);
    cairo_fill(cr);
  } else if (kind == "spots") {
    int count = int(s.Num("mark_count", 30));
    for (int i = 0; i < count; ++i) {
      // Hash01 seeded only by the index and a fixed salt puts the spots in the same places in
      // every frame. The right and left strips therefore match, and the mirrored cells pair up
      // exactly.
      double t = 0.05 + 0.85 * Hash01(i, 1);
      double v = Hash01(i, 2);
      double y = f.Top(t) + (f.Bot(t) - f.Top(t)) * (0.1 + 0.8 * v);
      double r = mw * f.D * (0.6 + 0.6 * Hash01(i, 3));
      cairo_new_path(cr);
      cairo_arc(cr, f.X(t), y, r, 0, 2 * M_PI);
      SetRgb(cr, mc, alpha);
      cairo_fill(cr);
    }
  }
}

void DrawScales(cairo_t* cr, const TFishShape& f) {
  double alpha = f.S.Num("scales", 0.0);
  if (alpha <= 0) return;
  // Scale radius is at least 3 px.
  double r = std::max(3.0, f.D * 0.07);
  SetRgb(cr, f.S.Rgb("outline"), alpha);
  cairo_set_line_width(cr, std::max(0.8, f.Outline * 0.3));
  int row = 0;
  // The rows cover YC ± D, more than the body, and rely on the caller's clip. Alternate rows shift
  // by half a step, and the scales stop at t = 0.8 so the head stays clear.
  for (double y = f.YC - f.D; y < f.YC + f.D; y += r * 0.9, ++row)
    for (double x = f.XP + (row % 2) * r * 0.9; x < f.X(0.8); x += r * 1.8) {
      cairo_new_path(cr);
      // The right half-circle faces the nose.
      cairo_arc(cr, x, y, r, -M_PI / 2, M_PI / 2);
      cairo_stroke(cr);
    }
}

void DrawEye(cairo_t* cr, const TFishShape& f) {
  const TArtSection& s = f.S;
  double t = s.Num("eye_at", 0.84);
  double r = s.Num("eye", 0.13) * f.D;
  double cx = f.X(t), cy = f.Top(t) + (f.Bot(t) - f.Top(t)) * s.Num("eye_y", 0.36);
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  SetRgb(cr, {1, 1, 1});
  cairo_fill_preserve(cr);
  SetRgb(cr, s.Rgb("outline"));
  cairo_set_line_width(cr, std::max(1.2, f.Outline * 0.6));
  cairo_stroke(cr);
  cairo_new_path(cr);
  // Iris and pupil are shifted toward the nose, and the highlight sits up and back.
  cairo_arc(cr, cx + r * 0.15, cy, r * 0.68, 0, 2 * M_PI);
  SetRgb(cr, s.Rgb("iris", {0.9, 0.6, 0.1}));
  cairo_fill(cr);
  cairo_arc(cr, cx + r * 0.22, cy, r * 0.42, 0, 2 * M_PI);
  SetRgb(cr, {0.02, 0.02, 0.04});
  cairo_fill(cr);
  cairo_arc(cr, cx + r * 0.02, cy - r * 0.25, r * 0.2, 0, 2 * M_PI);
  SetRgb(cr, {1, 1, 1});
  cairo_fill(cr);
  // The brow is drawn only when "brow" is positive.
  if (s.Num("brow", 0) > 0) {  // an angry brow for the predators
    cairo_move_to(cr, cx - r * 1.1, cy - r * 1.05);
    cairo_line_to(cr, cx + r * 1.0, cy - r * 0.55);
    SetRgb(cr, s.Rgb("outline"));
    cairo_set_line_width(cr, std::max(1.5, f.Outline * 0.9));
    cairo_stroke(cr);
  }
}

void Teeth(cairo_t* cr, const TFishShape& f, TPt a, TPt b, bool down) {
  int n = 4;
  double len = std::hypot(b.first - a.first, b.second - a.second);
  double th = std::max(2.5, len * 0.16);
  for (int i = 0; i < n; ++i) {
    // Four teeth evenly cover 12% to 92% of the a–b edge. Example: tooth 0 spans 0.12 to 0.32.
    double u0 = 0.12 + 0.8 * i / n, u1 = u0 + 0.8 / n;
    TPt p0{a.first + (b.first - a.first) * u0, a.second + (b.second - a.second) * u0};
    TPt p1{a.first + (b.first - a.first) * u1, a.second + (b.second - a.second) * u1};
    // Each tooth tip lies vertically th away from the jaw edge, below it when down is true.
    TPt m{(p0.first + p1.first) / 2, (p0.second + p1.second) / 2 + (down ? th : -th)};
    cairo_move_to(cr, p0.first, p0.second);
    cairo_line_to(cr, m.first, m.second);
    cairo_line_to(cr, p1.first, p1.second);
    cairo_close_path(cr);
  }
  // All tooth triangles are filled and stroked together as one path.
  SetRgb(cr, {0.98, 0.97, 0.9});
  cairo_fill_preserve(cr);
  SetRgb(cr, f.S.Rgb("outline"));
  cairo_set_line_width(cr, std::max(0.8, f.Outline * 0.35));
  cairo_stroke(cr);
}

}  // namespace

void DrawFishCell(cairo_t* cr, const TArtSection& s, int frame) {
  TFishShape f(s, frame);
  // Frame 4 is the open-mouth cell.
  bool open = frame == 4;
  // Tail and fins come first, so the body covers their roots.
  DrawTail(cr, f);
  DrawFin(cr, f, ReadFin(s, "dorsal"), true);
  DrawFin(cr, f, ReadFin(s, "dorsal2"), true);
  DrawFin(cr, f, ReadFin(s, "anal"), false);
  DrawFin(cr, f, ReadFin(s, "pelvic"), false);

  TPt up{}, low{}, hinge{};
  auto outline = f.Outline_(open, &up, &low, &hinge);
  // The throat fills the wedge cut from the outline, before the body, so the jaws overlap its
  // edges.
  if (open) {  // the mouth: a dark throat between the parted jaws
    cairo_new_path(cr);
    cairo_move_to(cr, up.first, up.second);
    cairo_line_to(cr, hinge.first - 0.03 * f.BL, hinge.second);
    cairo_line_to(cr, low.first, low.second);
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(hinge.first, 0, up.first, 0);
    AddStop(g, 0, {0.25, 0.0, 0.05});
    AddStop(g, 1, {0.75, 0.12, 0.2});
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    if (s.Num("teeth", 0) > 0) {
      // Upper-jaw teeth point down and lower-jaw teeth point up, and the body drawn next covers
      // their roots.
      Teeth(cr, f, up, hinge, true);
      Teeth(cr, f, low, hinge, false);
    }
  }

  // Body: back-to-belly gradient, markings and scales inside, a soft light from above, the outline.
  cairo_new_path(cr);
  PolyPath(cr, outline);
  // The gradient spans YC ± D/2, reaching the side colour at 45%.
  cairo_pattern_t* g = cairo_pattern_create_linear(0, f.YC - f.D / 2, 0, f.YC + f.D / 2);
  AddStop(g, 0, s.Rgb("back"));
  AddStop(g, 0.45, s.Rgb("side"));
  AddStop(g, 1, s.Rgb("belly"));
  cairo_set_source(cr, g);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
  cairo_save(cr);
  // Markings, scales, light, shade and gill line are all confined to the body.
  cairo_clip(cr);
  DrawMarkings(cr, f);
  DrawScales(cr, f);
  cairo_pattern_t* hl = cairo_pattern_create_radial(f.X(0.68), f.YC - f.D * 0.22, 0, f.X(0.68),
                                                    f.YC - f.D * 0.22, f.D * 0.7);
  AddStop(hl, 0, {1, 1, 1}, 0.38);
  AddStop(hl, 1, {1, 1, 1}, 0);
  cairo_set_source(cr, hl);
  cairo_paint(cr);
  cairo_pattern_destroy(hl);
  // The lower half is darkened up to 22% toward the belly.
  cairo_pattern_t* sh = cairo_pattern_create_linear(0, f.YC, 0, f.YC + f.D * 0.7);
  AddStop(sh, 0, {0, 0, 0}, 0);
  AddStop(sh, 1, {0, 0, 0}, 0.22);
  cairo_set_source(cr, sh);
  cairo_paint(cr);
  cairo_pattern_destroy(sh);
  // gill cover
  double tg = s.Num("eye_at", 0.84) - s.Num("gill", 0.14);
  double gx = f.X(tg);
  cairo_new_path(cr);
  cairo_move_to(cr, gx, f.Top(tg) + 0.12 * f.D);
  cairo_curve_to(cr, gx + 0.08 * f.BL, f.YC, gx + 0.06 * f.BL, f.YC + 0.2 * f.D, gx - 0.01 * f.BL,
                 f.Bot(tg) - 0.1 * f.D);
  SetRgb(cr, s.Rgb("outline"), 0.55);
  cairo_set_line_width(cr, std::max(1.0, f.Outline * 0.55));
  cairo_stroke(cr);
  // Dropping the clip lets the outline be stroked at full width over the decorations.
  cairo_restore(cr);
  cairo_new_path(cr);
  PolyPath(cr, outline);
  StrokeOutline(cr, s, f.Outline);

  // Pectoral fin and eye go on top of the body.
  DrawPectoral(cr, f);
  DrawEye(cr, f);
  // The closed mouth is a short curved line back from the nose.
  if (!open) {
    auto n = f.NosePt();
    double ml = s.Num("mouth", 0.12) * f.BL;
    cairo_new_path(cr);
    cairo_move_to(cr, n.first - f.Outline * 0.3, n.second + f.Outline * 0.1);
    cairo_curve_to(cr, n.first - ml * 0.4, n.second + ml * 0.12, n.first - ml * 0.8, n.second + ml * 0.1,
                   n.first - ml, n.second - ml * 0.05);
    SetRgb(cr, s.Rgb("outline"));
    cairo_set_line_width(cr, std::max(1.2, f.Outline * 0.7));
    cairo_stroke(cr);
  }
}

void MakeFish(const TArtData& data, TArtOutput& out) {
  // Sections "fish 1" to "fish 8" must all exist, because Find raises otherwise.
  for (int n = 1; n <= 8; ++n) {
    const TArtSection& s = data.Find("fish", std::to_string(n));
    int w = s.Int("width"), h = s.Int("height");
    // There are five cells: swim frames 0..3 and the open mouth. The outline colour is the edge
    // for flattening, so anti-aliased rims blend toward the outline.
    TPixels right = DrawStrip(w, h, 5, s.Rgb("outline"), [&](cairo_t* cr, int i) { DrawFishCell(cr, s, i); });
    TPixels left = MirrorCells(right, w);
    // Both classes of the device-independent formats appear in the game archive.
    std::string cls = n % 2 ? "TDIB" : "TBitmap";
    char r[16], l[16];
    // At most "R8Fish", well within the 16-byte buffer.
    std::snprintf(r, sizeof r, "R%dFish", n);
    std::snprintf(l, sizeof l, "L%dFish", n);
    out.Add("GData", r, right, cls, w, h, true);
    out.Add("GData", l, left, cls, w, h, true);
  }
}
