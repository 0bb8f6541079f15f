// The POSIX socket calls the tests' loopback servers make, on Winsock too. Include it after the
// game's headers: windows.h defines macros (MessageBox, ...) that would rename their methods.
#pragma once

#ifdef _WIN32
// Only the sockets: windows.h's GDI and min/max macros would clash with the game's names.
#ifndef NOGDI
#define NOGDI
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
// windows.h names that the tests' own classes use for their methods.
#undef DrawText
#undef MessageBox

#ifndef SOCK_CLOEXEC
#define SOCK_CLOEXEC 0
#endif
#ifndef MSG_NOSIGNAL
#define MSG_NOSIGNAL 0
#endif
// The tests only send once poll says a socket can take bytes.
#ifndef MSG_DONTWAIT
#define MSG_DONTWAIT 0
#endif
inline bool StartTestSockets() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}
inline int poll(pollfd* fds, unsigned long count, int timeoutMs) {
  return WSAPoll(fds, count, timeoutMs);
}
inline int CloseTestSocket(int s) { return closesocket(static_cast<SOCKET>(s)); }
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

inline bool StartTestSockets() { return true; }
inline int CloseTestSocket(int s) { return ::close(s); }
#endif
