// Helpers of the traffic-message tests: groups written as in broadcast
// logs ("A B C D"), feeding a parser, and a clock on a fixed local time.
#ifndef AMBREL_TESTS_GPS_TMC_SUPPORT_H_
#define AMBREL_TESTS_GPS_TMC_SUPPORT_H_

#include <optional>
#include <vector>

#include "gps/RdsGroup.h"
#include "gps/TmcParser.h"
#include "platform/clock.h"

namespace tmctest {

inline RdsGroup group(uint16_t a, uint16_t b, uint16_t c, uint16_t d) { return RdsGroup{b, c, d, a}; }

// The message `group` completes, if any.
inline std::optional<TmcDecodedMessage> feed(rdstmc::TmcParser& parser, const RdsGroup& g) {
  parser.onGroup(g);
  if (!parser.hasMessage()) return std::nullopt;
  return parser.takeMessage();
}

// Two identical receptions; the message the second completes, if any.
inline std::optional<TmcDecodedMessage> feedTwice(rdstmc::TmcParser& parser, const RdsGroup& g) {
  parser.onGroup(g);
  EXPECT_FALSE(parser.hasMessage());
  return feed(parser, g);
}

// 2024-03-10 21:30:15 plus `seconds` (within the same hour).
inline platform::CalendarTime evening(int seconds = 0) {
  platform::CalendarTime t;
  t.year = 2024;
  t.month = 3;
  t.day = 10;
  t.hour = 21;
  t.minute = 30 + (15 + seconds) / 60;
  t.second = (15 + seconds) % 60;
  t.dayOfWeek = 0;
  return t;
}

using Fields = std::vector<std::pair<int, int>>;

}  // namespace tmctest

#endif  // AMBREL_TESTS_GPS_TMC_SUPPORT_H_
