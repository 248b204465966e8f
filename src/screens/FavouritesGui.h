// The favourites browser: the groups (page 0), the points of the chosen
// group (page 1) and the actions on the chosen point (pages 2 and 3:
// routing, show on the map, delete, rename, move to another group). The
// actions that leave end the screen with IDOK; every way out saves the
// favourites. GUI thread.
#ifndef AMBREL_SCREENS_FAVOURITES_GUI_H_
#define AMBREL_SCREENS_FAVOURITES_GUI_H_

#include <cstdint>
#include <optional>
#include <string>

#include "app/ClassicWizard.h"
#include "app/ListViewPage.h"
#include "app/ScreenEvents.h"
#include "screens/FavouriteGroupList.h"

namespace korvane {

class FavouritesGui : public ClassicWizard {
 public:
  static constexpr size_t kGroupsPage = 0;
  static constexpr size_t kPointsPage = 1;
  static constexpr size_t kFirstActionsPage = 2;

  explicit FavouritesGui(ResourceContainer& context);
  ~FavouritesGui() override;

  void createPages() override;
  // Next disabled until a group is chosen.
  void onInit(platform::WindowHandle host) override;
  // The next page, filled (points) or titled (actions).
  void onNext(platform::WindowHandle host) override;
  void onOk(platform::WindowHandle host) override;

 private:
  void goTo(size_t index);
  void fillPoints();
  std::optional<usr::FavouritePoint> selectedPoint();

  void groupSelected(platform::WindowHandle, const std::string&) { enableButton1008(true); }
  void groupActivated(platform::WindowHandle host, const std::string&) { onNext(host); }
  void itemSelected(platform::WindowHandle, const std::string&);
  void routePoint(int role);
  void navigateTo(platform::WindowHandle);
  void setDeparture(platform::WindowHandle);
  void setWaypoint(platform::WindowHandle);
  void setDestination(platform::WindowHandle);
  void showOnMap(platform::WindowHandle);
  void deleteItem(platform::WindowHandle);
  void renameItem(platform::WindowHandle);
  void moveToItem(platform::WindowHandle);

  FavouriteGroupList groups_;
  ListViewPage* points_ = nullptr;  // owned by the screen
  usr::FavouriteCategory group_;    // whose points page 1 shows
  BoundDataEvent<FavouritesGui> groupRowSelectedEvent_{*this, &FavouritesGui::groupSelected};
  BoundDataEvent<FavouritesGui> groupRowActivatedEvent_{*this, &FavouritesGui::groupActivated};
  BoundDataEvent<FavouritesGui> itemRowSelectedEvent_{*this, &FavouritesGui::itemSelected};
  BoundEvent<FavouritesGui> navigateToEvent_{*this, &FavouritesGui::navigateTo};
  BoundEvent<FavouritesGui> setDepartureEvent_{*this, &FavouritesGui::setDeparture};
  BoundEvent<FavouritesGui> setWaypointEvent_{*this, &FavouritesGui::setWaypoint};
  BoundEvent<FavouritesGui> setDestinationEvent_{*this, &FavouritesGui::setDestination};
  BoundEvent<FavouritesGui> showOnMapEvent_{*this, &FavouritesGui::showOnMap};
  BoundEvent<FavouritesGui> deleteItemEvent_{*this, &FavouritesGui::deleteItem};
  BoundEvent<FavouritesGui> renameItemEvent_{*this, &FavouritesGui::renameItem};
  BoundEvent<FavouritesGui> moveToItemEvent_{*this, &FavouritesGui::moveToItem};
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_FAVOURITES_GUI_H_
