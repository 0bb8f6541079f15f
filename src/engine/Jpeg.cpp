// libjpeg glue. libjpeg reports fatal errors through a callback that must not return; we leave
// through longjmp to a frame that owns no C++ objects created after setjmp, then raise.
#include "engine/Jpeg.h"

#include <jpeglib.h>
// jerror.h after jpeglib.h, which it needs.
#include <jerror.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/Archive.h"
#include "engine/Dib.h"
#include "engine/Errors.h"

namespace {

// Outside streams are held to these: a progressive stream may repeat its scans without end, each
// a pass over the whole picture, and a multi-scan picture keeps all its coefficients in memory.
// libjpeg's own scripts write 10 scans at most; 160 MB hold the coefficients (four channels of two
// bytes per pixel) of the largest picture an archive may decode, with room for the row buffers.
const int KMaxScans = 100;
const long KMaxMemory = 160L << 20;

struct TJpegError {
  jpeg_error_mgr Pub;
  jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
  std::string BudgetSpent;  // set instead of Message when an archive's budget stopped the decoding
};

[[noreturn]] void Stop(TJpegError& e) { longjmp(e.Jump, 1); }

void OnError(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<TJpegError*>(cinfo->err);
  if (cinfo->err->msg_code == JERR_NO_BACKING_STORE || cinfo->err->msg_code == JERR_OUT_OF_MEMORY)
    std::snprintf(e->Message, sizeof e->Message, "needs more than %ld MB of memory",
                  KMaxMemory >> 20);
  else
    (*cinfo->err->format_message)(cinfo, e->Message);
  Stop(*e);
}

// Warnings (corrupt but decodable data) are tolerated silently; libjpeg would print them.
void OnMessage(j_common_ptr, int) {}

void InitError(TJpegError& e) {
  jpeg_std_error(&e.Pub);
  e.Pub.error_exit = OnError;
  e.Pub.emit_message = OnMessage;
  e.Message[0] = 0;
}

// Called by libjpeg between rows: counts the scans as they start and charges each to the budget.
struct TJpegProgress {
  jpeg_progress_mgr Pub;
  TJpegError* Err = nullptr;
  TArchiveBudget* Budget = nullptr;
  int64_t Pixels = 0;
  int Scan = 0;
};

void OnProgress(j_common_ptr cinfo) {
  auto* p = reinterpret_cast<TJpegProgress*>(cinfo->progress);
  int scan = reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number;
  if (scan == p->Scan) return;
  p->Scan = scan;
  if (scan > KMaxScans) {
    std::snprintf(p->Err->Message, sizeof p->Err->Message, "more than %d scans", KMaxScans);
    Stop(*p->Err);
  }
  if (p->Budget && !p->Budget->TakeScan(p->Pixels)) {
    p->Err->BudgetSpent = TArchiveBudget::ScansSpentMessage();
    Stop(*p->Err);
  }
}

// One row of samples (grey, RGB or CMYK) as 0x00RRGGBB pixels.
void ConvertRow(const uint8_t* s, uint32_t* dst, int width, int components, bool adobeInverted) {
  for (int x = 0; x < width; ++x, s += components) {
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
    dst[x] = (r << 16) | (g << 8) | b;
  }
}

// Returns false with err.Message (or err.BudgetSpent) set on failure. Everything it touches
// outlives the longjmp.
bool DecodeInto(const uint8_t* data, size_t size, jpeg_decompress_struct& cinfo, TJpegError& err,
                TJpegProgress& progress, std::vector<uint8_t>& line, std::vector<uint32_t>& pixels,
                int& width, int& height, int& components) {
  cinfo.err = &err.Pub;
  if (setjmp(err.Jump)) return false;
  jpeg_create_decompress(&cinfo);
  cinfo.mem->max_memory_to_use = KMaxMemory;
  jpeg_mem_src(&cinfo, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  if (!PictureSizeAllowed(cinfo.image_width, cinfo.image_height)) {
    std::snprintf(err.Message, sizeof err.Message, "JPEG picture too large (%ux%u)",
                  cinfo.image_width, cinfo.image_height);
    return false;
  }
  progress.Pixels = int64_t(cinfo.image_width) * cinfo.image_height;
  if (progress.Budget) {
    try {
      progress.Budget->TakePixels(progress.Pixels);
    } catch (const EStreamError& e) {
      err.BudgetSpent = e.Message();
      return false;
    }
  }
  progress.Pub.progress_monitor = OnProgress;
  progress.Err = &err;
  cinfo.progress = &progress.Pub;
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
  line.resize(static_cast<size_t>(width) * components);
  pixels.resize(static_cast<size_t>(width) * height);
  while (cinfo.output_scanline < cinfo.output_height) {
    uint32_t* dst = pixels.data() + static_cast<size_t>(width) * cinfo.output_scanline;
    JSAMPROW row = line.data();
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) break;
    ConvertRow(line.data(), dst, width, components, cinfo.saw_Adobe_marker);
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

void DecodeJpeg(const uint8_t* data, size_t size, TPicture& out, TArchiveBudget* budget) {
  jpeg_decompress_struct cinfo;
  std::memset(&cinfo, 0, sizeof cinfo);
  TJpegError err;
  InitError(err);
  TJpegProgress progress;
  progress.Budget = budget;
  std::vector<uint8_t> line;
  std::vector<uint32_t> pixels;
  int width = 0, height = 0, components = 0;
  if (size == 0) throw EInvalidGraphic("JPEG error: empty stream");
  bool ok = DecodeInto(data, size, cinfo, err, progress, line, pixels, width, height, components);
  jpeg_destroy_decompress(&cinfo);
  if (!err.BudgetSpent.empty()) throw EStreamError(err.BudgetSpent);
  if (!ok) throw EInvalidGraphic(std::string("JPEG error: ") + err.Message);
  out.Width = width;
  out.Height = height;
  out.BitCount = components == 1 ? 8 : 24;
  out.Palette.clear();
  out.Pixels = std::move(pixels);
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
