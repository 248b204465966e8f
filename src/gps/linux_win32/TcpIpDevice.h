// A TCP socket: a client connection, or a server that listens and takes
// one connection. Transfers wait in 100 ms polls without the state lock, so
// close from another thread ends a read that waits for data.
#ifndef AMBREL_GPS_LINUX_WIN32_TCP_IP_DEVICE_H_
#define AMBREL_GPS_LINUX_WIN32_TCP_IP_DEVICE_H_

#include <cstdint>
#include <functional>
#include <string>

#include "gps/linux_win32/Device.h"

namespace device {

struct TcpSettings {
  // A dotted IPv4 address (decimal: "010.000.000.001" is 10.0.0.1) or a
  // host name.
  std::string host;
  uint16_t port = 0;
};

class ATcpIpDevice : public ADevice {
 public:
  int deviceType() override { return kTypeTcp; }
  // Listens on the dotted local address and port with a backlog of 1.
  virtual bool listen(uint16_t port, const std::string& localAddress) = 0;
  virtual bool isListening() = 0;
  virtual void stopListening() = 0;
  // Waits up to `timeout` ms for a connection and makes it the connected
  // socket.
  virtual bool accept(uint32_t timeout) = 0;
};

class TcpIpDevice : public ATcpIpDevice {
 public:
  TcpIpDevice() = default;
  ~TcpIpDevice() override;

  // Connects (closing a connection held before); false when the host does
  // not resolve (a name within 10 s) or the connection fails.
  bool open(const TcpSettings& settings);
  // As open, giving up (false) once `giveUp` answers true; it is asked
  // every 50 ms while a name is looked up, before connecting and between the
  // 100 ms polls of the connection.
  bool open(const TcpSettings& settings, const std::function<bool()>& giveUp);
  bool isOpen() override;
  void close() override;
  // Waits until data comes, the peer closes or the connection is closed
  // here; the count read, 0 in the last two cases. The timeout is not used.
  uint32_t read(void* bytes, uint32_t length, uint32_t timeout) override;
  // Waits until the socket takes some bytes; the count, 0 on failure.
  uint32_t write(const void* bytes, uint32_t length, uint32_t timeout) override;
  // Never waits: the count of bytes ready, 0 when none is, -1 when the peer
  // closed, the receive failed or there is no connection.
  long readAvailable(void* bytes, uint32_t length);

  bool listen(uint16_t port, const std::string& localAddress) override;
  bool isListening() override;
  void stopListening() override;
  bool accept(uint32_t timeout) override;

  // The port the listening socket is bound to; 0 when not listening.
  uint16_t localPort();

 protected:
  long readNow(void* bytes, uint32_t length) override { return readAvailable(bytes, length); }

 private:
  enum class Transfer { kReceive, kSend };
  // The read and write loop: tries now, then polls 100 ms at a time without
  // the state lock until done or the connection changes.
  uint32_t transfer(Transfer kind, void* bytes, uint32_t length);
  void closeConnection();

  int socket_ = -1;
  // Counts connections, so a loop that slept sees one closed meanwhile.
  uint64_t connection_ = 0;
  int listener_ = -1;
};

}  // namespace device

#endif  // AMBREL_GPS_LINUX_WIN32_TCP_IP_DEVICE_H_
