// Plays a TMC group log back as if a receiver sent it: one group every
// 100 ms to the TMC listener, from a timer of the thread that starts it (the
// GUI thread). At the end of the file the timer keeps running and reads
// nothing; the replay neither repeats nor reports its end.
#ifndef AMBREL_GPS_FILE_TMC_SOURCE_H_
#define AMBREL_GPS_FILE_TMC_SOURCE_H_

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/utility/timer.h"
#include "gps/ARdsTmcSource.h"

namespace filedriver {
class FileDriver;
}

namespace rdstmc {

class FileTmcSource : public ARdsTmcSource, private utility::ATickEvent {
 public:
  static constexpr uint32_t kPeriod = 100;  // ms per group

  explicit FileTmcSource(const std::u16string& path);
  ~FileTmcSource() override;

  // Stops a running replay, then opens the file and plays it from its
  // beginning. A file that cannot be opened is logged as an error and
  // nothing is started.
  void start() override;
  // Ends the replay and closes the file.
  void stop() override;

 private:
  // Delivers the next whole record, if any.
  void tick() override;

  std::unique_ptr<filedriver::FileDriver> file_;
  std::unique_ptr<utility::Timer> timer_;
  std::u16string path_;
};

}  // namespace rdstmc

#endif  // AMBREL_GPS_FILE_TMC_SOURCE_H_
