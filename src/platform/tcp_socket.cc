/*
 * Wraps non-blocking IPv4 sockets, taking addresses and ports in host order and converting them
 * for the system. A client creates a socket, starts the connection and, while that is in progress,
 * waits for its outcome; a server listens and then accepts. Transfers return at once, so callers
 * pair them with the poll-based waits. Sockets are counted in one atomic for the whole process,
 * while the would-block mark belongs to each thread.
 */
#include "platform/tcp_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace platform {
namespace {

std::atomic<int> users{0};
thread_local bool wouldBlock = false;

sockaddr_in socketAddress(uint32_t address, uint16_t port) {
  sockaddr_in result{};
  result.sin_family = AF_INET;
  result.sin_port = htons(port);
  result.sin_addr.s_addr = htonl(address);
  return result;
}

int pollOne(int socket, short events, int milliseconds) {
  pollfd entry{socket, events, 0};
  for (;;) {
    int result = ::poll(&entry, 1, milliseconds);
    if (result >= 0) return result > 0 ? entry.revents : 0;
    if (errno != EINTR) return POLLERR;
  }
}

// Must directly follow the transfer, since it reads errno; a result of 0 or more clears the mark.
long finishTransfer(long result) {
  wouldBlock = result < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  return result;
}

}  // namespace

int socketLibraryUsers() { return users.load(); }

std::optional<uint32_t> parseDottedIPv4(std::string_view text) {
  uint32_t address = 0;
  size_t pos = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (pos >= text.size() || text[pos] != '.') return std::nullopt;
      ++pos;
    }
    size_t start = pos;
    uint32_t value = 0;
    // Stopping after three digits keeps value at 999 or less; a fourth digit then fails the '.'
    // test or the final length test.
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < 3) {
      value = value * 10 + static_cast<uint32_t>(text[pos] - '0');
      ++pos;
    }
    if (pos == start || value > 255) return std::nullopt;
    address = address << 8 | value;
  }
  if (pos != text.size()) return std::nullopt;
  return address;
}

int createTcpSocket() {
  int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (socket >= 0) ++users;
  return socket;
}

void closeTcpSocket(int socket) {
  // A failed creation's -1 was never counted, so it must not lower the count.
  if (socket < 0) return;
  ::close(socket);
  --users;
}

int startConnectTcp(int socket, uint32_t address, uint16_t port) {
  sockaddr_in target = socketAddress(address, port);
  for (;;) {
    if (::connect(socket, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0) return 1;
    if (errno == EINTR) continue;
    return errno == EINPROGRESS ? 0 : -1;
  }
}

int finishConnectTcp(int socket, int milliseconds) {
  int events = pollOne(socket, POLLOUT, milliseconds);
  if (events == 0) return 0;
  int error = 0;
  socklen_t size = sizeof error;
  // Writability shows only that the attempt has ended; SO_ERROR tells whether it succeeded.
  if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) return -1;
  return 1;
}

bool listenTcp(int socket, uint32_t address, uint16_t port, int backlog) {
  int on = 1;
  sockaddr_in local = socketAddress(address, port);
  // The order matters: SO_REUSEADDR affects only a later bind.
  return ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
         ::bind(socket, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
         ::listen(socket, backlog) == 0;
}

// After binding to port 0, this gives the port the system picked.
uint16_t localPortOf(int socket) {
  sockaddr_in local{};
  socklen_t size = sizeof local;
  if (socket < 0 || ::getsockname(socket, reinterpret_cast<sockaddr*>(&local), &size) != 0) return 0;
  return ntohs(local.sin_port);
}

int acceptTcp(int listener) {
  for (;;) {
    // On Linux an accepted socket does not inherit the listener's non-blocking mode, so both flags
    // are given again.
    int socket = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (socket >= 0) {
      ++users;
      return socket;
    }
    if (errno != EINTR) return -1;
  }
}

bool waitReadable(int socket, int milliseconds) {
  return pollOne(socket, POLLIN, milliseconds) != 0;
}

bool waitWritable(int socket, int milliseconds) {
  return pollOne(socket, POLLOUT, milliseconds) != 0;
}

long receiveNow(int socket, void* bytes, uint32_t length) {
  long result;
  do {
    result = ::recv(socket, bytes, length, MSG_DONTWAIT);
  } while (result < 0 && errno == EINTR);
  return finishTransfer(result);
}

long sendNow(int socket, const void* bytes, uint32_t length) {
  long result;
  do {
    result = ::send(socket, bytes, length, MSG_DONTWAIT | MSG_NOSIGNAL);
  } while (result < 0 && errno == EINTR);
  return finishTransfer(result);
}

bool lastCallWouldBlock() { return wouldBlock; }

}  // namespace platform
