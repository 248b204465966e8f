/*
 * Builds a log line by appending to the caller's string, with the stamp put together digit by
 * digit and so free of any locale; the standard error warning passes the current local time
 * through the same formatter.
 */
#include "platform/log_line.h"

#include <cstdio>

#include "platform/text_codec.h"

namespace platform {
namespace {

// Keeps the last two decimal digits of a value that must not be negative: 7 gives "07".
void appendTwoDigits(std::string& out, int value) {
  out.push_back(static_cast<char>('0' + (value / 10) % 10));
  out.push_back(static_cast<char>('0' + value % 10));
}

}  // namespace

void formatLogLine(const char* tag, const CalendarTime& time, std::u16string_view text, std::string& out) {
  out.append(tag);
  out.push_back(' ');
  int year = time.year;
  out.push_back(static_cast<char>('0' + (year / 1000) % 10));
  out.push_back(static_cast<char>('0' + (year / 100) % 10));
  appendTwoDigits(out, year % 100);
  out.push_back('/');
  appendTwoDigits(out, time.month);
  out.push_back('/');
  appendTwoDigits(out, time.day);
  out.push_back(' ');
  appendTwoDigits(out, time.hour);
  out.push_back(':');
  appendTwoDigits(out, time.minute);
  out.push_back(':');
  appendTwoDigits(out, time.second);
  out.push_back(' ');
  bool cut = text.size() >= kLogTextLimit;
  if (cut) text = text.substr(0, kLogTextLimit);
  appendUtf16AsUtf8(text, out);
  if (cut) out.append("...");
  // A cut text now ends in "...", so it needs a line feed whatever it held; the empty test has to
  // precede back().
  if (cut || text.empty() || text.back() != u'\n') out.push_back('\n');
}


void warnOnStandardError(std::u16string_view text) {
  std::string line;
  formatLogLine("WRN", localTime(), text, line);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace platform
