// Sockets on POSIX systems.
#include "system/Sockets.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Joins the call name and the system text for err, as "send: " followed by strerror's message.
std::string Failure(const char* what, int err) {
  return std::string(what) + ": " + std::strerror(err);
}

// The handle holds a POSIX descriptor; it is narrowed back to int for the calls.
int Fd(TSocketHandle s) { return static_cast<int>(s); }

// Used only where SOCK_CLOEXEC is missing. It also marks the descriptor close-on-exec.
[[maybe_unused]] bool MakeNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0 &&
         ::fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

}  // namespace

std::string ResolveAddresses(const std::string& host, uint16_t port, bool numericOnly,
                             std::vector<TSocketAddress>& out) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // The port is always digits, hence AI_NUMERICSERV. AI_ADDRCONFIG keeps to the address families
  // this machine has configured.
  hints.ai_flags = AI_NUMERICSERV | (numericOnly ? AI_NUMERICHOST : AI_ADDRCONFIG);
  addrinfo* list = nullptr;
  const int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list);
  // On failure the resolver's text is returned and out is left as it was.
  if (rc != 0) return ::gai_strerror(rc);
  out.clear();
  // Copies each raw address, so the list can be freed before the caller uses the addresses.
  for (const addrinfo* a = list; a; a = a->ai_next) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(a->ai_addr);
    out.push_back({a->ai_family, a->ai_socktype, a->ai_protocol,
                   std::vector<uint8_t>(bytes, bytes + a->ai_addrlen)});
  }
  ::freeaddrinfo(list);
  return out.empty() ? "no address" : "";
}

TSocketHandle OpenSocket(const TSocketAddress& a, std::string& error) {
#ifdef SOCK_CLOEXEC
  // Atomically, so that no program started meanwhile inherits the socket.
  const int fd = ::socket(a.Family, a.Type | SOCK_NONBLOCK | SOCK_CLOEXEC, a.Protocol);
  const bool ready = fd >= 0;
#else
  const int fd = ::socket(a.Family, a.Type, a.Protocol);
  const bool ready = fd >= 0 && MakeNonBlocking(fd);
#endif
  // A failed socket call has nothing to close. A socket made but not switched to non-blocking is
  // closed before returning.
  if (fd < 0) {
    error = Failure("socket", errno);
    return NoSocket;
  }
  if (!ready) {
    error = Failure("socket", errno);
    ::close(fd);
    return NoSocket;
  }
#ifdef SO_NOSIGPIPE
  // Used where the system offers SO_NOSIGPIPE, so a vanished peer raises no signal.
  const int on = 1;  // where send has no MSG_NOSIGNAL
  ::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
  return fd;
}

void CloseSocket(TSocketHandle s) {
  if (s != NoSocket) ::close(Fd(s));
}

TConnectStart StartConnect(TSocketHandle s, const TSocketAddress& a, std::string& error) {
  if (::connect(Fd(s), reinterpret_cast<const sockaddr*>(a.Bytes.data()),
                static_cast<socklen_t>(a.Bytes.size())) == 0)
    return TConnectStart::Connected;
  // An interrupted connect carries on in the background, so it is handled like EINPROGRESS: the
  // caller waits for writability and asks ConnectOutcome.
  if (errno == EINPROGRESS || errno == EINTR) return TConnectStart::InProgress;
  error = Failure("connect", errno);
  return TConnectStart::Failed;
}

std::string ConnectOutcome(TSocketHandle s) {
  int soError = 0;
  socklen_t len = sizeof soError;
  // SO_ERROR holds the pending connect result; if the query itself fails, its own errno is
  // reported.
  if (::getsockopt(Fd(s), SOL_SOCKET, SO_ERROR, &soError, &len) != 0) soError = errno;
  return soError == 0 ? "" : Failure("connect", soError);
}

TSocketWait WaitSocket(TSocketHandle s, bool forWrite, int timeoutMs, std::string& error) {
  pollfd p{Fd(s), static_cast<short>(forWrite ? POLLOUT : POLLIN), 0};
  const int r = ::poll(&p, 1, timeoutMs);
  // Ready also covers an error or hang-up flagged by poll; the next send, receive or
  // ConnectOutcome reports it.
  if (r > 0) return TSocketWait::Ready;
  if (r == 0) return TSocketWait::TimedOut;
  if (errno == EINTR) return TSocketWait::Interrupted;
  error = Failure("poll", errno);
  return TSocketWait::Failed;
}

long SendSome(TSocketHandle s, const char* data, size_t size, std::string& error) {
#ifdef MSG_NOSIGNAL
  const int flags = MSG_NOSIGNAL;
#else
  const int flags = 0;
#endif
  const ssize_t n = ::send(Fd(s), data, size, flags);
  if (n >= 0) return static_cast<long>(n);
  // Interruptions and a full send buffer return 0, so the caller simply tries again.
  if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) return 0;
  error = Failure("send", errno);
  return -1;
}

long ReceiveSome(TSocketHandle s, char* buffer, size_t size, bool& eof, std::string& error) {
  eof = false;
  const ssize_t n = ::recv(Fd(s), buffer, size, 0);
  if (n > 0) return static_cast<long>(n);
  // recv returning 0 means the peer closed the connection in order.
  if (n == 0) {
    eof = true;
    return 0;
  }
  // No data yet is 0 with eof left false, unlike the end of the stream.
  if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) return 0;
  error = Failure("read", errno);
  return -1;
}
