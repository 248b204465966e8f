// The fix enhancement the GPS/TMC hub applies to every fix while snapping
// is on: the fix moved onto the route the guidance loop follows.
#ifndef AMBREL_SCREENS_ENHANCE_PROXY_H_
#define AMBREL_SCREENS_ENHANCE_PROXY_H_

#include "gps/AGpsTmc.h"

class NavigationCore;

namespace korvane {

class EnhanceProxy : public gpstmc::AGpsTmc::AGpsDataEnhancement {
 public:
  explicit EnhanceProxy(NavigationCore& guidance) : guidance_(guidance) {}
  virtual ~EnhanceProxy() = default;
  // `out` gets every field of `in`, position and heading replaced by those
  // on the route when the fix lies on it; answers `out`.
  const GpsFixRecord* enhance(GpsFixRecord* out, const GpsFixRecord* in) override;

 private:
  NavigationCore& guidance_;
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_ENHANCE_PROXY_H_
