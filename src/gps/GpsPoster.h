// Rate-limits the fixes a reader thread sends to the GUI thread: the first
// fix goes at once, later ones are merged into a pending fix that travels
// with the first fix arriving 1000 ms or more after the previous post (no
// timer: a pending fix waits for a later fix). Passes without a fix count
// the silence and post a timeout every 20 s of it. Ticks come from the clock
// hook; 0 in a tick field means "never", and differences are unsigned, so
// the wrapping tick count is handled.
#ifndef AMBREL_GPS_GPS_POSTER_H_
#define AMBREL_GPS_GPS_POSTER_H_

#include <cstdint>

#include "gps_core/GpsFixRecord.h"
#include "platform/window.h"

class GpsPoster {
 public:
  static constexpr uint32_t kPostInterval = 1000;
  static constexpr uint32_t kSilenceInterval = 20000;

  explicit GpsPoster(platform::WindowHandle window);

  // One reader pass: `fix` is its fix, or null when the pass decoded none.
  void feed(const GpsFixRecord* fix);
  // Posts the fix at once or merges it into the pending fix (see above).
  void post(const GpsFixRecord& fix);

 private:
  platform::WindowHandle window_;
  GpsFixRecord pending_;
  uint32_t lastDataTick_ = 0;
  uint32_t lastPostTick_ = 0;
};

#endif  // AMBREL_GPS_GPS_POSTER_H_
