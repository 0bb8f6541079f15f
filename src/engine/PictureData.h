// The stored form of a picture inside an archive: a class name and that class's data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Pictures.h"

class TArchiveBudget;

// Decodes the bytes of a picture's "Data" property, charging its pixels to the archive's budget
// when one is given. A class that is not registered ("TDIB", "TBitmap", "TJPEGImage") gives a
// picture with no class and no pixels. Raises EStreamError, EInvalidGraphic.
TPicture DecodePictureData(const std::vector<uint8_t>& data, TArchiveBudget* budget = nullptr);

// The "Data" bytes of a picture: its class name and RawData (encoded from the pixels first when
// RawData is empty). Empty for a picture without a class.
std::vector<uint8_t> EncodePictureData(const TPicture& picture);

// A picture of the class given, stored from pixels: 24-bit DIB for "TDIB" and "TBitmap", a JPEG
// of the quality given for "TJPEGImage" (whose Pixels then hold the decoded, lossy result).
TPicture MakePicture(const std::string& className, int width, int height,
                     const std::vector<uint32_t>& pixels, int jpegQuality = 92);
// A "TJPEGImage" picture that keeps a JPEG stream unchanged.
TPicture MakeJpegPicture(const std::vector<uint8_t>& jpeg);
