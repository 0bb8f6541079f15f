// Sockets in the browser, which has none: a "connection" carries one HTTP GET to the page's own
// server through the browser's fetch. The world-table client writes its request and reads the
// reply as it does everywhere (its limits and its parsing stay the same); the request line gives
// the path and query, while the host, the headers and the cookies are the browser's own business.
// Waiting for the reply hands control back to the browser (Asyncify), so the page goes on drawing.
#include "system/Sockets.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

// Fetches the target (a path and query) from the page's server within timeoutMs. Returns the
// status (0 when no reply came: *body then holds why); *body is malloc'ed, the caller frees it.
// Redirects are not followed, as the desktop client follows none; bodies past maxBody are cut.
// clang-format off
EM_JS(int, gw_web_fetch, (const char* target, int timeoutMs, int maxBody, char** body, int* size), {
  return Asyncify.handleAsync(async () => {
    const put = (bytes) => {
      const p = _malloc(bytes.length + 1);
      HEAPU8.set(bytes, p);
      HEAPU8[p + bytes.length] = 0;
      HEAP32[body >> 2] = p;
      HEAP32[size >> 2] = bytes.length;
    };
    const ctl = new AbortController();
    const timer = setTimeout(() => ctl.abort(), Math.max(timeoutMs, 0));
    try {
      const r = await fetch(UTF8ToString(target), { credentials: "same-origin", redirect: "manual",
                                                    cache: "no-store", signal: ctl.signal });
      if (r.type === "opaqueredirect") { put(new TextEncoder().encode("redirect")); return 302; }
      const parts = [];
      let total = 0;
      const reader = r.body ? r.body.getReader() : null;
      while (reader && total <= maxBody) {
        const { done, value } = await reader.read();
        if (done) break;
        parts.push(value);
        total += value.length;
      }
      if (reader && total > maxBody) reader.cancel().catch(() => {});
      const all = new Uint8Array(Math.min(total, maxBody + 1));
      let at = 0;
      for (const p of parts) {
        const n = Math.min(p.length, all.length - at);
        all.set(p.subarray(0, n), at);
        at += n;
      }
      put(all);
      return r.status;
    } catch (e) {
      put(new TextEncoder().encode(ctl.signal.aborted ? "timed out" : String(e && e.message || e)));
      return 0;
    } finally {
      clearTimeout(timer);
    }
  });
});
// clang-format on

// The client stops reading at 64 KiB; one byte more tells it that the body went on.
constexpr int MaxBody = 64 * 1024 + 1;

struct TConnection {
  std::string Request;  // as written so far
  bool Fetched = false;
  std::string Reply;  // a whole HTTP/1.1 reply made from what fetch gave
  size_t Read = 0;
  std::string Failure;
};

std::map<TSocketHandle, TConnection>& Connections() {
  static std::map<TSocketHandle, TConnection> all;
  return all;
}

TConnection* Find(TSocketHandle s) {
  auto it = Connections().find(s);
  return it == Connections().end() ? nullptr : &it->second;
}

// The target of "GET /path?query HTTP/1.1"; empty until the request's head is whole.
std::string TargetOf(const std::string& request) {
  if (request.find("\r\n\r\n") == std::string::npos || request.compare(0, 4, "GET ") != 0)
    return {};
  const size_t end = request.find(' ', 4);
  if (end == std::string::npos || request[4] != '/') return {};
  return request.substr(4, end - 4);
}

void Fetch(TConnection& c, int timeoutMs) {
  c.Fetched = true;
  const std::string target = TargetOf(c.Request);
  if (target.empty()) {
    c.Failure = "only a GET of a path can go through the browser";
    return;
  }
  char* body = nullptr;
  int size = 0;
  const int status = gw_web_fetch(target.c_str(), timeoutMs, MaxBody, &body, &size);
  const std::string text(body ? body : "", body ? static_cast<size_t>(size) : 0);
  std::free(body);
  if (status == 0) {
    c.Failure = "fetch: " + text;
    return;
  }
  c.Reply = "HTTP/1.1 " + std::to_string(status) +
            " -\r\nContent-Length: " + std::to_string(text.size()) + "\r\n\r\n" + text;
}

}  // namespace

std::string ResolveAddresses(const std::string&, uint16_t, bool, std::vector<TSocketAddress>& out) {
  // Every name means the page's own server, so there is nothing to look up.
  out.assign(1, TSocketAddress{});
  return "";
}

TSocketHandle OpenSocket(const TSocketAddress&, std::string&) {
  static TSocketHandle next = 1;
  Connections()[next] = TConnection{};
  return next++;
}

void CloseSocket(TSocketHandle socket) { Connections().erase(socket); }

TConnectStart StartConnect(TSocketHandle, const TSocketAddress&, std::string&) {
  return TConnectStart::Connected;
}

std::string ConnectOutcome(TSocketHandle) { return ""; }

TSocketWait WaitSocket(TSocketHandle socket, bool forWrite, int timeoutMs, std::string& error) {
  TConnection* c = Find(socket);
  if (c == nullptr) {
    error = "no such connection";
    return TSocketWait::Failed;
  }
  if (!forWrite && !c->Fetched) Fetch(*c, timeoutMs);
  if (!c->Failure.empty()) {
    error = c->Failure;
    return c->Failure == "fetch: timed out" ? TSocketWait::TimedOut : TSocketWait::Failed;
  }
  return TSocketWait::Ready;
}

long SendSome(TSocketHandle socket, const char* data, size_t size, std::string& error) {
  TConnection* c = Find(socket);
  if (c == nullptr || c->Fetched) {
    error = "the request has gone already";
    return -1;
  }
  c->Request.append(data, size);
  return static_cast<long>(size);
}

long ReceiveSome(TSocketHandle socket, char* buffer, size_t size, bool& eof, std::string& error) {
  TConnection* c = Find(socket);
  if (c == nullptr || !c->Fetched || !c->Failure.empty()) {
    error = c && !c->Failure.empty() ? c->Failure : "nothing was asked";
    return -1;
  }
  const size_t n = std::min(size, c->Reply.size() - c->Read);
  std::memcpy(buffer, c->Reply.data() + c->Read, n);
  c->Read += n;
  eof = c->Read == c->Reply.size();
  return static_cast<long>(n);
}
