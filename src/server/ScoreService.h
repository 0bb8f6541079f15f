// What the score server answers, as a plain function of a request: target, cookie and client
// address in, status, headers and body out. No sockets here, so tests and fuzzers can call it
// directly; HttpServer.h puts it behind cpp-httplib.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "server/RateLimiter.h"
#include "server/ScoreStore.h"

struct TRequest {
  std::string Method = "GET";
  std::string Target;   // path and query exactly as on the request line
  std::string Cookie;   // the Cookie header's value, empty when there is none
  std::string Address;  // the client's address, for the rate limit
};

struct TReply {
  int Status = 200;
  std::string ContentType = "text/plain; charset=utf-8";
  std::string Body;
  std::string SetCookie;     // a Set-Cookie value when a new session starts
  std::string CacheControl;  // empty: not to be cached
  bool Unrouted = false;     // no page of ours lives here; the browser build may have the file
};

struct TServiceOptions {
  unsigned RateLimit = 20;       // uploads (and version queries) per client address a minute
  bool HasBrowserBuild = false;  // a --web folder with index.html, served under /play/
};

// The longest request line answered ("GET " + target + " HTTP/1.1"); longer ones get 414.
constexpr size_t MaxRequestLine = 4096;
// How long a token may wait for its upload.
constexpr auto TokenLifetime = std::chrono::minutes(10);
// The session cookie's name.
constexpr const char* SessionCookie = "gwsession";
// This server's version, the third field of the version reply.
constexpr const char* ServerVersion = "1.0";

class TScoreService {
 public:
  TScoreService(IScoreStore& store, TServiceOptions options);

  TReply Handle(const TRequest& request);

  // Forgets tokens long expired; the server calls this now and then.
  void Tidy();

 private:
  TReply Version(const TRequest& request);
  TReply Upload(const TRequest& request, const std::string& inf);
  TReply Table();
  TReply Json(const std::string& limit, const std::string& offset);
  TReply Health();

  IScoreStore& FStore;
  TServiceOptions FOptions;
  TRateLimiter FLimiter;
};

// The session id in a Cookie header, if it holds one of ours; empty otherwise.
std::string SessionFromCookie(const std::string& cookieHeader);

// 128 bits from the system's random source, as 32 lowercase hex digits.
std::string NewSecret();

// Microseconds since 1970 on the system clock.
int64_t NowUs();
