// Software blitters: every picture drawing operation ends here. All clip to both surfaces.
#pragma once

#include <cstdint>

#include "engine/Surface.h"

// Copies src rectangle sr unscaled to (x, y) on dst; with keyed, pixels equal to key are skipped.
void BltAt(TDirectDrawSurface& dst, int x, int y, const TDirectDrawSurface& src, const TRect& sr,
           bool keyed, uint32_t key);

// Scales src rectangle sr into dr on dst (nearest pixel, 16.16 fixed point).
void BltStretched(TDirectDrawSurface& dst, const TRect& dr, const TDirectDrawSurface& src,
                  const TRect& sr, bool keyed, uint32_t key);

// Scales like BltStretched and mixes with the destination by alpha (255 = source, 0 = nothing).
void BltBlended(TDirectDrawSurface& dst, const TRect& dr, const TDirectDrawSurface& src,
                const TRect& sr, int alpha, bool keyed, uint32_t key);

// Draws sr rotated by angle (256 steps a turn) around the centre (cx, cy) at size w x h, the
// rotation centre at fractions (rcx, rcy) of the pattern; alpha below 255 blends.
void BltRotated(TDirectDrawSurface& dst, int cx, int cy, int w, int h,
                const TDirectDrawSurface& src, const TRect& sr, double rcx, double rcy,
                int angle, int alpha, bool keyed, uint32_t key);
