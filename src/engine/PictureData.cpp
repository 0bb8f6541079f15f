// Picture classes of the archives: decoding and encoding each class's stored data.
#include "engine/PictureData.h"

#include "engine/Dib.h"
#include "engine/Errors.h"
#include "engine/Jpeg.h"

namespace {

// Reads four bytes as a little-endian unsigned 32-bit value, for example 10 00 00 00 gives 16; the
// caller must make sure four bytes are there.
uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Puts the byte count in front of the bytes as four little-endian bytes, the layout CountedBlock
// reads back; three bytes become 03 00 00 00 followed by the three bytes.
std::vector<uint8_t> WithCount(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> out;
  out.reserve(bytes.size() + 4);
  uint32_t n = static_cast<uint32_t>(bytes.size());
  for (int i = 0; i < 4; ++i) out.push_back((n >> (8 * i)) & 0xFF);
  out.insert(out.end(), bytes.begin(), bytes.end());
  return out;
}

// The byte-counted block of "TBitmap" and "TJPEGImage" data; a count past the end is a bad stream.
void CountedBlock(const uint8_t* p, size_t n, const uint8_t*& block, size_t& size) {
  if (n < 4) throw EStreamError("Invalid stream format");
  uint32_t count = Le32(p);
  // Compared with n - 4 rather than count + 4 > n so a huge count cannot wrap; for n = 10 any
  // count up to 6 is accepted.
  if (count > n - 4) throw EStreamError("Invalid stream format");
  block = p + 4;
  size = count;
}

}  // namespace

// The stored form is one length byte, that many bytes of class name, then the class's own data;
// empty input gives a picture with no class and no pixels.
TPicture DecodePictureData(const std::vector<uint8_t>& data, TArchiveBudget* budget) {
  TPicture pic;
  if (data.empty()) return pic;
  size_t nameLen = data[0];
  // nameLen is at most 255, so the sum cannot wrap; the class's data after the name may be empty.
  if (nameLen + 1 > data.size()) throw EStreamError("Invalid stream format");
  std::string cls(reinterpret_cast<const char*>(data.data() + 1), nameLen);
  const uint8_t* rest = data.data() + 1 + nameLen;
  size_t restSize = data.size() - 1 - nameLen;
  const uint8_t* block = nullptr;
  size_t blockSize = 0;
  if (cls == "TDIB") {
    TDibOptions options;
    options.Budget = budget;
    DecodeDib(rest, restSize, pic, options);
  } else if (cls == "TBitmap") {
    CountedBlock(rest, restSize, block, blockSize);
    // A zero count leaves the picture without pixels, but it still keeps its class and raw bytes,
    // so saving writes it back unchanged.
    if (blockSize) DecodeBmpFile(block, blockSize, pic, "Bitmap image is not valid", false, budget);
  } else if (cls == "TJPEGImage") {
    CountedBlock(rest, restSize, block, blockSize);
    if (blockSize) DecodeJpeg(block, blockSize, pic, budget);
  } else {
    return pic;  // not a picture class we know: the item has no picture
  }
  pic.ClassName = cls;
  // RawData keeps everything after the name, including the count prefix, which lets
  // EncodePictureData rebuild the same bytes.
  pic.RawData.assign(rest, rest + restSize);
  return pic;
}

std::vector<uint8_t> EncodePictureData(const TPicture& picture) {
  if (picture.ClassName.empty()) return {};
  // The name length has to fit in the single length byte that DecodePictureData reads.
  if (picture.ClassName.size() > 255) throw EStreamError("Invalid picture class name");
  std::vector<uint8_t> raw = picture.RawData;
  // A picture with a class but no pixels and no RawData is written as its name alone.
  if (raw.empty() && !picture.Empty())
    raw = MakePicture(picture.ClassName, picture.Width, picture.Height, picture.Pixels).RawData;
  std::vector<uint8_t> out;
  out.reserve(1 + picture.ClassName.size() + raw.size());
  out.push_back(static_cast<uint8_t>(picture.ClassName.size()));
  out.insert(out.end(), picture.ClassName.begin(), picture.ClassName.end());
  out.insert(out.end(), raw.begin(), raw.end());
  return out;
}

TPicture MakePicture(const std::string& className, int width, int height,
                     const std::vector<uint32_t>& pixels, int jpegQuality) {
  // Pixels must hold exactly width * height entries, row by row.
  if (pixels.size() != static_cast<size_t>(width) * height)
    throw EInvalidGraphic("Picture size mismatch");
  TPicture pic;
  if (className == "TDIB") {
    pic.RawData = EncodeDib(width, height, pixels.data());
  } else if (className == "TBitmap") {
    // "TBitmap" data carries a count prefix, while "TDIB" data is stored without one.
    pic.RawData = WithCount(EncodeBmpFile(width, height, pixels.data()));
  } else if (className == "TJPEGImage") {
    // The JPEG path decodes its own output, so the returned Pixels, sizes and bit count come from
    // the compressed stream, not from the input pixels.
    return MakeJpegPicture(EncodeJpeg(width, height, pixels.data(), jpegQuality));
  } else {
    throw EInvalidGraphic("Unknown picture class: " + className);
  }
  pic.ClassName = className;
  pic.Width = width;
  pic.Height = height;
  pic.Pixels = pixels;
  pic.BitCount = 24;
  return pic;
}

TPicture MakeJpegPicture(const std::vector<uint8_t>& jpeg) {
  TPicture pic;
  DecodeJpeg(jpeg.data(), jpeg.size(), pic);
  pic.ClassName = "TJPEGImage";
  // Count plus stream, the same layout DecodePictureData expects after the class name.
  pic.RawData = WithCount(jpeg);
  return pic;
}
