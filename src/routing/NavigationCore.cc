#include "routing/NavigationCore.h"

#include <new>

#include "foundation/exception.h"
#include "foundation/logger.h"
#include "foundation/settings/doc.h"
#include "foundation/settings/r_operator.h"
#include "foundation/site_log.h"
#include "foundation/sphere_distance.h"
#include "foundation/unit_convertor.h"
#include "routing/GraphDamage.h"
#include "routing/Route.h"
#include "routing/RtgCore.h"
#include "userobjects/attribute.h"
#include "userobjects/rtg_point_profile.h"

namespace {

// The voice document's version this program reads.
constexpr uint32_t kVoiceVersion = 2;
// Queueing modes of the sound service.
constexpr int kVoiceModeQueued = 0;
constexpr int kVoiceModeNow = 3;
// Seconds between repeats of the route-state messages.
constexpr int64_t kWrongDirectionRepeat = 30;
constexpr int64_t kSignalLostRepeat = 60;

constexpr nolt::PackedDateTime kNoTime{0xFFFFFFFF, 0xFFFFFFFF};
// Km/h the announcements look ahead at on a fix that tells no speed.
constexpr int16_t kAssumedKmh = 60;

bool isRecorded(const nolt::PackedDateTime& time) { return time.date != kNoTime.date; }

// The fix the announcer judges: `fix`, as at kAssumedKmh when it tells no
// speed. In the program only the first fix of a receiver without speeds
// tells none (the screens give later ones the speed of the fixes before
// them); looking no way ahead there, a manoeuvre close ahead that the next
// fix is already past would go unsaid, where a receiver that tells its
// speed says it. The fix is placed on the route as the receiver told it.
GpsFixRecord announced(const GpsFixRecord& fix) {
  GpsFixRecord out = fix;
  if (out.speed == GpsFixRecord::kNoSpeed) out.speed = kAssumedKmh;
  return out;
}

// Whether `time` was recorded less than `seconds` ago.
bool isRecent(const nolt::PackedDateTime& time, int64_t seconds) {
  return isRecorded(time) && nolt::PackedDateTime::nowUtc().secondsUntil(time) < seconds;
}

}  // namespace

NavigationCore::NavigationCore(rtg::RtgCore& core, sound::ASoundsPlayer& player, nolt::UnitConvertor& units)
    : core_(core),
      units_(units),
      troubadour_(player),
      announcer_(*this, troubadour_, units),
      lastFix_(clearedGpsFix()),
      signalLostTime_(kNoTime),
      wrongDirectionTime_(kNoTime) {
  reset(true);
}

NavigationCore::~NavigationCore() { reset(true); }

void NavigationCore::configureRouting(uint32_t openGraphs, uint32_t second, uint32_t third,
                                      const beacon::Doc& settings, const beacon::Doc* style) {
  core_.init(openGraphs != 0, second, third, settings, style);
}

void NavigationCore::loadVoiceTemplate(const std::u16string& voiceFolder, const std::u16string& messagesPath) {
  ready_ = true;
  beacon::Doc voice;
  try {
    voice.open(voiceFolder + u"sounds.tm6");
  } catch (const nolt::exception& ex) {
    NOLT_LOG_CAUGHT("nolt::exception& ex", ex.what());
    return;
  }
  const beacon::ROperator root(voice, u"/");
  if (root.getUInt(u"/version", 0, std::nothrow) != kVoiceVersion) {
    logWarning(Logger::instance(), false, u"Navigation sounds failed - invalid navigation messages data version");
    return;
  }
  std::u16string language = root.getString(u"/id", std::nothrow);
  if (language.empty()) language = root.getString(u"/lang", std::nothrow);
  if (language.empty()) {
    logWarning(Logger::instance(), false, u"Navigation sounds failed - no navigation messages template");
    return;
  }
  troubadour_.setVoiceFolder(voiceFolder);
  voiceLoaded_ = troubadour_.load(language, messagesPath);
}

void NavigationCore::setRouteLabels(std::u16string groupName, std::u16string highlightName, std::u16string colour,
                                    bool expandable) {
  groupName_ = std::move(groupName);
  highlightName_ = std::move(highlightName);
  colour_ = std::move(colour);
  expandable_ = expandable;
}

void NavigationCore::setAnnouncerMode(int32_t threshold) {
  threshold_ = threshold;
  announcer_.reset(static_cast<uint32_t>(threshold_));
}

uint32_t NavigationCore::currentRouteHandle() const { return route_ ? route_->route()->id() : 0; }

bool NavigationCore::startWithRoute(uint32_t id, int32_t threshold) {
  if (!ready_) return false;
  if (navigating_) reset(true);
  rtg::Route* route = core_.routeById(id);
  if (route == nullptr) return false;
  route_ = std::make_unique<navigation::NavigationRoute>(route);
  const std::vector<kanagom::usrObject>& points = route->routingPoints();
  points_.assign(points.empty() ? points.end() : points.begin() + 1, points.end());
  routeType_ = route->routeType();
  vehicle_ = route->vehicle();
  takeThreshold(threshold);
  beginTracking(true);
  routeFollowed_ = true;
  announcer_.reset(static_cast<uint32_t>(threshold_));
  clearMessageTimes();
  arrived_ = false;
  return true;
}

bool NavigationCore::setRoutePoints(const std::vector<kanagom::usrObject>& points, int32_t routeType,
                                    int32_t vehicle, int32_t threshold, bool clearPassed) {
  if (!ready_) return false;
  // Copied first: `points` may be this core's own list, which a reset empties.
  std::vector<kanagom::usrObject> copy = points;
  if (navigating_) reset(true);
  points_ = std::move(copy);
  routeType_ = routeType;
  vehicle_ = vehicle;
  takeThreshold(threshold);
  beginTracking(clearPassed);
  return true;
}

void NavigationCore::reset(bool clearPoints) {
  snapped_.reset();
  gpsFixClear(lastFix_);
  navigating_ = false;
  arrived_ = false;
  if (clearPoints) points_.clear();
  route_.reset();
  lockedStart_.reset();
  lockedEnd_.reset();
}

NavigationCore::Result NavigationCore::onGpsData(const GpsFixRecord& fix) {
  if (!ready_) return kNotReady;
  if (!navigating_) return kIdle;
  if (arrived_) return kArrived;

  if (units_.system() != unitSystemSeen_) {
    unitSystemSeen_ = units_.system();
    troubadour_.setImperial(unitSystemSeen_ == nolt::UnitConvertor::kImperial);
    announcer_.rebuildDistances();
  }
  gpsFixMerge(lastFix_, fix);
  if (!gpsFixHasPosition(lastFix_)) return kIdle;

  // From here on the merged fix is the one placed and judged.
  if (!route_) {
    Result result = kProcessed;
    if (!recalculate(lastFix_, result)) return result;
  }
  try {
    return guide();
  } catch (const GraphDamage& e) {
    // The route's graph file is named in its warning. Its route goes; the
    // points stay, and the next fixes away from here try a route without
    // that file, answered "no route" as any failed recalculation is.
    NOLT_LOG_CAUGHT("GraphDamage& e", e.what());
    core_.dropDamagedGraphs();
    const std::vector<kanagom::usrObject> points = points_;
    reset(false);
    setRoutePoints(points, routeType_, vehicle_, threshold_, false);
    failedPlace_ = {lastFix_.longitude, lastFix_.latitude};
    say("route_not_found", kVoiceModeQueued);
    return kRecalculationFailed;
  }
}

NavigationCore::Result NavigationCore::guide() {
  route_->snapToRoute(lastFix_, snapped_);
  const RouteTracker::State state = tracker_.state(lastFix_, snapped_, core_.pointProfile());
  switch (state) {
    case RouteTracker::kOnRoute:
      updateLockedWindow();
      announcer_.update(snapped_, announced(lastFix_));
      break;
    case RouteTracker::kOffRoute: {
      // The route goes; the points not passed stay for the recalculation
      // on the next fix.
      const std::vector<kanagom::usrObject> points = points_;
      reset(false);
      setRoutePoints(points, routeType_, vehicle_, threshold_, false);
      return kLeftRoute;
    }
    case RouteTracker::kArrived:
      // The announcer says the arrival unless its look-ahead said it
      // already: navigation ends here also when no look-ahead ran ahead of
      // the tracker (a fix without speed).
      announcer_.update(snapped_, announced(lastFix_));
      arrived_ = true;
      return kArrived;
    default:
      break;
  }
  handleWrongDirection(state);
  handleSignalLost(state);
  return kProcessed;
}

void NavigationCore::snapFix(GpsFixRecord& fix) {
  if (!route_) return;
  navigation::SnappedRoutePosition snapped;
  if (!route_->snapToRoute(fix, snapped)) return;
  fix.longitude = snapped.point().x;
  fix.latitude = snapped.point().y;
  fix.course = snapped.heading();
}

int32_t NavigationCore::waypointCount() const {
  if (points_.empty()) return -1;
  const bool departure = points_.front().hasAttribute("type") &&
                         points_.front().attpByName("type").valueString("") == "departure";
  return static_cast<int32_t>(points_.size()) - 1 - (departure ? 1 : 0);
}

void NavigationCore::markPassedUpTo(int32_t index) {
  for (int32_t i = 0; i <= index && i < static_cast<int32_t>(points_.size()); ++i) {
    points_[static_cast<size_t>(i)].attrOrCreate("passed").setBool(true);
  }
}

void NavigationCore::beginTracking(bool clearPassed) {
  tracker_.restart();
  if (clearPassed) {
    for (kanagom::usrObject& point : points_) point.attrOrCreate("passed").setBool(false);
    routeFollowed_ = false;
  }
  navigating_ = true;
  waitingSaid_ = false;
}

void NavigationCore::takeThreshold(int32_t threshold) {
  if (threshold != -1) threshold_ = threshold;
}

bool NavigationCore::recalculate(const GpsFixRecord& fix, Result& result) {
  if (!gpsFixHasPosition(fix)) {
    sayWaitingOnce();
    result = kNoRoadPosition;
    return false;
  }
  const TmPoint<int> here{fix.longitude, fix.latitude};
  // No new attempt close to one that did not succeed.
  if (failedPlace_.x != kNoPlace && nolt::distanceMas(failedPlace_, here) < kRetryDistance) {
    result = kRecalculationFailed;
    return false;
  }
  failedPlace_ = here;
  if (points_.empty()) {
    result = kNoRoutingPoints;
    return false;
  }
  kanagom::usrObject departure;
  if (!makeDeparturePoint(fix, departure)) {
    sayWaitingOnce();
    result = kNoRoadPosition;
    return false;
  }
  // The destination is always routed to.
  points_.back().attrOrCreate("passed").setBool(false);
  std::vector<kanagom::usrObject> through{departure};
  for (const kanagom::usrObject& point : points_) {
    if (!point.hasAttribute("passed") || !point.attpByName("passed").valueBool(false)) through.push_back(point);
  }
  // The first route of a navigation is not a recalculation.
  if (routeFollowed_) say("recalculating", kVoiceModeNow);
  const bool noHeading = fix.course == GpsFixRecord::kNoCourse || vehicle_ == kPedestrian;
  const uint16_t heading = noHeading ? rtg::RtgCore::kNoHeading : static_cast<uint16_t>(fix.course);
  const uint32_t id = core_.computeRoute(through, routeType_, vehicle_, heading);
  if (id == 0 || core_.routeById(id) == nullptr) {
    say("route_not_found", kVoiceModeQueued);
    result = kRecalculationFailed;
    return false;
  }
  follow(id);
  route_->snapToRoute(fix, snapped_);
  failedPlace_ = {kNoPlace, kNoPlace};
  return true;
}

bool NavigationCore::makeDeparturePoint(const GpsFixRecord& fix, kanagom::usrObject& point) {
  const int64_t direction = fix.course == GpsFixRecord::kNoCourse ? int64_t{0x7FFFFFFF} : int64_t{fix.course};
  point = kanagom::usrObject::build(core_.pointProfile(),
                                    {{"type", 7, {profileRtgPoint::typeEnumText(), std::string("departure")}},
                                     {"unsnapped_coordinate", 10, {int64_t{fix.latitude}, int64_t{fix.longitude}}},
                                     {"prefered_direction", 2, {direction}},
                                     {"conversion", 8, {std::string()}}});
  return point.hasAttribute("position") &&
         !(point.attpByName("position").valueCoord(kMissingPoint) == kMissingPoint);
}

void NavigationCore::follow(uint32_t id) {
  rtg::Route* route = core_.routeById(id);
  route_ = std::make_unique<navigation::NavigationRoute>(route);
  routeFollowed_ = true;
  route->drawHighlight(groupName_, highlightName_, colour_, expandable_);
  announcer_.reset(static_cast<uint32_t>(threshold_));
  clearMessageTimes();
  arrived_ = false;
  waitingSaid_ = false;
}

void NavigationCore::updateLockedWindow() {
  rtg::Route* route = route_->route();
  if (!snapped_.isValid()) return;
  snapped_.refresh(threshold_, true);
  const rtg::RoutePosition manoeuvre = snapped_.routePosition(threshold_);
  const rtg::RoutePosition start(route, snapped_.leg(), snapped_.item(), 0);
  const rtg::RoutePosition end(route, manoeuvre.leg(), manoeuvre.item(), 0);
  // A window of an earlier route went with that route.
  if (lockedStart_.isValid() && lockedStart_.route() == route) {
    // The first and last items of the legs stay locked.
    for (rtg::RoutePosition at = lockedStart_; !at.isAfter(lockedEnd_);) {
      if (!at.isFirstOfLeg() && !at.isLastOfLeg() && (start.isAfter(at) || at.isAfter(end))) {
        route->lockPoint(at.leg(), at.item(), false);
      }
      if (!route->stepForward(at)) break;
    }
  }
  lockedStart_ = start;
  lockedEnd_ = end;
}

void NavigationCore::handleWrongDirection(RouteTracker::State state) {
  if (state != RouteTracker::kWrongDirection) {
    wrongDirectionTime_ = kNoTime;
    return;
  }
  // Not on a fix that came nearer the destination: the driver may have
  // turned already, and is not told to once he has.
  if (isRecent(wrongDirectionTime_, kWrongDirectionRepeat) || tracker_.comingNearer()) return;
  say("opposite_direction", kVoiceModeQueued);
  wrongDirectionTime_ = nolt::PackedDateTime::nowUtc();
}

void NavigationCore::handleSignalLost(RouteTracker::State state) {
  if (state == RouteTracker::kGpsLost) {
    if (isRecent(signalLostTime_, kSignalLostRepeat)) return;
    say("gps_signal_lost", kVoiceModeQueued);
    signalLostTime_ = nolt::PackedDateTime::nowUtc();
  } else if (isRecorded(signalLostTime_)) {
    say("gps_signal_acquired", kVoiceModeQueued);
    signalLostTime_ = kNoTime;
  }
}

void NavigationCore::receiverSilent() {
  if (!navigating_ || isRecorded(signalLostTime_)) return;
  say("gps_signal_lost", kVoiceModeQueued);
  signalLostTime_ = nolt::PackedDateTime::nowUtc();
}

void NavigationCore::say(const char* name, int mode) { troubadour_.say(name, mode, {}); }

void NavigationCore::sayWaitingOnce() {
  if (!waitingSaid_) say("waiting_for_gps_signal", kVoiceModeQueued);
  waitingSaid_ = true;
}

void NavigationCore::clearMessageTimes() {
  signalLostTime_ = kNoTime;
  wrongDirectionTime_ = kNoTime;
}
