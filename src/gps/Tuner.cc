/*
 * Reduces decoded tuner records to their RDS groups and hands each to an optional log and an
 * optional window.
 */
#include "gps/Tuner.h"

#include "gps/SourceMessages.h"
#include "gps/TmcGroupLog.h"

namespace gpstmc {

ATuner::ATuner(platform::WindowHandle window, const std::u16string& logPath) : window_(window) {
  if (!logPath.empty()) log_ = TmcGroupLogWriter::create(logPath);
}

// Defined here because the header only forward-declares TmcGroupLogWriter, and the unique_ptr
// needs the complete type to delete it.
ATuner::~ATuner() = default;

void ATuner::emitGroup(const RdsGroup* group) {
  if (log_) log_->write(*group);
  if (window_ != platform::kNoWindow) postRdsGroup(window_, *group);
}

OpenTmcTuner::OpenTmcTuner(protocol::ProtocolsDecoder*, platform::WindowHandle window, int,
                           const std::u16string& logPath)
    : ATuner(window, logPath) {}

void OpenTmcTuner::onDecoded(const TunerRecord* record) {
  if (record->kind == TunerRecord::kGroup) emitGroup(&record->group);
}

}  // namespace gpstmc
