// The menu the navigation controller shows for a point of the map: go
// there, make it the departure, a waypoint or the destination, avoid or
// allow the road there, or keep it as a favourite. The controller reads
// the screen's result: 1 navigate to, 2 destination, 3 departure, 4
// waypoint, 5 add to favourites; its road tool ends the menu itself (6);
// 0 when the menu was closed.
#ifndef AMBREL_APP_NAVIGATION_MENU_H_
#define AMBREL_APP_NAVIGATION_MENU_H_

#include "app/ClassicWizard.h"
#include "app/ScreenEvents.h"

namespace korvane {

class NavigationMenu : public ClassicWizard {
 public:
  static constexpr int kNavigateTo = 1;
  static constexpr int kSetDestination = 2;
  static constexpr int kSetDeparture = 3;
  static constexpr int kSetWaypoint = 4;
  static constexpr int kAddToFavorites = 5;

  // The road under the point, for routing: its item runs handle (which
  // flips the road's state and ends the menu); the item shows the
  // alternative "allow" face while the road is avoided and is enabled only
  // when there is a road.
  class AEnableForRoutingTools : public AEvent {
   public:
    virtual bool hasElement() = 0;
    virtual bool isEnabledForRouting() = 0;
    virtual void disable() = 0;
    virtual void enable() = 0;
  };

  // An item that ends the menu with its result.
  class ResultEvent : public AEvent {
   public:
    explicit ResultEvent(int result) : result_(result) {}
    void handle(platform::WindowHandle pageWindow) override { endScreenOfPage(pageWindow, result_); }

   private:
    int result_;
  };
  struct NavigateToEvent : ResultEvent {
    NavigateToEvent() : ResultEvent(kNavigateTo) {}
  };
  struct SetDepartureEvent : ResultEvent {
    SetDepartureEvent() : ResultEvent(kSetDeparture) {}
  };
  struct SetWaypointEvent : ResultEvent {
    SetWaypointEvent() : ResultEvent(kSetWaypoint) {}
  };
  struct SetDestinationEvent : ResultEvent {
    SetDestinationEvent() : ResultEvent(kSetDestination) {}
  };
  struct AddToFavoritesEvent : ResultEvent {
    AddToFavoritesEvent() : ResultEvent(kAddToFavorites) {}
  };

  // `tools` is not owned and must outlive the screen.
  NavigationMenu(ResourceContainer& context, AEnableForRoutingTools& tools)
      : ClassicWizard(context), tools_(tools) {}

  // Title 141; the items in order: navigate to, departure, waypoint,
  // destination, the road tool, add to favourites.
  void createPages() override;

 private:
  AEnableForRoutingTools& tools_;
  NavigateToEvent navigateTo_;
  SetDepartureEvent setDeparture_;
  SetWaypointEvent setWaypoint_;
  SetDestinationEvent setDestination_;
  AddToFavoritesEvent addToFavorites_;
};

}  // namespace korvane

#endif  // AMBREL_APP_NAVIGATION_MENU_H_
