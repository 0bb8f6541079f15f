// Review pictures for people: a contact sheet of every pattern and each screen put together roughly
// as the game shows it, with the frame loop's lettering in place.
#include <cmath>
#include <functional>
#include <string>

#include "Generator.h"

namespace {

// A keyed picture as a cairo surface whose holes are transparent.
cairo_surface_t* ToSurface(const TPixels& px, bool keyed) {
  // Builds a new ARGB32 surface that the caller must destroy. Rows are addressed by the surface's
  // stride, which can be wider than 4*width. Keyed pixels equal to KeyPixel become fully
  // transparent (0). Every other pixel gets alpha 0xFF OR'd over its colour bits.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, px.Width, px.Height);
  cairo_surface_flush(s);
  uint8_t* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < px.Height; ++y) {
    auto row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
    for (int x = 0; x < px.Width; ++x) {
      uint32_t p = px.At(x, y);
      row[x] = keyed && p == KeyPixel ? 0 : (0xFF000000u | p);
    }
  }
  cairo_surface_mark_dirty(s);
  return s;
}

}  // namespace

// A fresh surface is built from the whole strip for each call and destroyed at the end. The clip
// and scale use the integer cell size cw/divisor. For cw=100 and divisor 3, the target is 33 px
// and the scale is 0.33. Shifting the source by -pattern*cw brings that pattern's column to the
// origin.
void BlitPattern(cairo_t* cr, const TArtItem& it, int pattern, double x, double y, int divisor) {
  cairo_surface_t* s = ToSurface(it.Pixels, it.Transparent);
  int cw = it.CellWidth(), ch = it.CellHeight();
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rectangle(cr, 0, 0, cw / divisor, ch / divisor);
  cairo_clip(cr);
  cairo_scale(cr, double(cw / divisor) / cw, double(ch / divisor) / ch);
  cairo_set_source_surface(cr, s, -pattern * cw, 0);
  // Nearest sampling keeps hard pixel edges and key holes when shrinking, with no blending between
  // colours.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(s);
}

namespace {
void Blit(cairo_t* cr, const TArtItem& it, int pattern, double x, double y, int divisor = 1) {
  BlitPattern(cr, it, pattern, x, y, divisor);
}

// The PNG write status is not checked here.
void Save(cairo_surface_t* s, const std::string& path) { cairo_surface_write_to_png(s, path.c_str()); }

// The game draws its script lettering at 0.8 of the em asked for, with the baseline 0.905 em under
// the text's top (see the text renderer); the review follows, roughly.
TTextStyle Game(double pt, bool bold, TRgb c) {
  (void)bold;  // the script face has one weight; the game's bold shows as the same letters
  return {TFontId::Script, PointsToPixels(pt) * 0.8, c};
}
double GameTop(cairo_t* cr, double pt, double y) {
  // The game's baseline lies 0.905 em below y. Subtracting the scaled script face's ascent gives
  // the top position that DrawText is handed.
  return y + 0.905 * PointsToPixels(pt) - TextAscent(cr, Game(pt, false, {0, 0, 0}));
}
const TRgb Black{0, 0, 0}, White{1, 1, 1}, Red{1, 0, 0};

void ContactSheet(const TArtOutput& out, const std::string& path) {
  // Fixed sheet width; items wrap into rows within a 10 px margin.
  const int sheetW = 1900;
  // First pass measures, second draws.
  int height = 0;
  // Pass 0 draws on a 1 px high surface and only runs the layout to find the height. Pass 1
  // allocates sheetW by height and repeats the same placement to draw, so both passes must lay out
  // identically.
  for (int pass = 0; pass < 2; ++pass) {
    TArt art(sheetW, pass == 0 ? 1 : height);
    cairo_t* cr = art.Cr();
    if (pass == 1) {
      cairo_set_source_rgb(cr, 0.16, 0.36, 0.5);
      cairo_paint(cr);
    }
    double x = 10, y = 10, rowH = 0;
    for (auto& it : out.Items()) {
      int n = it.PatternCount();
      // Cells 700 px wide or more are shown at half size.
      int div = it.CellWidth() >= 700 ? 2 : 1;
      // A box is n cells plus 6 px gaps plus 4 px, or wide enough for the label (90 + 7 px per
      // name character), whichever is larger. Five 48 px patterns give 274, against 118 for
      // "Obj1".
      double w = std::max(n * (it.CellWidth() / div + 6) + 4.0, 90.0 + 7.0 * it.Name.size());
      double h = it.CellHeight() / div + 26;
      // A box wraps to a new row when it would pass the right margin. It does not wrap when it is
      // already first in its row, so an oversized box is still placed.
      if (x + w > sheetW - 10 && x > 10) {
        x = 10;
        y += rowH + 12;
        rowH = 0;
      }
      if (pass == 1) {
        char label[160];
        std::snprintf(label, sizeof label, "%s  %s %dx%d x%d%s", it.Name.c_str(), it.Class.c_str(),
                      it.CellWidth(), it.CellHeight(), n, div > 1 ? " (half size)" : "");
        DrawText(cr, {TFontId::SansBold, 13, {1, 1, 0.8}}, x, y, label);
        for (int i = 0; i < n; ++i) {
          double px = x + i * (it.CellWidth() / div + 6);
          // Each cell gets a translucent 1 px frame just outside it.
          cairo_rectangle(cr, px - 1, y + 19, it.CellWidth() / div + 2, it.CellHeight() / div + 2);
          cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
          cairo_set_line_width(cr, 1);
          cairo_stroke(cr);
          Blit(cr, it, i, px, y + 20, div);
        }
      }
      x += w + 14;
      rowH = std::max(rowH, h);
    }
    // Bottom of the last row plus a 20 px margin. After pass 0, this sizes the surface for pass 1.
    height = int(y + rowH + 20);
    if (pass == 1) Save(art.Surface(), path);
  }
}

}  // namespace

// Screens are composed in Screens.cpp's terms; the review only needs the items and the text layout.
void ComposeScreens(const TArtOutput& out, const std::string& dir);

// Every fish class at every divisor, shrunk the way the game draws them, to judge sizes by eye.
void SizeSheet(const TArtOutput& out, const std::string& path) {
  // Backgrounds are tiled in 800 and 600 px steps behind the rows of fish.
  TArt art(1100, 1320);
  cairo_t* cr = art.Cr();
  BlitPattern(cr, out.Get("FonGame1"), 0, 0, 0, 1);
  BlitPattern(cr, out.Get("FonGame2"), 0, 0, 600, 1);
  BlitPattern(cr, out.Get("FonGame1"), 0, 800, 0, 1);
  BlitPattern(cr, out.Get("FonGame2"), 0, 800, 600, 1);
  BlitPattern(cr, out.Get("FonGame1"), 0, 0, 1200, 1);
  BlitPattern(cr, out.Get("FonGame1"), 0, 800, 1200, 1);
  double y = 70;
  // One row per R1Fish to R8Fish, showing divisors 4, 3, 2 and 1 from left to right. Divisor 1
  // shows pattern 4 and the others pattern 0. Each row is as tall as its tallest shrunk cell plus
  // 8 px.
  for (int n = 1; n <= 8; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "R%dFish", n);
    auto& it = out.Get(name);
    double x = 10, rowH = 0;
    for (int d = 4; d >= 1; --d) {
      BlitPattern(cr, it, d == 1 ? 4 : 0, x, y, d);
      x += it.CellWidth() / d + 10;
      rowH = std::max(rowH, double(it.CellHeight() / d));
    }
    y += rowH + 8;
  }
  Save(art.Surface(), path);
}

// The art data is not used; every picture comes from the generated items.
void MakeReview(const TArtData&, const TArtOutput& out, const std::string& dir) {
  ContactSheet(out, dir + "/contact-sheet.png");
  SizeSheet(out, dir + "/fish-sizes.png");
  ComposeScreens(out, dir);
}

// --- screen composites ----------------------------------------------------------------------------

namespace {
struct TScreen {
  cairo_surface_t* Surface;
  cairo_t* Cr;
};
}  // namespace

// Every screen is 800x600, cleared to black, drawn into and then saved under dir. put skips names
// missing from the output (has is a linear scan), so a screen still renders if a picture is
// missing.
void ComposeScreens(const TArtOutput& out, const std::string& dir) {
  auto has = [&](const std::string& n) {
    for (auto& it : out.Items())
      if (it.Name == n) return true;
    return false;
  };
  auto screen = [&](const std::string& file, const std::function<void(cairo_t*)>& draw) {
    TArt art(800, 600);
    cairo_set_source_rgb(art.Cr(), 0, 0, 0);
    cairo_paint(art.Cr());
    draw(art.Cr());
    Save(art.Surface(), dir + "/" + file);
  };
  auto put = [&](cairo_t* cr, const std::string& name, double x, double y, int pattern = 0, int div = 1) {
    if (has(name)) Blit(cr, out.Get(name), pattern, x, y, div);
  };
  auto text = [&](cairo_t* cr, double pt, bool bold, TRgb c, double x, double y, const std::string& s) {
    DrawText(cr, Game(pt, bold, c), x, GameTop(cr, pt, y), s);
  };
  // The 0.5 offsets centre the odd 3 px line on pixel boundaries, so it covers whole pixels. The
  // rectangle ends one pixel inside r and b.
  auto frameRect = [&](cairo_t* cr, double l, double t, double r, double b) {
    cairo_rectangle(cr, l + 0.5, t + 0.5, r - l - 1, b - t - 1);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
  };
  // cursor 1 shows YES in white and 2 shows NO in white. Any other value leaves both black.
  auto answers = [&](cairo_t* cr, double pt, int cursor) {
    text(cr, pt, true, cursor == 1 ? White : Black, 335, 310, "YES");
    text(cr, pt, true, cursor == 2 ? White : Black, 410, 310, "NO");
  };
  const char* buttons[] = {"Start", "Opt", "HScores", "Help", "Visit", "Exit"};
  // Each entry gives the y of the button at the same index in buttons. The menu screen shows only
  // the "Opt" button.
  const int buttonY[] = {186, 242, 300, 356, 414, 471};

  screen("menu.png", [&](cairo_t* cr) {
    put(cr, "FonMenu", 0, 0);
    put(cr, buttons[1], 189, buttonY[1]);
  });
  screen("exit.png", [&](cairo_t* cr) {
    put(cr, "FonMenu", 0, 0);
    put(cr, "Start", 189, 186);
    put(cr, "Qtns", 210, 170);
    text(cr, 24, true, Black, 320, 260, "EXIT GAME?");
    answers(cr, 24, 1);
  });
  screen("options.png", [&](cairo_t* cr) {
    put(cr, "FonMenu", 0, 0);
    put(cr, "FonOpt", 19, 135);
    text(cr, 22, true, Black, 295, 210, "/");
    text(cr, 22, true, Black, 220, 275, "/");
    text(cr, 22, true, Black, 220, 335, "/");
    text(cr, 22, true, Black, 315, 210, "FULL SCREEN");
    text(cr, 22, true, Black, 236, 275, "OFF");
    text(cr, 22, true, Black, 176, 335, "ON");
    text(cr, 22, true, White, 176, 210, "WINDOW");
    text(cr, 22, true, White, 176, 275, "ON");
    text(cr, 22, true, White, 236, 335, "OFF");
    frameRect(cr, 171, 207, 495, 248);
    text(cr, 22, true, White, 268, 390, "Nemo42|");
  });
  screen("options-back.png", [&](cairo_t* cr) {
    put(cr, "FonMenu", 0, 0);
    put(cr, "FonOpt", 19, 135);
    put(cr, "OptBack", 24, 466);
    text(cr, 22, true, Black, 295, 210, "/");
    text(cr, 22, true, Black, 220, 275, "/");
    text(cr, 22, true, Black, 220, 335, "/");
    text(cr, 22, true, White, 315, 210, "FULL SCREEN");
    text(cr, 22, true, Black, 176, 210, "WINDOW");
    text(cr, 22, true, Black, 176, 275, "ON");
    text(cr, 22, true, White, 236, 275, "OFF");
    text(cr, 22, true, White, 176, 335, "ON");
    text(cr, 22, true, Black, 236, 335, "OFF");
    frameRect(cr, 260, 385, 455, 425);
    text(cr, 22, true, White, 268, 390, "WWWWWWWWWW");
  });
  auto hiscores = [&](cairo_t* cr) {
    put(cr, "FonMenu", 0, 0);
    put(cr, "FonHScr", 19, 135);
    const char* names[] = {"Gulper", "Nemo", "Finn", "Bubbles", "Marina", "Coral", "Wanda", "Reef",
                           "Splash", "WWWWWWWWWWW"};
    for (int n = 1; n <= 10; ++n) {
      char row[64], sc[32];
      // Row 10 has one fewer space and starts 5 px further left, so its two-digit number keeps the
      // names aligned.
      std::snprintf(row, sizeof row, n < 10 ? "%d        %s" : "%d       %s", n, names[n - 1]);
      // Zero-padded to ten digits: row 1 scores 11000 and prints "0000011000". The red colour
      // marks the top row.
      std::snprintf(sc, sizeof sc, "%.10d", 12000 - n * 1000);
      double y = 215 + 24 * (n - 1);
      text(cr, 16, false, n == 1 ? Red : Black, n == 10 ? 45 : 50, y, row);
      text(cr, 16, false, n == 1 ? Red : Black, 390, y, sc);
    }
  };
  screen("hiscores.png", [&](cairo_t* cr) {
    hiscores(cr);
    put(cr, "HScrBack", 24, 520);
  });
  screen("hiscores-world.png", [&](cairo_t* cr) {
    hiscores(cr);
    put(cr, "World", 308, 459);
  });
  screen("clear.png", [&](cairo_t* cr) {
    hiscores(cr);
    put(cr, "Clear", 21, 461);
    put(cr, "Qtns", 210, 170);
    text(cr, 16, false, Red, 300, 250, "DO YOU WANT TO CLEAR");
    text(cr, 16, false, Red, 300, 280, "THE HIGH SCORE TABLE?");
    answers(cr, 22, 2);
  });
  for (int page = 1; page <= 3; ++page) {
    screen("help" + std::to_string(page) + ".png", [&](cairo_t* cr) {
      put(cr, "FonMenu", 0, 0);
      put(cr, "FonHelp", 19, 135);
      put(cr, "Hlp" + std::to_string(page), 19, 187);
      // Page 1 shows Next at (404, 462), page 2 Previos at (27, 462) and page 3 HelpBack at (24,
      // 536).
      put(cr, page == 1 ? "Next" : page == 2 ? "Previos" : "HelpBack", page == 1 ? 404 : page == 2 ? 27 : 24,
          page == 1 ? 462 : page == 2 ? 462 : 536);
    });
  }
  // The background, three bubbles and the three weeds of one layout row, 0 to 2. The weeds are
  // drawn with the layout index as their pattern, so each layout also picks the weed frame.
  auto play = [&](cairo_t* cr, const std::string& fon, int layout) {
    put(cr, fon, 0, 0);
    struct W { const char* n; int x, y; };
    const W weeds[3][3] = {{{"Vodorosl1", -8, 437}, {"Vodorosl2", 413, 482}, {"Vodorosl1", 796, 588}},
                           {{"Vodorosl1", 159, 432}, {"Vodorosl1", 286, 435}, {"Vodorosl3", 603, 368}},
                           {{"Vodorosl3", 10, 371}, {"Vodorosl1", 409, 445}, {"Vodorosl3", 675, 378}}};
    put(cr, "Puzir", 120, 300);
    put(cr, "Puziri", 520, 220);
    put(cr, "Puzir", 700, 420);
    for (auto& w : weeds[layout]) put(cr, w.n, w.x, w.y, layout);
  };
  // Lives are Lifes icons from x=170 in 50 px steps. Meals are Sklt1 icons from x=339 in 21 px
  // steps. A nonzero grow shows Sklt2 with its number in plain sans. The score and level text are
  // fixed.
  auto hud = [&](cairo_t* cr, int lives, int meals, int grow, const char* bonus) {
    TRgb hi{0, 120 / 255.0, 215 / 255.0};
    for (int i = 1; i <= lives; ++i) put(cr, "Lifes", 120 + 50 * i, 20);
    for (int i = 1; i <= meals; ++i) put(cr, "Sklt1", 318 + 21 * i, 7);
    if (grow) put(cr, "Sklt2", 369, 28);
    if (bonus) put(cr, bonus, 550, 3);
    text(cr, 20, false, hi, 650, 18, "    1230");
    text(cr, 20, false, hi, 50, 18, "  3");
    if (grow)
      DrawText(cr, {TFontId::Sans, PointsToPixels(16), hi}, 338, 29, std::to_string(grow));
  };
  // The last two arguments of put are the pattern and the divisor.
  screen("game1.png", [&](cairo_t* cr) {
    play(cr, "FonGame1", 0);
    put(cr, "R3Fish", 360, 270, 1, 2);
    put(cr, "L5Fish", 560, 140, 2, 2);
    put(cr, "R1Fish", 80, 380, 0, 3);
    put(cr, "L2Fish", 620, 420, 3, 1);
    put(cr, "R8Fish", 40, 120, 1, 2);
    put(cr, "Obj1", 250, 480, 0);
    put(cr, "Obj4", 700, 300, 1);
    hud(cr, 3, 4, 1, "MParalich");
  });
  screen("game2.png", [&](cairo_t* cr) {
    play(cr, "FonGame2", 1);
    put(cr, "L7Fish", 420, 300, 0, 2);
    put(cr, "R4Fish", 120, 200, 4, 1);
    put(cr, "R6Fish", 300, 100, 2, 3);
    put(cr, "Obj5", 200, 420, 2);
    put(cr, "Obj3", 640, 160, 0);
    put(cr, "Obj6", 80, 300, 3);
    put(cr, "Obj2", 500, 500, 1);
    hud(cr, 2, 5, 2, "Paralich");
  });
  screen("game3-pause.png", [&](cairo_t* cr) {
    play(cr, "FonGame1", 2);
    put(cr, "R2Fish", 360, 270, 0, 1);
    hud(cr, 1, 0, 0, nullptr);
    text(cr, 45, true, White, 360, 200, "Pause");
  });
  screen("gameover.png", [&](cairo_t* cr) {
    play(cr, "FonGame2", 1);
    if (has("Skelet")) {
      auto& sk = out.Get("Skelet");
      // Skelet is centred on the 800x600 screen and then moved 50 px left, with half its width
      // rounded.
      put(cr, "Skelet", 400 - std::nearbyint(sk.CellWidth() / 2.0 + 50), 300 - sk.CellHeight() / 2);
    }
    put(cr, "Qtns", 210, 170);
    text(cr, 25, true, White, 285, 270, "GAME OVER");
  });
  screen("entername.png", [&](cairo_t* cr) {
    play(cr, "FonGame1", 0);
    put(cr, "Qtns", 210, 170);
    text(cr, 16, true, Black, 290, 340, "Your Scores is     1230");
    text(cr, 16, true, Black, 270, 240, "PLEASE ENTER YOUR NAME");
    text(cr, 16, true, Black, 270, 260, "    THEN PRESS \"ENTER\"");
    text(cr, 22, true, White, 300, 300, "Gulper|");
  });
  screen("send.png", [&](cairo_t* cr) {
    play(cr, "FonGame1", 0);
    put(cr, "Qtns", 210, 170);
    text(cr, 16, false, Black, 270, 260, "SEND THE RESULT TO WORLD'S");
    text(cr, 16, false, Black, 270, 280, "       HIGHSCORES PAGE?");
    answers(cr, 22, 1);
    text(cr, 16, false, Red, 330, 220, "Please Wait...");
  });
}
