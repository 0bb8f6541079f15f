// Device-independent bitmap decoding (all depths, RLE, bit-fields, both row orders) and encoding.
#include "engine/Dib.h"

#include <bit>
#include <map>

#include "engine/Archive.h"
#include "engine/Errors.h"

namespace {

// Little-endian readers; callers check the bytes with Need before reading.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
// Little-endian writers, low byte first.
void Put16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(x & 0xFF);
  v.push_back(x >> 8);
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back((x >> (8 * i)) & 0xFF);
}

// Packs 8-bit channels as 0x00RRGGBB, the layout of every pixel this decoder produces.
inline uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return (r << 16) | (g << 8) | b; }

// One colour channel described by a bit mask, widened or narrowed to 8 bits.
struct TChannel {
  uint32_t Mask = 0;
  int Shift = 0, Width = 0;
  // Shift is the lowest set bit and Width spans up to the highest, e.g. mask 0x03E0 gives Shift 5
  // and Width 5; gaps inside a mask are not treated specially.
  explicit TChannel(uint32_t mask) : Mask(mask) {
    if (!mask) return;
    Shift = std::countr_zero(mask);
    Width = 32 - std::countl_zero(mask) - Shift;
  }
  uint32_t Get(uint32_t pixel) const {
    if (!Width) return 0;
    uint32_t v = (pixel & Mask) >> Shift;
    // Channels wider than 8 bits keep only their top 8 bits.
    if (Width >= 8) return (v >> (Width - 8)) & 0xFF;
    // Repeat the bits downwards so that full scale maps to 255.
    uint32_t r = v << (8 - Width);
    // For Width 5 and v = 31: r = 248, then k = -2 adds 31 >> 2 = 7, giving 255; the loop ends
    // once k reaches -Width.
    for (int k = 8 - 2 * Width; k > -Width; k -= Width) r |= k >= 0 ? v << k : v >> -k;
    return r & 0xFF;
  }
};

// Width and Height are 64-bit so a negative height and out-of-range sizes can be checked before
// narrowing to int; Core marks the 12-byte header, whose palette entries are 3 bytes.
struct TDibHeader {
  uint32_t Size = 0;
  int64_t Width = 0, Height = 0;
  int BitCount = 0;
  uint32_t Compression = 0, SizeImage = 0, ClrUsed = 0;
  uint32_t Masks[3] = {0, 0, 0};
  bool Core = false;
};

class TDibDecoder {
 public:
  TDibDecoder(const uint8_t* d, size_t n, const TDibOptions& o) : FData(d), FSize(n), FOpt(o) {}

  void Decode(TPicture& out) {
    TDibHeader h = ReadHeader();
    size_t pos = h.Size;
    // With a 40-byte header the bit-field masks follow it as 12 extra bytes; larger headers
    // already carried them at offset 40.
    if (h.Compression == 3 && h.Size == 40) {
      Need(pos, 12);
      for (int i = 0; i < 3; ++i) h.Masks[i] = Le32(FData + pos + 4 * i);
      pos += 12;
    }
    size_t headerEnd = pos;
    // The palette.
    size_t count = h.BitCount <= 8 ? (h.ClrUsed ? h.ClrUsed : 1u << h.BitCount) : h.ClrUsed;
    if (count > 256) count = 256;
    size_t entry = h.Core ? 3 : 4;
    Need(pos, count * entry);
    std::vector<TColor> palette(count);
    // Always 256 entries, so any 8-bit index reads inside the table; indices beyond the palette
    // map to 0.
    std::vector<uint32_t> pixelOf(256, 0);
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* p = FData + pos + i * entry;
      palette[i] = RGB(p[2], p[1], p[0]);
      pixelOf[i] = Rgb(p[2], p[1], p[0]);
    }
    pos += count * entry;
    // The file's pixel offset wins only when it lies past the header and masks and inside the
    // data; otherwise pixels start right after the palette.
    if (FOpt.BitsOffset >= headerEnd && FOpt.BitsOffset < FSize) pos = FOpt.BitsOffset;

    int w = static_cast<int>(h.Width), hh = static_cast<int>(h.Height < 0 ? -h.Height : h.Height);
    bool topDown = h.Height < 0;
    // Stored pixels must all be there before memory is taken for them. Run-length data may
    // legitimately be far shorter than the picture, which is what the budget is for.
    bool rle = h.Compression == 1 || h.Compression == 2;
    // Rows are padded to 4 bytes, e.g. width 3 at 24 bits is 72 bits, rounded to 96 bits = 12
    // bytes.
    uint64_t stride = ((static_cast<uint64_t>(w) * h.BitCount + 31) / 32) * 4;
    if (!rle) Need(pos, stride * hh);
    // The budget is charged with the full pixel count before the buffer is allocated, for
    // run-length pictures too.
    if (FOpt.Budget) FOpt.Budget->TakePixels(int64_t(w) * hh);
    // Pixels nothing writes keep palette entry 0, which run-length skips rely on.
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * hh, pixelOf[0]);
    // Maps a stored row to its image row: bottom-up data stores the last image row first.
    auto row = [&](int stored) {
      return pixels.data() + static_cast<size_t>(topDown ? stored : hh - 1 - stored) * w;
    };

    if (rle) {
      size_t end = FSize;
      // A SizeImage shorter than the remaining data limits the runs; 0 or a too large value means
      // read to the end of the data.
      if (h.SizeImage && h.SizeImage < FSize - pos) end = pos + h.SizeImage;
      DecodeRle(pos, end, h.Compression == 1 ? 8 : 4, w, hh, pixelOf, row);
    } else {
      for (int y = 0; y < hh; ++y) DecodeRow(FData + pos + stride * y, row(y), w, h, pixelOf);
    }
    out.Width = w;
    out.Height = hh;
    out.Pixels = std::move(pixels);
    out.BitCount = h.BitCount;
    out.Palette = std::move(palette);
  }

 private:
  [[noreturn]] void Fail() const { throw EInvalidGraphic(FOpt.ErrorText); }
  // Compares against FSize - pos only after pos <= FSize holds, so no sum is formed that could
  // wrap.
  void Need(size_t pos, uint64_t n) const {
    if (pos > FSize || n > FSize - pos) Fail();
  }

  TDibHeader ReadHeader() const {
    TDibHeader h;
    Need(0, 4);
    h.Size = Le32(FData);
    const uint8_t* p = FData;
    // The 12-byte header has unsigned 16-bit sizes, so such pictures are always bottom-up.
    if (h.Size == 12) {
      Need(0, 12);
      h.Core = true;
      h.Width = Le16(p + 4);
      h.Height = Le16(p + 6);
      h.BitCount = Le16(p + 10);
    } else if (h.Size == 40 || (FOpt.ExtendedHeaders &&
                                (h.Size == 52 || h.Size == 56 || h.Size == 108 || h.Size == 124))) {
      Need(0, h.Size);
      h.Width = static_cast<int32_t>(Le32(p + 4));
      h.Height = static_cast<int32_t>(Le32(p + 8));
      h.BitCount = Le16(p + 14);
      h.Compression = Le32(p + 16);
      h.SizeImage = Le32(p + 20);
      h.ClrUsed = Le32(p + 32);
      if (h.Size > 40)
        for (int i = 0; i < 3; ++i) h.Masks[i] = Le32(p + 40 + 4 * i);
    } else {
      Fail();
    }
    int64_t absH = h.Height < 0 ? -h.Height : h.Height;
    // Size limits are checked before anything is allocated from them.
    if (!PictureSizeAllowed(h.Width, absH)) Fail();
    if (h.Core && h.BitCount != 1 && h.BitCount != 4 && h.BitCount != 8 && h.BitCount != 24) Fail();
    switch (h.Compression) {
      case 0:
        if (h.BitCount != 1 && h.BitCount != 4 && h.BitCount != 8 && h.BitCount != 16 &&
            h.BitCount != 24 && h.BitCount != 32)
          Fail();
        // Uncompressed 16- and 32-bit pictures use the fixed 5-5-5 and 8-8-8 layouts, replacing
        // any masks an extended header supplied.
        if (h.BitCount == 16) {
          h.Masks[0] = 0x7C00;
          h.Masks[1] = 0x03E0;
          h.Masks[2] = 0x001F;
        }
        if (h.BitCount == 32) {
          h.Masks[0] = 0xFF0000;
          h.Masks[1] = 0xFF00;
          h.Masks[2] = 0xFF;
        }
        break;
      // Run-length coding is accepted only as 8-bit runs at 8 bits and 4-bit runs at 4 bits.
      case 1:
        if (h.BitCount != 8) Fail();
        break;
      case 2:
        if (h.BitCount != 4) Fail();
        break;
      case 3:
        if (h.BitCount != 16 && h.BitCount != 32) Fail();
        break;
      default:
        Fail();
    }
    return h;
  }

  static void DecodeRow(const uint8_t* src, uint32_t* dst, int w, const TDibHeader& h,
                        const std::vector<uint32_t>& pixelOf) {
    switch (h.BitCount) {
      case 1:
        // Most significant bit first, e.g. x = 10 reads byte 1 bit 5.
        for (int x = 0; x < w; ++x) dst[x] = pixelOf[(src[x >> 3] >> (7 - (x & 7))) & 1];
        break;
      case 4:
        // The high nibble holds the even pixel.
        for (int x = 0; x < w; ++x) dst[x] = pixelOf[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
        break;
      case 8:
        for (int x = 0; x < w; ++x) dst[x] = pixelOf[src[x]];
        break;
      case 24:
        // Stored as blue, green, red.
        for (int x = 0; x < w; ++x, src += 3) dst[x] = Rgb(src[2], src[1], src[0]);
        break;
      case 16: {
        TChannel r(h.Masks[0]), g(h.Masks[1]), b(h.Masks[2]);
        for (int x = 0; x < w; ++x) {
          uint32_t v = Le16(src + 2 * x);
          dst[x] = Rgb(r.Get(v), g.Get(v), b.Get(v));
        }
        break;
      }
      case 32:
        // The standard 8-8-8 masks take a direct copy; the top byte is dropped.
        if (h.Masks[0] == 0xFF0000 && h.Masks[1] == 0xFF00 && h.Masks[2] == 0xFF) {
          for (int x = 0; x < w; ++x) dst[x] = Le32(src + 4 * x) & 0xFFFFFF;
        } else {
          TChannel r(h.Masks[0]), g(h.Masks[1]), b(h.Masks[2]);
          for (int x = 0; x < w; ++x) {
            uint32_t v = Le32(src + 4 * x);
            dst[x] = Rgb(r.Get(v), g.Get(v), b.Get(v));
          }
        }
        break;
    }
  }

  // Run-length data: (count, index) runs and escapes for end of line, end of bitmap, a jump and
  // literal runs. Pixels outside the picture are dropped; pixels never written keep index 0.
  template <class RowFn>
  void DecodeRle(size_t i, size_t end, int bits, int w, int h, const std::vector<uint32_t>& pixelOf,
                 RowFn row) const {
    // 64-bit positions let jumps and runs go past the picture without overflow; put drops such
    // pixels but still advances x.
    int64_t x = 0, y = 0;
    auto put = [&](uint32_t index) {
      if (x < w && y < h) row(static_cast<int>(y))[x] = pixelOf[index & 0xFF];
      ++x;
    };
    while (i + 2 <= end && y < h) {
      uint8_t a = FData[i], b = FData[i + 1];
      i += 2;
      if (a > 0) {
        // An encoded run repeats b at 8 bits or alternates its high and low nibble at 4 bits; the
        // part past the right edge is skipped.
        for (int k = 0; k < a && x < w; ++k) put(bits == 8 ? b : (k & 1) ? (b & 15) : (b >> 4));
        continue;
      }
      if (b == 0) {
        // End of line: the next stored row, from its left edge.
        x = 0;
        ++y;
      } else if (b == 1) {
        break;
      } else if (b == 2) {
        // A jump cut off by the end of data ends decoding quietly, unlike a cut-off literal run,
        // which fails.
        if (i + 2 > end) break;
        x += FData[i];
        y += FData[i + 1];
        i += 2;
      } else {
        // Literal runs are padded to 16 bits, e.g. 3 pixels at 8 bits take 4 bytes and 5 pixels at
        // 4 bits take ((5 + 3) / 4) * 2 = 4 bytes.
        size_t bytes = bits == 8 ? (b + 1u) & ~1u : ((b + 3u) / 4) * 2;
        if (bytes > end - i) Fail();
        for (int k = 0; k < b; ++k) {
          uint8_t v = bits == 8 ? FData[i + k]
                      : (k & 1) ? (FData[i + k / 2] & 15)
                                : (FData[i + k / 2] >> 4);
          put(v);
        }
        i += bytes;
      }
    }
  }

  const uint8_t* FData;
  size_t FSize;
  const TDibOptions& FOpt;
};

}  // namespace

bool PictureSizeAllowed(int64_t width, int64_t height) {
  // Both sides are bounded before their product is compared.
  return width >= 1 && height >= 1 && width <= KMaxPictureSide && height <= KMaxPictureSide &&
         width * height <= KMaxPicturePixels;
}

void DecodeDib(const uint8_t* data, size_t size, TPicture& out, const TDibOptions& options) {
  // Empty input gives an empty picture instead of an error.
  if (size == 0) {
    out.Width = out.Height = out.BitCount = 0;
    out.Pixels.clear();
    out.Palette.clear();
    return;
  }
  TDibDecoder(data, size, options).Decode(out);
}

void DecodeBmpFile(const uint8_t* data, size_t size, TPicture& out, const char* errorText,
                   bool extendedHeaders, TArchiveBudget* budget) {
  // The 14-byte file header must start with 'BM'; its pixel offset sits at byte 10.
  if (size < 14 || data[0] != 'B' || data[1] != 'M') throw EInvalidGraphic(errorText);
  TDibOptions o;
  o.ExtendedHeaders = extendedHeaders;
  o.Budget = budget;
  uint32_t off = Le32(data + 10);
  // The offset becomes relative to the DIB; offsets of 14 or less give 0, which Decode ignores
  // because it lies before the header end.
  o.BitsOffset = off > 14 ? off - 14 : 0;
  // A file holding only the file header has no DIB to decode.
  if (size == 14) throw EInvalidGraphic(errorText);
  DecodeDib(data + 14, size - 14, out, o);
}

// Always writes an uncompressed bottom-up DIB with a 40-byte header; 32-bit pixels get a zero
// fourth byte.
std::vector<uint8_t> EncodeDib(int width, int height, const uint32_t* pixels, int bitCount,
                               const std::vector<TColor>& palette) {
  bool indexed = bitCount == 1 || bitCount == 4 || bitCount == 8;
  // The palette must fit the depth, e.g. at most 16 entries at 4 bits.
  if (!PictureSizeAllowed(width, height) || (!indexed && bitCount != 24 && bitCount != 32) ||
      (indexed && (palette.empty() || palette.size() > (1u << bitCount))))
    throw EInvalidGraphic("DIB is invalid");
  size_t stride = ((static_cast<size_t>(width) * bitCount + 31) / 32) * 4;
  std::vector<uint8_t> out;
  out.reserve(40 + palette.size() * 4 + stride * height);
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(width));
  Put32(out, static_cast<uint32_t>(height));
  Put16(out, 1);
  Put16(out, static_cast<uint16_t>(bitCount));
  Put32(out, 0);  // uncompressed
  Put32(out, static_cast<uint32_t>(stride * height));
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, indexed ? static_cast<uint32_t>(palette.size()) : 0);
  Put32(out, 0);
  // Maps a pixel value to its palette index; emplace keeps the first index when colours repeat,
  // and nearest caches its answers here too.
  std::map<uint32_t, int> indexOf;
  if (indexed) {
    for (size_t i = 0; i < palette.size(); ++i) {
      TColor c = palette[i];
      out.push_back((c >> 16) & 0xFF);
      out.push_back((c >> 8) & 0xFF);
      out.push_back(c & 0xFF);
      out.push_back(0);
      indexOf.emplace(ColorToPixel(c), static_cast<int>(i));
    }
  }
  // Nearest by squared RGB distance; on a tie the lower index stays.
  auto nearest = [&](uint32_t p) {
    auto it = indexOf.find(p);
    if (it != indexOf.end()) return it->second;
    int best = 0;
    int64_t bestD = INT64_MAX;
    for (size_t i = 0; i < palette.size(); ++i) {
      uint32_t q = ColorToPixel(palette[i]);
      int64_t dr = int((p >> 16) & 255) - int((q >> 16) & 255),
              dg = int((p >> 8) & 255) - int((q >> 8) & 255), db = int(p & 255) - int(q & 255);
      int64_t d = dr * dr + dg * dg + db * db;
      if (d < bestD) {
        bestD = d;
        best = static_cast<int>(i);
      }
    }
    indexOf.emplace(p, best);
    return best;
  };
  std::vector<uint8_t> line(stride);
  // Rows go out last first, matching the positive height written above.
  for (int y = height - 1; y >= 0; --y) {
    const uint32_t* src = pixels + static_cast<size_t>(y) * width;
    // Cleared every row because indexed depths OR their bits in and the padding bytes must be
    // zero.
    std::fill(line.begin(), line.end(), 0);
    for (int x = 0; x < width; ++x) {
      uint32_t p = src[x];
      switch (bitCount) {
        case 24:
          line[3 * x] = p & 255;
          line[3 * x + 1] = (p >> 8) & 255;
          line[3 * x + 2] = (p >> 16) & 255;
          break;
        case 32:
          line[4 * x] = p & 255;
          line[4 * x + 1] = (p >> 8) & 255;
          line[4 * x + 2] = (p >> 16) & 255;
          break;
        case 8:
          line[x] = static_cast<uint8_t>(nearest(p));
          break;
        case 4:
          line[x >> 1] |= nearest(p) << ((x & 1) ? 0 : 4);
          break;
        case 1:
          line[x >> 3] |= nearest(p) << (7 - (x & 7));
          break;
      }
    }
    out.insert(out.end(), line.begin(), line.end());
  }
  return out;
}

std::vector<uint8_t> EncodeBmpFile(int width, int height, const uint32_t* pixels, int bitCount,
                                   const std::vector<TColor>& palette) {
  std::vector<uint8_t> dib = EncodeDib(width, height, pixels, bitCount, palette);
  std::vector<uint8_t> out;
  out.reserve(14 + dib.size());
  out.push_back('B');
  out.push_back('M');
  Put32(out, static_cast<uint32_t>(14 + dib.size()));
  Put32(out, 0);
  // The pixel offset counts the file header, the 40-byte header and 4 bytes per palette entry, the
  // same palette EncodeDib wrote for indexed depths.
  Put32(out, static_cast<uint32_t>(14 + 40 + ((bitCount <= 8) ? palette.size() * 4 : 0)));
  out.insert(out.end(), dib.begin(), dib.end());
  return out;
}
