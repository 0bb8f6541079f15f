// Drawing toolkit of the picture generator: cairo canvases, colours, fonts, colour-key flattening, PNG.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// A colour with components 0..1.
struct TRgb {
  double R = 0, G = 0, B = 0;
  TRgb Mix(const TRgb& o, double t) const { return {R + (o.R - R) * t, G + (o.G - G) * t, B + (o.B - B) * t}; }
  TRgb Lighter(double t) const { return Mix({1, 1, 1}, t); }
  TRgb Darker(double t) const { return Mix({0, 0, 0}, t); }
};

// "#RRGGBB"; raises std::runtime_error on anything else.
TRgb ParseRgb(const std::string& text);

void SetRgb(cairo_t* cr, const TRgb& c, double alpha = 1.0);
void AddStop(cairo_pattern_t* p, double offset, const TRgb& c, double alpha = 1.0);
// Fills the current path with a pattern (and frees it), then strokes the path with a line colour.
void FillOutlined(cairo_t* cr, cairo_pattern_t* fill, const TRgb& line, double width);

// Pictures leave the generator as opaque 0x00RRGGBB pixels in which the colour key marks the holes.
struct TPixels {
  int Width = 0, Height = 0;
  std::vector<uint32_t> Data;
  uint32_t& At(int x, int y) { return Data[static_cast<size_t>(y) * Width + x]; }
  uint32_t At(int x, int y) const { return Data[static_cast<size_t>(y) * Width + x]; }
};

// The colour key every keyed picture uses (magenta); no drawn pixel may equal it.
constexpr uint32_t KeyPixel = 0xFF00FF;

// An ARGB32 cairo canvas.
class TArt {
 public:
  TArt(int width, int height);
  ~TArt();
  TArt(const TArt&) = delete;
  TArt& operator=(const TArt&) = delete;
  cairo_t* Cr() const { return FCr; }
  cairo_surface_t* Surface() const { return FSurface; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }

  // Keyed picture: pixels under half coverage become the key; the rest are laid over the edge colour,
  // so anti-aliased rims darken toward the outline instead of blending into the key.
  TPixels Keyed(const TRgb& edge) const;
  // Opaque picture: everything laid over the given backdrop.
  TPixels Opaque(const TRgb& backdrop = {0, 0, 0}) const;

 private:
  int FWidth, FHeight;
  cairo_surface_t* FSurface;
  cairo_t* FCr;
};

// Pattern strips: Count cells of CellW x CellH in one row, each drawn by Draw(cr, index) inside its
// own clip with the origin at the cell's top-left corner.
TPixels DrawStrip(int cellW, int cellH, int count, const TRgb& edge,
                  const std::function<void(cairo_t*, int)>& draw);
// Each cell mirrored left to right in place (the left-facing twin of a right-facing strip).
TPixels MirrorCells(const TPixels& src, int cellW);

void WritePng(const TPixels& px, const std::string& path);
void WriteJpeg(const TPixels& px, const std::string& path, int quality);

// Fonts loaded from files with FreeType, so the result does not depend on font configuration.
enum class TFontId { Script, Sans, SansBold };
class TFonts {
 public:
  static void Load();  // raises std::runtime_error when a font file is missing
  static cairo_font_face_t* Face(TFontId id);
};

// Text with its top-left corner at (x, y), the way the game's canvas places it; size in pixels.
struct TTextStyle {
  TFontId Font = TFontId::Sans;
  double Size = 16;
  TRgb Colour{0, 0, 0};
  double Alpha = 1;
};
double TextWidth(cairo_t* cr, const TTextStyle& s, const std::string& text);
double TextAscent(cairo_t* cr, const TTextStyle& s);
void DrawText(cairo_t* cr, const TTextStyle& s, double x, double y, const std::string& text);
void DrawTextCentred(cairo_t* cr, const TTextStyle& s, double cx, double y, const std::string& text);
// Text with a dark rim for lettering over busy pictures.
void DrawTextRimmed(cairo_t* cr, const TTextStyle& s, double x, double y, const std::string& text,
                    const TRgb& rim, double rimWidth);
// Game font sizes are points at 96 dpi.
inline double PointsToPixels(double pt) { return pt * 96.0 / 72.0; }

// Geometry helpers.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
// A closed smooth path through the points (Catmull-Rom converted to Bezier curves).
void SmoothClosedPath(cairo_t* cr, const std::vector<std::pair<double, double>>& pts);

// Deterministic hash noise in 0..1 for scattering decoration.
double Hash01(uint32_t a, uint32_t b = 0, uint32_t c = 0);
