/*
 * Copies the whole fix first, so an implausible one is passed on unchanged and never snapped.
 */
#include "screens/EnhanceProxy.h"

#include "gps_core/GpsFixRecord.h"
#include "routing/NavigationCore.h"

namespace korvane {

const GpsFixRecord* EnhanceProxy::enhance(GpsFixRecord* out, const GpsFixRecord* in) {
  *out = *in;
  if (plausibility_.plausible(*in)) guidance_.snapFix(*out);
  return out;
}

}  // namespace korvane
