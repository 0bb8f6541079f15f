// Fuzz target: a "TJPEGImage" picture as archives store it (a counted JPEG stream).
#include "PictureFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::DecodeStoredPicture("TJPEGImage", true, data, size);
  return 0;
}
