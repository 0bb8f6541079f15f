// libjpeg glue. libjpeg reports fatal errors through a callback that must not return; we leave
// through longjmp to a frame that owns no C++ objects created after setjmp, then raise.
#include "engine/Jpeg.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/Dib.h"
#include "engine/Errors.h"

namespace {

struct TJpegError {
  jpeg_error_mgr Pub;
  jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<TJpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, e->Message);
  longjmp(e->Jump, 1);
}

// Warnings (corrupt but decodable data) are tolerated silently; libjpeg would print them.
void OnMessage(j_common_ptr, int) {}

void InitError(TJpegError& e) {
  jpeg_std_error(&e.Pub);
  e.Pub.error_exit = OnError;
  e.Pub.emit_message = OnMessage;
  e.Message[0] = 0;
}

// Returns false with err.Message set on failure. Everything it touches outlives the longjmp.
bool DecodeInto(const uint8_t* data, size_t size, jpeg_decompress_struct& cinfo, TJpegError& err,
                std::vector<uint8_t>& samples, int& width, int& height, int& components) {
  cinfo.err = &err.Pub;
  if (setjmp(err.Jump)) return false;
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  if (!PictureSizeAllowed(cinfo.image_width, cinfo.image_height)) {
    std::snprintf(err.Message, sizeof err.Message, "JPEG picture too large (%ux%u)",
                  cinfo.image_width, cinfo.image_height);
    return false;
  }
  switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
      cinfo.out_color_space = JCS_GRAYSCALE;
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      cinfo.out_color_space = JCS_CMYK;
      break;
    default:
      cinfo.out_color_space = JCS_RGB;
      break;
  }
  jpeg_start_decompress(&cinfo);
  width = static_cast<int>(cinfo.output_width);
  height = static_cast<int>(cinfo.output_height);
  components = cinfo.output_components;
  size_t stride = static_cast<size_t>(width) * components;
  samples.resize(stride * height);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = samples.data() + stride * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  return true;
}

bool EncodeInto(int width, int height, const uint32_t* pixels, int quality,
                jpeg_compress_struct& cinfo, TJpegError& err, std::vector<uint8_t>& line,
                unsigned char*& buffer, unsigned long& length) {
  cinfo.err = &err.Pub;
  if (setjmp(err.Jump)) return false;
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &buffer, &length);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  line.resize(static_cast<size_t>(width) * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    const uint32_t* src = pixels + static_cast<size_t>(cinfo.next_scanline) * width;
    for (int x = 0; x < width; ++x) {
      line[3 * x] = (src[x] >> 16) & 255;
      line[3 * x + 1] = (src[x] >> 8) & 255;
      line[3 * x + 2] = src[x] & 255;
    }
    JSAMPROW row = line.data();
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  return true;
}

}  // namespace

void DecodeJpeg(const uint8_t* data, size_t size, TPicture& out) {
  jpeg_decompress_struct cinfo;
  std::memset(&cinfo, 0, sizeof cinfo);
  TJpegError err;
  InitError(err);
  std::vector<uint8_t> samples;
  int width = 0, height = 0, components = 0;
  if (size == 0) throw EInvalidGraphic("JPEG error: empty stream");
  bool ok = DecodeInto(data, size, cinfo, err, samples, width, height, components);
  bool adobeInverted = cinfo.saw_Adobe_marker;
  jpeg_destroy_decompress(&cinfo);
  if (!ok) throw EInvalidGraphic(std::string("JPEG error: ") + err.Message);

  out.Width = width;
  out.Height = height;
  out.BitCount = components == 1 ? 8 : 24;
  out.Palette.clear();
  out.Pixels.resize(static_cast<size_t>(width) * height);
  const uint8_t* s = samples.data();
  for (size_t i = 0; i < out.Pixels.size(); ++i, s += components) {
    uint32_t r, g, b;
    if (components == 1) {
      r = g = b = s[0];
    } else if (components == 4) {
      // Photoshop writes CMYK inverted; others plain.
      uint32_t c = s[0], m = s[1], y = s[2], k = s[3];
      if (!adobeInverted) {
        c = 255 - c;
        m = 255 - m;
        y = 255 - y;
        k = 255 - k;
      }
      r = c * k / 255;
      g = m * k / 255;
      b = y * k / 255;
    } else {
      r = s[0];
      g = s[1];
      b = s[2];
    }
    out.Pixels[i] = (r << 16) | (g << 8) | b;
  }
}

std::vector<uint8_t> EncodeJpeg(int width, int height, const uint32_t* pixels, int quality) {
  if (!PictureSizeAllowed(width, height)) throw EInvalidGraphic("JPEG error: bad picture size");
  jpeg_compress_struct cinfo;
  std::memset(&cinfo, 0, sizeof cinfo);
  TJpegError err;
  InitError(err);
  std::vector<uint8_t> line;
  unsigned char* buffer = nullptr;
  unsigned long length = 0;
  bool ok = EncodeInto(width, height, pixels, quality, cinfo, err, line, buffer, length);
  jpeg_destroy_compress(&cinfo);
  std::vector<uint8_t> out;
  if (ok) out.assign(buffer, buffer + length);
  std::free(buffer);
  if (!ok) throw EInvalidGraphic(std::string("JPEG error: ") + err.Message);
  return out;
}
