// The routing points screen: the departure, the waypoints and the
// destination of the current route in an ordered list (page 0) with the
// actions on them in menu pages after it: delete one or all, show one on
// the map, store one as a favourite, optimise the waypoints, reverse the
// route, and save, load and delete named sets of routing points.
//
// Every action that changes the routing points sets the changed flag; the
// navigation controller routes again after the run when it is set. The
// actions that come back to the list go to page 0 themselves, whichever
// menu page they were chosen on. GUI thread.
#ifndef AMBREL_SCREENS_ROUTING_POINTS_GUI_H_
#define AMBREL_SCREENS_ROUTING_POINTS_GUI_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/ClassicWizard.h"
#include "app/MenuBuilder.h"
#include "app/ScreenEvents.h"

namespace korvane {

class NavigationGui;
class OrderListViewPage;

class RoutingPointsGui : public ClassicWizard {
 public:
  static constexpr size_t kListPage = 0;

  RoutingPointsGui(ResourceContainer& context, NavigationGui& navigation);
  ~RoutingPointsGui() override;

  // The ordered list titled 158 and the menu pages after it; the rows.
  void createPages() override;
  // From the list page the selected row becomes the screen's selection.
  // The menu is titled with the selected point's name (else 158); the
  // items that need a point follow the selection and save set needs at
  // least one listed point.
  void onNext(platform::WindowHandle host) override;

  // Whether the run changed the routing points.
  bool changed() const { return changed_; }

 private:
  // Only while the list page is current: one row per routing point in
  // route order (key "%u" of "_id", icon by type).
  void refreshRows();
  void backToList();
  uint32_t selectedId() const;
  void enableMenuItems();

  void rowSelected(platform::WindowHandle host, const std::string& key);
  void moveUp(platform::WindowHandle);
  void moveDown(platform::WindowHandle);
  // The selected row's point one place back (up) or forward (down), the
  // row selected again.
  void moveSelected(bool backward);
  void deletePoint(platform::WindowHandle);
  void deleteAll(platform::WindowHandle);
  void showOnMap(platform::WindowHandle pageWindow);
  void addToFavourites(platform::WindowHandle);
  void reverseRoute(platform::WindowHandle);
  void optimiseWaypoints(platform::WindowHandle);
  void saveSet(platform::WindowHandle);
  void loadSet(platform::WindowHandle);
  void deleteSet(platform::WindowHandle);
  bool runNamedSetOperation(bool (NavigationGui::*operation)(platform::WindowHandle));

  NavigationGui& navigation_;
  BoundDataEvent<RoutingPointsGui> rowSelectedEvent_{*this, &RoutingPointsGui::rowSelected};
  BoundEvent<RoutingPointsGui> moveUpEvent_{*this, &RoutingPointsGui::moveUp};
  BoundEvent<RoutingPointsGui> moveDownEvent_{*this, &RoutingPointsGui::moveDown};
  BoundEvent<RoutingPointsGui> deleteEvent_{*this, &RoutingPointsGui::deletePoint};
  BoundEvent<RoutingPointsGui> showOnMapEvent_{*this, &RoutingPointsGui::showOnMap};
  BoundEvent<RoutingPointsGui> addToFavouritesEvent_{*this, &RoutingPointsGui::addToFavourites};
  BoundEvent<RoutingPointsGui> reverseRouteEvent_{*this, &RoutingPointsGui::reverseRoute};
  BoundEvent<RoutingPointsGui> optimiseWaypointsEvent_{*this, &RoutingPointsGui::optimiseWaypoints};
  BoundEvent<RoutingPointsGui> deleteAllEvent_{*this, &RoutingPointsGui::deleteAll};
  BoundEvent<RoutingPointsGui> saveSetEvent_{*this, &RoutingPointsGui::saveSet};
  BoundEvent<RoutingPointsGui> loadSetEvent_{*this, &RoutingPointsGui::loadSet};
  BoundEvent<RoutingPointsGui> deleteSetEvent_{*this, &RoutingPointsGui::deleteSet};
  bool changed_ = false;
  std::unique_ptr<MenuBuilder> menu_;
  OrderListViewPage* list_ = nullptr;  // owned by the screen
  std::string selectedKey_;
  // (page index, item index) of the items that need a selected point.
  std::vector<std::pair<size_t, int>> selectionItems_;
  std::pair<size_t, int> saveSetItem_;
  std::map<uint32_t, std::u16string> names_;  // routing point id -> name
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_ROUTING_POINTS_GUI_H_
