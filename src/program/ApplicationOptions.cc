/*
 * Turns the words of the command line into one ApplicationOptions value. A word is cut at its
 * first "=" and its value goes, by name, to a reader or a plain comparison. The two readers that
 * can refuse check the whole value before they write a field, so a refused value leaves address,
 * port and window place as they were and adds a line to `refused`. Words are taken in order, a
 * later one overwriting what it sets, but nothing turns the command server on again after a
 * refusal.
 */
#include "program/ApplicationOptions.h"

#include <charconv>
#include <optional>

#include "foundation/decimal_reading.h"
#include "platform/tcp_socket.h"

namespace korvane {
namespace {

// Begins with one empty part, so the result always has a back(): "a::b" gives "a", "" and "b", an
// empty text gives one empty part.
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
  // The port is the last part; two or more colons give at least three parts and so no port.
  const std::optional<int> port = parts.size() <= 2 ? readPort(parts.back()) : std::nullopt;
  const bool addressRead = parts.size() == 1 || platform::parseDottedIPv4(parts[0]).has_value();
  if (!port || !addressRead) {
    options.commandServer = false;
    options.refused.push_back("The option --tcpserver=" + value +
                              " is refused: it takes a port 1-65535 or address:port (an IPv4 address); "
                              "the command server does not run.");
    return;
  }
  // With a port alone the address stays the default, or what an earlier word set.
  if (parts.size() == 2) options.address = parts[0];
  options.port = *port;
}

// Four decimal ints "left,top,width,height", each whole, the size positive
// and within the screen; anything else leaves the whole screen (all zero)
// with one line in `refused`.
void readWindowPosition(const std::string& value, int screenWidth, int screenHeight, ApplicationOptions& options) {
  int fields[4] = {0, 0, 0, 0};
  const char* at = value.data();
  const char* const end = value.data() + value.size();
  bool read = true;
  for (int i = 0; i < 4 && read; ++i) {
    const std::from_chars_result r = std::from_chars(at, end, fields[i]);
    // from_chars skips no blanks and takes no "+", so " 5" fails; "0,0,800,600" passes,
    // "0,0,800,600px" fails at the end test.
    read = r.ec == std::errc() && (i == 3 ? r.ptr == end : r.ptr != end && *r.ptr == ',');
    at = r.ptr + 1;
  }
  const int width = fields[2], height = fields[3];
  // The size alone is bounded; left and top may be negative.
  if (read && width > 0 && height > 0 && width <= screenWidth && height <= screenHeight) {
    options.left = fields[0];
    options.top = fields[1];
    options.width = width;
    options.height = height;
    return;
  }
  options.refused.push_back("The option window_position=" + value +
                            " is refused: it takes left,top,width,height, four whole numbers with a width 1-" +
                            std::to_string(screenWidth) + " and a height 1-" + std::to_string(screenHeight) +
                            "; the whole screen is used.");
}

}  // namespace

ApplicationOptions readApplicationOptions(const std::vector<std::string>& words, int screenWidth,
                                          int screenHeight) {
  ApplicationOptions options;
  for (const std::string& word : words) {
    const size_t equals = word.find('=');
    const std::string name = word.substr(0, equals);
    std::string value = equals == std::string::npos ? "" : word.substr(equals + 1);
    while (!value.empty() && value.back() == ' ') value.pop_back();
    if (name == "window_border") {
      options.framed = value == "yes";
    } else if (name == "window_position") {
      readWindowPosition(value, screenWidth, screenHeight, options);
    } else if (name == "tcpserver") {
      readCommandServer(value, options);
    }
  }
  return options;
}

}  // namespace korvane
