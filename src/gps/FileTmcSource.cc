/*
 * A timer tick reads one group from the open log and hands it to the listener; the file and the
 * timer last from a successful start until stop.
 */
#include "gps/FileTmcSource.h"

#include "foundation/exception.h"
#include "foundation/filedriver/file_driver.h"
#include "foundation/site_log.h"
#include "gps/TmcGroupLog.h"

namespace rdstmc {

FileTmcSource::FileTmcSource(const std::u16string& path) : path_(path) {}

FileTmcSource::~FileTmcSource() { stop(); }

void FileTmcSource::start() {
  stop();
  try {
    auto file = std::make_unique<filedriver::FileDriver>();
    // open runs on the local pointer, so a throw leaves file_ null and no timer.
    file->open(path_, filedriver::kModeRead);
    file_ = std::move(file);
  } catch (const nolt::exception&) {
    NOLT_LOG_CAUGHT("nolt::exception", "Can't find file to replay tmc data from");
    return;
  }
  timer_ = utility::Timer::create();
  timer_->setTickEvent(this);
  timer_->start(kPeriod);
}

void FileTmcSource::stop() {
  timer_.reset();
  file_.reset();
}

void FileTmcSource::tick() {
  if (!file_) return;
  RdsGroup group;
  // The reader lives for this tick, so file_ keeps the place in the log.
  if (!gpstmc::TmcGroupLogReader(*file_).next(group)) return;
  if (tmcListener() != nullptr) tmcListener()->onGroup(&group);
}

}  // namespace rdstmc
