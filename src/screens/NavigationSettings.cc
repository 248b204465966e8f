/*
 * Offers the navigation settings as one menu and writes each choice straight to the navigation
 * controller. No setting is stored here: the menu reads the row states from the controller when it
 * is built, and a switch's handler reads the present value again and sets the opposite. The route
 * mode and the two info panes open a dialog of their own instead. Route mode keys are text, so
 * that the numbered modes and the pedestrian entry fit in one list.
 */
#include "screens/NavigationSettings.h"

#include <string>

#include "app/ListViewDialog.h"
#include "app/MenuBuilder.h"
#include "screens/InfoPanelSettings.h"
#include "screens/NavigationGui.h"

namespace korvane {
namespace {

constexpr uint32_t kNavigationSettingsTitle = 169;
constexpr uint32_t kRouteModeTitle = 229;
constexpr char kPedestrianKey[] = "pedestrian";

uint8_t stateOf(bool on) { return on ? 1 : 0; }

// The list's key for the route type: the list offers the transit modes
// (3 to 5), and a plain mode (0 to 2) is shown as its transit form, so the
// default "fastest" (1) is found as "fastest route" (4).
std::string routeModeKey(int32_t routeType) {
  return std::to_string(routeType >= 0 && routeType <= 2 ? routeType + 3 : routeType);
}

}  // namespace

NavigationSettings::NavigationSettings(ResourceContainer& context, NavigationGui& navigation)
    : ClassicWizard(context), navigation_(navigation) {}

void NavigationSettings::createPages() {
  const NavigationGui& nav = navigation_;
  MenuBuilder menu(context(), *this);
  menu.setTitleId(kNavigationSettingsTitle);
  // Rows that open a dialog pass zeros for the second pair of ids and for the state; the switches
  // pass two pairs and their current state.
  menu.addItemIds(&routeModeEvent_, 229, 343, 0, 0, 0);
  menu.addItemIds(&autoZoomEvent_, 128, 337, 127, 339, stateOf(nav.autoZoom()));
  menu.addItemIds(&view3dEvent_, 206, 295, 205, 297, stateOf(nav.view3d()));
  // The state is 1 for the car only; every other vehicle gives 0.
  menu.addItemIds(&vehicleEvent_, 235, 349, 234, 347, stateOf(nav.vehicle() == kVehicleCar));
  menu.addItemIds(&detailNavigationEvent_, 315, 353, 314, 355, stateOf(nav.detailNavigation()));
  menu.addItemIds(&snapGpsEvent_, 336, 369, 335, 371, stateOf(nav.snapGps()));
  menu.addItemIds(&infoPane1Event_, 337, 363, 0, 0, 0);
  menu.addItemIds(&infoPane2Event_, 338, 363, 0, 0, 0);
  // Both road rows test their own bit of this one reading.
  const uint32_t flags = nav.routeFlags();
  menu.addItemIds(&tollRoadsEvent_, 368, 383, 369, 385, stateOf((flags & NavigationGui::kTollRoads) != 0));
  menu.addItemIds(&chargeRoadsEvent_, 370, 387, 371, 389, stateOf((flags & NavigationGui::kChargeRoads) != 0));
}

void NavigationSettings::routeMode(platform::WindowHandle) {
  ListViewDialog modes(context(), kRouteModeTitle);
  modes.choiceListAddId(230, "4");
  modes.choiceListAddId(231, "3");
  modes.choiceListAddId(232, "5");
  modes.choiceListAddId(414, kPedestrianKey);
  // The pedestrian entry is chosen by the vehicle, whatever the route type says. Otherwise the key
  // has to equal one of those added above, or no row matches.
  modes.setPreselectedKey(navigation_.vehicle() == kVehiclePedestrian ? std::string(kPedestrianKey)
                                                               : routeModeKey(navigation_.routeType()));
  // Any answer but yes, or an empty key, leaves the route mode as it was.
  if (modes.showModal(hostWindow()) != kAnswerYes || modes.chosenKey().empty()) return;
  chooseRouteMode(navigation_, modes.chosenKey());
}

void NavigationSettings::autoZoom(platform::WindowHandle) { navigation_.setAutoZoom(!navigation_.autoZoom()); }
void NavigationSettings::view3d(platform::WindowHandle) { navigation_.setView3d(!navigation_.view3d()); }
void NavigationSettings::vehicle(platform::WindowHandle) { flipVehicle(navigation_); }

void NavigationSettings::detailNavigation(platform::WindowHandle) {
  navigation_.setDetailNavigation(!navigation_.detailNavigation());
}

void NavigationSettings::snapGps(platform::WindowHandle) { navigation_.setSnapGps(!navigation_.snapGps()); }

void NavigationSettings::infoPane1(platform::WindowHandle) {
  // The temporary dialog lives until the end of this statement, so until showModal returns. The
  // number says which pane it edits.
  InfoPanelSettings(context(), 1).showModal(hostWindow());
}

void NavigationSettings::infoPane2(platform::WindowHandle) {
  InfoPanelSettings(context(), 2).showModal(hostWindow());
}

void NavigationSettings::tollRoads(platform::WindowHandle) {
  // The setter takes the new state: a clear bit passes true and prohibits the roads, a set bit
  // passes false and allows them again.
  navigation_.setTollRoadsProhibited((navigation_.routeFlags() & NavigationGui::kTollRoads) == 0);
}

void NavigationSettings::chargeRoads(platform::WindowHandle) {
  navigation_.setChargeRoadsProhibited((navigation_.routeFlags() & NavigationGui::kChargeRoads) == 0);
}

}  // namespace korvane
