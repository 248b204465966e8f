#include "routing/ManoeuvreAnalysis.h"

#include <algorithm>
#include <limits>
#include <string>

#include "foundation/map_data_sets.h"
#include "foundation/site_log.h"
#include "platform/text_codec.h"
#include "routing/ExitDirections.h"
#include "routing/JunctionBranches.h"
#include "routing/JunctionGeometry.h"
#include "routing/RoadAttributes.h"
#include "routing/Route.h"
#include "routing_core/ARouting.h"
#include "routing_core/PolylineBearing.h"
#include "storage/atlas_services.h"

namespace rtg {

namespace {

constexpr uint32_t kFull = 255;
constexpr uint32_t kMedium = 170;
constexpr uint32_t kLow = 85;
constexpr ManoeuvreRecord kFollow{1, 0, 0, 0};
constexpr ManoeuvreRecord kDestination{6, 0, 0, kFull};
// An item shorter than this, or without the navigation flag, is a connector
// inside a junction rather than a road of its own.
constexpr uint32_t kConnectorBelow = 25;
// A turn this close before the end of the route is not announced.
constexpr uint32_t kFinalItemBelow = 10;

// One request: the current item e moves on through a stretch of the route
// until the requested item has its manoeuvre. Every record used is locked
// through the lock set, so references to records stay valid.
class Analysis {
 public:
  Analysis(routing::ARouting& provider, Route& route, LockSet& locks)
      : provider_(provider), route_(route), locks_(locks) {}

  bool run(ItemPlace requested, ManoeuvreRecord& out);

 private:
  RoutePointInfo& record(ItemPlace p) {
    RoutePointInfo* r = pointRecordLocked(route_, p.leg, p.item, &locks_);
    if (r == nullptr) NOLT_THROW(nolt::exception, "no route item at leg %u item %u", p.leg, p.item);
    return *r;
  }
  // The next / previous item, passing over legs without items.
  bool step(ItemPlace& p) const;
  bool stepBack(ItemPlace& p) const;
  bool isLast(ItemPlace p) const { return !step(p); }
  bool isFirst(ItemPlace p) const { return !stepBack(p); }

  uint32_t word(RoutePointInfo& r) { return attributesOf(provider_, r); }
  // Without navigation data every item counts as a road of its own.
  uint8_t navFlag(RoutePointInfo& r);
  uint8_t navClass(RoutePointInfo& r);
  // The junction angle; a polyline of fewer than two points marks the
  // current decision as unmeasurable.
  uint16_t angle(const geometry::VectorC& incoming, const geometry::VectorC& outgoing);
  uint16_t angle(RoutePointInfo& incoming, RoutePointInfo& outgoing) {
    return angle(polylineOf(incoming), polylineOf(outgoing));
  }
  // Whether a road off the ring may be entered at the end of `r`.
  bool hasExitAt(RoutePointInfo& r);
  // The leg's last item where the next leg starts back along the same edge.
  bool isTurnBackAtViaPoint(ItemPlace p) const;

  ItemPlace stretchStart(ItemPlace requested);
  void decide(ItemPlace e);
  bool singleBranchRules(RoutePointInfo& e, RoutePointInfo& w, RoutePointInfo& q);
  void roundabout(ItemPlace e, ItemPlace w);
  void junction(ItemPlace e, ItemPlace w);

  routing::ARouting& provider_;
  Route& route_;
  LockSet& locks_;
  bool unmeasurable_ = false;
};

bool Analysis::step(ItemPlace& p) const {
  ItemPlace q = p;
  do {
    if (!route_.nextPoint(q.leg, q.item)) return false;
  } while (q.item >= route_.leg(q.leg).itemCount());
  p = q;
  return true;
}

bool Analysis::stepBack(ItemPlace& p) const {
  ItemPlace q = p;
  do {
    if (!route_.previousPoint(q.leg, q.item)) return false;
  } while (q.item >= route_.leg(q.leg).itemCount());
  p = q;
  return true;
}

uint8_t Analysis::navFlag(RoutePointInfo& r) {
  word(r);
  r.ensureNavData();
  return r.has(RoutePointInfo::kNavData) ? r.navFlag : 1;
}

uint8_t Analysis::navClass(RoutePointInfo& r) {
  word(r);
  r.ensureNavData();
  return r.navClass;
}

uint16_t Analysis::angle(const geometry::VectorC& incoming, const geometry::VectorC& outgoing) {
  if (incoming.count() < 2 || outgoing.count() < 2) unmeasurable_ = true;
  return junctionAngle(incoming, outgoing);
}

bool Analysis::hasExitAt(RoutePointInfo& r) {
  for (const MapEdgeKey& s : provider_.successors(r.key())) {
    const uint32_t w = provider_.edgeAttributes(s);
    if (!road::isRoundabout(w) && road::isEnterable(w, s.direction)) return true;
  }
  return false;
}

bool Analysis::isTurnBackAtViaPoint(ItemPlace p) const {
  if (p.leg + 1 >= route_.legCount() || p.item + 1 != route_.leg(p.leg).itemCount()) return false;
  ItemPlace n = p;
  if (!step(n) || n.leg != p.leg + 1 || n.item != 0) return false;
  const MapEdgeKey here = route_.item(p.leg, p.item).key();
  const MapEdgeKey there = route_.item(n.leg, n.item).key();
  return sameEdge(here, there) && here.direction != there.direction;
}

bool Analysis::run(ItemPlace requested, ManoeuvreRecord& out) {
  if (requested.leg >= route_.legCount() || requested.item >= route_.leg(requested.leg).itemCount()) return false;
  RoutePointInfo& target = record(requested);
  if (!target.has(RoutePointInfo::kManeuver)) {
    ItemPlace e = stretchStart(requested);
    while (!target.has(RoutePointInfo::kManeuver)) {
      while (record(e).has(RoutePointInfo::kManeuver)) {
        if (!step(e)) return false;
      }
      decide(e);
    }
  }
  out = target.maneuver;
  return true;
}

// Back to the item that begins a road of its own (navigation flag 1, at
// least 25 m), the route's first item, or the route's last item.
ItemPlace Analysis::stretchStart(ItemPlace requested) {
  ItemPlace s = requested;
  while (!isLast(s)) {
    RoutePointInfo& r = record(s);
    if (navFlag(r) == 1 && r.length >= kConnectorBelow) break;
    if (!stepBack(s)) break;
  }
  return s;
}

void Analysis::decide(ItemPlace e) {
  unmeasurable_ = false;
  RoutePointInfo& er = record(e);
  if (isTurnBackAtViaPoint(e)) return er.setManeuver(ManoeuvreRecord{2, kTurnBack, 0, kFull});
  ItemPlace w = e;
  for (;;) {
    if (!step(w)) {
      record(w).setManeuver(kDestination);
      break;
    }
    RoutePointInfo& wr = record(w);
    const bool wIsLast = isLast(w);
    if (wIsLast && wr.length < kFinalItemBelow) return er.setManeuver(kFollow);
    // The manoeuvre of a roundabout belongs to the item that enters it.
    if (road::isRoundabout(word(er)) && !isFirst(e)) return er.setManeuver(kFollow);
    if (road::isRoundabout(word(wr))) return roundabout(e, w);
    BranchList all;
    BranchList relevant;
    if (!collectBranches(provider_, route_, e, w, all, relevant, false) || relevant.empty()) {
      return er.setManeuver(kFollow);
    }
    if (relevant.size() == 1 && singleBranchRules(er, wr, relevant[0].own)) return;
    // Connectors inside the junction say nothing; the turn is decided
    // against the first proper item after them. A via point where the
    // route turns back is never passed over as a connector, nor is the
    // item after a route that starts at the junction itself (its first
    // item travels nothing): there the driver stands at the junction, and
    // a turn one connector further on is announced where it lies.
    const bool startsHere = isFirst(e) && er.length == 0;
    if (!wIsLast && !startsHere && (navFlag(wr) == 0 || wr.length < kConnectorBelow) && !isTurnBackAtViaPoint(w)) {
      wr.setManeuver(kFollow);
      continue;
    }
    break;
  }
  if (!er.has(RoutePointInfo::kManeuver)) junction(e, w);
}

// The rules that may decide a junction of one relevant branch q: forks,
// ramps leaving or joining, and the ends of dual carriageways. True when
// they decided e (nothing is announced where a polyline cannot be measured).
bool Analysis::singleBranchRules(RoutePointInfo& e, RoutePointInfo& w, RoutePointInfo& q) {
  auto decided = [&e](const ManoeuvreRecord& m) {
    e.setManeuver(m);
    return true;
  };
  const uint32_t ew = word(e);
  const uint32_t ww = word(w);
  const uint32_t qw = word(q);
  const bool navigable = navClass(e) >= 2 && navClass(w) >= 2 && navClass(q) >= 2;
  bool fork;
  if (dataVendorId(route_, e) == 2) {
    fork = navigable && !road::isLink(ew) && !road::isLink(ww) && !road::isLink(qw);
  } else {
    fork = navigable && road::isOneWay(ew) && road::isOneWay(ww) && road::isOneWay(qw) &&
           road::functionClass(ew) <= 1 && road::functionClass(ww) <= 1 && road::functionClass(qw) <= 1;
  }
  geometry::Vector qBack(polylineOf(q));
  qBack.reverse();
  if (fork) {
    const uint16_t between = angle(qBack, polylineOf(w));
    const uint16_t branch = angle(e, q);
    if (unmeasurable_) return decided(kFollow);
    if (between <= 90) return decided(ManoeuvreRecord{3, 0, 0, kFull});
    if (between >= 270) return decided(ManoeuvreRecord{3, 1, 0, kFull});
    if (branch < 91 || branch > 269) return decided(kFollow);
  }
  if (isRampOf(provider_, ew, ww, q)) return decided(kFollow);
  if (isRampOf(provider_, ew, qw, w)) {
    const uint16_t K = normalizeDegrees(static_cast<int>(angle(e, w)) - static_cast<int>(angle(e, q)));
    if (unmeasurable_) return decided(kFollow);
    const bool keepsLeft = K < 180;
    if (keepsLeft == isLeftHandTrafficMap(route_, e)) return decided(ManoeuvreRecord{4, keepsLeft ? 0u : 1u, 0, kFull});
    return decided(ManoeuvreRecord{2, keepsLeft ? uint32_t{kSlightLeft} : uint32_t{kSlightRight}, 0, kFull});
  }
  if (isRampOf(provider_, qw, ww, e) && !provider_.turnAllowed(e.key(), q.key())) return decided(kFollow);
  const uint32_t qOpen = road::openCode(qw);
  const bool qAgainst = (q.direction == 0 && qOpen == 1) || (q.direction == 1 && qOpen == 0);
  const bool qAlong = (q.direction == 0 && qOpen == 0) || (q.direction == 1 && qOpen == 1);
  if (!road::isOneWay(ew) && road::isOneWay(ww) && road::isOneWay(qw) && qAgainst) {
    const uint16_t L = angle(qBack, polylineOf(w));
    if (unmeasurable_) return decided(kFollow);
    if (L <= 90 || L >= 270) return decided(kFollow);  // a dual carriageway begins
  }
  if (road::isOneWay(ew) && !road::isOneWay(ww) && road::isOneWay(qw) && qAlong) {
    const uint16_t toBranch = angle(e, q);
    const uint16_t onward = angle(e, w);
    if (unmeasurable_) return decided(kFollow);
    if ((toBranch <= 90 || toBranch >= 270) && onward >= 135 && onward <= 225) return decided(kFollow);  // it ends
  }
  return false;
}

void Analysis::roundabout(ItemPlace e, ItemPlace w) {
  RoutePointInfo& er = record(e);
  RoutePointInfo& wr = record(w);
  ItemPlace p = w;
  stepBack(p);
  RoutePointInfo& pr = record(p);
  const geometry::Vector entry = roundaboutEntryPolyline(provider_, route_, p);
  const bool startsOnRing = road::isRoundabout(word(er));
  // The exits passed on the ring, up to and including the one taken: each
  // junction where a ring item ends and a road leaves. Where the route
  // enters from outside is none; a start on the ring counts the end of its
  // first item.
  uint32_t count = startsOnRing && hasExitAt(pr) ? 1 : 0;
  bool anticlockwise = true;
  if (startsOnRing) {
    anticlockwise = angle(pr, wr) > 180;
  } else if (std::optional<bool> sense = roundaboutIsAnticlockwise(provider_, pr, wr)) {
    anticlockwise = *sense;
  } else {
    unmeasurable_ = true;
  }
  uint32_t metres = 0;
  ItemPlace x = w;
  for (;;) {
    RoutePointInfo& r = record(x);
    if (hasExitAt(r)) ++count;
    metres += r.length;
    if (!step(x)) return er.setManeuver(kFollow);  // the route ends on the roundabout
    if (!road::isRoundabout(word(record(x)))) break;
  }
  const geometry::Vector exit = roundaboutExitPolyline(provider_, route_, x);
  const int L = angle(entry, exit);
  if (unmeasurable_) return er.setManeuver(kFollow);
  int exitAngle;
  if (anticlockwise) {
    exitAngle = count >= 2 && L <= 10 ? 359 : L;
  } else {
    exitAngle = count >= 2 && L >= 350 ? -360 : L - 360;
  }
  const uint32_t a = (count & 0xFF) | static_cast<uint32_t>(static_cast<uint16_t>(exitAngle)) << 16;
  er.setManeuver(ManoeuvreRecord{5, a, metres & 0xFFFF, kFull});
}

void Analysis::junction(ItemPlace e, ItemPlace w) {
  RoutePointInfo& er = record(e);
  RoutePointInfo& wr = record(w);
  BranchList all;
  BranchList relevant;
  if (!collectBranches(provider_, route_, e, w, all, relevant, false) || relevant.empty()) {
    return er.setManeuver(kFollow);
  }
  if (branchRejoinsRoute(provider_, route_, e, er, wr, all)) return er.setManeuver(kFollow);
  ItemPlace crossing;
  if (findCarriagewayCrossing(provider_, route_, e, w, all, crossing)) {
    record(crossing).setManeuver(kFollow);
    ItemPlace after = crossing;
    if (step(after)) record(after).setManeuver(kFollow);
    if (crossing == e || after == e) return;
  }
  const bool enterable = std::any_of(relevant.begin(), relevant.end(), [this](const BranchRecord& b) {
    return provider_.turnAllowed(b.from, b.own.key());
  });
  uint32_t base = enterable ? kFull : kLow;
  uint16_t routeAngle = 0;
  if (!branchAngles(er, wr, routeAngle, relevant)) return er.setManeuver(kFollow);
  uint32_t smallestBranchClass = 255;
  for (BranchRecord& b : relevant) smallestBranchClass = std::min(smallestBranchClass, road::functionClass(word(b.own)));
  const uint32_t routeClass = std::max(road::functionClass(word(er)), road::functionClass(word(wr)));
  if (isStraightPastBranches(routeAngle, relevant)) {
    if (routeClass < smallestBranchClass) return er.setManeuver(kFollow);
    if (routeClass == smallestBranchClass) base = kLow;
  }
  ManoeuvreRecord direction;
  if (relevant.size() == 1) direction = singleBranchDirection(routeAngle, relevant[0].angle);
  if (relevant.size() == 2) direction = twoBranchDirection(routeAngle, relevant[0].angle, relevant[1].angle);
  assignExitDirections(provider_, er, wr, relevant, true);
  const uint32_t turn = direction.kind == 2 ? direction.a : er.maneuver.a;
  uint32_t weight = base;
  if (smallestBranchClass >= routeClass) {
    // How much the junction matters once its exits are told apart.
    BranchList separatedAll;
    BranchList separatedRelevant;
    collectBranches(provider_, route_, e, w, separatedAll, separatedRelevant, true);
    int32_t smallest = std::numeric_limits<int32_t>::max();
    for (const BranchRecord& b : separatedRelevant) smallest = std::min(smallest, b.score);
    const uint32_t mapped = smallest < 3 ? kFull : smallest < 12 ? kMedium : smallest < kRelevantBelow ? kLow : 0;
    weight = std::min(mapped, base);
  }
  er.setManeuver(ManoeuvreRecord{2, turn, 0, weight});
}

std::u16string dataSetName(const RoutePointInfo& record) {
  const char* name = nolt::mapSetName(record.mapId);
  return name == nullptr ? std::u16string() : platform::utf8ToUtf16(name);
}

}  // namespace

bool computeManeuver(routing::ARouting& provider, Route& route, uint32_t leg, uint32_t item, ManoeuvreRecord& out) {
  LockSet locks(route);
  // Locked first, unlocked last: the caller's record outlives the request.
  pointRecordLocked(route, leg, item, &locks);
  return computeManeuverCore(provider, route, leg, item, out, locks);
}

bool computeManeuverCore(routing::ARouting& provider, Route& route, uint32_t leg, uint32_t item,
                         ManoeuvreRecord& out, LockSet& locks) {
  return Analysis(provider, route, locks).run(ItemPlace{leg, item}, out);
}

bool isLeftHandTrafficMap(const Route& route, const RoutePointInfo& record) {
  const AtlasComposer* atlas = route.core().atlas();
  const std::u16string name = dataSetName(record);
  if (atlas == nullptr || name.empty()) return false;
  const std::u16string country = atlas->sheetOf(name, AtlasSheet::kCountry).id;
  return country == u"britain_ta" || country == u"ireland_ta" || country == u"cyprus_tr";
}

uint8_t dataVendorId(const Route& route, const RoutePointInfo& record) {
  const AtlasComposer* atlas = route.core().atlas();
  const std::u16string name = dataSetName(record);
  if (atlas == nullptr || name.empty()) return 0;
  return atlas->sheetCopy(name).vendorId;
}

}  // namespace rtg
