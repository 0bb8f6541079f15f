// The world high-score client: the table rule and an HTTP/1.1 GET over sockets.
#include "scores/WorldClient.h"

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "system/Sockets.h"

#ifndef GW_SCORE_SERVER
// Build-time default server text. DefaultScoreServer first parses it as "host[:port]"; if that
// fails, it uses the whole text as the host on port 80.
#define GW_SCORE_SERVER "scores.gulpwater.invalid"
#endif

// --- Recording a result --------------------------------------------------------------------------

int RecordPosition(const std::array<THiScoreEntry, HiScoreCount>& hiScores, uint32_t plainScore) {
  // Scans from the last place upward and stops at the lowest entry whose unmasked score is at
  // least plainScore, so ties go below older entries. Example with plain scores 900, 800, 700 and
  // a new 850: the scan passes every entry below 850, stops at place 1 (900) and returns 2. A
  // score below every entry still gets the last place and replaces it.
  for (int i = static_cast<int>(HiScoreCount); i >= 1; --i)
    if ((hiScores[i - 1].Score ^ ScoreMask) >= plainScore)
      return std::min(i + 1, static_cast<int>(HiScoreCount));
  return 1;
}

int RecordResult(TSettings& settings, std::string_view playerName, uint32_t maskedScore) {
  auto& h = settings.HiScores;
  const int pos = RecordPosition(h, maskedScore ^ ScoreMask);
  // Copies from the bottom up, so each entry is moved before it is overwritten. When pos is the
  // last place, nothing moves. Because pos is at least 1, j - 1 never goes below 0.
  for (int j = static_cast<int>(HiScoreCount) - 1; j >= pos; --j) h[j] = h[j - 1];
  h[pos - 1].Score = maskedScore;
  // substr keeps names shorter than 10 characters as they are.
  h[pos - 1].Name.Assign(playerName.substr(0, 10));
  return pos;
}

// --- Where the server is -------------------------------------------------------------------------

bool ParseScoreServer(std::string_view text, TScoreServer& out) {
  // Without brackets and with no colon or more than one colon, the whole text is the host on port
  // 80, so a bare IPv6 address such as "::1" is accepted.
  std::string_view host = text, port;
  if (!text.empty() && text.front() == '[') {
    const size_t close = text.find(']');
    if (close == std::string_view::npos) return false;
    // "[]" leaves an empty host, which is refused below. "[::1]x" is refused because a colon must
    // follow the bracket.
    host = text.substr(1, close - 1);
    std::string_view after = text.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return false;
      port = after.substr(1);
      if (port.empty()) return false;
    }
  } else if (std::count(text.begin(), text.end(), ':') == 1) {
    const size_t colon = text.find(':');
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
    if (port.empty()) return false;
  }
  if (host.empty()) return false;
  // Rejects spaces, control characters, non-ASCII bytes and "/", "@", "[" and "]", because any of
  // these would change what HostPort writes into a URL or the Host line.
  for (unsigned char c : host)
    if (c <= ' ' || c == '/' || c == '@' || c == '[' || c == ']' || c >= 0x7F) return false;
  uint32_t portValue = 80;
  if (!port.empty()) {
    // With at most five digits the value stays below 100000, so the uint32_t cannot overflow
    // before the range check. "8080" gives 8080, while "0" and "65536" are refused.
    if (port.size() > 5) return false;
    portValue = 0;
    for (char c : port) {
      if (c < '0' || c > '9') return false;
      portValue = portValue * 10 + static_cast<uint32_t>(c - '0');
    }
    if (portValue == 0 || portValue > 65535) return false;
  }
  // out is written only on success; every failure leaves it untouched.
  out.Host = std::string(host);
  out.Port = static_cast<uint16_t>(portValue);
  return true;
}

namespace {

// Stays empty until SetDefaultScoreServer runs. After that it takes precedence over the build-time
// server for every later DefaultScoreServer call.
std::optional<TScoreServer>& ServerOverride() {
  static std::optional<TScoreServer> server;
  return server;
}

// The host as it goes into a URL or a Host line: an IPv6 address in brackets, the port only when
// it is not the default.
std::string HostPort(const std::string& host, uint16_t port) {
  std::string s;
  // A colon can only be in the host if it is an IPv6 address, so it is bracketed. Host "::1" with
  // port 8080 gives "[::1]:8080", and "localhost" with port 80 gives "localhost".
  if (host.find(':') != std::string::npos) {
    s += '[';
    s += host;
    s += ']';
  } else {
    s = host;
  }
  if (port != 80) {
    s += ':';
    s += std::to_string(port);
  }
  return s;
}

}  // namespace

TScoreServer DefaultScoreServer() {
  if (ServerOverride()) return *ServerOverride();
  TScoreServer s;
  if (!ParseScoreServer(GW_SCORE_SERVER, s)) s = TScoreServer{GW_SCORE_SERVER, 80};
  return s;
}

void SetDefaultScoreServer(const TScoreServer& server) { ServerOverride() = server; }

std::string WorldTableUrl(const std::string& host, uint16_t port) {
  return "http://" + HostPort(host, port) + "/cgi/version.pl?prg=Gulpwater&show&type=0";
}

std::string PublisherSiteUrl(const std::string& host, uint16_t port) {
  return "http://" + HostPort(host, port) + "/";
}

// --- HTTP plumbing -------------------------------------------------------------------------------

namespace {

using TClock = std::chrono::steady_clock;

constexpr size_t MaxLine = 8 * 1024;          // status, header or chunk-size line
constexpr size_t MaxHeaderBytes = 64 * 1024;  // the whole header section
// The most cookies one client keeps; new names beyond this are dropped.
constexpr size_t MaxCookies = 32;
// Limit on the name plus value length of a single cookie.
constexpr size_t MaxCookieBytes = 4096;

// Clamps the remaining time to 0..INT_MAX milliseconds: 0 once the deadline has passed, and
// INT_MAX for a deadline too far away to fit an int.
int MsLeft(TClock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count();
  if (left <= 0) return 0;
  return left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

// Waits until the socket is ready or the deadline passes; false on time-out or error.
bool WaitFor(TSocketHandle s, bool forWrite, TClock::time_point deadline, std::string& error) {
  // An interrupted wait is retried with the time that is left, recomputed on each pass, so
  // interruptions never extend the deadline.
  for (;;) {
    switch (WaitSocket(s, forWrite, MsLeft(deadline), error)) {
      case TSocketWait::Ready:
        return true;
      case TSocketWait::TimedOut:
        error = "timed out";
        return false;
      case TSocketWait::Failed:
        return false;
      case TSocketWait::Interrupted:
        break;
    }
  }
}

// Owns one socket handle and closes it on destruction or when Reset gives it another. That is why
// each request's connection ends when its TSocket goes out of scope.
class TSocket {
 public:
  TSocket() = default;
  ~TSocket() { Reset(); }
  TSocket(const TSocket&) = delete;
  TSocket& operator=(const TSocket&) = delete;
  TSocketHandle Handle() const { return FHandle; }
  void Reset(TSocketHandle s = NoSocket) {
    CloseSocket(FHandle);
    FHandle = s;
  }

 private:
  TSocketHandle FHandle = NoSocket;
};

using TAddrList = std::vector<TSocketAddress>;

// The resolver has no time-out of its own, so a name is looked up on a helper thread that is left
// to finish on its own if the deadline passes first. Numeric addresses need no thread.
bool Resolve(const std::string& host, uint16_t port, TClock::time_point deadline, TAddrList& out,
             std::string& error) {
  // Tries a numeric-only lookup first. An empty failure text means it succeeded and out is already
  // filled, so no thread is needed.
  if (ResolveAddresses(host, port, true, out).empty()) return true;

  struct TState {
    std::mutex Lock;
    std::condition_variable Done;
    bool Finished = false;
    std::string Failure;
    TAddrList List;
  };
  // The state is shared, and host and port are captured by value, so a lookup that finishes after
  // this function has given up still writes into live memory.
  auto state = std::make_shared<TState>();
  try {
    std::thread([state, host, port] {
      TAddrList list;
      std::string failure = ResolveAddresses(host, port, false, list);
      std::lock_guard<std::mutex> lock(state->Lock);
      state->Failure = std::move(failure);
      state->List = std::move(list);
      state->Finished = true;
      state->Done.notify_all();
    }).detach();
  } catch (const std::exception& e) {
    error = std::string("cannot start the name lookup: ") + e.what();
    return false;
  }
  std::unique_lock<std::mutex> lock(state->Lock);
  // The predicate guards against spurious wake-ups. The wait returns false only if the deadline
  // passes before Finished is set.
  if (!state->Done.wait_until(lock, deadline, [&] { return state->Finished; })) {
    error = "name lookup timed out";
    return false;
  }
  // An empty address list counts as a failure even when no failure text came back.
  if (!state->Failure.empty() || state->List.empty()) {
    error = "cannot resolve '" + host + "': " + state->Failure;
    return false;
  }
  out = std::move(state->List);
  return true;
}

bool Connect(const TAddrList& list, TClock::time_point deadline, TSocket& sock,
             std::string& error) {
  // Set in advance so that an empty list reports "no address". Otherwise the error of the last
  // address tried is the one reported.
  error = "no address";
  for (const TSocketAddress& a : list) {
    sock.Reset(OpenSocket(a, error));
    if (sock.Handle() == NoSocket) continue;
    const TConnectStart start = StartConnect(sock.Handle(), a, error);
    if (start == TConnectStart::Connected) return true;
    if (start == TConnectStart::Failed) continue;
    // A connect in progress is finished by waiting for the socket to become writable. A time-out
    // ends the whole attempt instead of trying the next address, because every address shares the
    // one deadline.
    if (!WaitFor(sock.Handle(), true, deadline, error)) {
      error = "connect " + error;
      return false;
    }
    // An empty outcome text means the connection was made; any other text moves on to the next
    // address.
    error = ConnectOutcome(sock.Handle());
    if (error.empty()) return true;
  }
  // Every address failed, so the last socket opened is closed.
  sock.Reset();
  return false;
}

bool SendAll(TSocketHandle s, std::string_view data, TClock::time_point deadline,
             std::string& error) {
  // SendSome may send only part of the data, so the loop waits and sends again until the whole
  // request is out.
  while (!data.empty()) {
    if (!WaitFor(s, true, deadline, error)) {
      error = "send " + error;
      return false;
    }
    const long n = SendSome(s, data.data(), data.size(), error);
    if (n < 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The reply bytes of a connection, each wait bounded by the request's deadline.
class TSocketSource : public IReplySource {
 public:
  TSocketSource(TSocketHandle s, TClock::time_point deadline) : FSocket(s), FDeadline(deadline) {}

  // A read that returns no bytes without end of stream is waited on again. The call returns only
  // after it has data, has reached the end, or has failed.
  bool Receive(std::string& buf, bool& eof, std::string& error) override {
    for (;;) {
      if (!WaitFor(FSocket, false, FDeadline, error)) {
        error = "read " + error;
        return false;
      }
      char chunk[16 * 1024];
      const long n = ReceiveSome(FSocket, chunk, sizeof chunk, eof, error);
      if (n < 0) return false;
      if (n == 0 && !eof) continue;
      buf.append(chunk, static_cast<size_t>(n));
      return true;
    }
  }

 private:
  TSocketHandle FSocket;
  TClock::time_point FDeadline;
};

// Buffered reads from a reply source.
class TReader {
 public:
  explicit TReader(IReplySource& source) : FSource(source) {}

  // True only when the source has ended and every buffered byte has been consumed.
  bool AtEof() const { return FEof && Available() == 0; }
  size_t Available() const { return FBuf.size() - FPos; }

  // Waits for more bytes; false on time-out or error. Reaching the end sets AtEof and returns true.
  bool Fill(std::string& error) {
    // Drops the consumed prefix once it is at least half of the buffer, which keeps the cost of
    // erasing proportional to the bytes read. Example: with 100 bytes buffered and 60 consumed,
    // the buffer shrinks to 40.
    if (FPos > 0 && FPos * 2 >= FBuf.size()) {
      FBuf.erase(0, FPos);
      FPos = 0;
    }
    // Once the end is reached, Fill reads nothing more and returns true; callers use AtEof to tell
    // the difference.
    if (FEof) return true;
    return FSource.Receive(FBuf, FEof, error);
  }

  // One line without its CR LF; false on time-out, error, an over-long line or the end.
  bool ReadLine(std::string& line, std::string& error) {
    for (;;) {
      const size_t nl = FBuf.find('\n', FPos);
      if (nl != std::string::npos) {
        // A line longer than MaxLine is refused even when its newline has already arrived.
        if (nl - FPos > MaxLine) break;
        line.assign(FBuf, FPos, nl - FPos);
        // Only a trailing CR is removed, so lines ended by a bare LF are accepted too.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        FPos = nl + 1;
        return true;
      }
      // More than MaxLine bytes buffered with no newline means the line cannot fit within the
      // limit, so there is no need to wait for the rest.
      if (Available() > MaxLine) break;
      if (FEof) {
        error = "connection closed early";
        return false;
      }
      if (!Fill(error)) return false;
    }
    error = "line too long";
    return false;
  }

  // Moves up to max buffered bytes into out.
  size_t Take(std::string& out, size_t max) {
    const size_t n = std::min(max, Available());
    out.append(FBuf, FPos, n);
    FPos += n;
    return n;
  }

 private:
  IReplySource& FSource;
  std::string FBuf;
  size_t FPos = 0;
  bool FEof = false;
};

// Lowercases only ASCII letters, so the result does not depend on the locale.
std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Accepts digits only, with no sign, spaces or "0x" prefix. The 15-digit cap keeps any value far
// below 2^64: 15 hex digits are 60 bits.
bool ParseUnsigned(std::string_view s, int base, uint64_t& out) {
  if (s.empty() || s.size() > 15) return false;
  out = 0;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return false;
    out = out * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
  }
  return true;
}

// Rejects spaces, control characters and DEL, because any of them could split or extend the
// request line or the Host line.
bool SafeForRequest(std::string_view s) {
  return std::none_of(s.begin(), s.end(), [](unsigned char c) { return c <= ' ' || c == 0x7F; });
}

// Appends body bytes up to the client's limit; true while more may be taken.
bool AppendBody(THttpResult& r, TReader& in, size_t max) {
  // The body never grows past MaxBody. The return value turns false once it is full.
  const size_t room = THttpClient::MaxBody - r.Body.size();
  in.Take(r.Body, std::min(room, max));
  return r.Body.size() < THttpClient::MaxBody;
}

// Reaching the limit before the declared length counts as success with Truncated set, and the
// unread rest is abandoned with the connection. Example: a declared length of 100000 keeps 65536
// bytes.
bool ReadFixedBody(TReader& in, uint64_t length, THttpResult& r) {
  uint64_t left = length;
  for (;;) {
    const size_t before = r.Body.size();
    // The clamp matters only where size_t is narrower than 64 bits.
    const bool room = AppendBody(r, in, static_cast<size_t>(std::min<uint64_t>(left, SIZE_MAX)));
    left -= r.Body.size() - before;
    if (left == 0) return true;
    if (!room) {
      r.Truncated = true;
      return true;
    }
    if (in.AtEof()) {
      r.Error = "connection closed before the whole body";
      return false;
    }
    // Fill is called only when the buffer is empty. If it reaches the end, the next pass reports
    // the short body.
    if (in.Available() == 0 && !in.Fill(r.Error)) return false;
  }
}

// A body that ends when the server closes; past the limit we stop without waiting for the end.
bool ReadBodyToEof(TReader& in, THttpResult& r) {
  for (;;) {
    // When the body is full, Truncated is set only if more data may follow. A body that ends
    // exactly at MaxBody is complete.
    if (!AppendBody(r, in, SIZE_MAX)) {
      r.Truncated = !in.AtEof();
      return true;
    }
    if (in.AtEof()) return true;
    if (!in.Fill(r.Error)) return false;
  }
}

bool ReadChunkSize(TReader& in, THttpResult& r, uint64_t& size) {
  std::string line;
  if (!in.ReadLine(line, r.Error)) return false;
  // Chunk extensions after ";" are dropped, and the size is read as hexadecimal. A size written
  // with more than 15 digits is refused.
  if (!ParseUnsigned(Trim(std::string_view(line).substr(0, line.find(';'))), 16, size)) {
    r.Error = "bad chunk size";
    return false;
  }
  return true;
}

bool ReadChunkedBody(TReader& in, THttpResult& r) {
  for (;;) {
    uint64_t left = 0;
    if (!ReadChunkSize(in, r, left)) return false;
    if (left == 0) break;
    // The limit was already reached and another non-empty chunk follows, so the reply is cut here.
    if (r.Body.size() >= THttpClient::MaxBody) {
      r.Truncated = true;
      return true;
    }
    while (left > 0) {
      if (in.Available() == 0) {
        if (in.AtEof()) {
          r.Error = "connection closed inside a chunk";
          return false;
        }
        if (!in.Fill(r.Error)) return false;
        continue;
      }
      const size_t before = r.Body.size();
      const bool room = AppendBody(r, in, static_cast<size_t>(std::min<uint64_t>(left, SIZE_MAX)));
      left -= r.Body.size() - before;
      if (!room && left > 0) {
        r.Truncated = true;
        return true;
      }
    }
    std::string line;
    // The CRLF after a chunk's data must appear as an empty line.
    if (!in.ReadLine(line, r.Error)) return false;
    if (!line.empty()) {
      r.Error = "bad chunk end";
      return false;
    }
  }
  // Trailer lines up to the empty one.
  std::string line;
  // Trailer lines are read and discarded, but they still count against MaxHeaderBytes.
  for (size_t bytes = 0;;) {
    if (!in.ReadLine(line, r.Error)) return false;
    if (line.empty()) return true;
    bytes += line.size();
    if (bytes > MaxHeaderBytes) {
      r.Error = "trailer too long";
      return false;
    }
  }
}

}  // namespace

// --- THttpClient ---------------------------------------------------------------------------------

THttpClient::THttpClient(std::string host, uint16_t port) : FHost(std::move(host)), FPort(port) {}

// Cookies are kept across a server change. CookieLine sends only those stored under the new host.
void THttpClient::SetServer(std::string host, uint16_t port) {
  FHost = std::move(host);
  FPort = port;
}

// Matching is by lowercased host only, ignoring the port, so cookies set through one port go to
// every port of that host.
std::string THttpClient::CookieLine() const {
  std::string line;
  const std::string host = Lower(FHost);
  for (const TCookie& c : FCookies) {
    if (c.Host != host) continue;
    if (!line.empty()) line += "; ";
    line += c.Name + "=" + c.Value;
  }
  return line;
}

std::string THttpClient::BuildRequest(const std::string& target) const {
  // The target is written as given. GetUntil has already rejected spaces and control characters in
  // it.
  std::string r = "GET " + target + " HTTP/1.1\r\n";
  r += "Content-Type: text/html\r\n";
  r += "Host: " + HostPort(FHost, FPort) + "\r\n";
  r += "Accept: text/html, */*\r\n";
  r += "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";
  const std::string cookies = CookieLine();
  if (!cookies.empty()) r += "Cookie: " + cookies + "\r\n";
  r += "\r\n";
  return r;
}

// Only the name=value pair and Max-Age are used. Domain, Path and Expires are ignored, and each
// cookie is stored under the client's current host.
void THttpClient::StoreCookie(std::string_view setCookie) {
  std::string_view pair = setCookie.substr(0, setCookie.find(';'));
  const size_t eq = pair.find('=');
  if (eq == std::string_view::npos) return;
  const std::string name(Trim(pair.substr(0, eq)));
  const std::string value(Trim(pair.substr(eq + 1)));
  if (name.empty() || name.size() + value.size() > MaxCookieBytes) return;
  // A cookie travels back in a header line, so nothing that could break the line is kept.
  auto bad = [](unsigned char c) { return c < ' ' || c == 0x7F || c == ';'; };
  if (std::any_of(name.begin(), name.end(), bad) || std::any_of(value.begin(), value.end(), bad))
    return;

  // "Max-Age=0" (or negative) is how a server deletes a cookie.
  bool expired = false;
  // The attributes are whatever follows the first ";", and there are none when no ";" is present.
  std::string_view attrs =
      setCookie.size() > pair.size() ? setCookie.substr(pair.size() + 1) : std::string_view{};
  while (!attrs.empty()) {
    const size_t semi = attrs.find(';');
    std::string_view a = Trim(attrs.substr(0, semi));
    attrs = semi == std::string_view::npos ? std::string_view{} : attrs.substr(semi + 1);
    // The attribute name is matched without regard to case. A value that starts with "-" or
    // consists only of zeros, such as "00", deletes the cookie, while "30" keeps it.
    if (Lower(a.substr(0, 8)) == "max-age=") {
      std::string_view v = Trim(a.substr(8));
      if (!v.empty() && (v.front() == '-' || v == "0" ||
                         std::all_of(v.begin(), v.end(), [](char c) { return c == '0'; })))
        expired = true;
    }
  }

  const std::string host = Lower(FHost);
  auto it = std::find_if(FCookies.begin(), FCookies.end(),
                         [&](const TCookie& c) { return c.Host == host && c.Name == name; });
  if (expired) {
    if (it != FCookies.end()) FCookies.erase(it);
    return;
  }
  // An existing cookie is updated even when MaxCookies are already kept. New ones beyond the cap
  // are dropped without any error.
  if (it != FCookies.end()) {
    it->Value = value;
  } else if (FCookies.size() < MaxCookies) {
    FCookies.push_back({host, name, value});
  }
}

THttpResult THttpClient::Get(const std::string& target) {
  // The deadline is fixed once here, so resolving, connecting, sending and reading all share a
  // single time-out.
  return GetUntil(target, TClock::now() + std::chrono::milliseconds(FTimeoutMs));
}

THttpResult THttpClient::GetUntil(const std::string& target, TClock::time_point deadline) {
  THttpResult r;
  // Checked before any network work, because both strings go straight into the request bytes.
  if (FHost.empty() || !SafeForRequest(FHost) || target.empty() || !SafeForRequest(target)) {
    r.Error = "bad host or target";
    return r;
  }

  TAddrList addresses;
  if (!Resolve(FHost, FPort, deadline, addresses, r.Error)) return r;
  TSocket sock;
  if (!Connect(addresses, deadline, sock, r.Error)) return r;
  // The request is built only now, so it carries the cookies held at the moment of sending.
  if (!SendAll(sock.Handle(), BuildRequest(target), deadline, r.Error)) return r;

  TSocketSource source(sock.Handle(), deadline);
  // The socket closes when this function returns, after the reply has been read.
  return ReadReply(source);
}

THttpResult THttpClient::ReadReply(IReplySource& source) {
  THttpResult r;
  TReader in(source);
  std::string line;
  // -1 means no Content-Length header was seen.
  int64_t contentLength = -1;  // none given
  bool chunked = false;
  // Interim 1xx replies come before the real one and are passed over.
  for (;;) {
    if (!in.ReadLine(line, r.Error)) return r;
    // "HTTP/1.1 200 OK"
    if (line.size() < 12 || line.compare(0, 5, "HTTP/") != 0 || line[8] != ' ') {
      r.Error = "bad status line";
      return r;
    }
    uint64_t status = 0;
    if (!ParseUnsigned(std::string_view(line).substr(9, 3), 10, status) || status < 100 ||
        (line.size() > 12 && line[12] != ' ')) {
      r.Error = "bad status line";
      return r;
    }
    r.Status = static_cast<int>(status);
    // Reset for each reply so that headers of an interim reply do not carry over. Cookies set in
    // an interim reply are still kept.
    contentLength = -1;
    chunked = false;
    size_t headerBytes = 0;
    for (;;) {
      if (!in.ReadLine(line, r.Error)) return r;
      if (line.empty()) break;
      headerBytes += line.size();
      if (headerBytes > MaxHeaderBytes) {
        r.Error = "headers too long";
        return r;
      }
      const size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      const std::string name = Lower(Trim(std::string_view(line).substr(0, colon)));
      const std::string_view value = Trim(std::string_view(line).substr(colon + 1));
      if (name == "set-cookie") {
        StoreCookie(value);
      } else if (name == "transfer-encoding") {
        // Any mention of "chunked" selects chunked reading, which takes precedence over a
        // Content-Length.
        chunked = Lower(value).find("chunked") != std::string::npos;
      } else if (name == "content-length") {
        uint64_t n = 0;
        // A repeated Content-Length must give the same value each time. Because ParseUnsigned
        // accepts at most 15 digits, the value always fits in int64_t.
        if (!ParseUnsigned(value, 10, n) ||
            (contentLength >= 0 && static_cast<uint64_t>(contentLength) != n)) {
          r.Error = "bad content length";
          return r;
        }
        contentLength = static_cast<int64_t>(n);
      }
    }
    // This client speaks only HTTP, so a protocol switch cannot be followed.
    if (r.Status == 101) {
      r.Error = "unexpected protocol switch";
      return r;
    }
    // A 1xx reply loops back to read the next status line.
    if (r.Status >= 200) break;
  }

  bool bodyOk;
  // 204 and 304 replies carry no body, so nothing is read for them.
  if (r.Status == 204 || r.Status == 304)
    bodyOk = true;
  else if (chunked)
    bodyOk = ReadChunkedBody(in, r);
  else if (contentLength >= 0)
    bodyOk = ReadFixedBody(in, static_cast<uint64_t>(contentLength), r);
  else
    bodyOk = ReadBodyToEof(in, r);
  if (!bodyOk) return r;

  // The body is read before this check, so a failed reply still carries its Status and whatever
  // body arrived. Redirects fail here as well.
  if (r.Status < 200 || r.Status > 299) {
    r.Error = "status " + std::to_string(r.Status);
    return r;
  }
  r.Ok = true;
  return r;
}

// --- TWorldClient
// ---------------------------------------------------------------------------------

namespace {

// Needs a whole 2xx reply whose body starts with "OK".
bool Accepted(const THttpResult& r) { return r.Ok && !r.Truncated && ReplyAccepted(r.Body); }

// Reports the transport error first, then a cut body, then a body that does not start with "OK".
std::string Refusal(const THttpResult& r) {
  if (!r.Ok) return r.Error;
  return r.Truncated ? "reply too long" : "reply not OK";
}

}  // namespace

TWorldClient::TWorldClient(const TScoreServer& server) : FHttp(server.Host, server.Port) {}

bool TWorldClient::SendResult(std::string_view playerName, uint32_t plainScore,
                              std::string_view extraText) {
  // Each request has a time-out of its own, so a slow but working server is not cut off half-way;
  // a dead one costs the player two time-outs at most.
  FLastError.clear();

  // An error status or a redirect fails even when its body happens to start with "OK"; so does a
  // reply cut at the client's limit (the server's answers are a few bytes, and what a cut reply
  // says after its start is unknown).
  const THttpResult version = FHttp.Get(VersionTarget);
  if (!Accepted(version)) {
    FLastError = "version query: " + Refusal(version);
    return false;
  }
  // When the version reply has fewer than five "|", the token is empty and the upload is still
  // sent with it.
  const std::string message =
      BuildUploadMessage(playerName, plainScore, UploadKey, ParseToken(version.Body), extraText);
  // The encoded message uses only letters from UploadAlphabet, so it is appended to the target
  // without escaping.
  const THttpResult upload = FHttp.Get(UploadTargetPrefix + EncodeUpload(message));
  if (!Accepted(upload)) {
    FLastError = "upload: " + Refusal(upload);
    return false;
  }
  return true;
}
