// The fix enhancement the GPS/TMC hub applies to every fix while snapping
// is on: the fix moved onto the route the guidance loop follows.
#ifndef AMBREL_SCREENS_ENHANCE_PROXY_H_
#define AMBREL_SCREENS_ENHANCE_PROXY_H_

#include "gps/AGpsTmc.h"
#include "gps_core/FixPlausibility.h"

class NavigationCore;

namespace korvane {

class EnhanceProxy : public gpstmc::AGpsTmc::AGpsDataEnhancement {
 public:
  // `plausibility` judges the fixes the guidance loop is given.
  EnhanceProxy(NavigationCore& guidance, const FixPlausibility& plausibility)
      : guidance_(guidance), plausibility_(plausibility) {}
  virtual ~EnhanceProxy() = default;
  // `out` gets every field of `in`, position and heading replaced by those
  // on the route when the fix is plausible and lies on the route; answers
  // `out`.
  const GpsFixRecord* enhance(GpsFixRecord* out, const GpsFixRecord* in) override;

 private:
  NavigationCore& guidance_;
  const FixPlausibility& plausibility_;
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_ENHANCE_PROXY_H_
