// The world high-score client: the small HTTP client that carries the upload message (its format
// lives in UploadCodec.h), and the rule by which a result enters the local table.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scores/Settings.h"
#include "scores/UploadCodec.h"

// A server reply counts as accepted when it starts with exactly "OK".
inline bool ReplyAccepted(std::string_view reply) { return reply.substr(0, 2) == "OK"; }

// --- Recording a result --------------------------------------------------------------------------

// The table position (1..10) a new result takes: below every entry with an equal or better score.
int RecordPosition(const std::array<THiScoreEntry, HiScoreCount>& hiScores, uint32_t plainScore);

// Puts a result into the table at RecordPosition, moving the entries below it down one place (the
// old tenth is lost) and keeping the first 10 characters of the name. Returns the position.
// Does not save.
int RecordResult(TSettings& settings, std::string_view playerName, uint32_t maskedScore);

// --- Where the server is -------------------------------------------------------------------------

struct TScoreServer {
  std::string Host;
  uint16_t Port = 80;
  bool operator==(const TScoreServer&) const = default;
};

// Parses "host" or "host:port" ("[v6]:port" for an IPv6 address); false when malformed.
bool ParseScoreServer(std::string_view text, TScoreServer& out);

// The server the game talks to: the one chosen at build time unless set at run time.
TScoreServer DefaultScoreServer();
void SetDefaultScoreServer(const TScoreServer& server);

// The world table page and the publisher's web site, for the user's browser.
std::string WorldTableUrl(const std::string& host, uint16_t port = 80);
std::string PublisherSiteUrl(const std::string& host, uint16_t port = 80);

// --- HTTP ----------------------------------------------------------------------------------------

struct THttpResult {
  bool Ok = false;         // a 2xx reply whose body arrived whole (or was cut at MaxBody)
  std::string Body;        // what arrived of the body, even on failure
  int Status = 0;          // 0 when no status line arrived
  bool Truncated = false;  // the body was longer than MaxBody and was cut there
  std::string Error;       // why it failed, for logs and tests
};

// Where the bytes of a reply come from: the connection in the game, a buffer in tests and fuzzers.
class IReplySource {
 public:
  virtual ~IReplySource() = default;
  // Appends the bytes that arrive next to buf, or sets eof when the other side has closed. False,
  // with error set, on a time-out or a failure.
  virtual bool Receive(std::string& buf, bool& eof, std::string& error) = 0;
};

// A small HTTP/1.1 GET client for one server. It sends exactly the header lines the score server
// has always seen, keeps the cookies the server sets for the life of the object, does not follow
// redirects, and never waits longer than its time-out for a whole request: a dead or silent server
// is a failure, not a hang. One connection per request.
class THttpClient {
 public:
  static constexpr size_t MaxBody = 64 * 1024;
  static constexpr int DefaultTimeoutMs = 10000;

  explicit THttpClient(std::string host = {}, uint16_t port = 80);

  void SetServer(std::string host, uint16_t port);
  const std::string& Host() const { return FHost; }
  uint16_t Port() const { return FPort; }
  // Bound on one whole request: resolving, connecting, sending and reading.
  void SetTimeoutMs(int ms) { FTimeoutMs = ms; }
  int TimeoutMs() const { return FTimeoutMs; }

  THttpResult Get(const std::string& target);
  // As Get, but gives up at the deadline given (a sequence of requests can share one).
  THttpResult GetUntil(const std::string& target, std::chrono::steady_clock::time_point deadline);

  // Reads one reply (interim replies passed over) and keeps its cookies: what Get does once the
  // request is sent.
  THttpResult ReadReply(IReplySource& source);

  // The request bytes Get would send now (tests compare these with what a server receives).
  std::string BuildRequest(const std::string& target) const;
  // The cookies kept for the current host, as sent in the Cookie line; empty when none.
  std::string CookieLine() const;

 private:
  struct TCookie {
    std::string Host, Name, Value;
  };
  void StoreCookie(std::string_view setCookie);

  std::string FHost;
  uint16_t FPort = 80;
  int FTimeoutMs = DefaultTimeoutMs;
  std::vector<TCookie> FCookies;
};

// Runs the send sequence: version query, token, message, upload; true only when both replies
// start with "OK". Owns its HTTP client so that cookies live as long as it does.
class TWorldClient {
 public:
  explicit TWorldClient(const TScoreServer& server = DefaultScoreServer());
  THttpClient& Http() { return FHttp; }

  bool SendResult(std::string_view playerName, uint32_t plainScore, std::string_view extraText);
  // Why the last SendResult failed; empty after a success.
  const std::string& LastError() const { return FLastError; }

  static constexpr const char* VersionTarget = "/cgi/version.pl?version&prg=Gulpwater";
  static constexpr const char* UploadTargetPrefix = "/cgi/version.pl?hs&prg=Gulpwater&inf=";

 private:
  THttpClient FHttp;
  std::string FLastError;
};
