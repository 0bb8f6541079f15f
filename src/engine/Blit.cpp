// Software blitters behind every picture drawing operation: unscaled, stretched, blended, rotated.
//
// Every blit first clips: the source rectangle to the source surface and the destination to the
// destination surface, keeping the source mapping of the unclipped draw, so a sprite half off the
// screen shows exactly the half that is on it. The inner loops then run over plain row spans.
// The hot ones (keyed copy, keyed stretch, blend) have SSE2 versions, which every x86-64 has,
// and scalar versions for other machines; both give the same pixels.
#include "engine/Blit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/PixelSpans.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define GW_BLIT_SSE2 1
#else
#define GW_BLIT_SSE2 0
#endif

namespace {

// ----- pixel kernels -----

// Rounded (s * a + d * (255 - a)) / 255 for each of the four bytes; a in 0..255.
inline uint32_t MixPixel(uint32_t s, uint32_t d, uint32_t a) {
  const uint32_t ia = 255 - a;
  // Two channels per 32-bit word, each in a 16-bit field; x/255 rounded is (t + (t >> 8)) >> 8
  // with t = x + 128, exact for every x up to 255 * 255.
  uint32_t rb = (s & 0x00FF00FFu) * a + (d & 0x00FF00FFu) * ia + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  uint32_t ag = ((s >> 8) & 0x00FF00FFu) * a + ((d >> 8) & 0x00FF00FFu) * ia + 0x00800080u;
  ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  return rb | ag;
}

#if GW_BLIT_SSE2
// The same mix for four pixels at once.
inline __m128i MixPixels4(__m128i s, __m128i d, __m128i a16, __m128i ia16) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi16(128);
  __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), a16),
                             _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), ia16));
  __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), a16),
                             _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), ia16));
  lo = _mm_add_epi16(lo, half);
  hi = _mm_add_epi16(hi, half);
  lo = _mm_srli_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), 8);
  hi = _mm_srli_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), 8);
  return _mm_packus_epi16(lo, hi);
}

// Writes the four pixels of s that differ from the key. Sprites are mostly long runs of key
// or of picture, so whole groups of either skip the read and the mix.
inline void StoreKeyed(uint32_t* d, __m128i s, __m128i key) {
  const __m128i isKey = _mm_cmpeq_epi32(s, key);
  const int mask = _mm_movemask_epi8(isKey);
  if (mask == 0xFFFF) return;
  __m128i* dp = reinterpret_cast<__m128i*>(d);
  if (mask != 0)
    s = _mm_or_si128(_mm_and_si128(isKey, _mm_loadu_si128(dp)), _mm_andnot_si128(isKey, s));
  _mm_storeu_si128(dp, s);
}

// Four source pixels picked through the column table.
inline __m128i Gather4(const uint32_t* row, const int32_t* xs) {
  return _mm_set_epi32(static_cast<int>(row[xs[3]]), static_cast<int>(row[xs[2]]),
                       static_cast<int>(row[xs[1]]), static_cast<int>(row[xs[0]]));
}
#endif

// ----- row spans -----

void CopyRowKeyed(uint32_t* d, const uint32_t* s, int n, uint32_t key) {
  int i = 0;
#if GW_BLIT_SSE2
  const __m128i k = _mm_set1_epi32(static_cast<int>(key));
  for (; i + 4 <= n; i += 4) {
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    StoreKeyed(d + i, sv, k);
  }
#endif
  for (; i < n; ++i)
    if (s[i] != key) d[i] = s[i];
}

void StretchRow(uint32_t* d, const uint32_t* row, const int32_t* xs, int n) {
  int i = 0;
#if GW_BLIT_SSE2
  for (; i + 4 <= n; i += 4)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), Gather4(row, xs + i));
#endif
  for (; i < n; ++i) d[i] = row[xs[i]];
}

void StretchRowKeyed(uint32_t* d, const uint32_t* row, const int32_t* xs, int n, uint32_t key) {
  int i = 0;
#if GW_BLIT_SSE2
  const __m128i k = _mm_set1_epi32(static_cast<int>(key));
  for (; i + 4 <= n; i += 4) {
    const __m128i sv = Gather4(row, xs + i);
    StoreKeyed(d + i, sv, k);
  }
#endif
  for (; i < n; ++i) {
    const uint32_t p = row[xs[i]];
    if (p != key) d[i] = p;
  }
}

void BlendRow(uint32_t* d, const uint32_t* row, const int32_t* xs, int n, uint32_t alpha,
              bool keyed, uint32_t key) {
  int i = 0;
#if GW_BLIT_SSE2
  const __m128i a16 = _mm_set1_epi16(static_cast<short>(alpha));
  const __m128i ia16 = _mm_set1_epi16(static_cast<short>(255 - alpha));
  const __m128i k = _mm_set1_epi32(static_cast<int>(key));
  for (; i + 4 <= n; i += 4) {
    const __m128i sv = Gather4(row, xs + i);
    const __m128i isKey = keyed ? _mm_cmpeq_epi32(sv, k) : _mm_setzero_si128();
    if (keyed && _mm_movemask_epi8(isKey) == 0xFFFF) continue;
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    const __m128i mixed = MixPixels4(sv, dv, a16, ia16);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                     _mm_or_si128(_mm_and_si128(isKey, dv), _mm_andnot_si128(isKey, mixed)));
  }
#endif
  for (; i < n; ++i) {
    const uint32_t p = row[xs[i]];
    if (!keyed || p != key) d[i] = MixPixel(p, d[i], alpha);
  }
}

// ----- clipping -----

// The intersection of sr with the source surface, or false when empty.
bool ClipToSource(const TDirectDrawSurface& src, const TRect& sr, TRect& out) {
  out.Left = std::max(sr.Left, 0);
  out.Top = std::max(sr.Top, 0);
  out.Right = std::min(sr.Right, src.Width());
  out.Bottom = std::min(sr.Bottom, src.Height());
  return out.Left < out.Right && out.Top < out.Bottom;
}

// Nearest-pixel mapping of one axis: destination offset d (counted from the unclipped
// destination edge) samples source offset (d * step + step / 2) >> 16, the pixel whose centre
// is nearest, with step = srcLen * 65536 / dstLen.
struct TAxisMap {
  int64_t Step = 0;
  int64_t At(int64_t d) const { return (d * Step + Step / 2) >> 16; }
};

// One clipped axis of a scaled blit: destination pixels [Lo, Hi) of the surface, which sample
// source offsets starting at the unclipped edge.
struct TAxisSpan {
  int Lo = 0, Hi = 0;
  int64_t FirstD = 0;  // offset of Lo from the unclipped destination edge
};

// Clips one axis: the destination [dLo, dHi) on a surface of size dstSize, mapped onto
// source offsets [0, srcLen); only pixels whose source lies in [okLo, okHi) are kept.
bool ClipScaledAxis(int64_t dLo, int64_t dHi, int dstSize, const TAxisMap& map, int64_t okLo,
                    int64_t okHi, TAxisSpan& span) {
  int64_t lo = std::max<int64_t>(dLo, 0), hi = std::min<int64_t>(dHi, dstSize);
  if (lo >= hi) return false;
  // The mapping is monotonic, so pixels sampling outside the source sit only at the ends.
  while (lo < hi && map.At(lo - dLo) < okLo) ++lo;
  while (lo < hi && map.At(hi - 1 - dLo) >= okHi) --hi;
  if (lo >= hi) return false;
  span.Lo = static_cast<int>(lo);
  span.Hi = static_cast<int>(hi);
  span.FirstD = lo - dLo;
  return true;
}

// A temporary copy of the source when it is also the destination, so a blit never reads
// pixels it has already written.
std::unique_ptr<TDirectDrawSurface> CopyIfSame(const TDirectDrawSurface& dst,
                                               const TDirectDrawSurface& src) {
  if (&dst != &src) return nullptr;
  auto copy = std::make_unique<TDirectDrawSurface>(src.Width(), src.Height());
  if (src.Width() > 0)
    std::memcpy(copy->Pixels(), src.Pixels(), sizeof(uint32_t) * src.Width() * src.Height());
  return copy;
}

enum class TScaleMode { Copy, Keyed, Blend };

// The scaled blit shared by stretched and blended drawing.
void BltScaled(TDirectDrawSurface& dst, const TRect& dr, const TDirectDrawSurface& src,
               const TRect& sr, TScaleMode mode, uint32_t alpha, bool keyed, uint32_t key) {
  const int64_t sw = int64_t(sr.Right) - sr.Left, sh = int64_t(sr.Bottom) - sr.Top;
  const int64_t dw = int64_t(dr.Right) - dr.Left, dh = int64_t(dr.Bottom) - dr.Top;
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  TRect visible;
  if (!ClipToSource(src, sr, visible)) return;
  const TAxisMap mx{(sw << 16) / dw}, my{(sh << 16) / dh};
  TAxisSpan xs, ys;
  if (!ClipScaledAxis(dr.Left, dr.Right, dst.Width(), mx, visible.Left - int64_t(sr.Left),
                      visible.Right - int64_t(sr.Left), xs) ||
      !ClipScaledAxis(dr.Top, dr.Bottom, dst.Height(), my, visible.Top - int64_t(sr.Top),
                      visible.Bottom - int64_t(sr.Top), ys))
    return;
  const int n = xs.Hi - xs.Lo;
  // The source column of every destination column, computed once for all rows.
  thread_local std::vector<int32_t> columns;
  if (columns.size() < static_cast<size_t>(n)) columns.resize(n);
  for (int i = 0; i < n; ++i) columns[i] = static_cast<int32_t>(sr.Left + mx.At(xs.FirstD + i));
  const int32_t* cols = columns.data();
  for (int y = ys.Lo; y < ys.Hi; ++y) {
    const uint32_t* row = src.Row(static_cast<int>(sr.Top + my.At(ys.FirstD + (y - ys.Lo))));
    uint32_t* d = dst.Row(y) + xs.Lo;
    switch (mode) {
      case TScaleMode::Copy:
        StretchRow(d, row, cols, n);
        break;
      case TScaleMode::Keyed:
        StretchRowKeyed(d, row, cols, n, key);
        break;
      case TScaleMode::Blend:
        BlendRow(d, row, cols, n, alpha, keyed, key);
        break;
    }
  }
}

}  // namespace

void BltAt(TDirectDrawSurface& dst, int x, int y, const TDirectDrawSurface& src, const TRect& sr,
           bool keyed, uint32_t key) {
  if (auto copy = CopyIfSame(dst, src)) return BltAt(dst, x, y, *copy, sr, keyed, key);
  TRect s;
  if (!ClipToSource(src, sr, s)) return;
  // Where the clipped source lands, then the destination clip carried back onto the source.
  int64_t dx0 = int64_t(x) + (s.Left - int64_t(sr.Left)),
          dy0 = int64_t(y) + (s.Top - int64_t(sr.Top));
  int64_t dx1 = dx0 + s.Width(), dy1 = dy0 + s.Height();
  const int64_t cx0 = std::max<int64_t>(dx0, 0), cy0 = std::max<int64_t>(dy0, 0);
  const int64_t cx1 = std::min<int64_t>(dx1, dst.Width()),
                cy1 = std::min<int64_t>(dy1, dst.Height());
  if (cx0 >= cx1 || cy0 >= cy1) return;
  const int sx = static_cast<int>(s.Left + (cx0 - dx0)), sy = static_cast<int>(s.Top + (cy0 - dy0));
  const int w = static_cast<int>(cx1 - cx0), h = static_cast<int>(cy1 - cy0);
  const int x0 = static_cast<int>(cx0), y0 = static_cast<int>(cy0);
  if (!keyed) {
    // A full-width copy between equal-width surfaces is one contiguous block.
    if (w == dst.Width() && w == src.Width()) {
      CopyPixels(dst.Row(y0), src.Row(sy), size_t(w) * h);
      return;
    }
    for (int r = 0; r < h; ++r) CopyPixels(dst.Row(y0 + r) + x0, src.Row(sy + r) + sx, w);
    return;
  }
  for (int r = 0; r < h; ++r) CopyRowKeyed(dst.Row(y0 + r) + x0, src.Row(sy + r) + sx, w, key);
}

void BltStretched(TDirectDrawSurface& dst, const TRect& dr, const TDirectDrawSurface& src,
                  const TRect& sr, bool keyed, uint32_t key) {
  if (auto copy = CopyIfSame(dst, src)) return BltStretched(dst, dr, *copy, sr, keyed, key);
  // An unscaled stretch is a plain copy, which has a faster loop.
  if (dr.Width() == sr.Width() && dr.Height() == sr.Height())
    return BltAt(dst, dr.Left, dr.Top, src, sr, keyed, key);
  BltScaled(dst, dr, src, sr, keyed ? TScaleMode::Keyed : TScaleMode::Copy, 255, keyed, key);
}

void BltBlended(TDirectDrawSurface& dst, const TRect& dr, const TDirectDrawSurface& src,
                const TRect& sr, int alpha, bool keyed, uint32_t key) {
  if (alpha <= 0) return;
  if (alpha >= 255) return BltStretched(dst, dr, src, sr, keyed, key);
  if (auto copy = CopyIfSame(dst, src)) return BltBlended(dst, dr, *copy, sr, alpha, keyed, key);
  BltScaled(dst, dr, src, sr, TScaleMode::Blend, static_cast<uint32_t>(alpha), keyed, key);
}

void BltRotated(TDirectDrawSurface& dst, int cx, int cy, int w, int h,
                const TDirectDrawSurface& src, const TRect& sr, double rcx, double rcy, int angle,
                int alpha, bool keyed, uint32_t key) {
  if (alpha <= 0 || w <= 0 || h <= 0 || sr.Width() <= 0 || sr.Height() <= 0) return;
  if (!std::isfinite(rcx) || !std::isfinite(rcy)) return;
  if (auto copy = CopyIfSame(dst, src))
    return BltRotated(dst, cx, cy, w, h, *copy, sr, rcx, rcy, angle, alpha, keyed, key);
  // The w x h box sits with its rotation centre on (cx, cy); unturned it covers whole pixels.
  const double pivotX = rcx * w, pivotY = rcy * h;
  if (std::fabs(pivotX) > 1e9 || std::fabs(pivotY) > 1e9) return;
  const int64_t boxLeft = cx - static_cast<int64_t>(std::floor(pivotX));
  const int64_t boxTop = cy - static_cast<int64_t>(std::floor(pivotY));
  const int steps = angle & 255;
  if (steps == 0) {
    if (boxLeft < INT32_MIN || boxLeft + w > INT32_MAX || boxTop < INT32_MIN ||
        boxTop + h > INT32_MAX)
      return;
    const TRect dr = Bounds(static_cast<int>(boxLeft), static_cast<int>(boxTop), w, h);
    return BltBlended(dst, dr, src, sr, alpha, keyed, key);
  }
  TRect visible;
  if (!ClipToSource(src, sr, visible)) return;
  // Quarter turns get exact sines so that they move whole pixels.
  static const double kQuarter[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  double c, s;
  if (steps % 64 == 0) {
    c = kQuarter[steps / 64][0];
    s = kQuarter[steps / 64][1];
  } else {
    const double theta = steps * (2 * std::numbers::pi / 256);
    c = std::cos(theta);
    s = std::sin(theta);
  }
  // Turning clockwise on the screen (y points down): the destination offset (dx, dy) from the
  // pivot shows the box point (dx*c + dy*s, -dx*s + dy*c) from the pivot.
  const double px = static_cast<double>(boxLeft) + pivotX,
               py = static_cast<double>(boxTop) + pivotY;
  double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
  for (int corner = 0; corner < 4; ++corner) {
    const double bx = (corner & 1 ? w : 0) - pivotX, by = (corner & 2 ? h : 0) - pivotY;
    const double x = px + bx * c - by * s, y = py + bx * s + by * c;
    minX = std::min(minX, x), maxX = std::max(maxX, x);
    minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  const int x0 = static_cast<int>(std::max(std::floor(minX), 0.0));
  const int x1 = static_cast<int>(std::min(std::ceil(maxX), static_cast<double>(dst.Width())));
  const int y0 = static_cast<int>(std::max(std::floor(minY), 0.0));
  const int y1 = static_cast<int>(std::min(std::ceil(maxY), static_cast<double>(dst.Height())));
  const double scaleX = static_cast<double>(sr.Width()) / w,
               scaleY = static_cast<double>(sr.Height()) / h;
  const bool blend = alpha < 255;
  for (int y = y0; y < y1; ++y) {
    uint32_t* d = dst.Row(y);
    const double dy = y + 0.5 - py;
    for (int x = x0; x < x1; ++x) {
      const double dx = x + 0.5 - px;
      const double bx = dx * c + dy * s + pivotX, by = -dx * s + dy * c + pivotY;
      if (!(bx >= 0 && bx < w && by >= 0 && by < h)) continue;
      const int64_t sx = sr.Left + static_cast<int64_t>(std::floor(bx * scaleX));
      const int64_t sy = sr.Top + static_cast<int64_t>(std::floor(by * scaleY));
      if (sx < visible.Left || sx >= visible.Right || sy < visible.Top || sy >= visible.Bottom)
        continue;
      const uint32_t p = src.Row(static_cast<int>(sy))[sx];
      if (keyed && p == key) continue;
      d[x] = blend ? MixPixel(p, d[x], static_cast<uint32_t>(alpha)) : p;
    }
  }
}
