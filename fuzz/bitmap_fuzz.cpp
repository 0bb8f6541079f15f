// Fuzz target: a "TBitmap" picture as archives store it (a counted .bmp file).
#include "PictureFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::DecodeStoredPicture("TBitmap", true, data, size);
  return 0;
}
