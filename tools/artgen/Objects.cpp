// The floating objects, the head-up icons and the fish skeletons.
#include <cmath>
#include <stdexcept>
#include <sstream>

#include "Generator.h"

namespace {

// Reads the section's "size" key as width and height. Anything other than exactly two numbers
// throws, naming the file, kind and section, so a bad data file stops the run instead of drawing a
// 0-size strip. Fractions are truncated by the int casts.
std::pair<int, int> Size(const TArtSection& s) {
  auto v = s.Nums("size");
  if (v.size() != 2) throw std::runtime_error(s.File + ": [" + s.Kind + " " + s.Name + "] size wants two numbers");
  return {int(v[0]), int(v[1])};
}

// Fills the current path, keeps it, then strokes it with the line colour, so the outline is
// painted over the fill's edge. The stroke consumes the path, so callers start a fresh path for
// each shape.
void Outlined(cairo_t* cr, const TRgb& fill, const TRgb& line, double w) {
  SetRgb(cr, fill);
  cairo_fill_preserve(cr);
  SetRgb(cr, line);
  cairo_set_line_width(cr, w);
  cairo_stroke(cr);
}

// A glassy orb: dark rim, bright body, a glint that travels with the frame.
void Orb(cairo_t* cr, double cx, double cy, double r, const TRgb& c, const TRgb& dark, const TRgb& line,
         int frame) {
  // The fresh path drops any current point left by earlier drawing, so the arc does not start with
  // a line joined to it.
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  // The highlight circle sits up and left of the centre, so the lightened colour shows at the
  // upper left and darkens toward the rim at radius r.
  cairo_pattern_t* g = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.35, r * 0.1, cx, cy, r);
  AddStop(g, 0, c.Lighter(0.55));
  AddStop(g, 0.6, c);
  AddStop(g, 1, dark);
  FillOutlined(cr, g, line, 2.6);
  // The glint arc is 0.9 rad wide and centred near -2.3 rad, at the upper left. It wobbles with
  // sin(frame*pi/2): frames 0,1,2,3 give -2.3, -2.05, -2.3, -2.55.
  double a = -2.3 + 0.25 * std::sin(frame * M_PI / 2);
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, r * 0.78, a - 0.45, a + 0.45);
  SetRgb(cr, {1, 1, 1}, 0.85);
  cairo_set_line_width(cr, r * 0.12);
  cairo_stroke(cr);
}

// Centres the text on cx using its measured width. The y passed on is cy less 0.72 of the face's
// ascent. The rim is 18% of the size, but never thinner than 2 px.
void Label(cairo_t* cr, const std::string& text, double cx, double cy, double size, const TRgb& fill,
           const TRgb& rim) {
  TTextStyle st{TFontId::SansBold, size, fill};
  double w = TextWidth(cr, st, text);
  DrawTextRimmed(cr, st, cx - w / 2, cy - TextAscent(cr, st) * 0.72, text, rim, std::max(2.0, size * 0.18));
}

void Arrow(cairo_t* cr, double cx, double cy, double s, const TRgb& fill, const TRgb& line) {
  cairo_new_path(cr);
  cairo_move_to(cr, cx, cy - s);
  cairo_line_to(cr, cx + s * 0.8, cy - s * 0.1);
  cairo_line_to(cr, cx + s * 0.32, cy - s * 0.1);
  cairo_line_to(cr, cx + s * 0.32, cy + s * 0.85);
  cairo_line_to(cr, cx - s * 0.32, cy + s * 0.85);
  cairo_line_to(cr, cx - s * 0.32, cy - s * 0.1);
  cairo_line_to(cr, cx - s * 0.8, cy - s * 0.1);
  cairo_close_path(cr);
  Outlined(cr, fill, line, std::max(1.6, s * 0.14));
}

// Two mirrored Béziers run from the bottom point at cy+0.85s to the notch at cy-0.35s, bulging
// 1.2s to either side.
void Heart(cairo_t* cr, double cx, double cy, double s, const TRgb& fill, const TRgb& line) {
  cairo_new_path(cr);
  cairo_move_to(cr, cx, cy + s * 0.85);
  cairo_curve_to(cr, cx - s * 1.2, cy + s * 0.05, cx - s * 0.8, cy - s * 0.95, cx, cy - s * 0.35);
  cairo_curve_to(cr, cx + s * 0.8, cy - s * 0.95, cx + s * 1.2, cy + s * 0.05, cx, cy + s * 0.85);
  cairo_close_path(cr);
  Outlined(cr, fill, line, std::max(1.6, s * 0.14));
}

// The same path is built twice, because each stroke consumes it. Pass 0 strokes it wide (0.26r) in
// the line colour and pass 1 narrow (0.12r) in the fill colour, which leaves an outline around
// every branch.
void Snowflake(cairo_t* cr, double cx, double cy, double r, double turn, const TRgb& fill, const TRgb& line) {
  for (int pass = 0; pass < 2; ++pass) {
    cairo_new_path(cr);
    // Six arms 60 degrees apart, all rotated by turn. Each arm has two pairs of side branches, at
    // half and three quarters of its length. They are 0.32r and 0.22r long and angled 0.8 rad off
    // the arm.
    for (int k = 0; k < 6; ++k) {
      double a = turn + k * M_PI / 3, ca = std::cos(a), sa = std::sin(a);
      cairo_move_to(cr, cx, cy);
      cairo_line_to(cr, cx + ca * r, cy + sa * r);
      for (double d : {0.5, 0.75}) {
        double bx = cx + ca * r * d, by = cy + sa * r * d, l = r * (d == 0.5 ? 0.32 : 0.22);
        for (double side : {-1.0, 1.0}) {
          double b = a + side * 0.8;
          cairo_move_to(cr, bx, by);
          cairo_line_to(cr, bx + std::cos(b) * l, by + std::sin(b) * l);
        }
      }
    }
    SetRgb(cr, pass == 0 ? line : fill);
    cairo_set_line_width(cr, pass == 0 ? r * 0.26 : r * 0.12);
    cairo_stroke(cr);
  }
}

// A six-point zigzag polygon spanning cy-s to cy+s, with its upper tip right of centre and its
// lower tip left of centre.
void Bolt(cairo_t* cr, double cx, double cy, double s, const TRgb& fill, const TRgb& line) {
  cairo_new_path(cr);
  cairo_move_to(cr, cx + s * 0.25, cy - s);
  cairo_line_to(cr, cx - s * 0.45, cy + s * 0.12);
  cairo_line_to(cr, cx - s * 0.02, cy + s * 0.12);
  cairo_line_to(cr, cx - s * 0.25, cy + s);
  cairo_line_to(cr, cx + s * 0.45, cy - s * 0.18);
  cairo_line_to(cr, cx + s * 0.02, cy - s * 0.18);
  cairo_close_path(cr);
  Outlined(cr, fill, line, std::max(1.5, s * 0.12));
}

// kind 1 to 3 are orbs (plain, arrow, heart with label, snowflake), 4 is a coin, 5 a jellyfish,
// and any other kind a mine. frame is expected to be 0 to 3. bob moves the orbs by 0, 1.5, 0 and
// -1.5 px over those frames.
void DrawObject(cairo_t* cr, const TArtSection& s, int kind, int frame) {
  auto [w, h] = Size(s);
  TRgb line = s.Rgb("outline");
  double cx = w / 2.0, cy = h / 2.0, bob = std::sin(frame * M_PI / 2) * 1.5;
  if (kind <= 3) {
    // The orb breathes by 0.8 px. For w=48, r is 19.8 at frame 0, 19 at frames 1 and 3, and 18.2
    // at frame 2.
    double r = w / 2.0 - 5 + std::cos(frame * M_PI / 2) * 0.8;
    Orb(cr, cx, cy + bob, r, s.Rgb("orb"), s.Rgb("orb_dark"), line, frame);
    TRgb sym = s.Rgb("symbol_colour");
    if (kind == 1) Arrow(cr, cx, cy + bob + 1, r * 0.62, sym, line);
    if (kind == 2) {
      Heart(cr, cx, cy + bob - 2, r * 0.55, sym.Mix({1, 0.2, 0.35}, 0.15), line);
      Label(cr, s.Get("label"), cx + r * 0.45, cy + bob + r * 0.5, r * 0.55, {1, 1, 1}, line);
    }
    // The snowflake turns 15 degrees per frame.
    if (kind == 3) Snowflake(cr, cx, cy + bob, r * 0.66, frame * M_PI / 12, sym, line);
  } else if (kind == 4) {
    // A coin turning on its axis.
    double sx = 0.55 + 0.45 * std::fabs(std::cos(frame * M_PI / 4));
    double r = w / 2.0 - 3;
    // The ellipse is built under a scaled matrix, and the matrix is restored before filling. The
    // path keeps its squashed shape, but the outline width set later is not squashed with it.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, sx, 1);
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
    cairo_restore(cr);
    // The diagonal gradient spans the full unsquashed square around the coin.
    cairo_pattern_t* g = cairo_pattern_create_linear(cx - r, cy - r, cx + r, cy + r);
    AddStop(g, 0, s.Rgb("coin").Lighter(0.5));
    AddStop(g, 0.5, s.Rgb("coin"));
    AddStop(g, 1, s.Rgb("coin_dark"));
    FillOutlined(cr, g, line, 2.6);
    // Same build-then-restore step for the inner ring, so the 1.6 px line stays even all round.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, sx, 1);
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, r * 0.78, 0, 2 * M_PI);
    cairo_restore(cr);
    SetRgb(cr, s.Rgb("coin_dark"), 0.8);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    // The label is drawn inside the scale, so the lettering narrows with the coin. It is centred
    // on the local origin, which is the coin's centre.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, sx, 1);
    Label(cr, s.Get("label"), 0, 0, r * 0.78, {1, 0.98, 0.85}, line);
    cairo_restore(cr);
  } else if (kind == 5) {
    // A jellyfish with a lightning bolt; its tentacles trail and wave.
    double r = w / 2.0 - 4, by = 4 + r * 0.85;
    TRgb bell = s.Rgb("bell"), dark = s.Rgb("bell_dark");
    // Five tentacles are spaced 0.35r apart, from cx-0.7r to cx+0.7r. Each is six segments whose x
    // sways by 3.5 px, with a phase from the frame and the tentacle index. They are drawn before
    // the bell so that it covers their roots.
    for (int t = 0; t < 5; ++t) {
      double x0 = cx - r * 0.7 + t * r * 0.35;
      cairo_new_path(cr);
      cairo_move_to(cr, x0, by);
      for (int k = 1; k <= 6; ++k) {
        double yy = by + k * (h - by - 4) / 6.0;
        double xx = x0 + std::sin(k * 1.1 + frame * M_PI / 2 + t) * 3.5;
        cairo_line_to(cr, xx, yy);
      }
      SetRgb(cr, s.Rgb("outline"));
      cairo_set_line_width(cr, 4.2);
      // The path is kept so the thinner, lighter stroke runs down the middle of the dark one.
      cairo_stroke_preserve(cr);
      SetRgb(cr, bell.Lighter(0.3));
      cairo_set_line_width(cr, 2.0);
      cairo_stroke(cr);
    }
    // The bell widens and narrows by 6% over the four frames.
    double squash = 1 + 0.06 * std::sin(frame * M_PI / 2);
    cairo_new_path(cr);
    cairo_move_to(cr, cx - r * squash, by);
    // The dome runs from the left rim to the right rim. Its control points sit above the top at
    // y=4-2*squash, so the top is rounded.
    cairo_curve_to(cr, cx - r * squash, 4 - 2 * squash, cx + r * squash, 4 - 2 * squash, cx + r * squash, by);
    // Five scallops walk back from the right rim to the left, each 0.4 of the bell's width,
    // bulging 5 px below by. With k=4 the first one ends at cx+0.6r*squash.
    for (int k = 4; k >= 0; --k)
      cairo_curve_to(cr, cx - r * squash + (k + 0.75) * r * squash * 0.4, by + 5,
                     cx - r * squash + (k + 0.25) * r * squash * 0.4, by + 5, cx - r * squash + k * r * squash * 0.4,
                     by);
    cairo_close_path(cr);
    // The radial gradient starts near the top left of the bell (y=10) and reaches out past the
    // bell's bottom, lightest near that top.
    cairo_pattern_t* g = cairo_pattern_create_radial(cx - r * 0.3, 10, 2, cx, by, r * 1.2);
    AddStop(g, 0, bell.Lighter(0.6));
    AddStop(g, 0.6, bell);
    AddStop(g, 1, dark);
    FillOutlined(cr, g, s.Rgb("outline"), 2.6);
    Bolt(cr, cx, by - r * 0.4, r * 0.5, s.Rgb("bolt"), s.Rgb("outline"));
  } else {
    // A spiked sea mine with its penalty written on it.
    double r = w / 2.0 - 13;
    TRgb mine = s.Rgb("mine"), dark = s.Rgb("mine_dark");
    // The spikes turn 11.25 degrees per frame.
    double turn = frame * M_PI / 16;
    for (int k = 0; k < 8; ++k) {
      double a = turn + k * M_PI / 4, ca = std::cos(a), sa = std::sin(a);
      cairo_new_path(cr);
      // Each spike is a triangle. Its base is 4 px either side of the spike's axis at 0.8r, inside
      // the body, so the body drawn afterward hides the base.
      cairo_move_to(cr, cx + ca * r * 0.8 - sa * 4, cy + sa * r * 0.8 + ca * 4);
      cairo_line_to(cr, cx + ca * (r + 9), cy + sa * (r + 9));
      cairo_line_to(cr, cx + ca * r * 0.8 + sa * 4, cy + sa * r * 0.8 - ca * 4);
      cairo_close_path(cr);
      Outlined(cr, mine.Lighter(0.25), s.Rgb("outline"), 2.0);
      cairo_new_path(cr);
      cairo_arc(cr, cx + ca * (r + 8), cy + sa * (r + 8), 2.6, 0, 2 * M_PI);
      Outlined(cr, s.Rgb("label_colour"), s.Rgb("outline"), 1.2);
    }
    // The body is painted after the spikes, so it covers their inner ends.
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_pattern_t* g = cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.4, 1, cx, cy, r);
    AddStop(g, 0, mine.Lighter(0.45));
    AddStop(g, 0.55, mine);
    AddStop(g, 1, dark);
    FillOutlined(cr, g, s.Rgb("outline"), 2.4);
    // The penalty label uses a near-black rim rather than the outline colour.
    Label(cr, s.Get("label"), cx, cy + 1, r * 0.95, s.Rgb("label_colour"), {0.05, 0.02, 0.02});
  }
}

// --- skeletons --------------------------------------------------------------------------------------

// A fish skeleton facing right inside (x, y, w, h): skull, spine, ribs and tail, in outlined bone.
void Bones(cairo_t* cr, const TArtSection& st, double x, double y, double w, double h) {
  // lw is the base bone thickness: 7.5% of the height, but at least 1.6 px.
  TRgb bone = st.Rgb("bone"), shade = st.Rgb("bone_shade"), line = st.Rgb("outline");
  double lw = std::max(1.6, h * 0.075);
  double cy = y + h * 0.5;
  // The skull starts at 66% of the width and the tail fan at 20%, with the spine between them.
  double skullX = x + w * 0.66, tailX = x + w * 0.2;
  // cairo_stroke consumes the path, so the builder runs twice. The first pass is a wider outline
  // (width plus at least 1.6 px) and the second is the bone colour on top. Width 3 gives an
  // outline 4.65 px wide.
  auto stroked = [&](const std::function<void()>& path, double width) {
    path();
    SetRgb(cr, line);
    cairo_set_line_width(cr, width + std::max(1.6, width * 0.55));
    cairo_stroke(cr);
    path();
    SetRgb(cr, bone);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
  };
  // Ribs first so the spine covers their roots.
  int ribs = std::max(3, int(w / 34));
  stroked([&] {
    cairo_new_path(cr);
    for (int i = 0; i < ribs; ++i) {
      // u runs from 0 to (ribs-1)/ribs. The ribs step from just behind the skull toward the tail
      // and shorten with u. Each rib is an upper and a lower curve sweeping back by half its
      // length.
      double u = double(i) / ribs;
      double rx = skullX - w * 0.05 - u * (skullX - tailX - w * 0.08);
      double len = h * 0.38 * (1 - 0.55 * u);
      cairo_move_to(cr, rx, cy);
      cairo_curve_to(cr, rx - len * 0.1, cy - len * 0.6, rx - len * 0.35, cy - len * 0.9, rx - len * 0.5, cy - len);
      cairo_move_to(cr, rx, cy);
      cairo_curve_to(cr, rx - len * 0.1, cy + len * 0.6, rx - len * 0.35, cy + len * 0.9, rx - len * 0.5, cy + len);
    }
  }, lw * 0.5);
  // Tail fan.
  stroked([&] {
    cairo_new_path(cr);
    // Five rays fan from tailX to the left edge (inset by lw), spread up to 0.38h above and below
    // the centre line.
    for (int k = -2; k <= 2; ++k) {
      cairo_move_to(cr, tailX, cy);
      cairo_line_to(cr, x + lw, cy + k * h * 0.19);
    }
  }, lw * 0.6);
  stroked([&] {
    cairo_new_path(cr);
    // The spine is drawn after the ribs and tail, at 1.2 lw, so it covers where they join it.
    cairo_move_to(cr, tailX - lw, cy);
    cairo_line_to(cr, skullX, cy);
  }, lw * 1.2);
  // Vertebrae bumps.
  for (int i = 0; i <= ribs; ++i) {
    double vx = tailX + (skullX - tailX) * i / ribs;
    cairo_new_path(cr);
    cairo_arc(cr, vx, cy, lw * 0.75, 0, 2 * M_PI);
    Outlined(cr, shade, line, std::max(1.0, lw * 0.35));
  }
  // Skull with an empty eye and a jaw of teeth.
  double sw = x + w - skullX - lw, sh = h * 0.36;
  cairo_new_path(cr);
  // The outline runs over the crown to the snout tip at (skullX+sw, cy). It cuts back in to 0.35
  // sw for the open mouth, then out to the lower jaw at 0.9 sw, and curves back under.
  cairo_move_to(cr, skullX - lw, cy - sh * 0.9);
  cairo_curve_to(cr, skullX + sw * 0.5, cy - sh * 1.15, skullX + sw * 0.95, cy - sh * 0.5, skullX + sw, cy);
  cairo_line_to(cr, skullX + sw * 0.35, cy + sh * 0.1);
  cairo_line_to(cr, skullX + sw * 0.9, cy + sh * 0.45);
  cairo_curve_to(cr, skullX + sw * 0.6, cy + sh * 1.0, skullX, cy + sh * 0.95, skullX - lw, cy + sh * 0.8);
  cairo_close_path(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, cy - sh, 0, cy + sh);
  AddStop(g, 0, bone);
  AddStop(g, 1, shade);
  FillOutlined(cr, g, line, std::max(1.2, lw * 0.6));
  cairo_new_path(cr);
  cairo_arc(cr, skullX + sw * 0.45, cy - sh * 0.4, sh * 0.28, 0, 2 * M_PI);
  Outlined(cr, st.Rgb("socket"), line, std::max(1.0, lw * 0.4));
  // Teeth are added only when h is over 60 px. Each of the four is a small V that steps slightly
  // lower along the jaw.
  if (h > 60) {  // teeth along the jaw of the big skeleton
    cairo_new_path(cr);
    for (int k = 0; k < 4; ++k) {
      double tx = skullX + sw * (0.45 + k * 0.13);
      cairo_move_to(cr, tx, cy + sh * 0.1 + k * sh * 0.03);
      cairo_line_to(cr, tx + sw * 0.05, cy + sh * 0.3);
      cairo_line_to(cr, tx + sw * 0.1, cy + sh * 0.12 + k * sh * 0.03);
    }
    SetRgb(cr, line);
    cairo_set_line_width(cr, std::max(1.0, lw * 0.4));
    cairo_stroke(cr);
  }
}

// A one-pattern strip; the pattern index DrawStrip passes in is dropped.
TPixels Single(int w, int h, const TRgb& edge, const std::function<void(cairo_t*)>& draw) {
  return DrawStrip(w, h, 1, edge, [&](cairo_t* cr, int) { draw(cr); });
}

// The round badge behind the bonus icons.
void Badge(cairo_t* cr, double w, double h, const TRgb& c, const TRgb& dark, const TRgb& line) {
  cairo_new_path(cr);
  cairo_arc(cr, w / 2, h / 2, w / 2 - 2.5, 0, 2 * M_PI);
  cairo_pattern_t* g = cairo_pattern_create_radial(w * 0.35, h * 0.3, 1, w / 2, h / 2, w / 2);
  AddStop(g, 0, c.Lighter(0.5));
  AddStop(g, 0.7, c);
  AddStop(g, 1, dark);
  FillOutlined(cr, g, line, 2.4);
}

}  // namespace

// Obj1 to Obj6 come from the [object 1] to [object 6] sections. Each gets the section's size as
// its pattern width and height.
void MakeObjects(const TArtData& data, TArtOutput& out) {
  for (int k = 1; k <= 6; ++k) {
    const TArtSection& s = data.Find("object", std::to_string(k));
    auto [w, h] = Size(s);
    // The strip has five patterns but only four frames, so i%4 makes pattern 4 repeat frame 0.
    TPixels px = DrawStrip(w, h, 5, s.Rgb("outline"), [&](cairo_t* cr, int i) { DrawObject(cr, s, k, i % 4); });
    out.Add("GData", "Obj" + std::to_string(k), px, "TDIB", w, h, true);
  }
  const TArtSection& bones = data.Find("bones", "style");
  TRgb edge = bones.Rgb("outline");
  // Icon sizes come from the [icon <name>] sections and go through Size's two-number check.
  auto icon = [&](const std::string& name) { return Size(data.Find("icon", name)); };

  auto [lw, lh] = icon("Lifes");
  // The four skeleton icons pass 0 for the pattern width and height, so each whole picture is one
  // cell. They differ only in insets and class.
  out.Add("GData", "Lifes", Single(lw, lh, edge, [&](cairo_t* cr) { Bones(cr, bones, 1, 1, lw - 2, lh - 2); }),
          "TBitmap", 0, 0, true);
  auto [mw, mh] = icon("Sklt1");
  out.Add("GData", "Sklt1", Single(mw, mh, edge, [&](cairo_t* cr) { Bones(cr, bones, 0, 2, mw, mh - 4); }), "TDIB",
          0, 0, true);
  auto [gw, gh] = icon("Sklt2");
  const TArtSection& g2 = data.Find("icon", "Sklt2");
  out.Add("GData", "Sklt2", Single(gw, gh, edge, [&](cairo_t* cr) {
            // The skeleton leaves 20 px on the right. The arrow is centred 9 px from the right
            // edge and is 0.36 of the height.
            Bones(cr, bones, 1, 1, gw - 20, gh - 2);
            Arrow(cr, gw - 9, gh / 2.0, gh * 0.36, g2.Rgb("arrow"), edge);
          }),
          "TDIB", 0, 0, true);
  auto [sw, sh] = icon("Skelet");
  out.Add("GData", "Skelet", Single(sw, sh, edge, [&](cairo_t* cr) { Bones(cr, bones, 2, 2, sw - 4, sh - 4); }),
          "TBitmap", 0, 0, true);

  // MParalich takes its badge and snowflake colours from object 3, and Paralich further down takes
  // its colours from object 5. The bonus icons therefore match the floating objects that give
  // those bonuses.
  const TArtSection& o3 = data.Find("object", "3");
  auto [fw, fh] = icon("MParalich");
  out.Add("GData", "MParalich", Single(fw, fh, o3.Rgb("outline"), [&](cairo_t* cr) {
            Badge(cr, fw, fh, o3.Rgb("orb"), o3.Rgb("orb_dark"), o3.Rgb("outline"));
            Snowflake(cr, fw / 2.0, fh / 2.0, fw * 0.34, 0, o3.Rgb("symbol_colour"), o3.Rgb("outline"));
          }),
          "TDIB", 0, 0, true);
  const TArtSection& o5 = data.Find("object", "5");
  auto [pw, ph] = icon("Paralich");
  out.Add("GData", "Paralich", Single(pw, ph, o5.Rgb("outline"), [&](cairo_t* cr) {
            Badge(cr, pw, ph, o5.Rgb("bell"), o5.Rgb("bell_dark"), o5.Rgb("outline"));
            Bolt(cr, pw / 2.0, ph / 2.0, ph * 0.34, o5.Rgb("bolt"), o5.Rgb("outline"));
          }),
          "TDIB", 0, 0, true);
}

// The help pages show the objects and icons as the game does; they draw them from here.
void DrawObjectCell(cairo_t* cr, const TArtData& data, int kind) {
  // Always frame 0, the resting pose.
  DrawObject(cr, data.Find("object", std::to_string(kind)), kind, 0);
}
