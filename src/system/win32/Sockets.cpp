// Sockets on Windows (Winsock 2).
#include "system/Sockets.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include "system/win32/Win32Text.h"

namespace {

// Every error path in this file goes through here, so messages read as the failed step, a colon
// and the system's text, for example "send: " followed by what the system says for that code.
std::string Failure(const char* what, int err) {
  return std::string(what) + ": " + SystemErrorText(static_cast<DWORD>(err));
}

SOCKET Sock(TSocketHandle s) { return static_cast<SOCKET>(s); }

// Winsock is started once for the life of the process, on first use.
bool WinsockReady(std::string& error) {
  // A function-local static runs WSAStartup only on the first call; its result is kept, so a
  // failed start is not retried and every later call reports the same error.
  static const int started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data);
  }();
  if (started != 0) error = Failure("cannot start Winsock", started);
  return started == 0;
}

}  // namespace

std::string ResolveAddresses(const std::string& host, uint16_t port, bool numericOnly,
                             std::vector<TSocketAddress>& out) {
  std::string error;
  if (!WinsockReady(error)) return error;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // The port is passed as a decimal string, hence AI_NUMERICSERV; numericOnly forbids any name
  // lookup, otherwise AI_ADDRCONFIG keeps only the address families the host has configured.
  hints.ai_flags = AI_NUMERICSERV | (numericOnly ? AI_NUMERICHOST : AI_ADDRCONFIG);
  addrinfo* list = nullptr;
  const int rc = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list);
  if (rc != 0) return SystemErrorText(static_cast<DWORD>(rc));
  out.clear();
  for (const addrinfo* a = list; a; a = a->ai_next) {
    // Each address is copied as raw bytes with its length, so it outlives freeaddrinfo below;
    // StartConnect casts these bytes back to a sockaddr.
    const auto* bytes = reinterpret_cast<const uint8_t*>(a->ai_addr);
    out.push_back({a->ai_family, a->ai_socktype, a->ai_protocol,
                   std::vector<uint8_t>(bytes, bytes + a->ai_addrlen)});
  }
  freeaddrinfo(list);
  // A lookup that succeeds yet yields no entry is still reported as a failure.
  return out.empty() ? "no address" : "";
}

TSocketHandle OpenSocket(const TSocketAddress& a, std::string& error) {
  if (!WinsockReady(error)) return NoSocket;
  // WSA_FLAG_NO_HANDLE_INHERIT keeps child processes from inheriting the socket.
  const SOCKET s = WSASocketW(a.Family, a.Type, a.Protocol, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET) {
    error = Failure("socket", WSAGetLastError());
    return NoSocket;
  }
  // The socket is made non-blocking so that connect, send and recv return at once; all waiting
  // happens in WaitSocket with its timeout.
  u_long nonBlocking = 1;
  if (ioctlsocket(s, FIONBIO, &nonBlocking) != 0) {
    error = Failure("socket", WSAGetLastError());
    closesocket(s);
    return NoSocket;
  }
  return static_cast<TSocketHandle>(s);
}

void CloseSocket(TSocketHandle s) {
  if (s != NoSocket) closesocket(Sock(s));
}

TConnectStart StartConnect(TSocketHandle s, const TSocketAddress& a, std::string& error) {
  if (connect(Sock(s), reinterpret_cast<const sockaddr*>(a.Bytes.data()),
              static_cast<int>(a.Bytes.size())) == 0)
    return TConnectStart::Connected;
  const int e = WSAGetLastError();
  // A non-blocking connect normally ends here; the caller then waits for write-readiness and asks
  // ConnectOutcome how it went.
  if (e == WSAEWOULDBLOCK || e == WSAEINPROGRESS || e == WSAEINTR) return TConnectStart::InProgress;
  error = Failure("connect", e);
  return TConnectStart::Failed;
}

std::string ConnectOutcome(TSocketHandle s) {
  int soError = 0;
  int len = sizeof soError;
  // SO_ERROR holds the result of the pending connect; if getsockopt itself fails, its own error is
  // reported instead.
  if (getsockopt(Sock(s), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &len) != 0)
    soError = WSAGetLastError();
  return soError == 0 ? "" : Failure("connect", soError);
}

TSocketWait WaitSocket(TSocketHandle s, bool forWrite, int timeoutMs, std::string& error) {
  // select, not WSAPoll: WSAPoll does not report a refused connection on older Windows.
  fd_set ready, failed;
  FD_ZERO(&ready);
  FD_ZERO(&failed);
  FD_SET(Sock(s), &ready);
  FD_SET(Sock(s), &failed);
  // The milliseconds are split into seconds and microseconds: 2500 ms gives {2, 500000}.
  timeval t{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  // Winsock ignores the first argument. A refused connect shows up in the failed set and still
  // counts as Ready, so the caller learns the failure from ConnectOutcome.
  const int r = select(0, forWrite ? nullptr : &ready, forWrite ? &ready : nullptr, &failed, &t);
  if (r > 0) return TSocketWait::Ready;
  if (r == 0) return TSocketWait::TimedOut;
  const int e = WSAGetLastError();
  if (e == WSAEINTR) return TSocketWait::Interrupted;
  error = Failure("select", e);
  return TSocketWait::Failed;
}

long SendSome(TSocketHandle s, const char* data, size_t size, std::string& error) {
  // send takes an int length, so one call sends at most 1 GiB; the count returned tells the caller
  // how much is left.
  const int chunk = static_cast<int>(size > (1u << 30) ? (1u << 30) : size);
  const int n = send(Sock(s), data, chunk, 0);
  if (n >= 0) return n;
  const int e = WSAGetLastError();
  // Would-block returns 0 bytes, meaning wait and retry; -1 only ever means a real failure.
  if (e == WSAEWOULDBLOCK || e == WSAEINTR) return 0;
  error = Failure("send", e);
  return -1;
}

long ReceiveSome(TSocketHandle s, char* buffer, size_t size, bool& eof, std::string& error) {
  eof = false;
  const int chunk = static_cast<int>(size > (1u << 30) ? (1u << 30) : size);
  const int n = recv(Sock(s), buffer, chunk, 0);
  if (n > 0) return n;
  // recv returning 0 means the peer closed; eof tells this apart from the would-block 0 below.
  if (n == 0) {
    eof = true;
    return 0;
  }
  const int e = WSAGetLastError();
  if (e == WSAEWOULDBLOCK || e == WSAEINTR) return 0;
  error = Failure("read", e);
  return -1;
}
