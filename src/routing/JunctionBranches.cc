/*
 * Finds the edges a driver could take off a stretch of route and judges how strongly each competes
 * with the route, then turns junction angles into manoeuvre words and recognises ramps, crossings
 * and roundabout shapes. collectBranches walks the stretch and fills two lists of branch records.
 * branchAngles then sets the angles of the relevant ones, which isStraightPastBranches reads, so
 * it has to run first. Attributes and polylines are loaded into a record when first asked for,
 * which is why the helpers take records by non-const reference.
 */
#include "routing/JunctionBranches.h"

#include <algorithm>
#include <cstdlib>

#include "routing/ExitDirections.h"
#include "routing/JunctionGeometry.h"
#include "routing/RoadAttributes.h"
#include "routing/Route.h"
#include "routing_core/ARouting.h"

namespace rtg {

namespace {

constexpr uint32_t kUnknown = 0xFFFFFFFF;  // length and time of a record off the route

RoutePointInfo branchRecordOf(const MapEdgeKey& key) {
  return RoutePointInfo(RouteItem{key.mapId, key.parcel, key.edge, key.direction, kUnknown, kUnknown});
}

// Both ends are included.
bool within(int value, int low, int high) { return value >= low && value <= high; }

// The route's item at `place`, or false when it has none.
bool routeKey(const Route& route, ItemPlace place, MapEdgeKey& key) {
  // The leg is tested before its items are counted; `key` is left as it was on false.
  if (place.leg >= route.legCount() || place.item >= route.leg(place.leg).itemCount()) return false;
  key = route.item(place.leg, place.item).key();
  return true;
}

// The one other successor of a fork of exactly two: the second when the
// first is `taken`, else the first.
bool otherOfTwo(const std::vector<MapEdgeKey>& successors, const MapEdgeKey& taken, MapEdgeKey& other) {
  if (successors.size() != 2) return false;
  // If `taken` is neither of the two, the first successor is given.
  other = successors[0] == taken ? successors[1] : successors[0];
  return true;
}

}  // namespace

BranchRecord::BranchRecord(const MapEdgeKey& fromItem, const MapEdgeKey& branchItem)
    : from(fromItem), own(branchRecordOf(branchItem)) {}

// The group bit marks the word as loaded, so the provider is asked once per record. Copies of a
// record made afterwards carry the word with them.
uint32_t attributesOf(routing::ARouting& provider, RoutePointInfo& record) {
  if (!record.has(RoutePointInfo::kAttributes)) {
    record.attributes = provider.edgeAttributes(record.key());
    record.groups |= RoutePointInfo::kAttributes;
  }
  return record.attributes;
}

const geometry::Vector& polylineOf(RoutePointInfo& record) { return record.measuredGeometry(); }

// A direction needs at least two points.
bool isMeasurable(RoutePointInfo& record) { return polylineOf(record).count() >= 2; }

// Answers false with both lists empty when either place has no item; otherwise the answer is
// whether the exit directions could be measured, and the lists are filled either way.
bool collectBranches(routing::ARouting& provider, Route& route, ItemPlace first, ItemPlace last, BranchList& all,
                     BranchList& relevant, bool separate) {
  all.clear();
  relevant.clear();
  MapEdgeKey p;
  MapEdgeKey n;
  if (!routeKey(route, first, p) || !routeKey(route, last, n)) return false;
  for (ItemPlace place = first; !(place == last);) {
    if (!route.nextPoint(place.leg, place.item) || !routeKey(route, place, n)) break;
    // An item repeated with the same key is no junction. Without this test the edge the route
    // really takes next would differ from `n` and be listed as a branch.
    if (!(p == n)) {
      for (const MapEdgeKey& s : provider.successors(p)) {
        if (s == n) continue;
        // An edge met at several junctions is listed once, with the first item it was reached from
        // as its `from`.
        bool known = std::any_of(all.begin(), all.end(), [&s](const BranchRecord& b) { return sameEdge(b.own.key(), s); });
        if (!known) all.emplace_back(p, s);
      }
    }
    p = n;
  }

  LockSet locks(route);
  RoutePointInfo* incoming = pointRecordLocked(route, first.leg, first.item, &locks);
  RoutePointInfo* outgoing = pointRecordLocked(route, last.leg, last.item, &locks);
  // assignExitDirections leaves the route's own direction in the incoming record's manoeuvre,
  // where it is read as `dr` below. The record belongs to the route, so its former state is put
  // back before returning.
  const bool hadManeuver = incoming->has(RoutePointInfo::kManeuver);
  const ManoeuvreRecord saved = incoming->maneuver;
  const bool measurable = assignExitDirections(provider, *incoming, *outgoing, all, separate);

  const int routeClass = static_cast<int>(std::max(road::functionClass(attributesOf(provider, *incoming)),
                                                   road::functionClass(attributesOf(provider, *outgoing))));
  const int dr = static_cast<int>(incoming->maneuver.a);
  for (BranchRecord& b : all) {
    const uint32_t word = attributesOf(provider, b.own);
    const int branchClass = static_cast<int>(road::functionClass(word));
    if (branchClass < routeClass) {
      // A branch with a lower class number than both route items gets the lowest score there is,
      // so it counts as relevant whatever its direction.
      b.score = std::numeric_limits<int32_t>::min();
      continue;
    }
    const int db = static_cast<int>(b.own.maneuver.a);
    // Lower means a stronger rival to the route. With equal classes, no link, an enterable branch
    // and dr = 4, a branch at db = 4 scores 6, while one at db = 6 scores 2 * 2 + 2 + 6 = 12. A
    // link adds 5, and a branch that cannot be entered adds 9 in place of 6.
    b.score = 5 * (road::isLink(word) ? 1 : 0) + (branchClass - routeClass) +
              2 * (std::min(std::abs(db - dr), 3) - std::abs(dr - 4)) + std::abs(db - 4) +
              (road::isEnterable(word, b.own.direction) ? 6 : 9);
  }

  if (hadManeuver) {
    incoming->setManeuver(saved);
  } else {
    incoming->maneuver = saved;
    // Restoring the value alone would leave the record claiming a manoeuvre it never had.
    incoming->groups &= static_cast<uint8_t>(~RoutePointInfo::kManeuver);
  }
  for (const BranchRecord& b : all) {
    // These are copies: angles set later in `relevant` do not reach `all`.
    if (b.score < kRelevantBelow) relevant.push_back(b);
  }
  return measurable;
}

// The angles are assigned even when a polyline is too short, so a caller must look at the answer
// before relying on them. One short polyline makes it false for the whole junction.
bool branchAngles(RoutePointInfo& incoming, RoutePointInfo& next, uint16_t& routeAngle, BranchList& relevant) {
  bool measurable = isMeasurable(incoming) && isMeasurable(next);
  routeAngle = junctionAngle(polylineOf(incoming), polylineOf(next));
  for (BranchRecord& b : relevant) {
    // A branch usually leaves the incoming item itself; its record is at hand.
    RoutePointInfo other = branchRecordOf(b.from);
    RoutePointInfo& from = b.from == incoming.key() ? incoming : other;
    measurable = isMeasurable(from) && isMeasurable(b.own) && measurable;
    b.angle = junctionAngle(polylineOf(from), polylineOf(b.own));
  }
  return measurable;
}

// Angles are in degrees with 180 straight ahead, smaller ones to the right and larger ones to the
// left. `a` is the route's and `c` the branch's. A default record means the two angles do not
// settle a direction.
ManoeuvreRecord singleBranchDirection(uint16_t a, uint16_t c) {
  auto turn = [](uint32_t word) { return ManoeuvreRecord{2, word, 0, 0}; };
  const int ia = a;
  const int ic = c;
  const bool routeNearStraight = within(ia, 150, 210);
  const bool branchNearStraight = within(ic, 150, 210);
  if (routeNearStraight) {
    const bool sameSide = (ia < 180 && ic < 180) || (ia > 180 && ic > 180);
    // The more the route bends, the further off the branch must be for the route to pass as
    // straight on, and more so when they lie on opposite sides. For a = 170 and c = 140 the margin
    // is 2 * 10 + 10 = 30 and the branch is 40 off, so the answer is straight on.
    const int margin = (sameSide ? 2 : 3) * std::abs(180 - ia) + 10;
    if (std::abs(180 - ic) >= margin) return turn(kStraightOn);
  }
  if (routeNearStraight && branchNearStraight) {
    // Too close to call by the margin, so the order of the angles decides: 160 against 175 is a
    // slight right, 175 against 160 straight on. An angle of exactly 180 matches neither side and
    // goes to the last line.
    if (ia < 180 && ic < 180) return turn(ia < ic ? kSlightRight : kStraightOn);
    if (ia > 180 && ic > 180) return turn(ia < ic ? kStraightOn : kSlightLeft);
    return turn(ia < ic ? kSlightRight : kSlightLeft);
  }
  if (branchNearStraight) {
    if (ia <= 120) return turn(kRight);
    if (ia >= 240) return turn(kLeft);
    // A route angle of 121 to 149 or 211 to 239 is neither a clear turn nor nearly straight.
    return ManoeuvreRecord{};
  }
  // Route and branch form roughly one line across the approach, as at a T junction: 90 against 270
  // gives a right turn. Very sharp route angles are left undecided.
  if (within(std::abs(ia - ic), 150, 210) && within(ia, 40, 320)) return turn(ia < 180 ? kRight : kLeft);
  return ManoeuvreRecord{};
}

ManoeuvreRecord twoBranchDirection(uint16_t a, uint16_t b1, uint16_t b2) {
  uint16_t sorted[] = {a, b1, b2};
  std::sort(std::begin(sorted), std::end(sorted));
  // The three exits must look like a crossroads, for example 90, 180 and 270: one to the right,
  // one ahead, and a spread of about 180 between the outer two.
  if (!within(sorted[1], 150, 210) || !within(sorted[2] - sorted[0], 150, 210) || !within(sorted[0], 50, 130)) {
    return ManoeuvreRecord{};
  }
  // The middle is compared before the left, so when the two larger angles are equal the route
  // counts as straight on.
  const uint32_t word = a == sorted[0] ? kRight : a == sorted[1] ? kStraightOn : kLeft;
  return ManoeuvreRecord{2, word, 0, 0};
}

bool isStraightPastBranches(uint16_t routeAngle, const BranchList& relevant) {
  if (!within(routeAngle, 135, 225)) return false;
  // With no relevant branch this stays 180 and the route passes. Otherwise a branch at 120 is just
  // far enough from straight, one at 121 is not.
  int nearest = 180;
  for (const BranchRecord& b : relevant) nearest = std::min(nearest, std::abs(180 - static_cast<int>(b.angle)));
  return nearest >= 60;
}

bool isRampOf(routing::ARouting& provider, uint32_t mainWord, uint32_t otherWord, RoutePointInfo& link) {
  const uint32_t linkWord = attributesOf(provider, link);
  if (road::isLink(mainWord) || road::isLink(otherWord) || !road::isLink(linkWord)) return false;
  if (!road::isOneWay(mainWord) || !road::isOneWay(otherWord) || !road::isOneWay(linkWord)) return false;
  link.ensureNavData();
  // A zero flag rules the link out only when the navigation data is there; without it the
  // remaining tests decide.
  if (link.has(RoutePointInfo::kNavData) && link.navFlag == 0) return false;
  const uint32_t c = road::functionClass(mainWord);
  // The main road must be of class 0 or 1 in urban areas, up to 3 elsewhere, and the link may not
  // have a lower class number than either road.
  if (road::isUrban(mainWord) ? c > 1 : c > 3) return false;
  return road::functionClass(linkWord) >= std::max(c, road::functionClass(otherWord));
}

// True when the single branch off `e` can also be entered further along the route, at the first
// fork after the next item. The turn from `e` into it must be allowed.
bool branchRejoinsRoute(routing::ARouting& provider, Route& route, ItemPlace place, RoutePointInfo& e,
                        RoutePointInfo&, const BranchList& all) {
  const BranchRecord* only = nullptr;
  for (const BranchRecord& b : all) {
    if (!(b.from == e.key())) continue;
    if (only != nullptr) return false;
    only = &b;
  }
  if (only == nullptr) return false;
  const MapEdgeKey r = only->own.key();
  if (!provider.turnAllowed(e.key(), r)) return false;
  if (!route.nextPoint(place.leg, place.item)) return false;  // onto the next item
  for (;;) {
    MapEdgeKey key;
    if (!route.nextPoint(place.leg, place.item) || !routeKey(route, place, key)) return false;
    const std::vector<MapEdgeKey> successors = provider.successors(key);
    // A single successor is no choice, so the walk goes on; a dead end or a fork of more than two
    // ends it with false.
    if (successors.size() == 1) continue;
    if (successors.size() != 2) return false;
    return successors[0] == r || successors[1] == r;
  }
}

// Looks for two consecutive items with one branch each, where the first branch is one-way, closed
// to a turn from the route, and leads into the second branch's edge. `found` is the first of the
// two items and is written only on true. `all` is expected to cover the same stretch.
bool findCarriagewayCrossing(routing::ARouting& provider, Route& route, ItemPlace first, ItemPlace last,
                             const BranchList& all, ItemPlace& found) {
  LockSet locks(route);
  for (ItemPlace s = first; !(s == last);) {
    ItemPlace t = s;
    MapEdgeKey sKey;
    MapEdgeKey tKey;
    if (!route.nextPoint(t.leg, t.item) || !routeKey(route, s, sKey) || !routeKey(route, t, tKey)) return false;
    const BranchRecord* atS = nullptr;
    const BranchRecord* atT = nullptr;
    int countS = 0;
    int countT = 0;
    for (const BranchRecord& b : all) {
      if (b.from == sKey) {
        ++countS;
        atS = &b;
      }
      if (b.from == tKey) {
        ++countT;
        atT = &b;
      }
    }
    if (countS == 1 && countT == 1) {
      RoutePointInfo* tRecord = pointRecordLocked(route, t.leg, t.item, &locks);
      const MapEdgeKey branch = atS->own.key();
      // The list is const here, so a word the record lacks is fetched without being kept.
      const uint32_t branchWord =
          atS->own.has(RoutePointInfo::kAttributes) ? atS->own.attributes : provider.edgeAttributes(branch);
      if (road::isOneWay(attributesOf(provider, *tRecord)) && road::isOneWay(branchWord) &&
          !provider.turnAllowed(sKey, branch)) {
        for (const MapEdgeKey& k : provider.successors(branch)) {
          if (sameEdge(k, atT->own.key())) {
            found = s;
            return true;
          }
        }
      }
    }
    s = t;
  }
  return false;
}

// Compares the ring edge the route takes with the first other ring edge leaving the same junction.
// The route's having the smaller angle, further right, means anticlockwise: 90 against 270 gives
// true. With no other ring edge to compare the answer is true, and with a polyline too short it is
// empty.
std::optional<bool> roundaboutIsAnticlockwise(routing::ARouting& provider, RoutePointInfo& before,
                                              RoutePointInfo& ring) {
  for (const MapEdgeKey& s : provider.successors(before.key())) {
    if (s == ring.key() || !road::isRoundabout(provider.edgeAttributes(s))) continue;
    RoutePointInfo other = branchRecordOf(s);
    if (!isMeasurable(before) || !isMeasurable(ring) || !isMeasurable(other)) return std::nullopt;
    return junctionAngle(polylineOf(before), polylineOf(ring)) < junctionAngle(polylineOf(before), polylineOf(other));
  }
  return true;
}

// Gives the polyline that shows the direction of approach. Where the road splits into two one-way
// arms that both lead into the same ring edge, the arm's own bend would mislead, so the item
// before the split is used. Any failed condition falls back to the item's own polyline.
geometry::Vector roundaboutEntryPolyline(routing::ARouting& provider, Route& route, ItemPlace place) {
  LockSet locks(route);
  RoutePointInfo* s = pointRecordLocked(route, place.leg, place.item, &locks);
  if (s == nullptr) return geometry::Vector();
  auto ownPolyline = [s] { return geometry::Vector(polylineOf(*s)); };
  if (!road::isOneWay(attributesOf(provider, *s))) return ownPolyline();
  ItemPlace before = place;
  if (!route.previousPoint(before.leg, before.item)) return ownPolyline();
  RoutePointInfo* p = pointRecordLocked(route, before.leg, before.item, &locks);
  if (p == nullptr || road::isRoundabout(attributesOf(provider, *p))) return ownPolyline();
  MapEdgeKey other;
  if (!otherOfTwo(provider.successors(p->key()), s->key(), other)) return ownPolyline();
  const uint32_t otherWord = provider.edgeAttributes(other);
  if (road::isRoundabout(otherWord) || !road::isOneWay(otherWord)) return ownPolyline();
  const std::vector<MapEdgeKey> otherNext = provider.successors(other);
  for (const MapEdgeKey& k : provider.successors(s->key())) {
    if (!road::isRoundabout(provider.edgeAttributes(k))) continue;
    for (const MapEdgeKey& o : otherNext) {
      if (sameEdge(k, o) && road::isRoundabout(provider.edgeAttributes(o))) return geometry::Vector(polylineOf(*p));
    }
  }
  return ownPolyline();
}

// The counterpart for leaving: when an edge follows both the exit item and the other successor of
// the item before it, the item after the exit gives the direction. If the route ends at the exit,
// its own polyline is used.
geometry::Vector roundaboutExitPolyline(routing::ARouting& provider, Route& route, ItemPlace place) {
  LockSet locks(route);
  RoutePointInfo* x = pointRecordLocked(route, place.leg, place.item, &locks);
  if (x == nullptr) return geometry::Vector();
  auto ownPolyline = [x] { return geometry::Vector(polylineOf(*x)); };
  if (!road::isOneWay(attributesOf(provider, *x))) return ownPolyline();
  ItemPlace before = place;
  MapEdgeKey r;
  if (!route.previousPoint(before.leg, before.item) || !routeKey(route, before, r)) return ownPolyline();
  MapEdgeKey other;
  if (!otherOfTwo(provider.successors(r), x->key(), other)) return ownPolyline();
  const std::vector<MapEdgeKey> otherNext = provider.successors(other);
  bool meet = false;
  for (const MapEdgeKey& k : provider.successors(x->key())) {
    meet = meet || std::any_of(otherNext.begin(), otherNext.end(), [&k](const MapEdgeKey& o) { return sameEdge(k, o); });
  }
  if (!meet) return ownPolyline();
  ItemPlace after = place;
  if (!route.nextPoint(after.leg, after.item)) return ownPolyline();
  RoutePointInfo* y = pointRecordLocked(route, after.leg, after.item, &locks);
  return y == nullptr ? ownPolyline() : geometry::Vector(polylineOf(*y));
}

}  // namespace rtg
