// korvane::NavigationGui, the screen-side owner of routing and guidance: the
// routing core with its progress bar, the guidance loop, the route arrows,
// the fix enhancement that snaps fixes to the route, the avoided links and
// the routing points of the default set (the user objects of "myRtgSet").
// It computes the planned route from the routing points, starts and stops
// navigation and keeps both documents of the per-user folder up to date.
//
// Modes: 0 none, 1 a planned route, 2 navigating (the GPS listener is
// registered, the on-map buttons hidden, the car centred and rotated).
// Routing-point kinds: 1 navigate to (every routing point replaced by a
// destination, then navigation), 2 destination, 3 departure, 4 waypoint.
// The application builds it once after the GPS/TMC controller and deletes
// it first among the screens; GUI thread only.
#ifndef AMBREL_SCREENS_NAVIGATION_GUI_H_
#define AMBREL_SCREENS_NAVIGATION_GUI_H_

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/colour.h"
#include "foundation/tm_point.h"
#include "gps/AGpsTmc.h"
#include "gps/ATmcDivertor.h"
#include "gps/RoadElementId.h"
#include "gps_core/FixPlausibility.h"
#include "gps_core/GpsFixRecord.h"
#include "mapdata/MpvData.h"
#include "platform/window.h"
#include "screens/AvoidedLinksDocument.h"
#include "screens/ManoeuvreAhead.h"
#include "screens/ManoeuvreCarry.h"

class NavigationCore;
class XmlNode;
namespace beacon {
class Doc;
}
class profileRtgPoint;
namespace kanagom {
class usrObject;
}
namespace navigation {
class SnappedRoutePosition;
}
namespace ptolemaios {
class AccessorArrows;
}
namespace routing {
class ARouting;
}
namespace rdstmc {
class ATmcDivertorBoardCbk;
class TmcDivertor;
}
namespace rtg {
class Route;
}

namespace korvane {

class AGpsTmcGui;
class EnhanceProxy;
class ItineraryGui;
class NavigationScreen;
class ResourceContainer;
class RouteCorridorCbk;
class RouteViewPreload;
class ScoutGui;
class RtgProxy;

class NavigationGui {
 public:
  // The route divertor's hands on the navigation side: routing again,
  // blocking and unblocking road elements through the routing provider and
  // asking the driver. Owns the divertor, which it deletes first, so that
  // the divertor unblocks what it blocked through a holder still alive.
  class DivertorHolder : public rdstmc::ATmcDivertorGraphCbk {
   public:
    // The divertor attached to `board` and to this holder.
    DivertorHolder(NavigationGui& navigation, rdstmc::ATmcDivertorBoardCbk& board);
    ~DivertorHolder() override;
    DivertorHolder(const DivertorHolder&) = delete;
    DivertorHolder& operator=(const DivertorHolder&) = delete;

    // The divertor over `route` (null: no element), walked anew when the
    // route changed or a message came or went.
    void update(bool routeChanged, rtg::Route* route);

    void recomputeRoute() override;
    void blockElement(const RoadElementId& element) override;
    void unblockElement(const RoadElementId& element) override;
    // A yes/no question (429; 430, the text, 431); any answer but yes is no.
    bool askUser(const std::u16string& text) override;

   private:
    NavigationGui& navigation_;
    std::unique_ptr<rdstmc::TmcDivertor> divertor_;
  };

  static constexpr int kNavigateTo = 1;
  static constexpr int kDestination = 2;
  static constexpr int kDeparture = 3;
  static constexpr int kWaypoint = 4;
  // The set of the routing points the controller works on.
  static constexpr char16_t kRoutingPointSet[] = u"myRtgSet";

  // Builds the routing core and the guidance loop, reads the "/NAV"
  // settings (a required key that is missing or empty throws "Can't read."),
  // adds the route arrows to the map, loads the avoided links and the last
  // run's routing points. Failures to load the routing points are logged.
  NavigationGui(ResourceContainer& context, AGpsTmcGui& gps);
  // Navigation off, the avoided links saved, every user object of the tube
  // deleted, the arrows taken off the map.
  ~NavigationGui();
  NavigationGui(const NavigationGui&) = delete;
  NavigationGui& operator=(const NavigationGui&) = delete;

  // Computes the planned route from the routing points behind a progress
  // bar and draws it; `interactive` failures and warnings show messages,
  // others become the status message. While navigating (interactive) it
  // routes again instead. True when a route was found.
  bool findRoute(bool interactive);
  // On needs a destination (else message 151 and false); off is mode 0.
  bool setNavigationActive(bool on);
  // Nothing when `mode` is the current one. Answers the mode (the GPS
  // status is updated for modes 0 and 2).
  int setNavigationMode(int mode, bool wait);
  // While navigating: the guidance loop routes again from the current
  // position through the routing points; without a destination navigation
  // ends. The planned route stops being valid in every case.
  void routeAgain();

  // Each saves the default set with the new point, named `name` when it is
  // not empty (routingPointObject); a point that cannot be placed on a road
  // changes nothing, shows message 334 and answers false.
  bool setRoutingPoint(int kind, TmPoint<int> position, const std::vector<magma::MpvIds>& objects, bool centre,
                       const std::u16string& name = {});
  bool setRoutingPointAt(int kind, TmPoint<int> position, bool centre, const std::u16string& name = {});
  // True when a routing point at `position` would find its road; nothing
  // changes.
  bool canPlaceRoutingPoint(TmPoint<int> position);
  // The same for a point at `position`, or at the objects' position when it
  // is missing.
  bool canPlaceRoutingPoint(TmPoint<int> position, const std::vector<magma::MpvIds>& objects);
  bool setRoutingPointHere(int kind, const std::vector<magma::MpvIds>& objects, bool centre,
                           const std::u16string& name = {});

  // Runs the navigation menu for the map point: a routing point of the
  // chosen kind there (not centred), the road there avoided or allowed, or
  // a favourite, after which the menu comes again.
  void showNavigationMenu(TmPoint<int> position);
  // The route tools menu over `parent`; true when it ended with a result.
  bool showRouteTools(platform::WindowHandle parent);
  // The itinerary of the route being followed (or, when not navigating,
  // the planned route) over `parent`. A manoeuvre chosen there is shown:
  // the map centred on its arrow, or on the destination for the last one.
  // True when the screen ended with a result.
  bool showItinerary(platform::WindowHandle parent);
  // The routing points screen; routes again when it changed them.
  bool showRoutingPoints(platform::WindowHandle parent);
  bool showDisabledStreets(platform::WindowHandle parent);
  void showNavigationSettings(platform::WindowHandle parent);
  // Hands an open itinerary the route position of the next manoeuvre
  // (the per-fix step calls it with the snapped position); nothing while
  // none is open.
  void updateItinerary(uint32_t route, uint32_t leg, uint32_t point, navigation::SnappedRoutePosition* position);

  // The route drawn again with the display flag on (the map moves and
  // zooms to show all of it); false without route.
  bool showRouteOnMap();
  // The current route's highlight drawn (first removed unless `keep`);
  // without `display` it stays hidden.
  void drawRoute(bool keep, bool display);
  // The current route's highlight is drawn and shown.
  bool isRouteShown();
  // While navigating the guidance loop's route, else the planned one; null
  // when the routing core no longer knows it.
  rtg::Route* currentRoute();
  routing::ARouting* routingProvider();

  void setDetailNavigation(bool on);
  void setSnapGps(bool on);
  void setTollRoadsProhibited(bool on);
  void setChargeRoadsProhibited(bool on);
  void setCongestionChargeProhibited(bool on);

  // The arrow of the manoeuvre at (leg, point) of the route `routeHandle`
  // (at most two arrows stay); with `centre` the other arrows go first and
  // the map shows the arrow's middle at scale 2000. Answers the number of
  // the arrow's points.
  uint32_t showManoeuvreArrow(uint32_t routeHandle, uint32_t leg, uint32_t point, bool centre);
  // The per-fix step while navigating (the hub's listener calls it): the
  // fix through the guidance loop, the manoeuvre to the navigation screen,
  // the arrows, the automatic zoom and the traffic diversion.
  void onGpsData(const GpsFixRecord& fix);
  // The road the automatic zoom wants in view: 7 seconds at `speed` km/h
  // (60 when absent, -1) and the way to the manoeuvre, truncated after the
  // addition.
  static int64_t lookAheadMetres(int16_t speed, uint32_t distance);
  // The receiver's time-out, with a navigation screen: no fix, no route
  // values and the text 324 that no data comes from the receiver; guidance
  // says "GPS signal lost" once. Does not present the frame.
  void showNoGpsData();
  // A navigation screen made anew for the work area's new size.
  void recreateNavigationScreen();
  // Null deletes the divertor holder; a board replaces it with a new one
  // diverting in the board's mode.
  void setTmcDivertor(rdstmc::ATmcDivertorBoardCbk* board);
  // Null unless navigating.
  NavigationScreen* navigationScreen() { return screen_.get(); }
  // The record last handed to the navigation screen.
  const ManoeuvreAhead& shownRecord() const { return shown_; }
  size_t arrowCount() const { return arrowIds_.size(); }

  // The "/NAV" keys the controller owns, then the default set; throws
  // nolt::exception naming the file and the reason when the set cannot be
  // saved. Part of the exit's saves, as saveDisabledLinks is.
  void saveSettings();

  // The avoided links. An empty name becomes text 408; an element already
  // listed changes nothing; a new one is blocked in the routing provider.
  void addDisabledLink(const std::u16string& name, const RoadElementId& element);
  bool isLinkDisabled(const RoadElementId& element) const;
  // Unblocks and forgets the element; nothing when it is not listed.
  void removeDisabledLink(const RoadElementId& element);
  const std::vector<AvoidedLink>& avoidedLinks() const { return avoidedLinks_; }

  // The routing-points document. Loading applies its default set (a
  // missing part deletes that routing point; a point whose "lat" or "lon"
  // is not a whole 32-bit decimal is skipped); saving replaces the default
  // set with the current routing points. Both throw nolt::exception on a
  // document that cannot be read or written.
  void loadRoutingPoints(const std::u16string& path);
  void saveRoutingPoints(const std::u16string& path);
  // The avoided-links document: loading replaces the list; saving replaces
  // the file atomically, or deletes it for an empty list. A failed save
  // throws nolt::exception naming the file and the reason, and leaves the
  // old file.
  void loadDisabledLinks();
  void saveDisabledLinks();
  // The named sets of the routing points screen; each false when cancelled
  // or nothing changed.
  bool saveNamedSet(platform::WindowHandle owner);
  bool loadNamedSet(platform::WindowHandle owner);
  bool deleteNamedSet(platform::WindowHandle owner);

  // The "_id" of the default set's departure or destination; -1 for none.
  int64_t departureId();
  int64_t destinationId();

  int mode() const { return mode_; }
  int routeType() const { return routeType_; }
  // The next route computation uses them (routeAgain while navigating).
  void setRouteType(int type) { routeType_ = type; }
  int vehicle() const { return vehicle_; }
  void setVehicle(int vehicle) { vehicle_ = vehicle; }
  bool detailNavigation() const { return detailNavigation_; }
  bool snapGps() const { return snapGps_; }
  bool autoZoom() const { return autoZoom_; }
  void setAutoZoom(bool on) { autoZoom_ = on; }
  bool view3d() const { return view3d_; }
  void setView3d(bool on) { view3d_ = on; }
  int32_t autoZoomLimit() const { return autoZoomLimit_; }
  // The route flags' bits that keep routes off toll and charge roads.
  static constexpr uint32_t kTollRoads = 0x400000;
  static constexpr uint32_t kChargeRoads = 0x800000;
  uint32_t routeFlags() const { return routeFlags_; }
  bool plannedRouteValid() const { return plannedRouteValid_; }
  bool isNavigating() const;
  const std::u16string& statusMessage() const { return statusMessage_; }
  const std::u16string& routingPointsPath() const { return routingPointsPath_; }
  // Null without the speed-camera data set.
  RouteCorridorCbk* corridorTest() { return corridor_.get(); }
  // Null without the speed-camera data set.
  ScoutGui* scout() { return scout_.get(); }
  // Loads in idle time the plots of the view the next Find route will
  // likely show; the main window hands it RouteViewPreload::kMessage.
  RouteViewPreload& routeViewPreload() { return *preload_; }
  // Rereads the warnings the driver switched on (after the speed-camera
  // settings).
  void refreshScout();

  // {"mode", "routeType", "vehicle", "navigating", "autoZoom",
  // "autoZoomLimit", "view3d", "plannedRouteValid", "routeFlags",
  // "routingPoints": [{"type", "name", "x", "y"}], "route": [{"map",
  // "parcel", "edge", "direction", "length"}], "highlight", "avoided":
  // [{"name", "id"}]}.
  std::string dumpJson();

 private:
  class ShowHideRouteTools;
  template <class Interface>
  class ScreenTools;
  class EnableForRoutingTools;
  class ItineraryRouteTools;
  class DisabledStreetsGuiTools;

  // Hands every merged fix of the hub to the controller.
  class HandleGpsEvent : public gpstmc::AGpsTmc::AGpsDataEvent {
   public:
    explicit HandleGpsEvent(NavigationGui& owner) : owner_(owner) {}
    void onGpsData(const GpsFixRecord* fix) override { owner_.onGpsData(*fix); }
    void onStateChanged(const int*) override {}

   private:
    NavigationGui& owner_;
  };

  // The controller the dump section shows: this one, or none (only when
  // it is this one).
  void setDumped(NavigationGui* gui);
  void readSettings();
  void setUpDivertor();
  void setRouteFlag(uint32_t flag, bool on);
  // The manoeuvre ahead of the guidance loop's snapped position on `route`.
  ManoeuvreAhead nextManoeuvre(rtg::Route& route);
  void autoZoomFor(const ManoeuvreAhead& record, const GpsFixRecord& fix);
  // A record with only a text, for messages.
  void showText(const std::u16string& text, const GpsFixRecord& fix);
  void showRecord(const ManoeuvreAhead& record, const GpsFixRecord& fix);
  void createNavigationScreen();
  // The per-fix step's members of the dump section.
  std::string stepJson();
  // 0 no route (interactive: with the hint 372), 2 no destination, 3 no
  // departure.
  void routeFailure(int code, bool interactive);
  void showMessage(uint32_t title, const std::u16string& text);
  void removePlannedRoute();
  void warnAboutRoute(rtg::Route& route);
  // The routing point's "_id", or 0 when it could not be placed. It is
  // named `name`, what the driver chose; when that is empty, after the
  // road it snapped to ("town, street"), else after its kind.
  uint32_t routingPointObject(int kind, TmPoint<int> position, const std::vector<magma::MpvIds>& objects,
                              const std::u16string& name);
  // The routing points of the set in route order.
  std::vector<kanagom::usrObject> routingPoints();
  profileRtgPoint& pointProfile();
  bool followRoutingPoints();
  int64_t pointIdOfType(const char* type);
  // Saves the routing points at once. A failed save is told with its
  // reason and the routing points go back to what the file holds (none
  // when it holds none or cannot be read), so that what is shown is what
  // is stored: false then.
  bool saveRoutingPointsNow();
  // Removes every routing point of the default set.
  void clearRoutingPoints();
  // Starts the idle preload of the view a route between the routing
  // points would show; none while navigating or without two points.
  void preloadRouteView();
  void clearArrows();
  int manoeuvreThreshold() const;
  std::u16string disabledLinksPath() const;
  int chooseNamedSet(platform::WindowHandle owner, uint32_t title, std::vector<XmlNode>& sets, beacon::Doc& doc);

  ResourceContainer& context_;
  AGpsTmcGui& gps_;
  std::u16string routingPointsPath_;
  int routeType_ = 1;
  int vehicle_ = 0;
  HandleGpsEvent gpsListener_{*this};
  bool autoZoom_ = false;
  bool savedCentred_ = false;
  bool savedRotate_ = false;
  bool view3d_ = false;
  bool snapGps_ = false;
  bool detailNavigation_ = false;
  int32_t autoZoomLimit_ = 3000;
  int mode_ = 0;
  std::u16string statusMessage_;
  GpsFixRecord storedFix_ = clearedGpsFix();
  uint32_t routeFlags_ = 0;
  bool arrived_ = false;
  std::unique_ptr<RtgProxy> core_;
  std::unique_ptr<NavigationCore> guidance_;
  uint32_t plannedRoute_ = 0;
  bool plannedRouteValid_ = false;
  std::unique_ptr<ptolemaios::AccessorArrows> arrows_;
  int32_t arrowWidth_ = 25;
  nolt::Colour arrowColour_;
  int32_t arrowOpacity_ = 50;
  std::vector<int32_t> arrowIds_;
  std::u16string routeColour_ = u"00C0A0";
  std::vector<AvoidedLink> avoidedLinks_;
  // Judges the fixes while navigating; reset at each start. Declared before
  // the enhancement, which reads it.
  FixPlausibility plausibility_;
  std::unique_ptr<EnhanceProxy> enhancement_;
  // The open itinerary, fed on every fix; guarded by the lock.
  std::mutex itineraryLock_;
  std::unique_ptr<ItineraryGui> itinerary_;
  // Made when the atlas has the speed-camera data set "europe_ta".
  std::unique_ptr<RouteCorridorCbk> corridor_;
  // Made with the corridor test; active while navigating.
  std::unique_ptr<ScoutGui> scout_;
  std::unique_ptr<RouteViewPreload> preload_;
  std::unique_ptr<NavigationScreen> screen_;
  ManoeuvreCarry carry_;
  ManoeuvreAhead shown_;
  bool initialZoomDone_ = false;
  // The divertor's mode: 0 off, 1 on, 2 ask.
  int divertorMode_ = 0;
  std::unique_ptr<DivertorHolder> divertor_;
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_NAVIGATION_GUI_H_
