// The few socket calls the world-table client makes, alike on every system; posix/ and win32/
// implement them (CMake picks one). Every socket is non-blocking; the caller keeps the deadlines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using TSocketHandle = intptr_t;
constexpr TSocketHandle NoSocket = -1;

// One address to try, as the resolver gave it.
struct TSocketAddress {
  int Family = 0, Type = 0, Protocol = 0;
  std::vector<uint8_t> Bytes;  // the system's socket address
};

// Looks host:port up for a TCP connection. With numericOnly only a literal address is answered
// and nothing is asked of the network. Blocks; returns "" or why it failed.
std::string ResolveAddresses(const std::string& host, uint16_t port, bool numericOnly,
                             std::vector<TSocketAddress>& out);

// A new non-blocking socket for the address, or NoSocket with error set.
TSocketHandle OpenSocket(const TSocketAddress& address, std::string& error);
void CloseSocket(TSocketHandle socket);

enum class TConnectStart { Connected, InProgress, Failed };
// Starts connecting; after InProgress, wait until writable and ask ConnectOutcome.
TConnectStart StartConnect(TSocketHandle socket, const TSocketAddress& address, std::string& error);
// "" when the connection that was in progress is made, else why not.
std::string ConnectOutcome(TSocketHandle socket);

enum class TSocketWait { Ready, TimedOut, Interrupted, Failed };
// Waits at most timeoutMs for the socket to be writable (forWrite) or readable (or closed).
TSocketWait WaitSocket(TSocketHandle socket, bool forWrite, int timeoutMs, std::string& error);

// Sends what the system takes now: the count, 0 when it must be tried again, -1 on failure.
// Never raises a signal when the peer has gone.
long SendSome(TSocketHandle socket, const char* data, size_t size, std::string& error);
// Receives what has arrived: the count (0 with eof set at the end; 0 without it when nothing is
// there yet), -1 on failure.
long ReceiveSome(TSocketHandle socket, char* buffer, size_t size, bool& eof, std::string& error);
