/*
 * Turns one received text into a DestinationCommand. The text is cut at its first "=" and the
 * value at its first ";", both halves go through plainDecimal, and only two numbers in range
 * become a point. Each other outcome leaves through logged, which writes the warning and returns
 * the kind with a zero point.
 */
#include "app/DestinationCommand.h"

#include <cmath>
#include <optional>
#include <string>

#include "foundation/c_number_scan.h"
#include "foundation/logger.h"
#include "gps/TcpIpServer.h"

namespace korvane {
namespace {

// 60 * 60 * 1000. At 180 degrees the product is 648000000, which still fits a 32-bit int.
constexpr double kMasPerDegree = 3600000.0;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// ` *[+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+) *` as a whole, read correctly rounded.
std::optional<double> plainDecimal(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  size_t start = pos;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
  size_t intDigits = 0;
  while (pos < text.size() && isDigit(text[pos])) ++pos, ++intDigits;
  size_t fracDigits = 0;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    while (pos < text.size() && isDigit(text[pos])) ++pos, ++fracDigits;
  }
  // At least one digit is needed on either side of the point: "5." and ".5" pass, while "", "+"
  // and "." do not.
  if (intDigits == 0 && fracDigits == 0) return std::nullopt;
  size_t end = pos;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  // Only blanks may follow the number, so "1e3", "4 5" or a second ";" is refused here.
  if (pos != text.size()) return std::nullopt;
  std::string_view number = text.substr(start, end - start);
  size_t read = 0;
  double value = 0;
  if (!nolt::scanDouble(number, read, value) || read != number.size()) return std::nullopt;
  return value;
}

DestinationCommand logged(DestinationCommand::Kind kind, std::string_view text, LogLimit* log) {
  const char* line =
      kind == DestinationCommand::kIgnored ? "applyCommand - command ignored" : "applyCommand - destination refused";
  // Without a limit each warning is written. The limit is given the fixed wording, not the
  // received text.
  if (log == nullptr || log->admit(line)) {
    logWarning(Logger::instance(), false, u"%hs: '%hs'", line, tcp_ip::printableForLog(text).c_str());
  }
  return {kind, {0, 0}};
}

}  // namespace

DestinationCommand parseDestinationCommand(std::string_view text, LogLimit* log) {
  size_t equals = text.find('=');
  // The name is compared with its blanks, so "destination =1;2" is ignored, not refused.
  if (equals == std::string_view::npos || text.substr(0, equals) != "destination") {
    return logged(DestinationCommand::kIgnored, text, log);
  }
  std::string_view value = text.substr(equals + 1);
  size_t semicolon = value.find(';');
  if (semicolon == std::string_view::npos) return logged(DestinationCommand::kRefused, text, log);
  std::optional<double> latitude = plainDecimal(value.substr(0, semicolon));
  std::optional<double> longitude = plainDecimal(value.substr(semicolon + 1));
  // Checked before the casts below, so that the products stay within int.
  if (!latitude || !longitude || std::fabs(*latitude) > 90 || std::fabs(*longitude) > 180) {
    return logged(DestinationCommand::kRefused, text, log);
  }
  DestinationCommand command;
  command.kind = DestinationCommand::kDestination;
  // Latitude comes first in the text but goes into y: "destination=48.5;-9.25" gives x = -33300000
  // and y = 174600000.
  command.point.x = static_cast<int>(*longitude * kMasPerDegree);
  command.point.y = static_cast<int>(*latitude * kMasPerDegree);
  return command;
}

}  // namespace korvane
