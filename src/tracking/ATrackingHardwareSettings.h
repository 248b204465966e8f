// The configuration a vehicle keeps of its tracking unit, as its tracking
// hardware defines it. A hardware family's settings class derives from this
// one; the vehicle owns the object its hardware creates and stores it below
// the vehicle's node of the vehicles document.
#ifndef AMBREL_TRACKING_ATRACKINGHARDWARESETTINGS_H_
#define AMBREL_TRACKING_ATRACKINGHARDWARESETTINGS_H_

#include "foundation/tm_point.h"

namespace beacon {
class ROperator;
class RWBOperator;
}  // namespace beacon

namespace thd {

class ATrackingHardwareSettings {
 public:
  virtual ~ATrackingHardwareSettings() = default;

  // Stores a geofence round `centre` (x longitude, y latitude, milliseconds
  // of arc) with `radius` and switches it on. A family without geofences
  // answers false.
  virtual bool setGeofence(const TmPoint<int>& /*centre*/, int /*radius*/) { return false; }
  // Switches the geofence off, keeping its centre and radius; false when the
  // family has none.
  virtual bool clearGeofence() { return false; }
  // True with the centre and radius when a geofence is switched on; false,
  // outputs untouched, otherwise.
  virtual bool geofence(TmPoint<int>& /*centre*/, int& /*radius*/) const { return false; }

  // Reads the settings from below `node`, the cursor standing on the
  // vehicle's element; what is missing stays as it was. False when the
  // document failed under the read (logged).
  virtual bool read(const beacon::ROperator& node) = 0;
  // Writes the settings below `node`, the cursor standing on the vehicle's
  // element, creating elements where missing. False when the document failed
  // under the write (logged).
  virtual bool write(beacon::RWBOperator& node) const = 0;
};

}  // namespace thd

#endif  // AMBREL_TRACKING_ATRACKINGHARDWARESETTINGS_H_
