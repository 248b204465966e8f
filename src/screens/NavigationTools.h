// The tools the route menu and the navigation menu call back into the
// navigation controller with. Each lives on the stack of the controller
// operation that runs its menu.
#ifndef AMBREL_SCREENS_NAVIGATION_TOOLS_H_
#define AMBREL_SCREENS_NAVIGATION_TOOLS_H_

#include "app/NavigationMenu.h"
#include "app/RouteMenu.h"
#include "screens/DisabledStreetsGui.h"
#include "screens/ItineraryGui.h"
#include "foundation/tm_point.h"
#include "gps/RoadElementId.h"
#include "screens/NavigationGui.h"

namespace korvane {

// The planned or followed route: the route menu's own item hides it (the
// highlight drawn again without display), the embedded event shows it all.
class NavigationGui::ShowHideRouteTools : public RouteMenu::AShowHideRouteTools {
 public:
  explicit ShowHideRouteTools(NavigationGui& navigation) : navigation_(navigation) {}
  // Hides the route and ends the route menu and the screen it runs over.
  void handle(platform::WindowHandle pageWindow) override;
  bool hasRoute() override { return navigation_.currentRoute() != nullptr; }
  bool isRouteVisible() override { return navigation_.isRouteShown(); }
  void showRoute(bool keep) override { navigation_.drawRoute(keep, false); }
  bool showRouteOnMap() override { return navigation_.showRouteOnMap(); }

 private:
  NavigationGui& navigation_;
};

// The itinerary, routing points and avoided streets items of the route
// menu: each opens its screen through the controller over the parent of
// the page window.
template <class Interface>
class NavigationGui::ScreenTools : public Interface {
 public:
  using Open = bool (NavigationGui::*)(platform::WindowHandle);
  ScreenTools(NavigationGui& navigation, Open open) : navigation_(navigation), open_(open) {}
  void handle(platform::WindowHandle pageWindow) override { open(platform::getParent(pageWindow)); }
  bool open(platform::WindowHandle parent) override { return (navigation_.*open_)(parent); }

 private:
  NavigationGui& navigation_;
  Open open_;
};

// The itinerary's avoided roads: its avoid item avoids the selected row's
// road and goes back to the list.
class NavigationGui::ItineraryRouteTools : public ItineraryGui::AItineraryRouteTools {
 public:
  explicit ItineraryRouteTools(NavigationGui& navigation) : navigation_(navigation) {}
  void setItinerary(ItineraryGui* itinerary) { itinerary_ = itinerary; }
  void handle(platform::WindowHandle pageWindow) override;
  bool isAvoided(const RoadElementId& element) override { return navigation_.isLinkDisabled(element); }
  void avoid(const std::u16string& name, const RoadElementId& element) override {
    navigation_.addDisabledLink(name, element);
  }

 private:
  NavigationGui& navigation_;
  ItineraryGui* itinerary_ = nullptr;
};

// The avoided roads screen's list: row keys are positions in the
// avoided-link list.
class NavigationGui::DisabledStreetsGuiTools : public DisabledStreetsGui::ADisabledStreetsGuiTools {
 public:
  explicit DisabledStreetsGuiTools(NavigationGui& navigation) : navigation_(navigation) {}
  // Unblocks the link's road and drops it from the list; nothing for a key
  // that is no position in it.
  void deleteLink(const std::string& key) override;
  // The road as a search result of the map (category 1).
  void showLinkOnMap(const std::string& key) override;
  std::vector<DisabledStreetsGui::Row> rows() override;

 private:
  // The link at the key's position; null for any other key.
  const AvoidedLink* linkOf(const std::string& key) const;

  NavigationGui& navigation_;
};

// The road under a map point, avoided or allowed again by the navigation
// menu's road item (which then ends the menu with 6).
class NavigationGui::EnableForRoutingTools : public NavigationMenu::AEnableForRoutingTools {
 public:
  static constexpr int kRoadToolResult = 6;

  // Finds the road drawn under `position` (a map point): the last road
  // entity the view collects there.
  EnableForRoutingTools(NavigationGui& navigation, TmPoint<int> position);
  void handle(platform::WindowHandle pageWindow) override;
  bool hasElement() override { return hasElement_; }
  bool isEnabledForRouting() override { return !navigation_.isLinkDisabled(element_); }
  // Avoids the road under the name its edge description gives ("-" without
  // one).
  void disable() override;
  void enable() override { navigation_.removeDisabledLink(element_); }

 private:
  NavigationGui& navigation_;
  bool hasElement_ = false;
  RoadElementId element_;
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_NAVIGATION_TOOLS_H_
