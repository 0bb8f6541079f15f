// Fuzz target: the game's HTTP client reading a reply (as a server may send it, in pieces of any
// size), keeping its cookies and taking the token out of the body as the send sequence does.
#include <algorithm>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "scores/UploadCodec.h"
#include "scores/WorldClient.h"

namespace {

// Hands the input out in pieces whose sizes cycle through the first input byte's bits.
class TPieces : public IReplySource {
 public:
  TPieces(const uint8_t* data, size_t size, uint8_t pattern)
      : FData(data), FSize(size), FPattern(pattern) {}
  bool Receive(std::string& buf, bool& eof, std::string& error) override {
    if (++FCalls > 4 * FSize + 16) {
      error = "read timed out";  // a caller that keeps asking after the end would hang a socket
      return false;
    }
    if (FAt == FSize) {
      eof = true;
      return true;
    }
    const size_t piece = (FPattern >> (FCalls % 8)) & 1 ? 1 : 16 * 1024;
    const size_t n = std::min(piece, FSize - FAt);
    buf.append(reinterpret_cast<const char*>(FData + FAt), n);
    FAt += n;
    return true;
  }

 private:
  const uint8_t* FData;
  size_t FSize, FAt = 0, FCalls = 0;
  uint8_t FPattern;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  THttpClient client("127.0.0.1", 8787);
  TPieces source(data + 1, size - 1, data[0]);
  const THttpResult r = client.ReadReply(source);
  FUZZ_CHECK(r.Body.size() <= THttpClient::MaxBody);
  FUZZ_CHECK(!r.Ok || (r.Status >= 200 && r.Status <= 299));
  // Whatever the server set, the next request stays one request.
  const std::string request = client.BuildRequest("/cgi/version.pl?version&prg=Gulpwater");
  FUZZ_CHECK(request.find("\r\n\r\n") == request.size() - 4);
  FUZZ_CHECK(request.find('\0') == std::string::npos);
  if (r.Ok && ReplyAccepted(r.Body)) {
    const std::string message = BuildUploadMessage("NEMO", 1234, UploadKey, ParseToken(r.Body), "");
    const std::string inf = EncodeUpload(message);
    FUZZ_CHECK(inf.find_first_of(" \r\n&#") == std::string::npos);
  }
  return 0;
}
