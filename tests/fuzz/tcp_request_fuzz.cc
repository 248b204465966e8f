// Bytes a client of the command server sends: the request read as they
// arrive (every prefix that ends a read), and a request text taken as the
// destination command.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/DestinationCommand.h"
#include "gps/TcpIpServer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view received(reinterpret_cast<const char*>(data), size);
  for (std::size_t length = 0; length <= received.size(); length += 1 + length / 8) {
    tcp_ip::RequestReading reading = tcp_ip::readRequestText(received.substr(0, length));
    tcp_ip::printableForLog(reading.text);
    if (reading.kind == tcp_ip::RequestReading::kText) korvane::parseDestinationCommand(reading.text);
  }
  korvane::parseDestinationCommand(received);
  return 0;
}
