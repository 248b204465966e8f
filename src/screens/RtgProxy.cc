/*
 * Puts a progress bar around the routing core's searches and records that one has run.
 * computeRoute uses the bar a caller has attached, or else shows one of its own for the length of
 * the call. Progress calls go to onSearchProgress, which counts them and moves the attached bar;
 * attaching and detaching both restart that count.
 */
#include "screens/RtgProxy.h"

#include <algorithm>

#include "app/ProgressBar.h"
#include "app/ResourceContainer.h"
#include "app/TranslatorRC.h"
#include "foundation/progress_bar.h"

namespace korvane {
namespace {

constexpr uint32_t kProgressCaption = 154;
constexpr unsigned kStartPercent = 5;

}  // namespace

void startRouteBar(nolt::AProgressBar& bar, ResourceContainer& context) {
  bar.setPercent(kStartPercent);
  bar.setText(context.translator()->translateId(kProgressCaption));
  bar.show();
}

void prepareRouteBar(ResourceContainer& context) {
  ProgressBar::prepare(context, context.translator()->translateId(kProgressCaption));
}

unsigned dampedProgress(int calls) {
  int shown = calls;
  // Each stage works on the value the stage before left: 100 calls become 65, then 52, then 51,
  // and the last stage no longer applies.
  for (int stage : {30, 40, 50, 60}) {
    if (shown > stage) shown = stage + (shown - stage) / 2;
  }
  return static_cast<unsigned>(std::clamp(shown, 0, 70));
}

RtgProxy::RtgProxy(ResourceContainer& context, kanagom::tube& tube, AtlasTree& atlas)
    : rtg::RtgCore(tube, atlas), context_(context) {}

uint32_t RtgProxy::computeRoute(const std::vector<kanagom::usrObject>& points, int32_t routeType, int32_t vehicle,
                                uint16_t heading) {
  // Set before the search, so the flag does not depend on what the search returns.
  routeComputed_ = true;
  if (bar_ != nullptr) return rtg::RtgCore::computeRoute(points, routeType, vehicle, heading);
  ProgressBar bar(context_);
  startRouteBar(bar, context_);
  attachBar(&bar);
  const uint32_t id = rtg::RtgCore::computeRoute(points, routeType, vehicle, heading);
  attachBar(nullptr);
  bar.setPercent(kSearchedPercent);
  bar.hide();
  return id;
}

bool RtgProxy::onSearchProgress() {
  if (bar_ == nullptr) return false;
  ++calls_;
  bar_->setPercent(dampedProgress(calls_));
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
