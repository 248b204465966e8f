/*
 * Turns reader passes into posted fixes and timeouts, with pending_ collecting the fixes that come
 * too early to be posted on their own.
 */
#include "gps/GpsPoster.h"

#include "gps/SourceMessages.h"
#include "platform/clock.h"

GpsPoster::GpsPoster(platform::WindowHandle window) : window_(window), pending_(clearedGpsFix()) {}

void GpsPoster::feed(const GpsFixRecord* fix) {
  uint32_t now = platform::tickCount();
  if (fix != nullptr) {
    post(*fix);
    lastDataTick_ = now;
    return;
  }
  postPendingWhenDue(now);
  if (lastDataTick_ == 0) {
    // This also follows a timeout, which sets the tick back to 0, so the next silent pass begins a
    // new count.
    lastDataTick_ = now;
  } else if (now - lastDataTick_ >= kSilenceInterval) {
    platform::postMessage(window_, gpstmc::kWmGpsTimeout, 0, 0);
    lastDataTick_ = 0;
  }
}

void GpsPoster::post(const GpsFixRecord& fix) {
  uint32_t now = platform::tickCount();
  if (lastPostTick_ == 0) {
    gpstmc::postGpsFix(window_, fix);
    lastPostTick_ = now;
    return;
  }
  // Merged before the check, so a post that is due includes this fix.
  gpsFixMerge(pending_, fix);
  hasPending_ = true;
  postPendingWhenDue(now);
}

void GpsPoster::postPendingWhenDue(uint32_t now) {
  if (!hasPending_ || now - lastPostTick_ < kPostInterval) return;
  gpstmc::postGpsFix(window_, pending_);
  lastPostTick_ = now;
  gpsFixClear(pending_);
  hasPending_ = false;
}
