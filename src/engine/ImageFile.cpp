// Picture file decoding and encoding for the tools, the tests and the headless runner.
#include "engine/ImageFile.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/Archive.h"
#include "engine/Dib.h"
#include "engine/Errors.h"
#include "engine/Jpeg.h"

namespace {

// Decodes through libpng's simplified API: the header is read first so the size limit is checked
// before any pixel buffer is allocated. For example, a 20000x10 picture fails here because its
// side exceeds 16384.
TPicture DecodePng(const std::vector<uint8_t>& bytes) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
    throw EInvalidGraphic(std::string("PNG error: ") + image.message);
  if (!PictureSizeAllowed(image.width, image.height)) {
    // The read was begun successfully, so the image is released before raising.
    png_image_free(&image);
    throw EInvalidGraphic(Format("PNG picture too large (%ux%u)", image.width, image.height));
  }
  // Asking for RGBA makes every pixel four bytes whatever the stored form, so the loop below can
  // step by 4. The alpha byte is skipped, not composited.
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr))
    throw EInvalidGraphic(std::string("PNG error: ") + image.message);
  TPicture p;
  p.Width = static_cast<int>(image.width);
  p.Height = static_cast<int>(image.height);
  // A decoded PNG always reports 24 bits, whatever depth or palette the file stored.
  p.BitCount = 24;
  p.Pixels.resize(static_cast<size_t>(p.Width) * p.Height);
  const uint8_t* s = rgba.data();
  for (auto& px : p.Pixels) {
    px = (uint32_t(s[0]) << 16) | (uint32_t(s[1]) << 8) | s[2];
    s += 4;
  }
  return p;
}

}  // namespace

// Signatures are tested from longest to shortest. Data shorter than a signature cannot match it,
// so an empty block gives Unknown.
TImageFormat DetectImageFormat(const uint8_t* data, size_t size) {
  static const uint8_t pngSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size >= 8 && std::memcmp(data, pngSig, 8) == 0) return TImageFormat::Png;
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') return TImageFormat::Bmp;
  if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return TImageFormat::Jpeg;
  return TImageFormat::Unknown;
}

TPicture DecodeImage(const std::vector<uint8_t>& bytes) {
  TPicture p;
  switch (DetectImageFormat(bytes.data(), bytes.size())) {
    case TImageFormat::Png:
      return DecodePng(bytes);
    case TImageFormat::Bmp:
      // Accepts the 108- and 124-byte headers of newer .bmp files and charges no archive budget.
      DecodeBmpFile(bytes.data(), bytes.size(), p, "Bitmap image is not valid", true);
      break;
    case TImageFormat::Jpeg:
      DecodeJpeg(bytes.data(), bytes.size(), p);
      break;
    default:
      throw EInvalidGraphic("Unknown picture format (PNG, BMP or JPEG expected)");
  }
  return p;
}

// Decoding errors are raised again with the file name in front, e.g. "a.png: PNG error: ...".
// Errors from reading the file pass through unchanged.
TPicture ReadImageFile(const std::string& fileName) {
  std::vector<uint8_t> bytes = ReadFileBytes(fileName);
  try {
    return DecodeImage(bytes);
  } catch (const EInvalidGraphic& e) {
    throw EInvalidGraphic(fileName + ": " + e.Message());
  }
}

std::vector<uint8_t> EncodePng(int width, int height, const uint32_t* pixels) {
  if (width <= 0 || height <= 0) throw EInvalidGraphic("PNG error: empty picture");
  // Each 0x00RRGGBB pixel becomes three bytes; for example, 0x00102030 becomes 0x10, 0x20, 0x30.
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
    rgb[3 * i] = (pixels[i] >> 16) & 255;
    rgb[3 * i + 1] = (pixels[i] >> 8) & 255;
    rgb[3 * i + 2] = pixels[i] & 255;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // The first call only measures the encoded size. The second writes into a buffer of that size,
  // and the trailing resize keeps just the bytes it reported.
  if (!png_image_write_get_memory_size(image, size, 0, rgb.data(), 0, nullptr))
    throw EInvalidGraphic(std::string("PNG error: ") + image.message);
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgb.data(), 0, nullptr))
    throw EInvalidGraphic(std::string("PNG error: ") + image.message);
  out.resize(size);
  return out;
}

void WriteFileBytes(const std::string& fileName, const std::vector<uint8_t>& bytes) {
  // The process id in the temporary name keeps two processes writing the same file from sharing a
  // temporary.
  std::string tmp = fileName + ".tmp" + std::to_string(getpid());
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f)
    throw EInOutError(
        Format("Cannot create file \"%s\". %s", fileName.c_str(), std::strerror(errno)));
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // errno is saved straight after the write, before fclose can overwrite it.
  int err = ok ? 0 : errno;
  // A close failure is only recorded when the write succeeded, so the first error's text is the
  // one reported.
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    err = errno;
  }
  // std::filesystem's rename replaces an existing file on every system (C's rename does not on
  // Windows).
  std::error_code ec;
  if (ok) std::filesystem::rename(tmp, fileName, ec);
  if (!ok || ec) {
    // The temporary is removed on every failure, leaving any earlier file at fileName untouched.
    std::remove(tmp.c_str());
    throw EInOutError(Format("Cannot write file \"%s\". %s", fileName.c_str(),
                             ok ? ec.message().c_str() : std::strerror(err)));
  }
}

void WritePng(const std::string& fileName, int width, int height, const uint32_t* pixels) {
  WriteFileBytes(fileName, EncodePng(width, height, pixels));
}

void WritePng(const std::string& fileName, const TDirectDrawSurface& surface) {
  WritePng(fileName, surface.Width(), surface.Height(), surface.Pixels());
}

void WritePpm(const std::string& fileName, int width, int height, const uint32_t* pixels) {
  // There is no size check here. For example, a 2x1 picture gives the header "P6\n2 1\n255\n"
  // followed by six bytes.
  std::string head = Format("P6\n%d %d\n255\n", width, height);
  std::vector<uint8_t> out(head.begin(), head.end());
  out.reserve(head.size() + static_cast<size_t>(width) * height * 3);
  for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
    out.push_back((pixels[i] >> 16) & 255);
    out.push_back((pixels[i] >> 8) & 255);
    out.push_back(pixels[i] & 255);
  }
  WriteFileBytes(fileName, out);
}
