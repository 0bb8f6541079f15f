// Fill and copy of long pixel runs, shared by the surface fill and the unkeyed blits.
//
// Plain 16-byte vector loops: as fast as the C library's string instructions on frame-sized
// runs that stay in cache, and they count honestly under instruction-counting profilers, which
// charge a repeated string instruction once per byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

inline void FillPixels(uint32_t* d, size_t n, uint32_t pixel) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i v = _mm_set1_epi32(static_cast<int>(pixel));
  // Align the stores; the pixels before the boundary are written one by one.
  while (i < n && (reinterpret_cast<uintptr_t>(d + i) & 15) != 0) d[i++] = pixel;
  for (; i + 16 <= n; i += 16) {
    _mm_store_si128(reinterpret_cast<__m128i*>(d + i), v);
    _mm_store_si128(reinterpret_cast<__m128i*>(d + i + 4), v);
    _mm_store_si128(reinterpret_cast<__m128i*>(d + i + 8), v);
    _mm_store_si128(reinterpret_cast<__m128i*>(d + i + 12), v);
  }
  for (; i + 4 <= n; i += 4) _mm_store_si128(reinterpret_cast<__m128i*>(d + i), v);
#endif
  for (; i < n; ++i) d[i] = pixel;
}

// Non-overlapping runs only.
inline void CopyPixels(uint32_t* d, const uint32_t* s, size_t n) {
#if defined(__SSE2__)
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 4));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 8));
    const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 12));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 4), b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 8), c);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 12), e);
  }
  for (; i + 4 <= n; i += 4)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
  for (; i < n; ++i) d[i] = s[i];
#else
  std::memcpy(d, s, n * sizeof(uint32_t));
#endif
}
