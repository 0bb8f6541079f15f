// Drawing surfaces: pixel storage, whole-surface fill and the canvas that writes text and outlines.
#include "engine/Surface.h"

#include <algorithm>

#include "engine/PixelSpans.h"
#include "engine/Platform.h"

ITextRenderer* TDirectDrawSurface::TextRenderer = nullptr;

namespace {

// Scales text is drawn at: a tenth of its size is past reading, four times is past any place.
constexpr double kSmallestScale = 0.1, kLargestScale = 4.0;

// The largest scale up to `largest` at which the ink's right edge, taken from the cell's left,
// stays within room(ink) pixels.
template <class TRoom>
double FitScale(ITextRenderer* r, const TFont& font, const std::string& text, double largest,
                TRoom room) {
  double scale = std::clamp(largest, kSmallestScale, kLargestScale);
  if (r == nullptr || text.empty()) return scale;
  // The ink's right edge grows about in proportion to the scale, so each step lands close; the
  // renderer's whole-pixel sizes may need a few more.
  for (int step = 0; step < 16 && scale > kSmallestScale; ++step) {
    TRect ink = r->InkBounds(text, font, scale);
    if (ink.Right <= ink.Left) return scale;
    double fits = room(ink);
    if (ink.Right <= fits) return scale;
    const double next = scale * std::max(fits, 0.0) / ink.Right;
    scale = std::max(kSmallestScale, std::min(next, scale * 0.97));
  }
  return scale;
}

}  // namespace

void TDirectDrawSurface::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == 0 || height == 0) width = height = 0;
  FWidth = width;
  FHeight = height;
  FPixels.assign(static_cast<size_t>(width) * height, 0);
}

void TDirectDrawSurface::Fill(uint32_t pixel) { FillPixels(FPixels.data(), FPixels.size(), pixel); }

TCanvas& TDirectDrawSurface::Canvas() {
  if (!FCanvas) FCanvas = std::make_unique<TCanvas>(*this);
  return *FCanvas;
}

void TCanvas::TextOut(int x, int y, const std::string& text) { TextOutScaled(x, y, text, 1.0); }

void TCanvas::TextOutScaled(int x, int y, const std::string& text, double scale) {
  if (TDirectDrawSurface::TextRenderer && !text.empty())
    TDirectDrawSurface::TextRenderer->DrawText(FSurface, x, y, text, Font,
                                               std::clamp(scale, kSmallestScale, kLargestScale));
}

double TCanvas::ScaleToFit(int x, const std::string& text, int right, double largest) {
  const double room = static_cast<double>(right) - x;
  return FitScale(TDirectDrawSurface::TextRenderer, Font, text, largest,
                  [room](const TRect&) { return room; });
}

double TCanvas::ScaleToCentre(int x, const std::string& text, int centre, double largest) {
  // The ink ends at x + right and starts at x + left: centred when right = 2 (centre - x) - left.
  const double twice = 2.0 * (static_cast<double>(centre) - x);
  return FitScale(TDirectDrawSurface::TextRenderer, Font, text, largest,
                  [twice](const TRect& ink) { return twice - ink.Left; });
}

void TCanvas::TextOutWithin(int x, int y, const std::string& text, int right) {
  TextOutScaled(x, y, text, ScaleToFit(x, text, right, 1.0));
}

namespace {

// Fills the part of [x0, x1) x [y0, y1) that lies on the surface.
void FillClipped(TDirectDrawSurface& s, int x0, int y0, int x1, int y1, uint32_t pixel) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, s.Width());
  y1 = std::min(y1, s.Height());
  if (x0 >= x1 || y0 >= y1) return;
  for (int y = y0; y < y1; ++y) std::fill(s.Row(y) + x0, s.Row(y) + x1, pixel);
}

}  // namespace

// The outline of a Windows rectangle with a clear brush: the edges run through the first and the
// last pixel column and row inside (left, top, right, bottom), and a wide pen straddles them.
void TCanvas::Rectangle(int left, int top, int right, int bottom) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  if (right == left || bottom == top) return;
  const int w = std::max(Pen.Width, 1);
  const int before = w / 2;  // pen pixels on the outer side of an edge line
  const uint32_t pixel = ColorToPixel(Pen.Color);
  // Outer and inner bounds of the band the pen covers, in exclusive coordinates.
  const int64_t ox0 = int64_t(left) - before, oy0 = int64_t(top) - before;
  const int64_t ox1 = int64_t(right) - 1 - before + w, oy1 = int64_t(bottom) - 1 - before + w;
  const int64_t ix0 = ox0 + w, iy0 = oy0 + w, ix1 = ox1 - w, iy1 = oy1 - w;
  auto clampInt = [](int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, -(int64_t(1) << 30), int64_t(1) << 30));
  };
  if (ix0 >= ix1 || iy0 >= iy1) {  // the pen closes the hole: a solid block
    FillClipped(FSurface, clampInt(ox0), clampInt(oy0), clampInt(ox1), clampInt(oy1), pixel);
    return;
  }
  FillClipped(FSurface, clampInt(ox0), clampInt(oy0), clampInt(ox1), clampInt(iy0), pixel);  // top
  FillClipped(FSurface, clampInt(ox0), clampInt(iy1), clampInt(ox1), clampInt(oy1),
              pixel);  // bottom
  FillClipped(FSurface, clampInt(ox0), clampInt(iy0), clampInt(ix0), clampInt(iy1), pixel);  // left
  FillClipped(FSurface, clampInt(ix1), clampInt(iy0), clampInt(ox1), clampInt(iy1),
              pixel);  // right
}
