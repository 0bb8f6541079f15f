// Picture files on disk: PNG, BMP and JPEG in; PNG and binary PPM out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Pictures.h"
#include "engine/Surface.h"

enum class TImageFormat { Unknown, Png, Bmp, Jpeg };

// The format of a file's contents, from its signature.
TImageFormat DetectImageFormat(const uint8_t* data, size_t size);

// Decodes PNG, BMP or JPEG bytes into Width, Height, Pixels (0x00RRGGBB, top-down), BitCount and
// Palette of a picture (ClassName and RawData stay empty). Alpha is dropped, not composited.
// Raises EInvalidGraphic.
TPicture DecodeImage(const std::vector<uint8_t>& bytes);
// Reads and decodes a file; raises EFOpenError or EInvalidGraphic.
TPicture ReadImageFile(const std::string& fileName);

// PNG encoding (8-bit RGB, no time stamps: the same pixels always give the same bytes).
std::vector<uint8_t> EncodePng(int width, int height, const uint32_t* pixels);
// Writes a surface or a pixel block as a PNG file; raises EInOutError on failure.
void WritePng(const std::string& fileName, const TDirectDrawSurface& surface);
void WritePng(const std::string& fileName, int width, int height, const uint32_t* pixels);
// Writes a binary (P6) PPM file, top-down, 8 bits per channel; raises EInOutError on failure.
void WritePpm(const std::string& fileName, int width, int height, const uint32_t* pixels);

// Writes bytes to a file through a temporary name, so a failure never leaves a half-written file.
void WriteFileBytes(const std::string& fileName, const std::vector<uint8_t>& bytes);
