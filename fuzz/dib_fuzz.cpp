// Fuzz target: a device-independent bitmap with any header and compression, as archives store it
// ("TDIB") and as .bmp files hold it (with the newer headers as well).
#include <vector>

#include "PictureFuzz.h"
#include "engine/Dib.h"
#include "engine/ImageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the road in; the rest is the bitmap.
  const uint8_t road = data[0] % 3;
  ++data;
  --size;
  if (road == 0) {
    fuzz::DecodeStoredPicture("TDIB", false, data, size);
  } else if (road == 1) {
    TPicture pic;
    TDibOptions options;
    options.ExtendedHeaders = true;
    try {
      DecodeDib(data, size, pic, options);
      fuzz::CheckPicture(pic);
    } catch (const Exception&) {
    }
  } else {
    try {
      fuzz::CheckPicture(DecodeImage(std::vector<uint8_t>(data, data + size)));
    } catch (const Exception&) {
    }
  }
  return 0;
}
