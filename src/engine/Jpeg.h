// JPEG streams through libjpeg (IJG API 62), with errors raised as exceptions instead of exit().
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/Pictures.h"

class TArchiveBudget;

// Decodes a JPEG stream into Width, Height, Pixels (0x00RRGGBB) and BitCount (8 grey, 24 colour)
// of out. Raises EInvalidGraphic with libjpeg's message on a bad or oversized stream, or one of
// too many scans or too much memory; EStreamError when the archive's budget is spent.
void DecodeJpeg(const uint8_t* data, size_t size, TPicture& out, TArchiveBudget* budget = nullptr);

// Encodes pixels (0x00RRGGBB, top-down) as a baseline colour JPEG.
std::vector<uint8_t> EncodeJpeg(int width, int height, const uint32_t* pixels, int quality = 92);
