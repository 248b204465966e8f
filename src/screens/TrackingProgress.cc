/*
 * Waits for a request in a modal dialog while a timer polls the settled_ callback. run() resets
 * the outcome and start time, and look() records why it closes the dialog before ending it, so a
 * dialog ended in another way still reads kCancelled.
 */
#include "screens/TrackingProgress.h"

#include <utility>

#include "platform/clock.h"
#include "platform_gui/dialogs.h"

namespace korvane {

namespace {

constexpr uint32_t kProgressTitle = 303;
constexpr uint32_t kConnecting = 489;
constexpr uint32_t kLookMilliseconds = 250;

}  // namespace

TrackingProgress::TrackingProgress(ResourceContainer& context, std::function<bool()> settled, uint32_t limit)
    : MessageDialog(context, kCloseOnly, 0), settled_(std::move(settled)), limit_(limit) {
  setTextIds(kProgressTitle, kConnecting);
}

TrackingProgress::~TrackingProgress() = default;

TrackingProgress::End TrackingProgress::run(platform::WindowHandle parent) {
  end_ = End::kCancelled;
  start_ = platform::tickCount();
  // An already settled request returns without showing the dialog.
  if (settled_()) return End::kSettled;
  timer_ = utility::Timer::create();
  timer_->setTickEvent(&look_);
  timer_->start(kLookMilliseconds);
  showModal(parent);
  timer_.reset();
  return end_;
}

void TrackingProgress::look() {
  // Ticks without a window, or after the outcome is fixed, must not end the dialog again.
  if (hostWindow() == platform::kNoWindow || end_ != End::kCancelled) return;
  if (settled_()) {
    end_ = End::kSettled;
  } else if (platform::tickCount() - start_ >= limit_) {
    end_ = End::kTimedOut;
  } else {
    return;
  }
  timer_->stop();
  platform::endDialog(hostWindow(), 0);
}

}  // namespace korvane
