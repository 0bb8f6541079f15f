// Menu background, panels, buttons, question box and help pages.
#include <cmath>
#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "Generator.h"

namespace {

// One button from a "buttons" section: the key is its name, and the value is "x y w h caption" in
// screen pixels.
struct TButton {
  std::string Name, Caption;
  int X = 0, Y = 0, W = 0, H = 0;
};

// Reads every entry as four integers followed by a caption, with leading spaces trimmed. Bad
// numbers throw a runtime_error. A caption that is missing or all spaces makes `substr(npos)`
// throw `std::out_of_range`.
std::vector<TButton> ReadButtons(const TArtSection& s) {
  std::vector<TButton> out;
  for (auto& [k, v] : s.Entries) {
    TButton b;
    b.Name = k;
    std::istringstream in(v);
    if (!(in >> b.X >> b.Y >> b.W >> b.H)) throw std::runtime_error(s.File + ": bad button " + k);
    std::getline(in, b.Caption);
    b.Caption = b.Caption.substr(b.Caption.find_first_not_of(' '));
    out.push_back(b);
  }
  return out;
}

// Same rule as elsewhere: exactly two numbers for width and height, truncated to int, or a
// runtime_error naming the section.
std::pair<int, int> Size(const TArtSection& s) {
  auto v = s.Nums("size");
  if (v.size() != 2) throw std::runtime_error(s.File + ": [" + s.Kind + " " + s.Name + "] size wants two numbers");
  return {int(v[0]), int(v[1])};
}

// A button at (x, y) in the current coordinates: the quiet look on a background, or lit.
void Button(cairo_t* cr, const TArtSection& look, const TButton& b, double x, double y, bool lit) {
  // The radius is half the height minus 1, which gives pill-shaped ends; H = 40 gives r = 19. The
  // 1.5 px inset keeps the 3 px outline inside the button's box.
  double r = b.H / 2.0 - 1;
  RoundedRect(cr, x + 1.5, y + 1.5, b.W - 3, b.H - 3, r - 1);
  if (lit) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + b.H);
    AddStop(g, 0, look.Rgb("lit_top"));
    AddStop(g, 1, look.Rgb("lit_bottom"));
    FillOutlined(cr, g, look.Rgb("outline"), 3);
    RoundedRect(cr, x + 4, y + 4, b.W - 8, b.H - 8, r - 4);
    SetRgb(cr, look.Rgb("lit_border"), 0.8);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
  } else {
    SetRgb(cr, look.Rgb("fill"), look.Num("fill_alpha"));
    cairo_fill_preserve(cr);
    SetRgb(cr, look.Rgb("outline"));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    RoundedRect(cr, x + 4, y + 4, b.W - 8, b.H - 8, r - 4);
    SetRgb(cr, look.Rgb("border"), 0.7);
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
  }
  // The caption is 0.6 of the button height, so a 40 px button gets 24 px text. It is centred
  // horizontally by its measured width.
  TTextStyle st{TFontId::Script, b.H * 0.6, lit ? look.Rgb("lit_text") : look.Rgb("text")};
  double w = TextWidth(cr, st, b.Caption);
  double ty = y + b.H / 2.0 - TextAscent(cr, st) * 0.66;
  if (lit)
    DrawTextRimmed(cr, st, x + (b.W - w) / 2, ty, b.Caption, look.Rgb("lit_rim"), 3);
  else
    DrawText(cr, st, x + (b.W - w) / 2, ty, b.Caption);
}

// Renders each button of a group in its lit look as a separate image named after the button. The
// quiet look is painted straight into the menu background and the panels instead.
void AddButtons(const TArtData& data, TArtOutput& out, const std::string& group) {
  const TArtSection& look = data.Find("look", "button");
  for (auto& b : ReadButtons(data.Find("buttons", group))) {
    // Drawn at (0, 0) because each strip frame is exactly one button in size.
    TPixels px = DrawStrip(b.W, b.H, 1, look.Rgb("outline"), [&](cairo_t* cr, int) { Button(cr, look, b, 0, 0, true); });
    out.Add("MData", b.Name, px, "TDIB", 0, 0, true);
  }
}

// A simpler version of the play background for the menu: eight full-height shafts, one rock ridge,
// sand and 60 specks, all placed by the seed.
void Underwater(cairo_t* cr, const TArtSection& s) {
  uint32_t seed = s.Int("seed");
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 560);
  AddStop(g, 0, s.Rgb("water_top"));
  AddStop(g, 0.5, s.Rgb("water_mid"));
  AddStop(g, 1, s.Rgb("water_deep"));
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
  for (int i = 0; i < 8; ++i) {
    double x = 60 + 700 * (i + 0.5 * Hash01(seed, i)) / 8, w = 20 + 40 * Hash01(seed, i, 2);
    double lean = -100 + 200 * Hash01(seed, i, 3);
    cairo_new_path(cr);
    cairo_move_to(cr, x - w / 2, 0);
    cairo_line_to(cr, x + w / 2, 0);
    cairo_line_to(cr, x + w * 1.8 + lean, 600);
    cairo_line_to(cr, x - w * 1.8 + lean, 600);
    cairo_close_path(cr);
    cairo_pattern_t* r = cairo_pattern_create_linear(0, 0, 0, 600);
    AddStop(r, 0, {1, 1, 1}, 0.2);
    AddStop(r, 1, {1, 1, 1}, 0);
    cairo_set_source(cr, r);
    cairo_fill(cr);
    cairo_pattern_destroy(r);
  }
  cairo_new_path(cr);
  cairo_move_to(cr, -10, 610);
  // The `+50` keeps the hashed index positive from the first x of -10.
  for (double x = -10; x <= 810; x += 30) cairo_line_to(cr, x, 540 - 70 * Hash01(seed, uint32_t(x + 50), 4));
  cairo_line_to(cr, 810, 610);
  cairo_close_path(cr);
  SetRgb(cr, s.Rgb("rocks").Mix(s.Rgb("water_mid"), 0.3));
  cairo_fill(cr);
  cairo_new_path(cr);
  cairo_move_to(cr, 0, 600);
  for (int x = 0; x <= 800; x += 10) cairo_line_to(cr, x, 560 + 8 * std::sin(x * 0.015 + seed));
  cairo_line_to(cr, 800, 600);
  cairo_close_path(cr);
  cairo_pattern_t* sg = cairo_pattern_create_linear(0, 550, 0, 600);
  AddStop(sg, 0, s.Rgb("sand_top"));
  AddStop(sg, 1, s.Rgb("sand_bottom"));
  cairo_set_source(cr, sg);
  cairo_fill(cr);
  cairo_pattern_destroy(sg);
  for (int i = 0; i < 60; ++i) {
    double x = 800 * Hash01(seed, i, 20), y = 600 * Hash01(seed, i, 21), r = 0.8 + 1.8 * Hash01(seed, i, 22);
    cairo_new_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    SetRgb(cr, {1, 1, 1}, 0.12 + 0.25 * Hash01(seed, i, 23));
    cairo_fill(cr);
  }
}

// Reads fish and bubble images from `out`, so those entries must already have been added before
// MakeScreens is called.
void MenuBackground(cairo_t* cr, const TArtData& data, const TArtOutput& out) {
  const TArtSection& s = data.Find("menu", "FonMenu");
  Underwater(cr, s);
  // A few of the game's own fish swimming by.
  BlitPattern(cr, out.Get("L5Fish"), 1, 630, 250, 1);
  BlitPattern(cr, out.Get("R2Fish"), 0, 26, 300, 1);
  BlitPattern(cr, out.Get("R1Fish"), 2, 40, 430, 2);
  BlitPattern(cr, out.Get("R1Fish"), 0, 90, 460, 2);
  BlitPattern(cr, out.Get("L3Fish"), 3, 650, 505, 2);
  BlitPattern(cr, out.Get("Puziri"), 0, 700, 200, 1);
  BlitPattern(cr, out.Get("Puzir"), 0, 60, 250, 1);
  // Title.
  TTextStyle title{TFontId::Script, 84, {1, 0.86, 0.3}};
  double w = TextWidth(cr, title, s.Get("title"));
  // The title and subtitle are centred on x = 400 by their measured widths, and each gets a dark
  // rim.
  DrawTextRimmed(cr, title, 400 - w / 2, 2, s.Get("title"), {0.03, 0.12, 0.25}, 8);
  TTextStyle sub{TFontId::Script, 26, {0.9, 0.97, 1}};
  w = TextWidth(cr, sub, s.Get("subtitle"));
  DrawTextRimmed(cr, sub, 400 - w / 2, 100, s.Get("subtitle"), {0.03, 0.12, 0.25}, 4);
  const TArtSection& look = data.Find("look", "button");
  // The menu buttons are painted in their quiet look at their screen positions; their lit images
  // come from AddButtons.
  for (auto& b : ReadButtons(data.Find("buttons", "menu"))) Button(cr, look, b, b.X, b.Y, false);
}

// A rounded card with a border and a title, for the panels and the question box.
void Card(cairo_t* cr, const TArtSection& s, double w, double h, double r) {
  // The outer shape is inset 2 px for the 3.5 px outline. The inner border is inset 6 px with a
  // radius 4 smaller, so the two curves stay parallel.
  RoundedRect(cr, 2, 2, w - 4, h - 4, r);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
  AddStop(g, 0, s.Rgb("fill_top"));
  AddStop(g, 1, s.Rgb("fill_bottom"));
  FillOutlined(cr, g, s.Rgb("outline"), 3.5);
  RoundedRect(cr, 6, 6, w - 12, h - 12, r - 4);
  SetRgb(cr, s.Rgb("border"), 0.85);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
}

void PanelTitle(cairo_t* cr, const TArtSection& s, double w) {
  TTextStyle st{TFontId::Script, 40, s.Rgb("label")};
  double tw = TextWidth(cr, st, s.Get("title"));
  DrawText(cr, st, (w - tw) / 2, 4, s.Get("title"));
}

// "text x y" with the last two words numbers.
struct TPlaced {
  std::string Text;
  double X = 0, Y = 0;
};
// Splits on the last two spaces, so the text may contain spaces itself. For example, "High score
// 40 215" gives "High score", 40 and 215. Input with fewer than two spaces throws a runtime_error,
// and non-numeric x or y makes `std::stod` throw.
TPlaced Placed(const std::string& v) {
  TPlaced p;
  size_t b = v.find_last_of(' ');
  size_t a = v.find_last_of(' ', b - 1);
  if (a == std::string::npos || b == std::string::npos) throw std::runtime_error("want 'text x y': " + v);
  p.Text = v.substr(0, a);
  p.X = std::stod(v.substr(a + 1, b - a - 1));
  p.Y = std::stod(v.substr(b + 1));
  return p;
}

// All coordinates in the section are screen pixels. Subtracting the origin (19, 135) maps them
// into the panel picture; a row at screen x 40 lands at 21.
void Panel(cairo_t* cr, const TArtData& data, const TArtSection& s) {
  auto [w, h] = Size(s);
  const double ox = 19, oy = 135;  // panel origin on the screen
  Card(cr, s, w, h, 18);
  PanelTitle(cr, s, w);
  for (auto& v : s.All("band")) {
    std::istringstream in(v);
    double l, t, r, b;
    in >> l >> t >> r >> b;
    RoundedRect(cr, l - ox, t - oy, r - l, b - t, 10);
    SetRgb(cr, s.Rgb("band_fill"), 0.45);
    cairo_fill(cr);
  }
  TTextStyle lab{TFontId::SansBold, 19, s.Rgb("label")};
  for (auto& v : s.All("row")) {
    TPlaced p = Placed(v);
    DrawText(cr, lab, p.X - ox, p.Y - oy, p.Text);
  }
  for (auto& v : s.All("note")) {
    TPlaced p = Placed(v);
    DrawText(cr, {TFontId::Sans, 13, s.Rgb("label"), 0.85}, p.X - ox, p.Y - oy, p.Text);
  }
  if (s.Has("field")) {
    auto f = s.Nums("field");
    // The "field" value is left, top, right, bottom; the box is inset 3 px on every side.
    RoundedRect(cr, f[0] - ox + 3, f[1] - oy + 3, f[2] - f[0] - 6, f[3] - f[1] - 6, 6);
    SetRgb(cr, s.Rgb("field_fill"));
    cairo_fill_preserve(cr);
    SetRgb(cr, s.Rgb("outline"));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
  }
  if (s.Has("stripe")) {  // the ten rows of the high-score table
    for (int n = 0; n < 10; ++n) {
      // Table rows are 24 px apart starting at screen y 215. Only even rows get a stripe, so ten
      // rows give five stripes, each spanning screen x 30–584.
      double y = 215 + 24 * n - oy + 1;
      if (n % 2 == 0) {
        RoundedRect(cr, 30 - ox, y, 584 - 30, 23, 5);
        SetRgb(cr, s.Rgb("stripe"), 0.8);
        cairo_fill(cr);
      }
    }
    for (auto& v : s.All("header")) {
      TPlaced p = Placed(v);
      DrawText(cr, {TFontId::SansBold, 15, s.Rgb("label")}, p.X - ox, p.Y - oy, p.Text);
    }
  }
  const TArtSection& look = data.Find("look", "button");
  // The panel's buttons come from the "buttons" section with the same name as the panel.
  for (auto& b : ReadButtons(data.Find("buttons", s.Name))) Button(cr, look, b, b.X - ox, b.Y - oy, false);
}

void QuestionBox(cairo_t* cr, const TArtSection& s) {
  auto [w, h] = Size(s);
  // The picture starts at screen y 170 while the card starts at card_top. For example, card_top
  // 200 gives top = 30, and the card fills the remaining h − 30 px.
  const double top = s.Num("card_top") - 170;  // the picture's top is at screen y 170
  cairo_save(cr);
  cairo_translate(cr, 0, top);
  Card(cr, s, w, h - top, 22);
  cairo_restore(cr);
  // The band limits are screen y values too, shifted by the same 170.
  double y0 = s.Num("band_from") - 170, y1 = s.Num("band_to") - 170;
  RoundedRect(cr, 10, y0, w - 20, y1 - y0, 8);
  SetRgb(cr, s.Rgb("band"));
  cairo_fill(cr);
}

// A key is a 30 px high cap. A label longer than one byte whose first byte is 0x80 or above is a
// multi-byte UTF-8 character, so it is drawn at 22 px and set 5 px higher than ordinary labels.
void KeyCap(cairo_t* cr, double x, double y, double w, const std::string& label) {
  RoundedRect(cr, x, y, w, 30, 6);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + 30);
  AddStop(g, 0, {1, 1, 1});
  AddStop(g, 1, {0.78, 0.84, 0.88});
  FillOutlined(cr, g, {0.12, 0.2, 0.28}, 1.8);
  bool glyph = label.size() > 1 && static_cast<unsigned char>(label[0]) >= 0x80;  // an arrow sign
  TTextStyle st{TFontId::SansBold, glyph ? 22.0 : 15.0, {0.1, 0.16, 0.22}};
  DrawTextCentred(cr, st, x + w / 2, y + (glyph ? 1 : 6), label);
}

// Entries are drawn in file order, so later lines paint over earlier ones. Any key other than
// heading, text, bold, key, fish or picture throws.
void HelpPage(cairo_t* cr, const TArtSection& s, const TArtOutput& out) {
  const double w = 604, h = 270;
  RoundedRect(cr, 8, 1, w - 16, h - 2, 12);
  SetRgb(cr, {0.99, 1, 1});
  cairo_fill_preserve(cr);
  SetRgb(cr, {0.17, 0.5, 0.66});
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  TRgb ink{0.06, 0.16, 0.24};
  for (auto& [k, v] : s.Entries) {
    std::istringstream in(v);
    if (k == "heading" || k == "text" || k == "bold") {
      double x, y;
      in >> x >> y;
      std::string t;
      std::getline(in, t);
      t = t.substr(t.find_first_not_of(' '));
      if (k == "heading")
        DrawText(cr, {TFontId::Script, 30, {0.11, 0.36, 0.45}}, x, y, t);
      else
        DrawText(cr, {k == "bold" ? TFontId::SansBold : TFontId::Sans, 15, ink}, x, y, t);
    } else if (k == "key") {
      double x, y, kw;
      std::string label;
      in >> x >> y >> kw;
      std::getline(in, label);
      KeyCap(cr, x, y, kw, label.substr(label.find_first_not_of(' ')));
    } else if (k == "fish") {
      int cls, frame, div;
      double x, y;
      in >> cls >> frame >> x >> y >> div;
      char name[16];
      std::snprintf(name, sizeof name, "R%dFish", cls);
      BlitPattern(cr, out.Get(name), frame, x, y, div);
    } else if (k == "picture") {
      std::string name;
      int pattern;
      double x, y;
      int div = 1;
      in >> name >> pattern >> x >> y;
      // A failed read sets div to 0 and the stream's fail flag, so div is set back to 1 when the
      // line has no fifth number.
      if (!(in >> div)) div = 1;
      BlitPattern(cr, out.Get(name), pattern, x, y, div);
    } else {
      throw std::runtime_error(s.File + ": unknown help line '" + k + "'");
    }
  }
}

}  // namespace

void MakeScreens(const TArtData& data, TArtOutput& out) {
  {
    TArt art(800, 600);
    MenuBackground(art.Cr(), data, out);
    out.Add("MData", "FonMenu", art.Opaque(), "TBitmap", 0, 0, false);
  }
  // The lit menu buttons are added right after the background that holds their quiet look.
  AddButtons(data, out, "menu");
  for (auto* p : data.OfKind("panel")) {
    auto [w, h] = Size(*p);
    out.Add("MData", p->Name, DrawStrip(w, h, 1, p->Rgb("outline"), [&](cairo_t* cr, int) { Panel(cr, data, *p); }),
            "TDIB", 0, 0, true);
    AddButtons(data, out, p->Name);
  }
  const TArtSection& q = data.Find("box", "Qtns");
  auto [qw, qh] = Size(q);
  out.Add("MData", "Qtns", DrawStrip(qw, qh, 1, q.Rgb("outline"), [&](cairo_t* cr, int) { QuestionBox(cr, q); }),
          "TBitmap", 0, 0, true);
  // Exactly three help pages are built, from sections "1", "2" and "3", and named Hlp1 to Hlp3.
  // Their fish and pictures come from images already in `out`.
  for (int page = 1; page <= 3; ++page) {
    const TArtSection& s = data.Find("help", std::to_string(page));
    char name[8];
    std::snprintf(name, sizeof name, "Hlp%d", page);
    out.Add("MData", name,
            DrawStrip(604, 270, 1, {0.17, 0.5, 0.66}, [&](cairo_t* cr, int) { HelpPage(cr, s, out); }), "TDIB", 0, 0,
            true);
  }
}
