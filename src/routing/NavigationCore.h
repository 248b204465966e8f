// NavigationCore: the guidance loop. It is fed every GPS fix while
// turn-by-turn navigation is on; for each it merges the fix into its last
// fix, places it on the route, asks the route tracker whether the vehicle
// is on the route, going the wrong way, off it, without GPS or arrived, lets
// the manoeuvre announcer speak, speaks the route-state messages itself, and
// recalculates the route from the current position through the routing
// points not yet passed once the vehicle has left the route. Each fix is
// answered with a Result on which the caller acts. GUI thread only.
#ifndef AMBREL_ROUTING_NAVIGATIONCORE_H_
#define AMBREL_ROUTING_NAVIGATIONCORE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/packed_date_time.h"
#include "foundation/tm_point.h"
#include "gps_core/GpsFixRecord.h"
#include "routing/ManoeuvreAnnouncer.h"
#include "routing/NavigationRoute.h"
#include "routing/RouteTracker.h"
#include "routing/SnappedRoutePosition.h"
#include "routing/Troubadour.h"
#include "userobjects/object.h"

namespace beacon {
class Doc;
}

namespace nolt {
class UnitConvertor;
}

namespace rtg {
class RtgCore;
}

namespace sound {
class ASoundsPlayer;
}

class NavigationCore {
 public:
  // The answers of onGpsData.
  enum Result : int {
    kNotReady = 0,            // loadVoiceTemplate was never called
    kIdle = 1,                // not navigating, or no position known yet
    kProcessed = 2,           // on the route, wrong direction or GPS lost
    kLeftRoute = 3,           // the route is dropped; the next fix recalculates
    kArrived = 4,             // every later fix answers this until reset
    kNoRoadPosition = 5,      // the position could not be placed on a road
    kNoRoutingPoints = 6,     // nothing to navigate to
    kRecalculationFailed = 7  // refused near an unsuccessful attempt, or no route
  };

  // The vehicle number of the pedestrian: no heading is trusted.
  static constexpr int32_t kPedestrian = 2;
  // A new attempt is refused this close (metres) to an unsuccessful one.
  static constexpr double kRetryDistance = 1000.0;

  // Speaks through `player` and routes with `core`; all three must outlive
  // the guidance core. Not ready, not navigating, no points.
  NavigationCore(rtg::RtgCore& core, sound::ASoundsPlayer& player, nolt::UnitConvertor& units);
  // Resets, clearing the points (the route being followed is removed).
  ~NavigationCore();
  NavigationCore(const NavigationCore&) = delete;
  NavigationCore& operator=(const NavigationCore&) = delete;

  // Initialises the routing core: opens its graphs unless `openGraphs` is
  // 0 and loads its settings from `settings`.
  void configureRouting(uint32_t openGraphs, uint32_t second, uint32_t third, const beacon::Doc& settings,
                        const beacon::Doc* style);
  // Marks the core ready, then loads the voice: the voice document
  // "sounds.tm6" in `voiceFolder` (ending with a separator) names the
  // language, whose templates are read from the navigation-messages
  // document at `messagesPath`. A voice that cannot be loaded is logged;
  // guidance then runs silent.
  void loadVoiceTemplate(const std::u16string& voiceFolder, const std::u16string& messagesPath);
  // How recalculated routes are drawn: group, highlight name, colour as six
  // hexadecimal digits, and the group's expandable flag.
  void setRouteLabels(std::u16string groupName, std::u16string highlightName, std::u16string colour,
                      bool expandable);
  // The lowest manoeuvre weight announced; the announcer is reset with it.
  void setAnnouncerMode(int32_t threshold);

  // The id of the route being followed, or 0.
  uint32_t currentRouteHandle() const;
  // Follows the routing core's route `id` (resetting a running navigation
  // first) through its routing points but the first, with `threshold` (-1
  // keeps the current one). False when not ready or the core has no such
  // route.
  bool startWithRoute(uint32_t id, int32_t threshold = -1);
  // Navigates to `points` (a copy is kept) without a route: the next fix
  // computes one. False when not ready.
  bool setRoutePoints(const std::vector<kanagom::usrObject>& points, int32_t routeType, int32_t vehicle,
                      int32_t threshold, bool clearPassed);
  // Ends navigation: position, last fix and route go, the points too when
  // `clearPoints`. The tracker, the announcer, the message times and the
  // place of an unsuccessful recalculation stay.
  void reset(bool clearPoints);

  // The per-fix step.
  Result onGpsData(const GpsFixRecord& fix);
  // The receiver sent nothing for the time-out: while navigating, "GPS
  // signal lost" is said unless it was said since the signal was last
  // found; the first fix on the route says it found again.
  void receiverSilent();
  // Moves `fix` onto the route with the route's heading when it lies
  // within 20 m of it; otherwise leaves it alone.
  void snapFix(GpsFixRecord& fix);

  // The routing points less one, less one more when the first is a
  // departure. Ask only while there are points.
  int32_t waypointCount() const;
  // Sets "passed" on the routing points 0 to `index`; indexes beyond the
  // list are ignored, a negative one marks none.
  void markPassedUpTo(int32_t index);

  bool isReady() const { return ready_; }
  bool voiceLoaded() const { return voiceLoaded_; }
  bool isNavigating() const { return navigating_; }
  bool hasRoutePoints() const { return !points_.empty(); }
  const std::vector<kanagom::usrObject>& routingPoints() const { return points_; }
  int32_t threshold() const { return threshold_; }
  const GpsFixRecord& lastFix() const { return lastFix_; }
  // Where the vehicle is on the route; the screens read the distance and
  // time to the next manoeuvre from it.
  navigation::SnappedRoutePosition& snappedPosition() { return snapped_; }
  const navigation::NavigationRoute* navigationRoute() const { return route_.get(); }
  const ManoeuvreAnnouncer& announcer() const { return announcer_; }
  // The place of the last attempt that did not succeed; both coordinates
  // kNoPlace when none.
  TmPoint<int> failedRecalculationPlace() const { return failedPlace_; }
  static constexpr int32_t kNoPlace = 2147483647;

 private:
  // Restarts the tracker, clears the passed flags when asked, and starts
  // navigating.
  void beginTracking(bool clearPassed);
  // Stores `threshold` unless it is -1.
  void takeThreshold(int32_t threshold);
  // Computes a route from `fix` through the points not passed; false with
  // the answer in `result` when none is followed afterwards.
  bool recalculate(const GpsFixRecord& fix, Result& result);
  // A temporary departure point at the fix, placed on a road by the
  // routing core's routing-point profile; empty without a position there.
  bool makeDeparturePoint(const GpsFixRecord& fix, kanagom::usrObject& point);
  // Follows the routing core's route `id`.
  void follow(uint32_t id);
  // The per-fix step on the route followed: places the merged fix, judges
  // it and speaks. Throws the graph's damage met on the way.
  Result guide();
  // Keeps the records from the vehicle to the next manoeuvre locked and
  // unlocks those the window left.
  void updateLockedWindow();
  void handleWrongDirection(RouteTracker::State state);
  void handleSignalLost(RouteTracker::State state);
  // Says a route-state message `name` without parameters.
  void say(const char* name, int mode);
  // Says "waiting_for_gps_signal" unless it was said since the last start
  // of tracking or successful recalculation.
  void sayWaitingOnce();
  void clearMessageTimes();

  rtg::RtgCore& core_;
  nolt::UnitConvertor& units_;
  int32_t unitSystemSeen_ = 0;
  bool ready_ = false;
  bool voiceLoaded_ = false;
  Troubadour troubadour_;
  ManoeuvreAnnouncer announcer_;
  std::unique_ptr<navigation::NavigationRoute> route_;
  std::u16string groupName_;
  std::u16string highlightName_;
  std::u16string colour_ = u"00C0A0";
  bool expandable_ = false;
  bool navigating_ = false;
  std::vector<kanagom::usrObject> points_;
  int32_t routeType_ = 0;
  int32_t vehicle_ = 0;
  int32_t threshold_ = static_cast<int32_t>(ManoeuvreAnnouncer::kDefaultThreshold);
  GpsFixRecord lastFix_;
  navigation::SnappedRoutePosition snapped_;
  rtg::RoutePosition lockedStart_;
  rtg::RoutePosition lockedEnd_;
  RouteTracker tracker_;
  bool waitingSaid_ = false;
  // A route was followed since navigation started: a new route computed
  // now is a recalculation, and is announced as one.
  bool routeFollowed_ = false;
  nolt::PackedDateTime signalLostTime_;
  nolt::PackedDateTime wrongDirectionTime_;
  bool arrived_ = false;
  TmPoint<int> failedPlace_{kNoPlace, kNoPlace};
};

#endif  // AMBREL_ROUTING_NAVIGATIONCORE_H_
