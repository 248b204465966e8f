// Helpers of the source, tuner and replay tests: the log as lines, a GPS
// sink and a TMC listener that record what they hear, and a queue pump.
#ifndef AMBREL_TESTS_GPS_SOURCE_SUPPORT_H_
#define AMBREL_TESTS_GPS_SOURCE_SUPPORT_H_

#include <string>
#include <vector>

#include "foundation/logger.h"
#include "gps/ComSource.h"
#include "gps_core/GpsFixRecord.h"
#include "platform/text_codec.h"
#include "platform/window.h"
#include "support/test_support.h"

namespace gpstest {

// Sends the process log to a file of the test's own while alive.
class LogCapture {
 public:
  LogCapture() { Logger::instance().openFile(platform::utf8ToUtf16(dir_.file("log.txt"))); }
  ~LogCapture() { Logger::instance().useStandardError(); }
  // Each line as its tag, a blank and its text (the time left out).
  std::vector<std::string> lines() const {
    std::vector<std::string> lines;
    std::string all = testsupport::readFile(dir_.file("log.txt"));
    for (size_t pos = 0; pos < all.size();) {
      size_t end = all.find('\n', pos);
      if (end == std::string::npos) end = all.size();
      lines.push_back(all.substr(pos, 4) + all.substr(pos + 24, end - pos - 24));
      pos = end + 1;
    }
    return lines;
  }
  bool has(const std::string& line) const { return count(line) > 0; }
  int count(const std::string& line) const {
    int n = 0;
    for (const std::string& l : lines()) n += l == line ? 1 : 0;
    return n;
  }

 private:
  testsupport::TempDir dir_;
};

class RecordingSink : public gpstmc::ComSource::AGpsEvent {
 public:
  void onGpsData(const GpsFixRecord* fix) override { fixes.push_back(*fix); }
  void onCantConnect() override { ++cantConnect; }
  void onTimeout() override { ++timeouts; }
  std::vector<GpsFixRecord> fixes;
  int cantConnect = 0;
  int timeouts = 0;
};

class RecordingListener : public rdstmc::ARdsTmcSource::ATmcEvent {
 public:
  void onGroup(const RdsGroup* group) override { groups.push_back(*group); }
  std::vector<RdsGroup> groups;
};

// Dispatches every message queued for the calling thread.
inline void pump() {
  platform::Message m;
  while (platform::peekMessage(m)) platform::dispatchMessage(m);
}

}  // namespace gpstest

#endif  // AMBREL_TESTS_GPS_SOURCE_SUPPORT_H_
