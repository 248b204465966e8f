// IPv4 TCP sockets through POSIX: non-blocking, close-on-exec descriptors
// waited on with poll. Every socket made here counts as one user of the
// socket library until it is closed; tests read the count to find leaks.
#ifndef AMBREL_PLATFORM_TCP_SOCKET_H_
#define AMBREL_PLATFORM_TCP_SOCKET_H_

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// The sockets open now, of the whole process.
int socketLibraryUsers();

// Four decimal numbers 0-255 separated by '.' ("010.000.000.001" is
// 10.0.0.1): the address in host order, or nothing for any other text.
std::optional<uint32_t> parseDottedIPv4(std::string_view text);

// A new non-blocking TCP socket (counted), or -1.
int createTcpSocket();
// Closes a socket made here (or accepted by acceptTcp) and counts it off.
void closeTcpSocket(int socket);

// Starts the connection; 1 connected, 0 in progress, -1 failed.
int startConnectTcp(int socket, uint32_t address, uint16_t port);
// Waits up to `milliseconds` for a connection in progress to finish: 1
// connected, 0 still in progress, -1 failed.
int finishConnectTcp(int socket, int milliseconds);

// SO_REUSEADDR, bind and listen with `backlog`; false on failure.
bool listenTcp(int socket, uint32_t address, uint16_t port, int backlog);
// The port a socket is bound to, 0 when unknown.
uint16_t localPortOf(int socket);
// Accepts one waiting connection as a new counted socket; -1 when none waits
// or it failed.
int acceptTcp(int listener);

// Waits up to `milliseconds` for data or a hang-up; true when the socket
// is readable (a read then tells which).
bool waitReadable(int socket, int milliseconds);
// Waits up to `milliseconds` until the socket can take more bytes.
bool waitWritable(int socket, int milliseconds);
// recv and send without waiting (no SIGPIPE): the count, 0 for an orderly
// close by the peer (reads), -1 when nothing can be done now (check
// wouldBlock) or on failure.
long receiveNow(int socket, void* bytes, uint32_t length);
long sendNow(int socket, const void* bytes, uint32_t length);
// True when the last receiveNow or sendNow failed only because it would wait.
bool lastCallWouldBlock();

}  // namespace platform

#endif  // AMBREL_PLATFORM_TCP_SOCKET_H_
