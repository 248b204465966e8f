// korvane::ScoutGui, the speed-camera warner. What the navigation
// controller hands it: the corridor test that tells whether a camera lies
// on the road ahead.
#ifndef AMBREL_SCREENS_SCOUT_GUI_H_
#define AMBREL_SCREENS_SCOUT_GUI_H_

#include <cstdint>

#include "foundation/tm_point.h"

namespace korvane {

class ScoutGui {
 public:
  class CorridorCbk {
   public:
    // The heading that means "any direction".
    static constexpr uint16_t kAnyHeading = 0xFFFF;

    virtual ~CorridorCbk() = default;
    // Whether `point`, seen by a camera facing `heading` degrees, lies
    // within `width` metres across the road `distance` metres ahead;
    // `mapId` gets the map id of the road where the test started. This
    // test accepts every point with map id 0.
    virtual bool test(TmPoint<int> point, uint16_t heading, uint32_t width, uint32_t distance, uint16_t& mapId) {
      (void)point, (void)heading, (void)width, (void)distance;
      mapId = 0;
      return true;
    }
  };
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_SCOUT_GUI_H_
