#include "program/ApplicationOptions.h"

#include <cstdio>
#include <optional>

#include "foundation/decimal_reading.h"
#include "platform/tcp_socket.h"

namespace korvane {
namespace {

std::vector<std::string> splitAt(const std::string& text, char separator) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == separator) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

// A port 1-65535 in decimal digits only.
std::optional<int> readPort(const std::string& text) {
  return nolt::readDecimal<int>(text, {.mostDigits = 5, .least = 1, .most = 65535});
}

// A value that names no port (or no dotted address) is refused whole: the
// server does not run, rather than listening where nobody expects it.
void readCommandServer(const std::string& value, ApplicationOptions& options) {
  const std::vector<std::string> parts = splitAt(value, ':');
  const std::optional<int> port = parts.size() <= 2 ? readPort(parts.back()) : std::nullopt;
  const bool addressRead = parts.size() == 1 || platform::parseDottedIPv4(parts[0]).has_value();
  if (!port || !addressRead) {
    options.commandServer = false;
    options.refused.push_back("The option --tcpserver=" + value +
                              " is refused: it takes a port 1-65535 or address:port (an IPv4 address); "
                              "the command server does not run.");
    return;
  }
  if (parts.size() == 2) options.address = parts[0];
  options.port = *port;
}

}  // namespace

ApplicationOptions readApplicationOptions(const std::vector<std::string>& words) {
  ApplicationOptions options;
  for (const std::string& word : words) {
    const size_t equals = word.find('=');
    const std::string name = word.substr(0, equals);
    std::string value = equals == std::string::npos ? "" : word.substr(equals + 1);
    while (!value.empty() && value.back() == ' ') value.pop_back();
    if (name == "window_border") {
      options.framed = value == "yes";
    } else if (name == "window_position") {
      int l = 0, t = 0, w = 0, h = 0;
      if (std::sscanf(value.c_str(), "%d,%d,%d,%d", &l, &t, &w, &h) == 4) {
        options.left = l;
        options.top = t;
        options.width = w;
        options.height = h;
      } else {
        options.left = options.top = options.width = options.height = 0;
      }
    } else if (name == "tcpserver") {
      readCommandServer(value, options);
    }
  }
  return options;
}

}  // namespace korvane
