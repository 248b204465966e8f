// The navigation options as a menu: route mode, auto-zoom, 3D view,
// vehicle, detail navigation, snap GPS, the two info panes and the toll
// and charge road bans. Each item acts at once on the navigation
// controller; the controller writes its "/NAV" keys at exit (detail
// navigation and the panes are written at once).
#ifndef AMBREL_SCREENS_NAVIGATION_SETTINGS_H_
#define AMBREL_SCREENS_NAVIGATION_SETTINGS_H_

#include <exception>
#include <string>

#include "app/ClassicWizard.h"
#include "app/ScreenEvents.h"
#include "foundation/decimal_reading.h"

namespace korvane {

class NavigationGui;

// Vehicles of the navigation controller.
constexpr int kVehicleCar = 0;
constexpr int kVehicleTruck = 1;
constexpr int kVehiclePedestrian = 2;

// The route-mode choice by its list key on a controller (vehicle,
// setVehicle, setRouteType, routeAgain): "pedestrian" routes again as a
// pedestrian and then with route type 0; a route type in decimal (the
// list offers the transit types 3 to 5) first makes a pedestrian a car,
// routing again, then routes with the type. A key that is no number
// changes nothing.
template <class Controller>
void chooseRouteMode(Controller& navigation, const std::string& key) {
  if (key == "pedestrian") {
    navigation.setVehicle(kVehiclePedestrian);
    navigation.routeAgain();
    navigation.setRouteType(0);
    navigation.routeAgain();
    return;
  }
  const std::optional<int> type = nolt::readDecimal<int>(key, {.cRuntime = true});
  if (!type) return;
  if (navigation.vehicle() == kVehiclePedestrian) {
    navigation.setVehicle(kVehicleCar);
    navigation.routeAgain();
  }
  navigation.setRouteType(*type);
  navigation.routeAgain();
}

// Car becomes truck; truck and pedestrian become car; then routes again.
template <class Controller>
void flipVehicle(Controller& navigation) {
  navigation.setVehicle(navigation.vehicle() == kVehicleCar ? kVehicleTruck : kVehicleCar);
  navigation.routeAgain();
}

class NavigationSettings : public ClassicWizard {
 public:
  NavigationSettings(ResourceContainer& context, NavigationGui& navigation);

  // Title 169; the switch items show the form of their current state.
  void createPages() override;

 private:
  void routeMode(platform::WindowHandle);
  void autoZoom(platform::WindowHandle);
  void view3d(platform::WindowHandle);
  void vehicle(platform::WindowHandle);
  void detailNavigation(platform::WindowHandle);
  void snapGps(platform::WindowHandle);
  void infoPane1(platform::WindowHandle);
  void infoPane2(platform::WindowHandle);
  void tollRoads(platform::WindowHandle);
  void chargeRoads(platform::WindowHandle);

  NavigationGui& navigation_;
  BoundEvent<NavigationSettings> routeModeEvent_{*this, &NavigationSettings::routeMode};
  BoundEvent<NavigationSettings> autoZoomEvent_{*this, &NavigationSettings::autoZoom};
  BoundEvent<NavigationSettings> view3dEvent_{*this, &NavigationSettings::view3d};
  BoundEvent<NavigationSettings> vehicleEvent_{*this, &NavigationSettings::vehicle};
  BoundEvent<NavigationSettings> detailNavigationEvent_{*this, &NavigationSettings::detailNavigation};
  BoundEvent<NavigationSettings> snapGpsEvent_{*this, &NavigationSettings::snapGps};
  BoundEvent<NavigationSettings> infoPane1Event_{*this, &NavigationSettings::infoPane1};
  BoundEvent<NavigationSettings> infoPane2Event_{*this, &NavigationSettings::infoPane2};
  BoundEvent<NavigationSettings> tollRoadsEvent_{*this, &NavigationSettings::tollRoads};
  BoundEvent<NavigationSettings> chargeRoadsEvent_{*this, &NavigationSettings::chargeRoads};
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_NAVIGATION_SETTINGS_H_
