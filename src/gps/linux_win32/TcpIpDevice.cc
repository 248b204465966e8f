/*
 * Connects to a TCP server or takes a connection from a listening socket, and moves bytes over
 * whichever connection is held. The connection and the listener are separate sockets under one
 * state lock, so taking a connection does not end the listening. Reading and writing share one
 * loop that tries first and lets go of the lock while it waits; a connection count tells that loop
 * whether its connection is still the one it began with. The lock must be recursive, because
 * listening again stops the old listener through a method that takes the lock too.
 */
#include "gps/linux_win32/TcpIpDevice.h"

#include <algorithm>

#include "foundation/synchronization/thread.h"
#include "platform/clock.h"
#include "platform/name_lookup.h"
#include "platform/tcp_socket.h"

namespace device {
namespace {

constexpr int kPollMilliseconds = 100;
// A name server that has not answered by then will not: two of the
// resolver's own tries.
constexpr int kNameLookupMilliseconds = 10000;
constexpr uint32_t kLongestAcceptSleep = 1000;

}  // namespace

using synchronization::MutexHold;

TcpIpDevice::~TcpIpDevice() {
  stopListening();
  close();
}

bool TcpIpDevice::open(const TcpSettings& settings) { return open(settings, [] { return false; }); }

// Holds the state lock from the lookup to the end of the connecting, so isOpen, close and the
// transfers of other threads wait until it returns. `giveUp` runs under that lock.
bool TcpIpDevice::open(const TcpSettings& settings, const std::function<bool()>& giveUp) {
  MutexHold hold(stateLock_);
  closeConnection();
  int socket = platform::createTcpSocket();
  if (socket < 0) return false;
  std::optional<uint32_t> address = platform::resolveIPv4(settings.host, giveUp, kNameLookupMilliseconds);
  // The state is 0 while connecting, negative on failure and positive once connected. A missing
  // address or a `giveUp` becomes -1, so these cases also reach the closing of the new socket
  // below.
  int state = address && !giveUp() ? platform::startConnectTcp(socket, *address, settings.port) : -1;
  while (state == 0) state = giveUp() ? -1 : platform::finishConnectTcp(socket, kPollMilliseconds);
  if (state < 0) {
    platform::closeTcpSocket(socket);
    return false;
  }
  socket_ = socket;
  ++connection_;
  return true;
}

bool TcpIpDevice::isOpen() {
  MutexHold hold(stateLock_);
  return socket_ >= 0;
}

void TcpIpDevice::close() {
  MutexHold hold(stateLock_);
  closeConnection();
}

void TcpIpDevice::closeConnection() {
  if (socket_ < 0) return;
  platform::closeTcpSocket(socket_);
  socket_ = -1;
  // Closing counts as well as opening: when connection 1 is closed and replaced, the count goes to
  // 2 and then 3.
  ++connection_;
}

uint32_t TcpIpDevice::read(void* bytes, uint32_t length, uint32_t) {
  return transfer(Transfer::kReceive, bytes, length);
}

uint32_t TcpIpDevice::write(const void* bytes, uint32_t length, uint32_t) {
  return transfer(Transfer::kSend, const_cast<void*>(bytes), length);
}

long TcpIpDevice::readAvailable(void* bytes, uint32_t length) {
  MutexHold hold(stateLock_);
  if (socket_ < 0) return -1;
  if (length == 0) return 0;
  long count = platform::receiveNow(socket_, bytes, length);
  if (count > 0) return count;
  // A count of 0 means that the peer closed and becomes -1; a receive that would have blocked
  // becomes 0.
  return count < 0 && platform::lastCallWouldBlock() ? 0 : -1;
}

uint32_t TcpIpDevice::transfer(Transfer kind, void* bytes, uint32_t length) {
  MutexHold hold(stateLock_);
  if (socket_ < 0 || length == 0) return 0;
  // The system may give a closed socket's number to the next connection, so the number alone would
  // not show the change.
  const uint64_t connection = connection_;
  for (;;) {
    long count = kind == Transfer::kReceive ? platform::receiveNow(socket_, bytes, length)
                                            : platform::sendNow(socket_, bytes, length);
    if (count >= 0) return static_cast<uint32_t>(count);
    if (!platform::lastCallWouldBlock()) return 0;
    int socket = socket_;
    // Waits without the state lock, so close can run between the polls. The
    // socket is only polled, and a connection closed meanwhile is noticed
    // below before it is used again.
    stateLock_.unlock();
    if (kind == Transfer::kReceive) {
      platform::waitReadable(socket, kPollMilliseconds);
    } else {
      platform::waitWritable(socket, kPollMilliseconds);
    }
    stateLock_.lock();
    if (socket_ < 0 || connection_ != connection) return 0;
  }
}

bool TcpIpDevice::listen(uint16_t port, const std::string& localAddress) {
  MutexHold hold(stateLock_);
  stopListening();
  std::optional<uint32_t> address = platform::parseDottedIPv4(localAddress);
  if (!address) return false;
  int socket = platform::createTcpSocket();
  if (socket < 0) return false;
  if (!platform::listenTcp(socket, *address, port, 1)) {
    platform::closeTcpSocket(socket);
    return false;
  }
  listener_ = socket;
  return true;
}

bool TcpIpDevice::isListening() {
  MutexHold hold(stateLock_);
  return listener_ >= 0;
}

void TcpIpDevice::stopListening() {
  MutexHold hold(stateLock_);
  if (listener_ < 0) return;
  platform::closeTcpSocket(listener_);
  listener_ = -1;
}

uint16_t TcpIpDevice::localPort() {
  MutexHold hold(stateLock_);
  return platform::localPortOf(listener_);
}

bool TcpIpDevice::accept(uint32_t timeout) {
  MutexHold hold(stateLock_);
  const uint32_t start = platform::tickCount();
  for (;;) {
    // Asked again after each sleep, since stopListening can run while the lock is free.
    if (listener_ < 0) return false;
    int socket = platform::acceptTcp(listener_);
    if (socket >= 0) {
      closeConnection();
      socket_ = socket;
      ++connection_;
      return true;
    }
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    uint32_t elapsed = platform::tickCount() - start;
    if (elapsed >= timeout) return false;
    stateLock_.unlock();
    // A timeout of 2500 ms sleeps about 1000, 1000 and 500 ms with a try after each; a timeout of
    // 0 tries once and never gets here.
    synchronization::sleep(std::min(kLongestAcceptSleep, timeout - elapsed));
    stateLock_.lock();
  }
}

}  // namespace device
