// Fuzz target: the score server's judgement of an upload's inf= text, given as it arrives or as
// the message the letters carry.
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "scores/UploadCodec.h"
#include "server/UploadCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string inf = data[0] & 1 ? EncodeUpload(rest) : std::string(rest);
  const TUpload u = CheckUpload(inf);
  FUZZ_CHECK(FaultReason(u.Fault) != nullptr);
  if (u.Fault != EUploadFault::None) return 0;
  // An accepted upload is exactly what the game would have sent for its fields.
  FUZZ_CHECK(LooksLikeSecret(u.Token));
  FUZZ_CHECK(u.Name.size() <= 12 && u.Tag.size() <= 10);
  FUZZ_CHECK(EncodeUpload(BuildUploadMessage(u.Name, u.Score, UploadKey, u.Token, u.Tag)) == inf);
  return 0;
}
