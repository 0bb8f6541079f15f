// Windows device-independent bitmaps (.bmp contents): decoding every stored form the archives use
// and encoding the forms our tools write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Pictures.h"

class TArchiveBudget;

// Largest picture accepted from any file or archive: a corrupt header must not allocate gigabytes.
constexpr int KMaxPictureSide = 16384;
constexpr int64_t KMaxPicturePixels = 64 * 1024 * 1024;
// True when a width x height picture is within the limits above (both sides at least 1).
bool PictureSizeAllowed(int64_t width, int64_t height);

struct TDibOptions {
  const char* ErrorText = "DIB is invalid";  // message of the EInvalidGraphic raised on bad data
  bool ExtendedHeaders = false;  // also accept the 108- and 124-byte headers of newer .bmp files
  // Offset of the pixel bits from the start of the header when known (from a file header);
  // 0 = they follow the palette.
  size_t BitsOffset = 0;
  TArchiveBudget* Budget = nullptr;  // charged with the pixels before they are allocated
};

// Decodes a DIB (header, masks, palette, pixels) into Width, Height, Pixels (top-down 0x00RRGGBB),
// BitCount and Palette of out. An empty block gives an empty picture. Raises EInvalidGraphic.
void DecodeDib(const uint8_t* data, size_t size, TPicture& out, const TDibOptions& options = {});

// Decodes a .bmp file (14-byte "BM" file header + DIB). A bad file header raises EInvalidGraphic
// with errorText, a bad bitmap after it "DIB is invalid".
void DecodeBmpFile(const uint8_t* data, size_t size, TPicture& out,
                   const char* errorText = "Bitmap image is not valid",
                   bool extendedHeaders = false, TArchiveBudget* budget = nullptr);

// Encodes pixels as a bottom-up DIB with a 40-byte header. bitCount 24 or 32 stores the colours
// directly; 8, 4 or 1 stores indices into palette (the nearest entry for colours not in it).
std::vector<uint8_t> EncodeDib(int width, int height, const uint32_t* pixels, int bitCount = 24,
                               const std::vector<TColor>& palette = {});
// The same DIB behind a 14-byte "BM" file header, as a .bmp file.
std::vector<uint8_t> EncodeBmpFile(int width, int height, const uint32_t* pixels, int bitCount = 24,
                                   const std::vector<TColor>& palette = {});
