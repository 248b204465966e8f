/*
 * Owns the thread that reads the serial port and turns the messages it posts into the source's
 * events. The thread is given a pointer to the source's own settings, so the destructor stops it
 * before they go.
 */
#include "gps/GenericComSource.h"

#include "gps/ComSourceThread.h"
#include "gps/SourceMessages.h"
#include "gps_core/GpsFixRecord.h"

namespace gpstmc {

namespace {
constexpr int kNormalPriority = 3;
}

GenericComSource::GenericComSource(const SourceSettings& settings) : ComSource(settings) {}

GenericComSource::~GenericComSource() { stop(); }

void GenericComSource::start() {
  if (thread_) return;
  thread_ = std::make_unique<ComSourceThread>(&settings_);
  thread_->start(kNormalPriority);
}

void GenericComSource::stop() {
  if (!thread_) return;
  // The wait has no limit, so the reader has ended before its object is deleted and a later start
  // can create a new one.
  thread_->stop(synchronization::Thread::kWaitForever);
  thread_.reset();  // joins the thread
}

intptr_t GenericComSource::windowProc(platform::WindowHandle window, uint32_t message,
                                      uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case kWmRdsGroup: {
      RdsGroup group = takeRdsGroup(lParam);
      onRdsGroup(&group);
      return 0;
    }
    case kWmGpsFix: {
      GpsFixRecord fix = takeGpsFix(lParam);
      platform::Message queued;
      // Fixes that piled up while the GUI thread was busy are merged in queue order and raise one
      // event.
      while (platform::peekMessage(queued, window, kWmGpsFix, kWmGpsFix)) {
        gpsFixMerge(fix, takeGpsFix(queued.lParam));
      }
      onGpsData(&fix);
      return 0;
    }
    case kWmGpsTimeout:
      onTimeout();
      return 0;
    case kWmCantConnect:
      onCantConnect();
      return 0;
    default:
      return platform::defaultWindowProcedure(window, message, wParam, lParam);
  }
}

}  // namespace gpstmc
