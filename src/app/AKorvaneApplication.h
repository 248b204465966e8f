// The application interface: how screens, controllers and the command
// server act on the program as a whole without holding the controllers.
// Its one implementation is the application object; the resource context
// keeps a pointer to it. Points are milliseconds of arc (x longitude, y
// latitude); window arguments are the parents of modal screens. GUI thread.
//
// Redraw levels, cheapest first: present (the layer's back buffer to the
// main window), redraw (compose the sprites into the back buffer), update
// (redraw, then present), refreshMap (unless the main menu is open,
// re-render the map into its sprite, then update). updateArea is update
// for a change that shows nothing outside one rectangle.
#ifndef AMBREL_APP_A_KORVANE_APPLICATION_H_
#define AMBREL_APP_A_KORVANE_APPLICATION_H_

#include <cstdint>
#include <string>
#include <vector>

#include "app/CommandServer.h"
#include "gps/ComSource.h"
#include "foundation/tm_point.h"
#include "platform/window.h"

namespace magma {
struct MpvIds;
}
namespace rdstmc {
class ATmcMessageBoard;
}

namespace korvane {

// The command server's one target (operation 52).
class AKorvaneApplication : public ACommandTarget {
 public:
  ~AKorvaneApplication() override = default;

  // 1-2: the screen open over the map, and ending it (result 0).
  virtual void setActiveDialog(platform::WindowHandle window) = 0;
  virtual void closeActiveDialog() = 0;
  // 3: leaves GPS centring, or enters the free route overview.
  virtual void stopFollowingGps() = 0;
  // 4-6: objects shown through the user-object manager, then refreshMap.
  virtual void showHighlight(std::uint32_t id) = 0;
  virtual void showGotoPoint(TmPoint<int> point, const std::u16string& text, bool flag) = 0;
  virtual std::uint32_t showSearchResults(const std::vector<magma::MpvIds>& results) = 0;
  // 7-10: the redraw levels.
  virtual void redraw() = 0;
  virtual void present() = 0;
  virtual void update() = 0;
  virtual void refreshMap() = 0;
  // Composes and presents only `area` (client pixels) of the main window,
  // for a change that shows nothing outside it: the screen then shows what
  // update() would show. This implementation updates all of it.
  virtual void updateArea(const platform::Rect& area) {
    static_cast<void>(area);
    update();
  }
  // 11-24: screens.
  virtual void showGpsSettings(platform::WindowHandle window) = 0;
  virtual void showNavigationSettings(platform::WindowHandle window) = 0;
  virtual void showTrackingSettings(platform::WindowHandle window) = 0;
  virtual void showApplicationSettings(platform::WindowHandle window) = 0;
  virtual void showScoutSettings(platform::WindowHandle window) = 0;
  virtual void showSearch(platform::WindowHandle window) = 0;
  virtual void showFavourites(platform::WindowHandle window) = 0;
  virtual void showOdometer(platform::WindowHandle window) = 0;
  virtual void showTrackedCars(platform::WindowHandle window) = 0;
  virtual void showRouteTools(platform::WindowHandle window) = 0;
  virtual void showNavigationMenu(TmPoint<int> point) = 0;
  virtual void showBubble(TmPoint<int> point) = 0;
  virtual void showTmcMessages(platform::WindowHandle window) = 0;
  virtual void showTmcSettings(platform::WindowHandle window) = 0;
  // 25-30: routing points and navigation. Kinds: 1 navigate to, 2
  // destination, 3 departure, 4 waypoint. Modes: 0 no route, 1 planned,
  // 2 navigating. Setting a routing point answers whether it was placed (a
  // point that cannot be placed has been told to the driver, and the screen
  // that asked stays open). The point is named `name`, what the driver
  // chose ("Schaan, Landstrasse 73"); an empty name names it after the road
  // it is placed on.
  virtual bool setRoutingPointAt(TmPoint<int> point, int kind, bool centre, const std::u16string& name) = 0;
  virtual bool setRoutingPointHere(const magma::MpvIds& ids, int kind, bool centre, const std::u16string& name) = 0;
  // Whether a routing point at `point`, or at the entities' position when
  // `point` is missing, would find its road; nothing changes, nothing is
  // told.
  virtual bool canPlaceRoutingPoint(TmPoint<int> point, const std::vector<magma::MpvIds>& ids) = 0;
  virtual void findRoute() = 0;
  virtual int navigationMode() = 0;
  virtual void toggleNavigation() = 0;
  virtual void updateGpsStatus() = 0;
  // 31-35: the GPS (states: 0 off, 1 receiving, 2 replaying).
  virtual int gpsState() = 0;
  virtual bool isRecording() = 0;
  virtual void connectGps(bool on) = 0;
  virtual void setRecording(bool on) = 0;
  virtual void replay(platform::WindowHandle window) = 0;
  // 36-38: info panes and odometer.
  virtual void resetInfoPanes() = 0;
  virtual void setOdometerCounter(int counter) = 0;
  virtual void resetOdometer(int counter) = 0;
  // 39-41: vehicle tracking.
  virtual void requestTrackedPositions(bool show, platform::WindowHandle window) = 0;
  virtual bool isTracking() = 0;
  virtual bool locateCar(platform::WindowHandle window) = 0;
  // 42-51: traffic messages and the tuner; the board is null without a
  // TMC source. Tuner frequencies are tenths of MHz; the tuner acts only in
  // the TMC modes whose receiver library drives one, else it reads 0 and
  // an empty station.
  virtual rdstmc::ATmcMessageBoard* tmcMessageBoard() = 0;
  virtual void reconnectGps() = 0;
  virtual void setTmcDivertor(int mode) = 0;
  virtual int tunerFrequency() = 0;
  virtual void setTunerFrequency(int frequency) = 0;
  virtual void tuneUp() = 0;
  virtual void tuneDown() = 0;
  virtual void autoTune(bool on) = 0;
  // Not owned; null clears it.
  virtual void setStationListener(gpstmc::ComSource::AFrqChangedEvent* listener) = 0;
  virtual void getRdsStation(std::u16string& station, bool& flag) = 0;
  // 52: a command name=value (only "destination=lat;lon" acts).
  void applyCommand(const std::string& text) override = 0;
  // 53-57: the map and the favourites.
  virtual void mapCentre(TmPoint<int>& centre) = 0;
  virtual bool isNightMode() = 0;
  virtual void setNightMode(bool on) = 0;
  virtual void resetMapRotation() = 0;
  virtual void addFavourite(platform::WindowHandle window, const std::u16string& name, TmPoint<int> point,
                            const std::vector<magma::MpvIds>& extra) = 0;
  // 58-60: the on-map buttons.
  virtual void showZoomButtons(bool zoomInShown, bool zoomOutShown) = 0;
  virtual void showButtons(bool show, bool withRouteButton) = 0;
  virtual void showButtonsForAWhile() = 0;
};

}  // namespace korvane

#endif  // AMBREL_APP_A_KORVANE_APPLICATION_H_
