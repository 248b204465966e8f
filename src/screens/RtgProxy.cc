#include "screens/RtgProxy.h"

#include <algorithm>

#include "app/ResourceContainer.h"
#include "userobjects/user_object_manager.h"

namespace korvane {

unsigned dampedProgress(int calls) {
  int shown = calls;
  for (int stage : {30, 40, 50, 60}) {
    if (shown > stage) shown = stage + (shown - stage) / 2;
  }
  return static_cast<unsigned>(std::clamp(shown, 0, 70));
}

RtgProxy::RtgProxy(ResourceContainer& context)
    : rtg::RtgCore(context.userObjects->tube(), *context.atlas), context_(context) {}

uint32_t RtgProxy::computeRoute(const std::vector<kanagom::usrObject>& points, int32_t routeType, int32_t vehicle,
                                uint16_t heading) {
  routeComputed_ = true;
  return rtg::RtgCore::computeRoute(points, routeType, vehicle, heading);
}

bool RtgProxy::onSearchProgress() {
  if (bar_ == nullptr) return false;
  ++calls_;
  return false;
}

void RtgProxy::attachBar(nolt::AProgressBar* bar) {
  bar_ = bar;
  calls_ = 0;
}

bool RtgProxy::takeRouteComputed() {
  const bool computed = routeComputed_;
  routeComputed_ = false;
  return computed;
}

}  // namespace korvane
