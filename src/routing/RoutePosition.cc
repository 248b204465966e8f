/*
 * Moves along a route and measures on it by walking its items one at a time, carrying metres
 * across the borders of items and legs. Places are ordered by leg, item and offset, and distanceTo
 * builds on that order. Remainders are computed when first asked for, the route's starting from
 * the leg's. Moving yields a position with an unset cache, whereas setPlace leaves the old
 * remainders standing, so its caller has to settle the cache.
 */
#include "routing/RoutePosition.h"

#include <tuple>

#include "routing/Route.h"

namespace rtg {

void RoutePosition::reset() {
  route_ = nullptr;
  leg_ = 0;
  item_ = 0;
  offset_ = 0;
  unsetCache();
}

bool RoutePosition::isLastOfLeg() const {
  return route_ != nullptr && leg_ < route_->legCount() && item_ == route_->leg(leg_).itemCount() - 1;
}

bool RoutePosition::isLastOfRoute() const { return route_ != nullptr && route_->isLastPoint(leg_, item_); }

RoutePointInfo* RoutePosition::pointInfo() const {
  return route_ == nullptr ? nullptr : route_->pointInfo(leg_, item_);
}

int32_t RoutePosition::distanceTo(const RoutePosition& other) const {
  int order = compare(other);
  if (order == 0) return 0;
  const RoutePosition& earlier = order < 0 ? *this : other;
  const RoutePosition& later = order < 0 ? other : *this;
  int64_t sum;
  if (route_ == nullptr || (earlier.leg_ == later.leg_ && earlier.item_ == later.item_)) {
    sum = int64_t{later.offset_} - earlier.offset_;
  } else {
    // With items of 100, 50 and 80 m, going from offset 30 in the first to offset 20 in the third
    // gives 70 + 50 + 20 = 140 m. The sign of the comparison is applied at the end.
    sum = int64_t{route_->item(earlier.leg_, earlier.item_).length} - earlier.offset_;
    uint32_t leg = earlier.leg_;
    uint32_t item = earlier.item_;
    while (route_->nextPoint(leg, item) && !(leg >= later.leg_ && item >= later.item_)) {
      sum += route_->item(leg, item).length;
    }
    sum += later.offset_;
  }
  return static_cast<int32_t>(order * sum);
}

RoutePosition RoutePosition::advancedBy(uint32_t metres) const {
  RoutePosition result(route_, leg_, item_, offset_);
  if (route_ == nullptr) return result;
  for (;;) {
    uint32_t length = route_->item(result.leg_, result.item_).length;
    uint32_t rest = length > result.offset_ ? length - result.offset_ : 0;
    // A step that ends exactly on the border stays on the item: from offset 80 of 100 m, 20 m give
    // offset 100, while 50 m give offset 30 in a next item that is long enough.
    if (rest >= metres) break;
    if (!route_->nextPoint(result.leg_, result.item_)) {
      result.offset_ = length;
      return result;
    }
    metres -= rest;
    result.offset_ = 0;
  }
  result.offset_ += metres;
  return result;
}

RoutePosition RoutePosition::retreatedBy(uint32_t metres) const {
  if (offset_ >= metres) return RoutePosition(route_, leg_, item_, offset_ - metres);
  uint32_t leg = leg_;
  uint32_t item = item_;
  // At the first item of the route there is nothing to step back into, so the place becomes the
  // item's start.
  if (route_ == nullptr || !route_->previousPoint(leg, item)) return RoutePosition(route_, leg_, item_, 0);
  metres -= offset_;
  for (;;) {
    uint32_t length = route_->item(leg, item).length;
    // From offset 20, going back 50 m leaves 30 m for the item before; if that is 100 m long, the
    // place is its offset 70.
    if (length >= metres) return RoutePosition(route_, leg, item, length - metres);
    metres -= length;
    if (!route_->previousPoint(leg, item)) return RoutePosition(route_, 0, 0, 0);
  }
}

uint32_t RoutePosition::remainingLegDistance() {
  if (remainingLegDistance_ == kUnset) computeLegRemainder();
  return remainingLegDistance_;
}

uint32_t RoutePosition::remainingRouteDistance() {
  if (remainingRouteDistance_ == kUnset) computeRouteRemainder();
  return remainingRouteDistance_;
}

uint32_t RoutePosition::remainingRouteSeconds() {
  // The distance stands for the time as well, because computeRouteRemainder sets both together.
  if (remainingRouteDistance_ == kUnset) computeRouteRemainder();
  return remainingRouteTime_ / 1000;
}

RoutePosition RoutePosition::assignNext(uint32_t metres) {
  RoutePosition next = advancedBy(metres);
  // The assigned copy brings unset remainders with it, so the values of the old place do not
  // outlive the move.
  RoutePosition::operator=(next);
  return next;
}

RoutePosition RoutePosition::assignPrevious(uint32_t metres) {
  RoutePosition previous = retreatedBy(metres);
  RoutePosition::operator=(previous);
  return previous;
}

bool RoutePosition::isBeforeOrEqual(const RoutePosition& other) const { return compare(other) <= 0; }

void RoutePosition::setPlace(Route* route, uint32_t leg, uint32_t item, uint32_t offset) {
  route_ = route;
  leg_ = leg;
  item_ = item;
  offset_ = offset;
}

void RoutePosition::unsetCache() {
  remainingLegDistance_ = kUnset;
  remainingLegTime_ = kUnset;
  remainingRouteDistance_ = kUnset;
  remainingRouteTime_ = kUnset;
}

void RoutePosition::restOfItem(const RouteItem& item, uint32_t offset, uint64_t& metres, uint64_t& milliseconds) {
  metres = item.length > offset ? item.length - offset : 0;
  milliseconds = item.time;
  if (item.length > 0) {
    // Time is shared out by distance: an item of 200 m and 10000 ms entered at 50 m leaves 150 m
    // and 7500 ms.
    double share = offset < item.length ? 1.0 - static_cast<double>(offset) / item.length : 0.0;
    milliseconds = static_cast<uint64_t>(item.time * share);
  }
}

int RoutePosition::compare(const RoutePosition& other) const {
  auto mine = std::tie(leg_, item_, offset_);
  auto theirs = std::tie(other.leg_, other.item_, other.offset_);
  return mine < theirs ? -1 : (theirs < mine ? 1 : 0);
}

void RoutePosition::computeLegRemainder() {
  if (route_ == nullptr) {
    reset();
    return;
  }
  uint64_t distance;
  uint64_t time;
  restOfItem(route_->item(leg_, item_), offset_, distance, time);
  uint32_t leg = leg_;
  uint32_t item = item_;
  // nextPoint also crosses into the next leg, so the leg is tested after each step and before its
  // item is added.
  while (route_->nextPoint(leg, item) && leg == leg_) {
    const RouteItem& next = route_->item(leg, item);
    distance += next.length;
    time += next.time;
  }
  remainingLegDistance_ = static_cast<uint32_t>(distance);
  remainingLegTime_ = static_cast<uint32_t>(time);
}

void RoutePosition::computeRouteRemainder() {
  if (route_ == nullptr) {
    reset();
    return;
  }
  // The leg's remainder is the base of the sum; later legs add their whole totals, with seconds
  // turned into milliseconds.
  if (remainingLegDistance_ == kUnset) computeLegRemainder();
  uint64_t distance = remainingLegDistance_;
  uint64_t time = remainingLegTime_;
  for (uint32_t leg = leg_ + 1; leg < route_->legCount(); ++leg) {
    distance += route_->leg(leg).length();
    time += uint64_t{route_->leg(leg).durationSeconds()} * 1000;
  }
  remainingRouteDistance_ = static_cast<uint32_t>(distance);
  remainingRouteTime_ = static_cast<uint32_t>(time);
}

}  // namespace rtg
