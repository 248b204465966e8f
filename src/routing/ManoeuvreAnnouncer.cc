/*
 * Turns each on-route fix into spoken guidance along two independent tracks that share one table
 * of distance steps, each track with its own done flag in every step. An update first keeps the
 * next and following manoeuvre positions current, then tests the manoeuvre track against a point
 * projected ahead of the vehicle, and last handles a change of leg and the approach to the leg's
 * end. Steps are closed as they are used and opened again only when a new manoeuvre is found, a
 * leg is entered or the table is rebuilt. The spacing between the two manoeuvres decides whether
 * they are spoken together and when the search moves on.
 */
#include "routing/ManoeuvreAnnouncer.h"

#include <algorithm>

#include "foundation/unit_convertor.h"
#include "gps_core/GpsFixRecord.h"
#include "routing/ManoeuvreRecord.h"
#include "routing/NavigationCore.h"
#include "routing/Route.h"
#include "routing/RoutePointInfo.h"
#include "routing/SnappedRoutePosition.h"
#include "routing/Troubadour.h"

namespace {

// The ladder: trigger in metres (metric, imperial), spoken distance, and
// whether the rung may open a manoeuvre's announcements and whether it
// announces waypoints. The last rung is "now"; its trigger is set per
// manoeuvre. The imperial triggers are 2 and 1 miles and 500 to 100 yards
// in whole metres.
struct Rung {
  uint32_t metric;
  uint32_t imperial;
  uint32_t spoken;
  bool forManoeuvres;
  bool forPoints;
};
// Triggers must fall from row to row, because the due step is taken as the first one still open.
// The "now" row must stay last, since the code finds it by its position and not by its trigger.
constexpr Rung kLadder[] = {
    {2000, 3218, 2000, true, true}, {1000, 1609, 1000, true, true}, {500, 457, 500, true, true},
    {400, 366, 400, false, false},  {300, 274, 300, false, false},  {200, 183, 200, true, false},
    {100, 91, 100, false, true},    {0, 0, 0, true, true},
};

// Manoeuvre kinds read here.
constexpr uint32_t kTurn = 2;
constexpr uint32_t kKeep = 3;
constexpr uint32_t kRamp = 4;
constexpr uint32_t kRoundabout = 5;
constexpr uint32_t kTurnBack = 8;

// Queueing modes of the sound service.
constexpr int kModeQueued = 1;
constexpr int kModeCutShort = 2;
constexpr int kModeNow = 3;
constexpr int kModePoint = 0;

// A point is reached when the look-ahead point is this close to it.
constexpr uint32_t kReachedDistance = 30;
// The "now" step's trigger: the approach item's length within these.
constexpr uint32_t kNowTriggerMin = 30;
constexpr uint32_t kNowTriggerMax = 100;
// Steps for longer approaches than this are kept for the manoeuvre.
constexpr uint32_t kApproachLimit = 150;
// The gap used when the manoeuvre lies within the roundabout metres.
constexpr uint32_t kShortGap = 10;
// Speed gates (km/h) for the far steps.
constexpr int16_t kFarSpeed = 100;
// The gates compare triggers, not spoken distances, so they cover both columns: 3218 and 2000 fall
// under the far gate, 1609 and 1000 under the middle one.
constexpr uint32_t kFarTrigger = 2000;
constexpr int16_t kMiddleSpeed = 60;
constexpr uint32_t kMiddleTrigger = 1000;

const std::u16string kDistance = u"DISTANCE";
const std::u16string kWaypointNumber = u"WAYPOINT_NUMBER";

bool hasSpeed(const GpsFixRecord& fix) { return fix.speed != GpsFixRecord::kNoSpeed; }

}  // namespace

ManoeuvreAnnouncer::ManoeuvreAnnouncer(NavigationCore& core, Troubadour& troubadour, const nolt::UnitConvertor& units)
    : core_(core), troubadour_(troubadour), units_(units) {}

void ManoeuvreAnnouncer::reset(uint32_t threshold) {
  next_.reset();
  following_.reset();
  threshold_ = threshold;
  rebuildDistances();
  // With -1 here the next update enters its leg whatever its number, which sets the point flags
  // afresh.
  lastLeg_ = -1;
  nextRoundabout_ = 0;
  followingRoundabout_ = 0;
  // Without a spacing, a joined pair from before the reset can no longer hold back the search.
  spacing_ = -1;
}

void ManoeuvreAnnouncer::rebuildDistances() {
  const int32_t system = units_.system();
  if (system == tableSystem_) return;
  // Stored before the check for a known system, so an unknown one clears the table once and is not
  // tried again until the system changes.
  tableSystem_ = system;
  steps_.clear();
  if (system != nolt::UnitConvertor::kMetric && system != nolt::UnitConvertor::kImperial) return;
  for (const Rung& rung : kLadder) {
    AnnouncementStep step;
    step.trigger = system == nolt::UnitConvertor::kMetric ? rung.metric : rung.imperial;
    step.spoken = rung.spoken;
    step.forManoeuvres = rung.forManoeuvres;
    step.forPoints = rung.forPoints;
    steps_.push_back(step);
  }
}

void ManoeuvreAnnouncer::update(const navigation::SnappedRoutePosition& position, const GpsFixRecord& fix) {
  rtg::RoutePosition pos = position;
  if (pos.route() == nullptr) return;
  const bool refound = findNextManoeuvre(pos);
  const bool followingFound = !following_.isValid() && next_.isValid() && !next_.isLastOfRoute() &&
                              findFollowingManoeuvre();
  if (refound || followingFound) {
    // Recomputed only when one of the two positions changed. Until then the old value still
    // describes the old pair, which the search for the next manoeuvre relies on.
    spacing_ = next_.isValid() && following_.isValid() ? following_.distanceTo(next_) : -1;
  }

  // The distance covered in three seconds.
  const uint32_t lookAhead = hasSpeed(fix) ? static_cast<uint32_t>(fix.speed / 3.6 * 3) : 0;
  // At 90 km/h the point lies 75 m ahead of the vehicle, so speech starts early enough to be heard
  // in time. Without a speed it is the vehicle's own position.
  const rtg::RoutePosition ahead = pos.advancedBy(lookAhead);
  sayDueStep(ahead, fix);

  // The comparison is signed because the last leg may be -1; as unsigned, that value would exceed
  // every leg and no leg would be entered.
  if (static_cast<int32_t>(pos.leg()) > lastLeg_) enterLeg(pos);
  sayPointReached(ahead, waypointNumber(*pos.route(), static_cast<uint32_t>(lastLeg_)));
}

bool ManoeuvreAnnouncer::findNextManoeuvre(const rtg::RoutePosition& pos) {
  if (next_.isValid() && !pos.isAfter(next_)) return false;
  // A pair close enough to be joined was spoken as one instruction, so the first stays the next
  // manoeuvre until the second is passed too. Moving on earlier would announce the second again.
  if (following_.isValid() && !pos.isAfter(following_) && closeToFollowing()) return false;

  const uint32_t previousRoundabout = nextRoundabout_;
  next_.reset();
  // Both manoeuvres of a joined pair are behind the vehicle here, so the search starts again from
  // its position. A following manoeuvre farther off is promoted instead, without a search.
  if (closeToFollowing()) following_.reset();
  if (following_.isValid() && following_.isAfter(pos)) {
    next_ = following_;
    nextRoundabout_ = followingRoundabout_;
    following_.reset();
  } else {
    rtg::Route& route = *pos.route();
    uint32_t leg = pos.leg();
    uint32_t item = pos.item();
    if (route.seekManeuver(leg, item, static_cast<int32_t>(threshold_))) {
      next_ = rtg::RoutePosition(&route, leg, item, route.item(leg, item).length);
      nextRoundabout_ = roundaboutMetres(next_);
    }
  }
  if (next_.isValid()) setUpManoeuvreSteps(static_cast<uint32_t>(next_.distanceTo(pos)), previousRoundabout);
  return true;
}

void ManoeuvreAnnouncer::setUpManoeuvreSteps(uint32_t distance, uint32_t previousRoundabout) {
  if (steps_.empty()) return;
  // Metres left to announce in: on leaving a roundabout the metres driven
  // on it were part of the distance to this manoeuvre.
  const uint32_t gap = distance > previousRoundabout ? distance - previousRoundabout : kShortGap;
  // Closes the rungs already behind the vehicle: 1200 m before the manoeuvre, with no roundabout
  // driven, only the 2000 m rung is closed.
  for (AnnouncementStep& step : steps_) step.manoeuvreDone = step.trigger > gap;
  const size_t last = steps_.size() - 1;
  // A step that may not open the announcements is skipped unless the step
  // before it is still to come.
  for (size_t i = last; i >= 1; --i) {
    // Walking from the near end outward, each test sees the farther rung's flag before this loop
    // changes it. With 1200 m left, the rungs 1000, 500, 200 and "now" stay open; with 450 m left,
    // 400 stays open as the opening step because 500 is already closed, while 300 and 100 are
    // closed.
    if (!steps_[i].forManoeuvres && !steps_[i].manoeuvreDone && !steps_[i - 1].manoeuvreDone) {
      steps_[i].manoeuvreDone = true;
    }
  }
  // Close steps that the approach item is too short for are dropped; the
  // last step still holds the previous manoeuvre's trigger here.
  const uint32_t approach = next_.route()->item(next_.leg(), next_.item()).length;
  const uint32_t limit = std::min(approach, kApproachLimit);
  for (size_t i = last; i >= 1; --i) {
    if (steps_[i].trigger >= limit) break;
    steps_[i].manoeuvreDone = true;
  }
  // The loops above may have closed the last step, but every manoeuvre must keep its "now".
  steps_[last].manoeuvreDone = false;
  // An approach item of 80 m gives a trigger of 80 m, one of 10 m gives 30 m and one of 250 m
  // gives 100 m.
  steps_[last].trigger = std::clamp(approach, kNowTriggerMin, kNowTriggerMax);
}

bool ManoeuvreAnnouncer::findFollowingManoeuvre() {
  // Searched from the item after the next manoeuvre's.
  rtg::Route& route = *next_.route();
  uint32_t leg = next_.leg();
  uint32_t item = next_.item();
  followingRoundabout_ = 0;
  // Stepping on one item first keeps the search from finding the next manoeuvre again. It fails at
  // the end of the route, and then there is nothing to follow.
  if (!route.nextPoint(leg, item) || !route.seekManeuver(leg, item, static_cast<int32_t>(threshold_))) {
    following_.reset();
    return false;
  }
  following_ = rtg::RoutePosition(&route, leg, item, route.item(leg, item).length);
  followingRoundabout_ = roundaboutMetres(following_);
  return true;
}

void ManoeuvreAnnouncer::sayDueStep(const rtg::RoutePosition& lookAhead, const GpsFixRecord& fix) {
  if (!next_.isValid()) return;
  // Zero once the look-ahead point has reached or passed the manoeuvre, so that any open step is
  // due.
  const uint32_t ahead = next_.isAfter(lookAhead) ? static_cast<uint32_t>(next_.distanceTo(lookAhead)) : 0;
  auto due = std::find_if(steps_.begin(), steps_.end(), [](const AnnouncementStep& s) { return !s.manoeuvreDone; });
  if (due == steps_.end() || due->trigger < ahead) return;
  for (auto step = steps_.begin(); step <= due; ++step) step->manoeuvreDone = true;

  // Far steps are not worth saying at low speed; they stay done.
  if (hasSpeed(fix) && ((fix.speed < kFarSpeed && due->trigger >= kFarTrigger) ||
                        (fix.speed < kMiddleSpeed && due->trigger >= kMiddleTrigger))) {
    // At 80 km/h the 2000 m step is passed over in silence and the 1000 m step is spoken; at 50
    // km/h both are silent. A fix without a speed silences neither.
    return;
  }
  const uint32_t id = troubadour_.storeMessage();
  if (const ManoeuvreRecord* record = recordAt(next_)) sayManoeuvre(id, *record, due->spoken);
  if (following_.isValid() && !following_.isLastOfRoute() && closeToFollowing()) {
    troubadour_.appendPhrase("manoeuvres_conjuction", id, {});
    // The joined manoeuvre is always phrased without a distance, whichever step the first one is
    // at.
    if (const ManoeuvreRecord* record = recordAt(following_)) sayManoeuvre(id, *record, 0);
  }
  const size_t index = static_cast<size_t>(due - steps_.begin());
  // The last step plays at once, the one before it cuts short, and all farther ones queue.
  const int mode = index + 1 == steps_.size() ? kModeNow : index + 2 == steps_.size() ? kModeCutShort : kModeQueued;
  troubadour_.play(id, mode);
}

void ManoeuvreAnnouncer::sayManoeuvre(uint32_t id, const ManoeuvreRecord& record, uint32_t spoken) {
  const std::string suffix = spoken != 0 ? "_later" : "_now";
  const int32_t distance = static_cast<int32_t>(spoken);
  switch (record.kind) {
    case kTurn:
      if (record.a != kTurnBack) {
        troubadour_.appendPhrase("standard" + suffix, id,
                                 {{kDistance, distance}, {u"MANOEUVRE_ID", static_cast<int32_t>(record.a)}});
      } else if (spoken <= 100) {
        troubadour_.appendPhrase("turn_back", id, {});
      }
      break;
    case kKeep:
      troubadour_.appendPhrase("keep_where" + suffix, id, {{kDistance, distance}, {u"ROAD_SIDE", record.a != 0 ? 1 : 0}});
      break;
    case kRamp:
      troubadour_.appendPhrase("sliproad" + suffix, id, {{kDistance, distance}});
      break;
    case kRoundabout:
      // The mask keeps the exit number and drops the exit angle held in the upper half of the
      // word.
      troubadour_.appendPhrase("roundabout" + suffix, id,
                               {{kDistance, distance}, {u"EXIT_NUMBER", static_cast<int32_t>(record.a & 0xFF)}});
      break;
    default:
      break;
  }
}

void ManoeuvreAnnouncer::enterLeg(rtg::RoutePosition& pos) {
  const int32_t leg = static_cast<int32_t>(pos.leg());
  // The end of the previous leg was never reached: its waypoints were
  // skipped.
  if (leg > 0 && !steps_.empty() && !steps_.back().pointDone) {
    // Going from leg 0 straight to leg 2 reports the ends of legs 0 and 1. The last step's point
    // flag is closed only on arrival, so an open one means the end was not reached.
    for (int32_t k = std::max(lastLeg_, 0); k < leg; ++k) {
      sayWaypointMissed(waypointNumber(*pos.route(), static_cast<uint32_t>(k)));
    }
  }
  if (!steps_.empty()) {
    const uint32_t remaining = pos.remainingLegDistance();
    for (size_t i = 0; i + 1 < steps_.size(); ++i) {
      // With 700 m left in metric units, 500 and 100 stay open: 2000 and 1000 are too far, and the
      // others do not announce points.
      steps_[i].pointDone = !steps_[i].forPoints || steps_[i].trigger > remaining;
    }
    steps_.back().pointDone = false;
  }
  lastLeg_ = leg;
}

void ManoeuvreAnnouncer::sayPointReached(const rtg::RoutePosition& lookAhead, int32_t number) {
  rtg::Route& route = *lookAhead.route();
  const uint32_t leg = static_cast<uint32_t>(lastLeg_);
  if (leg >= route.legCount()) return;
  const rtg::RoutePosition end = route.leg(leg).endPosition();
  const uint32_t toEnd = end.isAfter(lookAhead) ? static_cast<uint32_t>(end.distanceTo(lookAhead)) : 0;
  auto due = std::find_if(steps_.begin(), steps_.end(), [](const AnnouncementStep& s) { return !s.pointDone; });
  if (due == steps_.end()) return;
  const bool isLast = due + 1 == steps_.end();
  // The last step uses the fixed reached distance because its trigger belongs to the current
  // manoeuvre.
  if (toEnd > (isLast ? kReachedDistance : due->trigger)) return;

  const bool destination = leg + 1 == route.legCount();
  // Within 30 m the arrival is spoken even if approach steps are still open, and all of them are
  // closed below so that it is said once per leg.
  if (toEnd > kReachedDistance) {
    troubadour_.say(destination ? "destination" : "waypoint", kModePoint,
                    {{kDistance, static_cast<int32_t>(due->spoken)}, {kWaypointNumber, number}});
    for (auto step = steps_.begin(); step <= due; ++step) step->pointDone = true;
    return;
  }
  troubadour_.say(destination ? "destination_reached" : "waypoint_reached", kModePoint, {{kWaypointNumber, number}});
  core_.markPassedUpTo(number - 1);
  for (AnnouncementStep& step : steps_) step.pointDone = true;
}

void ManoeuvreAnnouncer::sayWaypointMissed(int32_t number) {
  troubadour_.say("waypoint_missed", kModePoint, {{kWaypointNumber, number}});
  core_.markPassedUpTo(number - 1);
}

int32_t ManoeuvreAnnouncer::waypointNumber(const rtg::Route& route, uint32_t leg) const {
  // With 3 waypoints and 4 legs, leg 0 ends at number 1 and leg 3 at 4, the destination. After a
  // recalculation leaving 2 legs, leg 0 ends at 3 and leg 1 still at 4.
  return core_.waypointCount() + static_cast<int32_t>(leg) - static_cast<int32_t>(route.legCount()) + 2;
}

const ManoeuvreRecord* ManoeuvreAnnouncer::recordAt(const rtg::RoutePosition& position) {
  rtg::Route& route = *position.route();
  RoutePointInfo* record = route.pointInfo(position.leg(), position.item());
  // The manoeuvre is worked out on demand, so it may be read only after this call succeeds.
  if (record == nullptr || !record->ensureManeuver(route, position.leg(), position.item())) return nullptr;
  return &record->maneuver;
}

uint32_t ManoeuvreAnnouncer::roundaboutMetres(const rtg::RoutePosition& manoeuvre) {
  const ManoeuvreRecord* record = recordAt(manoeuvre);
  return record != nullptr && record->kind == kRoundabout ? record->b & 0xFFFF : 0;
}
