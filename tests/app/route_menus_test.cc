// The navigation and route menus over recording tools: the results of the
// navigation menu's items, the road tool's state and enabling, the route
// menu's items enabled by the tools' answers and its traffic-message item
// under the feature switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/MenuPage.h"
#include "app/NavigationMenu.h"
#include "app/RouteMenu.h"
#include "app/screen_fixture.h"
#include "platform/message_box.h"

namespace {

using korvane::MenuPage;
using platform::WindowHandle;

struct RoadTools : korvane::NavigationMenu::AEnableForRoutingTools {
  bool element = true;
  bool enabled = true;
  int handled = 0;
  void handle(WindowHandle pageWindow) override {
    ++handled;
    korvane::endScreenOfPage(pageWindow, 6);
  }
  bool hasElement() override { return element; }
  bool isEnabledForRouting() override { return enabled; }
  void disable() override {}
  void enable() override {}
};

struct RouteTools : korvane::RouteMenu::AShowHideRouteTools {
  bool route = true;
  bool visible = true;
  int shownOnMap = 0;
  void handle(WindowHandle) override {}
  bool hasRoute() override { return route; }
  bool isRouteVisible() override { return visible; }
  void showRoute(bool) override {}
  // Answers true, and the last test expects the menu to end with kIdOk after it.
  bool showRouteOnMap() override {
    ++shownOnMap;
    return true;
  }
};

// One template serves the three tool interfaces that need just handle and open; override stops the
// build if a base lacks either of them.
template <typename Base>
struct OpenTools : Base {
  void handle(WindowHandle) override {}
  bool open(WindowHandle) override { return false; }
};

struct TmcApplication : apptest::RecordingApplication {
  std::vector<WindowHandle> tmcMessages;
  void showTmcMessages(WindowHandle window) override { tmcMessages.push_back(window); }
};

class RouteMenusTest : public apptest::ScreenTest {
 protected:
  // The base fixture sets no application, so it is added here, before a test builds its menu.
  void SetUp() override {
    ScreenTest::SetUp();
    context_.servicesForTests(kServicesTestKey).application = &application_;
  }
  // The cast is unchecked: it relies on the first page of both menus being a MenuPage. The pages
  // are looked up from inside steps, when the menu is already running.
  static MenuPage& menuPage(korvane::Wizard& screen) { return static_cast<MenuPage&>(screen.page(0)); }
  static WindowHandle item(korvane::Wizard& screen, int index) {
    return platform::getDlgItem(menuPage(screen).window(), MenuPage::controlOfItem(index));
  }
  static bool enabled(korvane::Wizard& screen, int index) { return platform::isWindowEnabled(item(screen, index)); }

  TmcApplication application_;
};

TEST_F(RouteMenusTest, NavigationMenuItemsEndWithTheirResults) {
  // The result by item, from the top. The 6 of item 4 does not come from the menu itself:
  // RoadTools::handle ends the screen with it, which is why handled is 1 for that item alone.
  const int results[] = {1, 3, 4, 2, 6, 5};
  for (int index = 0; index < 6; ++index) {
    RoadTools tools;
    korvane::NavigationMenu menu(context_, tools);
    then([&] {
      EXPECT_EQ(menuPage(menu).drawnTitle(), u"Navigate to");
      tapControl(item(menu, index));
    });
    EXPECT_EQ(menu.doModal(owner_), results[index]) << "item " << index;
    EXPECT_EQ(tools.handled, index == 4 ? 1 : 0);
  }
}

TEST_F(RouteMenusTest, NavigationMenuRoadToolFollowsTheTools) {
  struct Case {
    bool element, enabled;
    uint8_t state;
  };
  // State 1 marks a road that exists but is disabled for routing, and its item can still be
  // tapped. Without a road element the item itself is disabled and its state stays 0.
  for (const Case& c : {Case{true, true, 0}, Case{true, false, 1}, Case{false, true, 0}}) {
    RoadTools tools;
    tools.element = c.element;
    tools.enabled = c.enabled;
    korvane::NavigationMenu menu(context_, tools);
    then([&] {
      EXPECT_EQ(menuPage(menu).items().size(), 6u);
      EXPECT_EQ(menuPage(menu).items()[4].state, c.state);
      EXPECT_EQ(enabled(menu, 4), c.element);
      platform::endDialog(menu.hostWindow(), 0);
    });
    EXPECT_EQ(menu.doModal(owner_), 0);
  }
}

TEST_F(RouteMenusTest, RouteMenuEnablesItemsByTheToolsAnswers) {
  struct Case {
    bool route, visible, routeItem, mapItem;
  };
  // Item 3 needs a route that is also visible, while item 4 needs only a route: with a hidden
  // route 3 is off and 4 is on, and without a route both are off, even though visible is true.
  for (const Case& c : {Case{true, true, true, true}, Case{true, false, false, true}, Case{false, true, false, false}}) {
    OpenTools<korvane::RouteMenu::AItineraryTools> itinerary;
    OpenTools<korvane::RouteMenu::ARoutingPointTools> points;
    OpenTools<korvane::RouteMenu::ADisabledStreetsTools> streets;
    RouteTools route;
    route.route = c.route;
    route.visible = c.visible;
    korvane::RouteMenu menu(context_, itinerary, route, points, streets);
    then([&] {
      // The default settings have no has_tmc entry, so the traffic-message item is absent; with
      // the switch on there are six.
      EXPECT_EQ(menuPage(menu).items().size(), 5u);
      EXPECT_EQ(menuPage(menu).drawnTitle(), u"Route");
      for (int index = 0; index < 3; ++index) EXPECT_TRUE(enabled(menu, index));
      EXPECT_EQ(enabled(menu, 3), c.routeItem);
      EXPECT_EQ(enabled(menu, 4), c.mapItem);
      platform::endDialog(menu.hostWindow(), 0);
    });
    menu.doModal(owner_);
  }
}

TEST_F(RouteMenusTest, RouteMenuShowsTheRouteAndOffersTrafficMessagesBySwitch) {
  // Written before the menu is built. It replaces the whole document, so the default keyboard
  // settings are gone for this test.
  writeSettings("<settings><APP><has_tmc>yes</has_tmc></APP></settings>");
  OpenTools<korvane::RouteMenu::AItineraryTools> itinerary;
  OpenTools<korvane::RouteMenu::ARoutingPointTools> points;
  OpenTools<korvane::RouteMenu::ADisabledStreetsTools> streets;
  RouteTools route;
  korvane::RouteMenu menu(context_, itinerary, route, points, streets);
  then([&] {
    ASSERT_EQ(menuPage(menu).items().size(), 6u);
    // Item 5 is tapped first because it leaves the menu open, whereas the tap on item 4 in the
    // next step closes it and lets doModal return.
    tapControl(item(menu, 5));
  });
  then([&] {
    ASSERT_EQ(application_.tmcMessages.size(), 1u);
    EXPECT_EQ(application_.tmcMessages[0], menuPage(menu).window());
    clock_.advance(1000);
    tapControl(item(menu, 4));
  });
  EXPECT_EQ(menu.doModal(owner_), platform::kIdOk);
  EXPECT_EQ(route.shownOnMap, 1);
}

}  // namespace
