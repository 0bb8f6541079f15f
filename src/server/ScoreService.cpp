// The score server's answers: routing, sessions and tokens, uploads, the table and health.
#include "server/ScoreService.h"

#include <httplib.h>
#include <sys/random.h>

#include <cerrno>

#include "server/Log.h"
#include "server/Pages.h"
#include "server/UploadCheck.h"
#include "server/WebAssets.h"

namespace {

// Table shows this many rows; Json uses it when no limit is given.
constexpr int64_t DefaultPageRows = 100;
constexpr int64_t MaxPageRows = 1000;
// Spent and expired tokens are kept this long past their expiry, so that a late upload is told
// what happened to its token rather than that it never existed.
constexpr auto TokenMemory = std::chrono::hours(1);

const char* const HtmlType = "text/html; charset=utf-8";

TReply Text(int status, std::string body) {
  TReply r;
  r.Status = status;
  r.Body = std::move(body);
  return r;
}

TReply Refuse(int status, const std::string& reason) {
  return Text(status, "ERROR: " + reason + "\n");
}

TReply NotFound() {
  TReply r = Refuse(404, "not found");
  r.Unrouted = true;
  return r;
}

TReply Unavailable() { return Refuse(503, "the world table is unavailable, try again later"); }

// Empty bytes give the unrouted 404, so the browser build may still answer the path. Present
// assets may be cached for a day.
TReply Asset(std::string_view bytes, const char* type) {
  if (bytes.empty()) return NotFound();
  TReply r;
  r.ContentType = type;
  r.Body.assign(bytes.data(), bytes.size());
  r.CacheControl = "public, max-age=86400";
  return r;
}

// A decimal from 0 to max, or fallback when the text is empty; false when it is anything else.
bool ParseCount(const std::string& text, int64_t fallback, int64_t max, int64_t& out) {
  if (text.empty()) {
    out = fallback;
    return true;
  }
  // At most 9 digits keeps v below 10^9, so the sum cannot overflow before the max check. For
  // example, "1001" against a max of 1000 is refused.
  if (text.size() > 9) return false;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v > max) return false;
  out = v;
  return true;
}

int64_t UsOf(std::chrono::system_clock::duration d) {
  return std::chrono::duration_cast<std::chrono::microseconds>(d).count();
}

}  // namespace

int64_t NowUs() { return UsOf(std::chrono::system_clock::now().time_since_epoch()); }

std::string NewSecret() {
  // Each byte becomes two hex digits, giving SecretLength characters. getrandom may fill fewer
  // bytes than asked, hence the loop. An error other than EINTR returns an empty string, which
  // Version treats as a failed random source.
  unsigned char bytes[SecretLength / 2];
  size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return {};
    }
    got += static_cast<size_t>(n);
  }
  static const char* const Hex = "0123456789abcdef";
  std::string s;
  for (unsigned char b : bytes) {
    s += Hex[b >> 4];
    s += Hex[b & 15];
  }
  return s;
}

// Walks the ';'-separated pairs, skipping spaces and semicolons. The first pair named
// SessionCookie whose value passes LooksLikeSecret wins. A match with a bad value does not stop
// the search, so "gwsession=x; gwsession=<secret>" still finds the second one.
std::string SessionFromCookie(const std::string& header) {
  const std::string name = std::string(SessionCookie) + "=";
  size_t at = 0;
  while (at < header.size()) {
    while (at < header.size() && (header[at] == ' ' || header[at] == ';')) ++at;
    const size_t end = std::min(header.find(';', at), header.size());
    const std::string_view pair = std::string_view(header).substr(at, end - at);
    // The '=' in name keeps a cookie such as "gwsessionx" from matching.
    if (pair.substr(0, name.size()) == name) {
      std::string_view value = pair.substr(name.size());
      while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
      if (LooksLikeSecret(value)) return std::string(value);
    }
    at = end;
  }
  return {};
}

TScoreService::TScoreService(IScoreStore& store, TServiceOptions options)
    : FStore(store), FOptions(options), FLimiter(options.RateLimit) {}

TReply TScoreService::Handle(const TRequest& request) {
  // sizeof counts the terminating NUL, so it adds 10: one for the space after the method and 9 for
  // " HTTP/1.1". The sum is the length of the whole request line.
  if (request.Method.size() + request.Target.size() + sizeof " HTTP/1.1" > MaxRequestLine)
    return Refuse(414, "request line too long");
  // Other methods get the unrouted 404, not 405.
  if (request.Method != "GET" && request.Method != "HEAD") return NotFound();

  const size_t question = request.Target.find('?');
  // Only the path is decoded here; false leaves '+' as it is in the path.
  const std::string path = httplib::detail::decode_url(request.Target.substr(0, question), false);
  httplib::Params params;
  if (question != std::string::npos)
    httplib::detail::parse_query_text(request.Target.substr(question + 1), params);
  // A key that is present with an empty value still gives a pointer, so "hs=" counts as present.
  auto param = [&](const char* key) -> const std::string* {
    auto it = params.find(key);
    return it == params.end() ? nullptr : &it->second;
  };

  if (path == "/cgi/version.pl") {
    const std::string* program = param("prg");
    if (!program || *program != "Gulpwater") return NotFound();
    // The order matters. inf with hs is an upload; hs alone is a 400; then come version and show.
    // show also needs type=0, and anything else under this path is a 404.
    if (const std::string* inf = param("inf"); inf && param("hs")) return Upload(request, *inf);
    if (param("hs")) return Refuse(400, "the upload has no inf=");
    if (param("version")) return Version(request);
    if (param("show")) {
      const std::string* type = param("type");
      if (!type || *type != "0") return NotFound();
      return Table();
    }
    return NotFound();
  }
  if (path == "/") {
    TReply r;
    r.ContentType = HtmlType;
    r.Body = HomePage(FOptions.HasBrowserBuild);
    return r;
  }
  if (path == "/api/scores") {
    const std::string* limit = param("limit");
    const std::string* offset = param("offset");
    return Json(limit ? *limit : "", offset ? *offset : "");
  }
  if (path == "/healthz") return Health();
  if (path == FontPath) return Asset(WebFont(), "font/otf");
  if (path == BackgroundPath) return Asset(WebBackground(), "image/jpeg");
  return NotFound();
}

TReply TScoreService::Version(const TRequest& request) {
  // Version queries and uploads draw on separate buckets of the same address.
  if (!FLimiter.Allow(request.Address, ERateKind::Version))
    return Refuse(429, "too many requests, try again in a minute");
  TReply r;
  std::string session = SessionFromCookie(request.Cookie);
  // With no valid session cookie, a new session is made and its cookie is set on this same reply,
  // alongside the token.
  if (session.empty()) {
    session = NewSecret();
    r.SetCookie = std::string(SessionCookie) + "=" + session + "; Path=/; HttpOnly; SameSite=Lax";
  }
  const std::string token = NewSecret();
  if (session.empty() || token.empty()) {
    LogProblem("random", "the system's random source failed");
    return Unavailable();
  }
  // The expiry is in microseconds on the system clock: now plus 10 minutes.
  if (!FStore.IssueToken(token, session, NowUs() + UsOf(TokenLifetime))) return Unavailable();
  // OK | program | version | token lifetime in seconds | token |
  r.Body = std::string("OK|gulpwater-scores|") + ServerVersion + "|" +
           std::to_string(std::chrono::seconds(TokenLifetime).count()) + "|" + token + "|";
  return r;
}

TReply TScoreService::Upload(const TRequest& request, const std::string& inf) {
  if (!FLimiter.Allow(request.Address, ERateKind::Upload))
    return Refuse(429, "too many uploads, try again in a minute");
  const TUpload u = CheckUpload(inf);
  // An empty Token means there is nothing to spend. A bad token gets 403; any other fault gets
  // 400.
  if (u.Token.empty())
    return Refuse(u.Fault == EUploadFault::BadToken ? 403 : 400, FaultReason(u.Fault));

  const int64_t now = NowUs();
  const TScoreEntry entry{u.Name, u.Score, u.Tag, now};
  // A faulty upload that still carries a token spends it with no entry. The token is used up even
  // though the reply is 400 and nothing is stored.
  const bool valid = u.Fault == EUploadFault::None;
  const std::optional<ESpend> spent =
      FStore.SpendToken(u.Token, SessionFromCookie(request.Cookie), now, valid ? &entry : nullptr);
  // A store failure gives 503 before any fault or spend outcome is reported.
  if (!spent) return Unavailable();
  if (!valid) return Refuse(400, FaultReason(u.Fault));
  switch (*spent) {
    case ESpend::Spent:
      return Text(200, "OK");
    case ESpend::Unknown:
      return Refuse(403, "unknown token");
    case ESpend::AlreadySpent:
      return Refuse(403, "the token was used already");
    case ESpend::OtherSession:
      return Refuse(403, "the token belongs to another session");
    case ESpend::Expired:
      return Refuse(403, "the token has expired");
  }
  // Reached only for an ESpend value that none of the cases names.
  return Unavailable();
}

TReply TScoreService::Table() {
  TReply r;
  r.ContentType = HtmlType;
  // Always the first page, ranked from 1.
  const std::optional<TTablePage> page = FStore.ReadPage(DefaultPageRows, 0);
  if (!page) {
    r.Status = 503;
    r.Body = TableUnavailablePage();
    return r;
  }
  r.Body = WorldTablePage(*page, 1);
  return r;
}

TReply TScoreService::Json(const std::string& limitText, const std::string& offsetText) {
  int64_t limit = 0, offset = 0;
  // "0" passes ParseCount but fails limit < 1; "abc" and "1001" fail ParseCount.
  if (!ParseCount(limitText, DefaultPageRows, MaxPageRows, limit) || limit < 1)
    return Refuse(400, "limit must be from 1 to 1000");
  if (!ParseCount(offsetText, 0, 999999999, offset))
    return Refuse(400, "offset must be a whole number from 0");
  const std::optional<TTablePage> page = FStore.ReadPage(limit, offset);
  if (!page) return Unavailable();
  TReply r;
  r.ContentType = "application/json";
  // Ranks continue from the offset: offset 100 gives the first row rank 101.
  r.Body = ScoresJson(*page, offset + 1);
  return r;
}

TReply TScoreService::Health() {
  if (!FStore.Healthy()) return Text(503, "unavailable\n");
  return Text(200, "ok\n");
}

void TScoreService::Tidy() {
  // Tokens that expired more than an hour ago are dropped. A failure is only logged, and the next
  // call tries again.
  const int64_t before = NowUs() - UsOf(TokenMemory);
  if (!FStore.DropTokensExpiredBefore(before)) LogProblem("tidy", "cannot drop old tokens");
}
