/*
 * Fills a route item's record group by group and sets a group's bit only once its values are in
 * place, so a call that found no core or provider leaves the group to be tried again. Most groups
 * are fetched through the current core, while the manoeuvre goes through the core of the route it
 * is given. The navigation group builds on the attribute word and therefore asks for that first.
 */
#include "routing/RoutePointInfo.h"

#include "routing/ManoeuvreAnalysis.h"
#include "routing/NavigationData.h"
#include "routing/Route.h"

namespace {

// Bearings are taken in whole metres of a local plane: an item of a metre
// or less gives none worth having.
constexpr uint32_t kTooShortToMeasure = 1;

}  // namespace

void RoutePointInfo::ensureAttributes() {
  if (has(kAttributes)) return;
  rtg::ARtgCore* core = rtg::currentCore();
  routing::ARouting* provider = core == nullptr ? nullptr : core->provider();
  if (provider == nullptr) return;
  attributes = provider->edgeAttributes(key());
  groups |= kAttributes;
}

bool RoutePointInfo::ensureManeuver(rtg::Route& route, uint32_t leg, uint32_t item) {
  if (has(kManeuver)) return true;
  routing::ARouting* provider = route.core().provider();
  ManoeuvreRecord record;
  if (provider == nullptr || !rtg::computeManeuver(*provider, route, leg, item, record)) return false;
  setManeuver(record);
  return true;
}

bool RoutePointInfo::ensureGeometry() {
  if (has(kGeometry)) return true;
  rtg::ARtgCore* core = rtg::currentCore();
  if (core == nullptr || !core->edgePoints(key(), geometry)) return false;
  groups |= kGeometry;
  return true;
}

const geometry::Vector& RoutePointInfo::measuredGeometry() {
  ensureGeometry();
  if (length > kTooShortToMeasure) {
    // One point that differs from the first is enough to give a direction, so the item's own
    // polyline is used.
    for (uint32_t i = 1; i < geometry.count(); ++i) {
      if (!(geometry[i] == geometry[0])) return geometry;
    }
  }
  if (!wholeEdge_) {
    // The member is set before the fetch, so a failed one leaves an empty polyline behind and is
    // not repeated.
    wholeEdge_.emplace();
    rtg::ARtgCore* core = rtg::currentCore();
    if (core == nullptr || !core->edgePoints(key(), *wholeEdge_)) wholeEdge_->clear();
  }
  // Fewer than two points give no direction either, and the item's own geometry is answered
  // instead.
  return wholeEdge_->count() >= 2 ? *wholeEdge_ : geometry;
}

bool RoutePointInfo::ensureNames() {
  if (has(kNames)) return true;
  rtg::ARtgCore* core = rtg::currentCore();
  if (core == nullptr || !core->edgeDescription(key(), texts)) return false;
  groups |= kNames;
  return true;
}

void RoutePointInfo::ensureNavData() {
  if (has(kNavData)) return;
  rtg::ARtgCore* core = rtg::currentCore();
  NavigationData* data = core == nullptr ? nullptr : core->navigationData();
  if (data == nullptr) return;
  ensureAttributes();
  navClass = static_cast<uint8_t>(data->edgeClass(key(), attributes));
  navFlag = data->edgeFlag(key());
  groups |= kNavData;
}

void RoutePointInfo::setManeuver(const ManoeuvreRecord& record) {
  maneuver = record;
  groups |= kManeuver;
}

void RoutePointInfo::appendGeometry(const geometry::VectorC& points) {
  for (uint32_t i = 0; i < points.count(); ++i) geometry.append(points[i]);
  groups |= kGeometry;
}
