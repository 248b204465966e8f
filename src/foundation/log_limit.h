// A limit on the warnings that outside input can cause, so that a flood of
// bad requests cannot grow the log without end.
//
// The rule, per kind of line: a kind's minute begins with its first line,
// which is always written; of the lines of that kind within the minute
// (60000 ms on the platform clock) the first kLinesPerMinute are written and
// the rest only counted. When the minute is over, one line gives the count
// of those left out, if any, and the kind's next line begins a new minute.
// The count line is written at the first admit or endMinutes call after
// the minute; the owner calls endMinutes often enough for it to come soon.
#ifndef AMBREL_FOUNDATION_LOG_LIMIT_H_
#define AMBREL_FOUNDATION_LOG_LIMIT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class LogLimit {
 public:
  static constexpr uint32_t kMinute = 60000;
  static constexpr int kLinesPerMinute = 10;

  // True when a line of `kind` may be written now, which counts it; false
  // when it is left out. `kind` names the line in the count line, as its
  // text without the parts that vary ("TcpIpServer::readRequest - request
  // dropped: no GET line").
  bool admit(std::string_view kind);
  // Ends every minute that is over, writing its count line.
  void endMinutes();

 private:
  struct Kind {
    std::string name;
    uint32_t since = 0;
    int written = 0;
    int leftOut = 0;
  };

  // Ends the minute of `kind` when it is over.
  static void endMinute(Kind& kind, uint32_t now);

  // The kinds seen: the fixed set of their callers' lines.
  std::vector<Kind> kinds_;
};

#endif  // AMBREL_FOUNDATION_LOG_LIMIT_H_
