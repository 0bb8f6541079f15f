// Small value types and numeric helpers shared by the engine and the game.
#pragma once

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <string>

// Rectangle with exclusive right and bottom edges.
struct TRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
  bool operator==(const TRect&) const = default;
};

inline TRect Bounds(int32_t l, int32_t t, int32_t w, int32_t h) { return TRect{l, t, l + w, t + h}; }

// Rectangles that only touch do not overlap.
inline bool OverlapRect(const TRect& a, const TRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// Round to nearest, halves to the even neighbour (the rounding the game's rules use everywhere).
inline double Round(double v) { return std::nearbyint(v); }
inline int64_t RoundInt(double v) { return static_cast<int64_t>(std::nearbyint(v)); }
inline int64_t Trunc(double v) { return static_cast<int64_t>(v); }

// 0x00BBGGRR colour value, as stored in archives and used by the canvas.
using TColor = uint32_t;
inline TColor RGB(uint8_t r, uint8_t g, uint8_t b) { return r | (g << 8) | (b << 16); }

// Surface pixels are 0x00RRGGBB; the top byte is always 0.
inline uint32_t ColorToPixel(TColor c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline TColor PixelToColor(uint32_t p) {
  return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}

// printf-style formatting into a std::string. MinGW's C99 printf (the one the build uses) is
// checked as such, not as the old msvcrt one.
#ifdef __MINGW_PRINTF_FORMAT
#define GW_PRINTF_FORMAT __MINGW_PRINTF_FORMAT
#else
#define GW_PRINTF_FORMAT printf
#endif
std::string Format(const char* fmt, ...) __attribute__((format(GW_PRINTF_FORMAT, 1, 2)));

// Names in archives and texts in the settings file are single-byte Windows-1252 text. The code
// point of one byte; the five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// give the C1 control of the same number, as Windows converts them.
uint32_t Windows1252ToUnicode(uint8_t c);
// Appends a code point (below 0x110000) as UTF-8.
void AppendUtf8(std::string& out, uint32_t codePoint);
