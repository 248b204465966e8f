/*
 * Ties a C++ source object to a hidden window, so that messages queued for the window reach the
 * object's windowProc. The constructor passes itself as the creation parameter, classProcedure
 * keeps that pointer in the window's user data and looks it up for later messages, and the
 * destructor cuts the link first. The on... methods forward to whichever sink or listener is set
 * at that moment.
 */
#include "gps/ComSource.h"

#include <mutex>

#include "foundation/logger.h"
#include "gps/SourceMessages.h"

namespace gpstmc {
namespace {

// Registers the class once per process; answers whether it is registered.
bool classRegistered(platform::WindowProcedure procedure) {
  static std::once_flag once;
  static bool registered = false;
  std::call_once(once, [procedure] {
    registered = platform::registerClass(ComSource::kWindowClass, procedure);
    if (!registered) {
      logError(Logger::instance(), true, u"register combinedsrc_wnd_cls window class failed");
    }
  });
  return registered;
}

}  // namespace

void ComSource::AGpsEvent::onGpsData(const GpsFixRecord*) {}
void ComSource::AGpsEvent::onCantConnect() {}
void ComSource::AGpsEvent::onTimeout() {}

ComSource::ComSource(const SourceSettings& settings) : settings_(settings) {
  // The copied settings may carry a handle from elsewhere; clearing it lets the destructor skip a
  // window this object never created.
  settings_.window = platform::kNoWindow;
  if (!classRegistered(&ComSource::classProcedure)) return;
  platform::CreateParameters parameters;
  parameters.className = kWindowClass;
  parameters.style = platform::kWsDisabled;
  parameters.creationParameter = this;
  settings_.window = platform::createWindow(parameters);
  if (settings_.window == platform::kNoWindow) {
    logError(Logger::instance(), false, u"create combinedsrc_wnd_cls window failed");
  }
}

ComSource::~ComSource() {
  if (settings_.window == platform::kNoWindow) return;
  // The derived part is already gone here, so messages sent during destruction must no longer find
  // the object and call its pure virtual windowProc. Queued payloads are discarded while the
  // handle still exists.
  platform::setWindowUserData(settings_.window, 0);
  discardQueuedPayloads(settings_.window);
  platform::destroyWindow(settings_.window);
}

intptr_t ComSource::classProcedure(platform::WindowHandle window, uint32_t message,
                                   uintptr_t wParam, intptr_t lParam) {
  if (message == platform::kWmCreate) {
    platform::setWindowUserData(window, lParam);
    return 0;
  }
  auto* source = reinterpret_cast<ComSource*>(platform::windowUserData(window));
  // Before creation has stored the pointer, and after the destructor has cleared it, messages take
  // the default path.
  if (source != nullptr && message != platform::kWmDestroy) {
    return source->windowProc(window, message, wParam, lParam);
  }
  return platform::defaultWindowProcedure(window, message, wParam, lParam);
}

void ComSource::onRdsGroup(const RdsGroup* group) {
  if (tmcListener() != nullptr) tmcListener()->onGroup(group);
}

void ComSource::onGpsData(const GpsFixRecord* fix) {
  if (sink_ != nullptr) sink_->onGpsData(fix);
}

void ComSource::onCantConnect() {
  if (sink_ != nullptr) sink_->onCantConnect();
}

void ComSource::onTimeout() {
  if (sink_ != nullptr) sink_->onTimeout();
}

}  // namespace gpstmc
