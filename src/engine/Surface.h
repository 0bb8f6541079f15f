// Drawing surfaces: plain 32-bit pixel buffers with an optional colour key, and their canvas.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Types.h"

class ITextRenderer;
class TDirectDrawSurface;

// Font settings of a canvas. Size is in points at 96 dots per inch.
struct TFont {
  std::string Name = "Arial";
  int Size = 8;
  bool Bold = false;
  TColor Color = 0;
};

struct TPen {
  TColor Color = 0;
  int Width = 1;
};

// Text and outline drawing on a surface, as the frame loop uses it. Text always draws without a
// background (the game clears the brush before every block), through the platform's text renderer.
class TCanvas {
 public:
  explicit TCanvas(TDirectDrawSurface& surface) : FSurface(surface) {}
  TFont Font;
  TPen Pen;
  // Draws text with its top-left corner at (x, y) in surface pixels.
  void TextOut(int x, int y, const std::string& text);
  // TextOut with the letters `scale` times the font's size (0.1 to 4), on the same baseline.
  void TextOutScaled(int x, int y, const std::string& text, double scale);
  // The largest scale up to `largest` at which text drawn at x ends before column `right`.
  double ScaleToFit(int x, const std::string& text, int right, double largest);
  // The largest scale up to `largest` at which text drawn at x ends no further right of `centre`
  // than it starts left of it.
  double ScaleToCentre(int x, const std::string& text, int centre, double largest);
  // TextOut, made only as much smaller as it takes to end before column `right`.
  void TextOutWithin(int x, int y, const std::string& text, int right);
  // Outline of the rectangle (left, top, right, bottom) with the pen, centred on the edges.
  void Rectangle(int left, int top, int right, int bottom);
  // Gives the canvas back before the surface is presented (no state is lost).
  void Release() {}

 private:
  TDirectDrawSurface& FSurface;
};

// A 32-bit surface; pixels are 0x00RRGGBB, row-major, pitch = Width pixels.
class TDirectDrawSurface {
 public:
  TDirectDrawSurface() = default;
  TDirectDrawSurface(int width, int height) { SetSize(width, height); }
  TDirectDrawSurface(const TDirectDrawSurface&) = delete;
  TDirectDrawSurface& operator=(const TDirectDrawSurface&) = delete;

  void SetSize(int width, int height);
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  TRect ClientRect() const { return TRect{0, 0, FWidth, FHeight}; }
  uint32_t* Pixels() { return FPixels.data(); }
  const uint32_t* Pixels() const { return FPixels.data(); }
  uint32_t* Row(int y) { return FPixels.data() + static_cast<size_t>(y) * FWidth; }
  const uint32_t* Row(int y) const { return FPixels.data() + static_cast<size_t>(y) * FWidth; }

  // Colour key as a raw pixel value; pixels equal to it are skipped by keyed blits.
  bool HasColorKey = false;
  uint32_t ColorKey = 0;
  void SetTransparentColor(TColor c) { HasColorKey = true; ColorKey = ColorToPixel(c); }
  bool SystemMemory = false;

  // Fills the whole surface with a raw pixel value.
  void Fill(uint32_t pixel);
  TCanvas& Canvas();

  // The text renderer used by every canvas (set once by the platform).
  static ITextRenderer* TextRenderer;

 private:
  int FWidth = 0, FHeight = 0;
  std::vector<uint32_t> FPixels;
  std::unique_ptr<TCanvas> FCanvas;
};
