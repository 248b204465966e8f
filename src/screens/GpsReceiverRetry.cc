// A receiver that falls silent while the driver navigates is opened again
// by the controller itself: the time-out closes it (the hub goes off), a
// short timer later it is opened anew, and every later time-out or failed
// opening starts the next attempt, until data flows again or navigation
// ends. Guidance goes on with the next fix; no dialog covers the screen.
// The log says when the retries start and when data flows again, not at
// every attempt.
#include <mutex>

#include "app/AKorvaneApplication.h"
#include "app/ResourceContainer.h"
#include "foundation/logger.h"
#include "foundation/site_log.h"
#include "platform/window.h"
#include "screens/GpsTmcGui.h"

namespace korvane {
namespace {

constexpr char16_t kRetryClass[] = u"ambrel_gps_retry";
constexpr uint32_t kRetryTimer = 1;
constexpr int kNavigating = 2;

intptr_t retryProcedure(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == platform::kWmCreate) {
    platform::setWindowUserData(window, lParam);
    return 0;
  }
  auto* owner = reinterpret_cast<GpsTmcGui*>(platform::windowUserData(window));
  if (owner != nullptr && message == platform::kWmTimer && wParam == kRetryTimer) {
    platform::killTimer(window, kRetryTimer);
    owner->retryReceiver();
    return 0;
  }
  return platform::defaultWindowProcedure(window, message, wParam, lParam);
}

bool retryClassRegistered() {
  static std::once_flag once;
  static bool registered = false;
  std::call_once(once, [] { registered = platform::registerClass(kRetryClass, &retryProcedure); });
  return registered;
}

}  // namespace

bool GpsTmcGui::isNavigating() const { return context_.application()->navigationMode() == kNavigating; }

void GpsTmcGui::scheduleReceiverRetry() {
  if (retryWindow_ == platform::kNoWindow && retryClassRegistered()) {
    platform::CreateParameters parameters;
    parameters.className = kRetryClass;
    parameters.style = platform::kWsDisabled;
    parameters.creationParameter = this;
    retryWindow_ = platform::createWindow(parameters);
  }
  if (retryWindow_ == platform::kNoWindow) return;
  retrying_ = true;
  platform::setTimer(retryWindow_, kRetryTimer, kReceiverRetryDelay);
}

void GpsTmcGui::retryReceiver() {
  if (!liveWanted_ || !isNavigating() || hub_->state() != gpstmc::AGpsTmc::kOff) {
    retrying_ = false;
    return;
  }
  hub_->setMode(gpstmc::AGpsTmc::kLive, u"");
}

void GpsTmcGui::endReceiverRetry() {
  if (!retrying_) return;
  retrying_ = false;
  logWarning(Logger::instance(), false, u"The GPS receiver sends data again.");
}

void GpsTmcGui::destroyRetryWindow() {
  if (retryWindow_ == platform::kNoWindow) return;
  platform::setWindowUserData(retryWindow_, 0);
  platform::destroyWindow(retryWindow_);
  retryWindow_ = platform::kNoWindow;
}

}  // namespace korvane
