// Drawing toolkit of the picture generator: canvases, fonts, colour-key flattening and file output.
#include "Art.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>

#include "engine/ImageFile.h"
#include "engine/Jpeg.h"

// Exactly seven characters starting with '#' are accepted, and each byte is divided by 255:
// "#FF8000" gives R 1, G 128/255 ≈ 0.502, B 0.
TRgb ParseRgb(const std::string& text) {
  unsigned v = 0;
  if (text.size() != 7 || text[0] != '#' || std::sscanf(text.c_str() + 1, "%6x", &v) != 1)
    throw std::runtime_error("bad colour '" + text + "' (want #RRGGBB)");
  return {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0};
}

void SetRgb(cairo_t* cr, const TRgb& c, double alpha) { cairo_set_source_rgba(cr, c.R, c.G, c.B, alpha); }

void AddStop(cairo_pattern_t* p, double offset, const TRgb& c, double alpha) {
  cairo_pattern_add_color_stop_rgba(p, offset, c.R, c.G, c.B, alpha);
}

// Takes ownership of the pattern and destroys it after filling. fill_preserve keeps the path, so
// the stroke traces the same shape, and stroking second puts the whole line width on top of the
// fill.
void FillOutlined(cairo_t* cr, cairo_pattern_t* fill, const TRgb& line, double width) {
  cairo_set_source(cr, fill);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(fill);
  SetRgb(cr, line);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

TArt::TArt(int width, int height) : FWidth(width), FHeight(height) {
  FSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  FCr = cairo_create(FSurface);
  // Round joins and caps apply to every later stroke on this canvas, so outlines have no pointed
  // corners at sharp turns.
  cairo_set_line_join(FCr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(FCr, CAIRO_LINE_CAP_ROUND);
}

TArt::~TArt() {
  // The context is released before the surface it draws on.
  cairo_destroy(FCr);
  cairo_surface_destroy(FSurface);
}

namespace {
// Clamps to 0..255 and then rounds, so an overshoot from adding the backdrop cannot wrap around in
// the byte cast.
uint8_t Clamp8(double v) { return static_cast<uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, v)))); }

// Premultiplied pixel laid over an opaque colour.
uint32_t Over(uint32_t argb, const TRgb& under) {
  // Cairo's ARGB32 colour bytes are already multiplied by alpha, so only the backdrop is weighted
  // by (1 - a). Example: 0x80800000 (alpha 128, red 128) over white gives 1 - a = 127/255, red 128
  // + 127 = 255, green and blue 0 + 127 = 127. The alpha byte is dropped, so the top byte of the
  // result is zero.
  double a = ((argb >> 24) & 0xFF) / 255.0;
  double r = ((argb >> 16) & 0xFF) + (1 - a) * under.R * 255;
  double g = ((argb >> 8) & 0xFF) + (1 - a) * under.G * 255;
  double b = (argb & 0xFF) + (1 - a) * under.B * 255;
  return (uint32_t(Clamp8(r)) << 16) | (uint32_t(Clamp8(g)) << 8) | Clamp8(b);
}
}  // namespace

TPixels TArt::Keyed(const TRgb& edge) const {
  // Pending drawing must reach the raw pixel data before it is read.
  cairo_surface_flush(FSurface);
  TPixels out{FWidth, FHeight, std::vector<uint32_t>(size_t(FWidth) * FHeight)};
  const uint8_t* data = cairo_image_surface_get_data(FSurface);
  int stride = cairo_image_surface_get_stride(FSurface);
  for (int y = 0; y < FHeight; ++y) {
    // Rows are addressed through the stride, which may be larger than four bytes times the width.
    auto row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
    for (int x = 0; x < FWidth; ++x) {
      uint32_t p = row[x];
      // Pixels with alpha below 128 become holes. All others are made fully opaque, so the shape's
      // edge is a hard cut at half coverage.
      if ((p >> 24) < 128) {
        out.At(x, y) = KeyPixel;
        continue;
      }
      uint32_t c = Over(p, edge);
      // A drawn pixel that happens to equal the key is moved one red step away, so it does not
      // read as transparent.
      if (c == KeyPixel) c = 0xFE00FF;  // never let art read as a hole
      out.At(x, y) = c;
    }
  }
  return out;
}

// Unlike Keyed there is no threshold: every pixel, fully transparent ones included, is blended
// over the backdrop.
TPixels TArt::Opaque(const TRgb& backdrop) const {
  cairo_surface_flush(FSurface);
  TPixels out{FWidth, FHeight, std::vector<uint32_t>(size_t(FWidth) * FHeight)};
  const uint8_t* data = cairo_image_surface_get_data(FSurface);
  int stride = cairo_image_surface_get_stride(FSurface);
  for (int y = 0; y < FHeight; ++y) {
    auto row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
    for (int x = 0; x < FWidth; ++x) out.At(x, y) = Over(row[x], backdrop);
  }
  return out;
}

TPixels DrawStrip(int cellW, int cellH, int count, const TRgb& edge,
                  const std::function<void(cairo_t*, int)>& draw) {
  // One canvas holds all cells side by side, and cell i starts at x = i * cellW.
  TArt art(cellW * count, cellH);
  cairo_t* cr = art.Cr();
  for (int i = 0; i < count; ++i) {
    // save/restore around each cell drops that cell's clip and translation. The next cell
    // therefore starts from the canvas origin, and no drawing spills into a neighbour.
    cairo_save(cr);
    cairo_rectangle(cr, i * cellW, 0, cellW, cellH);
    cairo_clip(cr);
    cairo_translate(cr, i * cellW, 0);
    draw(cr, i);
    cairo_restore(cr);
  }
  // The whole strip is flattened with one shared edge colour.
  return art.Keyed(edge);
}

TPixels MirrorCells(const TPixels& src, int cellW) {
  // Copying gives an output of the right size. Each pixel is then written to its mirrored column
  // within its own cell. With cellW 10, x 13 is column 3 of cell 1 and lands at 10 + 6 = 16.
  TPixels out = src;
  for (int y = 0; y < src.Height; ++y)
    for (int x = 0; x < src.Width; ++x) {
      int cell = x / cellW, cx = x % cellW;
      out.At(cell * cellW + (cellW - 1 - cx), y) = src.At(x, y);
    }
  return out;
}

// The engine's own encoders, so the pictures are written as the game's tools read them.
void WritePng(const TPixels& px, const std::string& path) {
  ::WritePng(path, px.Width, px.Height, px.Data.data());
}

void WriteJpeg(const TPixels& px, const std::string& path, int quality) {
  // The quality value is passed unchanged to EncodeJpeg.
  WriteFileBytes(path, EncodeJpeg(px.Width, px.Height, px.Data.data(), quality));
}

// --- fonts ----------------------------------------------------------------------------------------

namespace {
// The candidate paths are tried in order. Face and Cairo stay null until Load opens one, and they
// are never released afterwards.
struct TFontSlot {
  std::vector<std::string> Paths;
  FT_Face Face = nullptr;
  cairo_font_face_t* Cairo = nullptr;
};
// One FreeType library is shared by all slots and is created by the first Load.
FT_Library GFreeType = nullptr;
// A function-local static, so the table is built on first use whatever the order of static
// initialisation.
std::map<TFontId, TFontSlot>& Slots() {
  static std::map<TFontId, TFontSlot> slots = {
      {TFontId::Script,
       {{"/usr/share/fonts/opentype/kaushanscript/KaushanScript-Regular.otf",
         "/usr/share/fonts/truetype/kaushanscript/KaushanScript-Regular.otf",
         "/usr/share/fonts/truetype/kaushanscript/KaushanScript-Regular.ttf"}}},
      {TFontId::Sans,
       {{"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
         "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"}}},
      {TFontId::SansBold,
       {{"/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf",
         "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"}}},
  };
  return slots;
}
bool FileExists(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0;
}
}  // namespace

void TFonts::Load() {
  // The library is initialised only once across repeated Load calls.
  if (!GFreeType && FT_Init_FreeType(&GFreeType) != 0) throw std::runtime_error("FreeType failed");
  for (auto& [id, slot] : Slots()) {
    // Slots that are already loaded are skipped, so calling Load again reopens nothing.
    if (slot.Cairo) continue;
    for (const auto& p : slot.Paths) {
      // A missing file, or one FreeType cannot open, falls through to the next candidate.
      if (!FileExists(p)) continue;
      if (FT_New_Face(GFreeType, p.c_str(), 0, &slot.Face) != 0) continue;
      slot.Cairo = cairo_ft_font_face_create_for_ft_face(slot.Face, 0);
      break;
    }
    // When no candidate loads, the message names only the first path.
    if (!slot.Cairo) throw std::runtime_error("font missing: " + slot.Paths.front() + " (run scripts/install-deps.sh)");
  }
}

// at throws std::out_of_range for an id not in the table. Before Load has run, the result is null.
cairo_font_face_t* TFonts::Face(TFontId id) { return Slots().at(id).Cairo; }

namespace {
void SelectFont(cairo_t* cr, const TTextStyle& s) {
  cairo_set_font_face(cr, TFonts::Face(s.Font));
  cairo_set_font_size(cr, s.Size);
  // With hinting and hinted metrics off, glyph shapes and advances scale linearly with size
  // instead of snapping to the pixel grid. Grey antialiasing gives coverage-only edges without
  // coloured subpixel fringes. The options are merged into the context, so they can be freed at
  // once.
  cairo_font_options_t* o = cairo_font_options_create();
  cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
  cairo_set_font_options(cr, o);
  cairo_font_options_destroy(o);
}
}  // namespace

double TextWidth(cairo_t* cr, const TTextStyle& s, const std::string& text) {
  // save/restore keeps this font choice from leaking into the caller's context.
  cairo_save(cr);
  SelectFont(cr, s);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  cairo_restore(cr);
  // The advance, not the inked width, is returned, so trailing spaces count and strings drawn one
  // after another line up.
  return e.x_advance;
}

double TextAscent(cairo_t* cr, const TTextStyle& s) {
  cairo_save(cr);
  SelectFont(cr, s);
  cairo_font_extents_t e;
  cairo_font_extents(cr, &e);
  cairo_restore(cr);
  return e.ascent;
}

void DrawText(cairo_t* cr, const TTextStyle& s, double x, double y, const std::string& text) {
  cairo_save(cr);
  SelectFont(cr, s);
  cairo_font_extents_t e;
  cairo_font_extents(cr, &e);
  // y is the top edge, so the baseline sits one font ascent below it.
  cairo_move_to(cr, x, y + e.ascent);
  SetRgb(cr, s.Colour, s.Alpha);
  cairo_show_text(cr, text.c_str());
  cairo_restore(cr);
}

void DrawTextCentred(cairo_t* cr, const TTextStyle& s, double cx, double y, const std::string& text) {
  // Example: text 40 wide centred on cx 100 is drawn from x 80.
  DrawText(cr, s, cx - TextWidth(cr, s, text) / 2, y, text);
}

void DrawTextRimmed(cairo_t* cr, const TTextStyle& s, double x, double y, const std::string& text,
                    const TRgb& rim, double rimWidth) {
  cairo_save(cr);
  SelectFont(cr, s);
  cairo_font_extents_t e;
  cairo_font_extents(cr, &e);
  cairo_move_to(cr, x, y + e.ascent);
  // Turning the glyphs into a path lets them be both stroked and filled.
  cairo_text_path(cr, text.c_str());
  SetRgb(cr, rim);
  cairo_set_line_width(cr, rimWidth);
  // The stroke goes first and the fill over it. The fill hides the inner half of the rim, so about
  // rimWidth/2 shows outside the letters.
  cairo_stroke_preserve(cr);
  SetRgb(cr, s.Colour, s.Alpha);
  cairo_fill(cr);
  cairo_restore(cr);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // new_sub_path keeps the first arc from being joined by a line to an earlier current point. The
  // arcs run clockwise from the top-right corner, and cairo_arc adds the straight sides between
  // them.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void SmoothClosedPath(cairo_t* cr, const std::vector<std::pair<double, double>>& p) {
  size_t n = p.size();
  // Fewer than three points add nothing to the path.
  if (n < 3) return;
  cairo_move_to(cr, p[0].first, p[0].second);
  // There is one Bézier per point and its successor, wrapping from the last point back to the
  // first, so the n segments end at p[0]. Control points offset by a sixth of the neighbours'
  // difference give Catmull-Rom tangents.
  for (size_t i = 0; i < n; ++i) {
    auto& p0 = p[(i + n - 1) % n];
    auto& p1 = p[i];
    auto& p2 = p[(i + 1) % n];
    auto& p3 = p[(i + 2) % n];
    cairo_curve_to(cr, p1.first + (p2.first - p0.first) / 6, p1.second + (p2.second - p0.second) / 6,
                   p2.first - (p3.first - p1.first) / 6, p2.second - (p3.second - p1.second) / 6,
                   p2.first, p2.second);
  }
  cairo_close_path(cr);
}

// The same arguments always give the same value, so scattered decoration repeats exactly from run
// to run. The low 24 bits divided by 2^24 give a result in [0, 1).
double Hash01(uint32_t a, uint32_t b, uint32_t c) {
  uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return (h & 0xFFFFFF) / double(0x1000000);
}
