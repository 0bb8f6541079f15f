// The body the three picture-class targets share: one class's stored data decoded on its own, as
// an archive item's "Picture.Data" holds it, and checked for a consistent picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/Archive.h"
#include "engine/Errors.h"
#include "engine/PictureData.h"

namespace fuzz {

inline void CheckPicture(const TPicture& pic) {
  FUZZ_CHECK(pic.Width >= 0 && pic.Height >= 0);
  FUZZ_CHECK(pic.Pixels.size() == static_cast<size_t>(pic.Width) * pic.Height);
  for (uint32_t p : pic.Pixels) FUZZ_CHECK((p >> 24) == 0);
}

// The "Data" property of a picture of class cls: the class name, then body; counted classes get
// the byte count of body in front of it, so that the fuzzer spends its time on the picture.
inline void DecodeStoredPicture(const std::string& cls, bool counted, const uint8_t* data,
                                size_t size) {
  std::vector<uint8_t> stored;
  stored.push_back(static_cast<uint8_t>(cls.size()));
  stored.insert(stored.end(), cls.begin(), cls.end());
  if (counted)
    for (int i = 0; i < 4; ++i) stored.push_back(static_cast<uint8_t>(size >> (8 * i)));
  stored.insert(stored.end(), data, data + size);
  TArchiveBudget budget;
  try {
    CheckPicture(DecodePictureData(stored, &budget));
  } catch (const Exception&) {
  }
}

}  // namespace fuzz
