// Rate-limits the fixes a reader thread sends to the GUI thread: the first
// fix goes at once, later ones are merged into a pending fix that is posted
// at the first pass 750 ms or more after the previous post, with or without
// a new fix, so every fix reaches the GUI thread about once a second at
// most and none waits for a later one. Passes without a fix count the
// silence from the last fix and post a timeout every 20 s of it. Ticks come
// from the clock hook; 0 in a tick field means "never", and differences are
// unsigned, so the wrapping tick count is handled.
#ifndef AMBREL_GPS_GPS_POSTER_H_
#define AMBREL_GPS_GPS_POSTER_H_

#include <cstdint>

#include "gps_core/GpsFixRecord.h"
#include "platform/window.h"

class GpsPoster {
 public:
  // Below a second, so that a 1 Hz receiver's fixes, late by up to a
  // quarter of a second, go one by one.
  static constexpr uint32_t kPostInterval = 750;
  static constexpr uint32_t kSilenceInterval = 20000;

  explicit GpsPoster(platform::WindowHandle window);

  // One reader pass: `fix` is its fix, or null when the pass decoded none.
  void feed(const GpsFixRecord* fix);
  // Posts the fix at once or merges it into the pending fix (see above).
  void post(const GpsFixRecord& fix);

 private:
  // Posts the pending fix when the interval since the last post has passed.
  void postPendingWhenDue(uint32_t now);

  platform::WindowHandle window_;
  GpsFixRecord pending_;
  bool hasPending_ = false;
  uint32_t lastDataTick_ = 0;
  uint32_t lastPostTick_ = 0;
};

#endif  // AMBREL_GPS_GPS_POSTER_H_
