// Fuzz target: the score server's answer to a sequence of requests, on an SQLite store of its own.
// Each input line is one request:
//   V            the version query (a token for the session; the session cookie is kept)
//   U<message>   an upload of the message, "{T}" in it standing for the last token issued
//   C<cookie>    the Cookie header of the requests that follow
//   M<method> <target>, or any other line: a request for that target
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "scores/UploadCodec.h"
#include "server/ScoreService.h"
#include "server/ScoreStores.h"

namespace {

std::string Replace(std::string s, std::string_view what, const std::string& with) {
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
    s.replace(at, what.size(), with);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string db = fuzz::ScratchDir() + "/scores.db";
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) ::unlink((db + suffix).c_str());
  std::string error;
  auto store = OpenSqliteStore(db, error);
  if (!store) {
    std::fprintf(stderr, "cannot open the store: %s\n", error.c_str());
    std::abort();
  }
  TServiceOptions options;
  options.RateLimit = 5;  // reached by a short input, so the refusals are fuzzed too
  TScoreService service(*store, options);

  std::string cookie, token;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  for (int n = 0; !input.empty() && n < 64; ++n) {
    const size_t nl = input.find('\n');
    const std::string line(input.substr(0, nl));
    input = nl == std::string_view::npos ? std::string_view{} : input.substr(nl + 1);

    TRequest request;
    request.Cookie = cookie;
    request.Address = n % 2 ? "127.0.0.1" : "::1";
    if (line == "V") {
      request.Target = "/cgi/version.pl?version&prg=Gulpwater";
    } else if (!line.empty() && line[0] == 'U') {
      request.Target = "/cgi/version.pl?hs&prg=Gulpwater&inf=" +
                       EncodeUpload(Replace(line.substr(1), "{T}", token));
    } else if (!line.empty() && line[0] == 'C') {
      cookie = line.substr(1);
      continue;
    } else if (!line.empty() && line[0] == 'M' && line.find(' ') != std::string::npos) {
      request.Method = line.substr(1, line.find(' ') - 1);
      request.Target = line.substr(line.find(' ') + 1);
    } else {
      request.Target = line;
    }
    const TReply reply = service.Handle(request);
    FUZZ_CHECK(reply.Status >= 200 && reply.Status <= 599);
    FUZZ_CHECK(reply.SetCookie.find_first_of("\r\n") == std::string::npos);
    FUZZ_CHECK(reply.ContentType.find_first_of("\r\n") == std::string::npos);
    if (!reply.SetCookie.empty()) cookie = reply.SetCookie.substr(0, reply.SetCookie.find(';'));
    if (line == "V" && reply.Status == 200) token = ParseToken(reply.Body);
  }
  service.Tidy();
  return 0;
}
