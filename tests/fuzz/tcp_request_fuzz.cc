// Bytes a client of the command server sends: the request read as they
// arrive (every prefix that ends a read) by a server on the default address
// and port, and a request text taken as the destination command.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/CommandServer.h"
#include "app/DestinationCommand.h"
#include "gps/TcpIpServer.h"
#include "platform/tcp_socket.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::uint32_t listenAddress = *platform::parseDottedIPv4(korvane::kDefaultCommandAddress);
  std::string_view received(reinterpret_cast<const char*>(data), size);
  for (std::size_t length = 0; length <= received.size(); length += 1 + length / 8) {
    tcp_ip::RequestReading reading = tcp_ip::readRequestText(received.substr(0, length), listenAddress, korvane::kDefaultCommandPort);
    tcp_ip::printableForLog(reading.text);
    if (reading.kind == tcp_ip::RequestReading::kText) korvane::parseDestinationCommand(reading.text);
  }
  korvane::parseDestinationCommand(received);
  return 0;
}
