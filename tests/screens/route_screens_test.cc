// The route screens: the itinerary's rows over a real routing core on the
// guidance rig's grid (the route's own manoeuvre steps are the oracle),
// the avoided roads over recording tools, the info-pane choice over a
// settings document, and the route-mode choice over a recording
// controller.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/ListViewPage.h"
#include "app/MenuPage.h"
#include "app/screen_fixture.h"
#include "platform/message_box.h"
#include "foundation/settings/r_operator.h"
#include "routing/Route.h"
#include "routing/RoutePointInfo.h"
#include "routing/RtgCore.h"
#include "routing/SnappedRoutePosition.h"
#include "routing/guidance_fixture.h"
#include "userobjects/object.h"
#include "screens/DisabledStreetsGui.h"
#include "screens/InfoPanelSettings.h"
#include "screens/ItineraryGui.h"
#include "screens/ManoeuvreDisplay.h"
#include "screens/NavigationScreen.h"
#include "screens/NavigationSettings.h"

namespace {

using guidance_fixture::GuidanceRig;
using guidance_fixture::gridPoint;
using korvane::ItineraryGui;

// The least weight at which a manoeuvre counts as a step. The oracle and the screens are given the
// same value, since with different ones their rows could not be compared.
constexpr int kThreshold = 170;

// Avoids each element once, as the controller's avoided-link list does.
class RecordingRouteTools : public ItineraryGui::AItineraryRouteTools {
 public:
  // The window is of no use to these tests, so it is dropped.
  void handle(platform::WindowHandle) override {}
  // Compares the element alone: the same road under another name still counts as avoided.
  bool isAvoided(const RoadElementId& element) override {
    for (const auto& [name, avoided] : links) {
      if (avoided == element) return true;
    }
    return false;
  }
  void avoid(const std::u16string& name, const RoadElementId& element) override {
    // A second request for an element adds nothing, so `links.size()` is the number of different
    // elements.
    if (!isAvoided(element)) links.push_back({name, element});
  }

  // In the order they were first avoided, each with the row text it was avoided under.
  std::vector<std::pair<std::u16string, RoadElementId>> links;
};

// One step of the route's own manoeuvre walk: the item that ends at its
// manoeuvre (the first from the step's start whose record reaches the
// threshold) and its metres.
struct Step {
  // Leg and point locate the item that ends at the manoeuvre, not the one the step starts on.
  uint32_t leg;
  uint32_t point;
  // Length of this step alone, not the sum from the start of the route.
  uint32_t distance;
  rtg::ManeuverSummary summary;
};

// Builds the expected rows straight from the route. distanceToManeuver() measures one step and
// moves `leg` and `point` on to the next, which is what brings the loop to its end; the inner loop
// then finds the item where that step ended.
std::vector<Step> oracleSteps(rtg::Route& route) {
  std::vector<Step> steps;
  uint32_t leg = 0;
  uint32_t point = 0;
  while (leg < route.legCount() && point < route.leg(leg).itemCount()) {
    // Copies of the step's start, taken before distanceToManeuver() moves `leg` and `point`.
    uint32_t at = leg;
    uint32_t item = point;
    const std::vector<rtg::ManeuverSummary> found = route.distanceToManeuver(leg, point, 1, kThreshold);
    // Without a step found there is nothing to add and no progress to count on, so the walk stops.
    if (found.empty()) break;
    for (;;) {
      RoutePointInfo* info = route.pointInfo(at, item);
      // Must come before the weight is read on the next line, as it fills in the item's manoeuvre.
      info->ensureManeuver(route, at, item);
      // The order of the two tests matters: nextPoint() moves `at` and `item`, so it may run just
      // when the weight is too small. At the end of the route it returns false and the last item
      // is kept, which makes the arrival a step.
      if (static_cast<int>(info->maneuver.weight) >= kThreshold || !route.nextPoint(at, item)) break;
    }
    steps.push_back({at, item, found.front().distance, found.front()});
  }
  return steps;
}

// The form of the screen's own row keys, leg and point with a space between: leg 0, point 0 gives
// "0 0".
std::string keyOf(const Step& step) { return std::to_string(step.leg) + " " + std::to_string(step.point); }

class ItineraryTest : public apptest::ScreenTest {
 protected:
  // The rig and its route are made once and shared by the tests of the suite, so a test must not
  // change that route. The middle of the three points is a stop on the way.
  static void SetUpTestSuite() {
    ScreenTest::SetUpTestSuite();
    rig_ = new GuidanceRig(3, 5);
    route_ = rig_->computeRoute({gridPoint(0, 0.5), gridPoint(2, 1.5), gridPoint(0, 3.5)});
  }
  static void TearDownTestSuite() {
    // The rig goes before the base class tears down, the reverse of how they were set up.
    delete rig_;
    ScreenTest::TearDownTestSuite();
  }
  void SetUp() override {
    ScreenTest::SetUp();
    // The screen has to format with the rig's convertor, the one distance() uses, or the texts
    // compared below could differ.
    context_.servicesForTests(kServicesTestKey).unitConvertor = &rig_->units;
  }
  std::u16string distance(uint64_t metres) {
    return rig_->units.formatDistance(static_cast<double>(metres), nolt::UnitConvertor::kLength);
  }
  // What the screen adds to the text of an avoided row: text 396 in brackets after a space.
  std::u16string avoidedSuffix() { return u" (" + translator_->translateId(396) + u")"; }

  static GuidanceRig* rig_;
  static uint32_t route_;
  RecordingRouteTools tools_;
};

GuidanceRig* ItineraryTest::rig_ = nullptr;
uint32_t ItineraryTest::route_ = 0;

// The cached rows hold each step's own length, while the shown rows give the distance summed up to
// that row.
TEST_F(ItineraryTest, RowsFollowTheStepsAPageAtATimeAndTheCar) {
  rtg::Route& route = *rig_->routeById(route_);
  const std::vector<Step> steps = oracleSteps(route);
  // The checks read up to steps[3], so a shorter route must stop the test here.
  ASSERT_GE(steps.size(), 4u);
  ItineraryGui screen(context_, *rig_->core, route_, kThreshold, tools_);
  screen.setPageSize(2);
  // With no car the rows start at the route's first item and the first one keeps its full length.
  screen.update(route_, 0, 0, nullptr);
  EXPECT_EQ(screen.headerText(), translator_->translateId(301) + u" " + distance(route.totalLength()) + u"\n" +
                                     translator_->translateId(326) + u" " + korvane::formatDuration(route.totalSeconds()));
  // First row 0, two shown, one more.
  ASSERT_EQ(screen.cachedRows().size(), 3u);
  // The controller's text: the street (else the road number) after the
  // area, then the hint of roundabouts and forks.
  for (size_t i = 0; i < screen.cachedRows().size(); ++i) {
    const rtg::ManeuverSummary& step = steps[i].summary;
    const uint32_t hint = korvane::manoeuvreHintTextId(step.maneuver);
    // The road number stands in when the street has no name.
    const std::u16string street =
        step.texts.streetName.empty() ? step.texts.roadNumber : step.texts.streetName;
    // The dash is used when both parts exist; when one is empty the sum is simply the other.
    std::u16string text = step.texts.areaName.empty() || street.empty() ? step.texts.areaName + street
                                                                         : step.texts.areaName + u" - " + street;
    // A hint of 0 means there is none. If area and street are both empty, the hint stands alone
    // without a dash.
    if (hint != 0) text += (text.empty() ? u"" : u" - ") + translator_->translateId(hint);
    EXPECT_EQ(screen.cachedRows()[i].length, steps[i].distance) << i;
    EXPECT_EQ(screen.cachedRows()[i].text, text) << i;
    EXPECT_EQ(screen.cachedRows()[i].icon, korvane::maneuverIconId(step.maneuver, 0)) << i;
  }
  ASSERT_EQ(screen.shownRows().size(), 2u);
  EXPECT_EQ(screen.shownRows()[0].key, keyOf(steps[0]));
  EXPECT_EQ(screen.shownRows()[1].key, keyOf(steps[1]));
  // The second row adds the first step to its own: steps of 200 and 300 metres would show 500.
  EXPECT_EQ(screen.shownRows()[1].distance, distance(steps[0].distance + steps[1].distance));
  EXPECT_FALSE(screen.canPageUp());
  EXPECT_TRUE(screen.canPageDown());

  screen.pageDown();
  // The page now starts at row 2, shows two and keeps one more, so five rows are cached, or fewer
  // when the route has fewer steps.
  EXPECT_EQ(screen.cachedRows().size(), std::min<size_t>(steps.size(), 5));
  EXPECT_EQ(screen.shownRows()[0].key, keyOf(steps[2]));
  EXPECT_EQ(screen.shownRows()[0].distance, distance(steps[0].distance + steps[1].distance + steps[2].distance));
  screen.pageUp();
  // The first call already returned to row 0; this second one must leave the page where it is.
  screen.pageUp();
  EXPECT_EQ(screen.shownRows()[0].key, keyOf(steps[0]));

  // The car on the item that ends at the third step's manoeuvre: the rows
  // restart there, the first with the live distance, the sums from the car.
  navigation::SnappedRoutePosition car(&route, steps[2].leg, steps[2].point, 0);
  // Measured on a temporary copy, so `car` reaches update() as it was built.
  const uint32_t live = navigation::SnappedRoutePosition(car).metresToManoeuvre(kThreshold);
  screen.update(route_, steps[2].leg, steps[2].point, &car);
  EXPECT_EQ(screen.cachedRows().front().leg, steps[2].leg);
  EXPECT_EQ(screen.cachedRows().front().point, steps[2].point);
  EXPECT_EQ(screen.cachedRows().front().length, live);
  EXPECT_EQ(screen.shownRows()[0].distance, distance(live));
  // The sum starts at the car: what is left of the current step, then the whole of the next. The
  // steps already driven no longer count.
  EXPECT_EQ(screen.shownRows()[1].distance, distance(live + steps[3].distance));
}

// A row's road is the one leaving its junction on the route: the item after
// the one that ends at the manoeuvre.
TEST_F(ItineraryTest, AvoidingARowTwiceMarksItOnce) {
  rtg::Route& route = *rig_->routeById(route_);
  const std::vector<Step> steps = oracleSteps(route);
  ItineraryGui screen(context_, *rig_->core, route_, kThreshold, tools_);
  screen.setPageSize(2);
  screen.update(route_, 0, 0, nullptr);
  // A copy, because avoiding the row changes the shown text and the plain one is needed for the
  // comparisons below.
  const ItineraryGui::ShownRow row = screen.shownRows()[1];
  screen.setSelectedKey(row.key);
  screen.avoidSelected();
  // The row is still selected after the first call, so this asks for the same road again.
  screen.avoidSelected();
  ASSERT_EQ(tools_.links.size(), 1u);
  EXPECT_EQ(tools_.links[0].first, row.text);
  uint32_t leg = steps[1].leg;
  uint32_t point = steps[1].point;
  // Moves `leg` and `point` in place to the item after the manoeuvre, so the item read next is the
  // road leaving the junction. It would fail for the last step, which has no road after it.
  ASSERT_TRUE(route.nextPoint(leg, point));
  const RouteItem& leaving = route.item(leg, point);
  EXPECT_EQ(tools_.links[0].second, (RoadElementId{leaving.mapId, leaving.parcel, leaving.edge}));
  EXPECT_EQ(screen.shownRows()[1].text, row.text + avoidedSuffix());
  // Icon 220 replaces the manoeuvre's arrow on the avoided row; the row above it must keep its
  // own.
  EXPECT_EQ(screen.shownRows()[1].icon, 220);
  EXPECT_NE(screen.shownRows()[0].icon, 220);
}

// The chosen point is the row's own manoeuvre item, the first route item
// included; a key that names no item chooses nothing.
TEST_F(ItineraryTest, ShowOnMapChoosesTheRowsManoeuvre) {
  rtg::Route& route = *rig_->routeById(route_);
  const std::vector<Step> steps = oracleSteps(route);
  ItineraryGui screen(context_, *rig_->core, route_, kThreshold, tools_);
  screen.update(route_, 0, 0, nullptr);
  // Start values other than 0, so the later check for 0 and 0 proves that the call wrote them.
  uint32_t leg = 7;
  uint32_t point = 7;
  // Well formed, but leg 0 has no item 4000, so no step may be chosen.
  screen.setSelectedKey("0 4000");
  screen.showOnMap();
  EXPECT_FALSE(screen.itinerarySelectedStep(leg, point));
  screen.setSelectedKey("0 0");
  screen.showOnMap();
  ASSERT_TRUE(screen.itinerarySelectedStep(leg, point));
  // Leg 0 with point 0 is a real choice and must not be taken for an empty one.
  EXPECT_EQ(std::make_pair(leg, point), std::make_pair(0u, 0u));
  screen.setSelectedKey(keyOf(steps[2]));
  screen.showOnMap();
  ASSERT_TRUE(screen.itinerarySelectedStep(leg, point));
  EXPECT_EQ(std::make_pair(leg, point), std::make_pair(steps[2].leg, steps[2].point));
}

// The arrival has no road after it: its row, the last, names the
// destination point the route was computed to; the rows before it name
// their roads.
TEST_F(ItineraryTest, TheLastRowNamesTheDestination) {
  // The points are built here and not passed as bare coordinates, because the destination must be
  // given a name before the route is computed.
  std::vector<kanagom::usrObject> points = {rig_->routingPoint("departure", gridPoint(0, 0.5)),
                                            rig_->routingPoint("destination", gridPoint(2, 3.5))};
  kanagom::usrObject named;
  named.attrOrCreate("name").setWstring(u"Malbun, Jugendhaus");
  // The name is set through the point's own "set_name" action, with an object whose "name"
  // attribute holds the text.
  ASSERT_TRUE(points[1].tryApply("set_name", &named));
  const uint32_t id = rig_->core->computeRoute(points, 0, 0, rtg::RtgCore::kNoHeading);
  rtg::Route& route = *rig_->routeById(id);
  const std::vector<Step> steps = oracleSteps(route);
  ASSERT_GE(steps.size(), 2u);
  ItineraryGui screen(context_, *rig_->core, id, kThreshold, tools_);
  // One page takes all the steps, so the arrival row is cached and shown without paging, and there
  // is no further row to cache.
  screen.setPageSize(static_cast<uint32_t>(steps.size()));
  screen.update(id, 0, 0, nullptr);
  ASSERT_EQ(screen.cachedRows().size(), steps.size());
  const ItineraryGui::Row& last = screen.cachedRows().back();
  EXPECT_TRUE(route.isLastPoint(last.leg, last.point));
  EXPECT_EQ(last.text, u"Malbun, Jugendhaus");
  EXPECT_EQ(screen.shownRows().back().text, u"Malbun, Jugendhaus");
  // Stops before the last row, so that the destination's name is not compared with itself.
  for (size_t i = 0; i + 1 < steps.size(); ++i) EXPECT_NE(screen.cachedRows()[i].text, last.text) << i;
}

TEST_F(ItineraryTest, NoRouteShowsTheNoRouteText) {
  // 0xBAD is the id of no route in the core, so the screen has nothing to walk: the header falls
  // back to text 153 and the list stays empty.
  ItineraryGui screen(context_, *rig_->core, 0xBAD, kThreshold, tools_);
  screen.update(0xBAD, 0, 0, nullptr);
  EXPECT_EQ(screen.headerText(), translator_->translateId(153));
  EXPECT_TRUE(screen.shownRows().empty());
}

// 0xC00000 is 0x800000 with 0x400000 and takes the colour of the former; 0x430000 is 0x400000 with
// both bits of 0x30000 and takes the colour of the latter. 0x10000 alone is just one of those two
// bits and leaves the colour at 0.
TEST(ItineraryColourTest, LaterRoadKindsReplaceEarlierOnes) {
  const std::vector<std::pair<uint32_t, uint32_t>> table = {
      {0x400000, 0x5CC8E2}, {0xC00000, 0x29A9FF}, {0x430000, 0x0066FF}, {0x100000, 0x0066FF},
      {0x1000000, 0x0066FF}, {0x10000, 0},      {0, 0}};
  for (const auto& [flags, colour] : table) EXPECT_EQ(ItineraryGui::rowColour(flags), colour) << std::hex << flags;
}

TEST(ManoeuvreDisplayTest, ArrowsHintsAndDurations) {
  struct Case {
    ManoeuvreRecord maneuver;
    // Icon expected for size 1; `small` is the one for size 0.
    int large;
    int small;
    // Text id of the spoken-out hint, 0 when the manoeuvre has none.
    uint32_t hint;
  };
  // For kind 5 the second value packs two numbers: the low 16 bits pick the icon and the high 16
  // bits hold an angle. With 2 and 90 the icons are 436 and 452 and the hint is 272. A negative
  // angle is stored in two's complement, so -90 is 65536 - 90 = 65446, or 0xFFA6, and gives hint
  // 271.
  const std::vector<Case> cases = {
      {{2, 1, 0, 255}, 125, 138, 0},          {{2, 8, 0, 255}, 126, 139, 0},
      {{2, 9, 0, 255}, 0, 0, 0},              {{3, 0, 0, 255}, 116, 129, 287},
      {{3, 1, 0, 255}, 117, 130, 286},        {{4, 1, 0, 255}, 119, 132, 0},
      {{6, 7, 0, 255}, 120, 133, 0},          {{1, 0, 0, 0}, 0, 0, 0},
      {{5, 2u | 90u << 16, 0, 255}, 436, 452, 272},
      {{5, 1u | 0xFFA6u << 16, 0, 255}, 435, 451, 271},  // -90 degrees
      {{5, 16u | 350u << 16, 0, 255}, 448, 464, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(korvane::maneuverIconId(c.maneuver, 1), c.large) << c.maneuver.kind << " " << c.maneuver.a;
    EXPECT_EQ(korvane::maneuverIconId(c.maneuver, 0), c.small) << c.maneuver.kind << " " << c.maneuver.a;
    // Sizes other than 0 and 1 have no icons; 2 gives 0 whatever the manoeuvre.
    EXPECT_EQ(korvane::maneuverIconId(c.maneuver, 2), 0);
    EXPECT_EQ(korvane::manoeuvreHintTextId(c.maneuver), c.hint) << c.maneuver.kind << " " << c.maneuver.a;
  }
  // 3909 is 3600 + 5 * 60 + 9, with each part padded to two digits.
  EXPECT_EQ(korvane::formatDuration(3909), u"01:05:09");
  // Hours are not folded into days, and they may take more than two digits.
  EXPECT_EQ(korvane::formatDuration(123 * 3600), u"123:00:00");
  // An empty part takes the dash with it.
  EXPECT_EQ(korvane::joinWithDashes(u"Vaduz", u""), u"Vaduz");
  EXPECT_EQ(korvane::joinWithDashes(u"", u"Landstrasse"), u"Landstrasse");
  EXPECT_EQ(korvane::joinWithDashes(u"Vaduz", u"Landstrasse"), u"Vaduz - Landstrasse");
}

// The avoided roads over tools that record what the screen asks.
class RecordingStreetsTools : public korvane::DisabledStreetsGui::ADisabledStreetsGuiTools {
 public:
  // The key is the row's index, so it must name an existing row. Erasing shifts the later names
  // down and they get new keys: with "delete 1", the road at "2" becomes "1".
  void deleteLink(const std::string& key) override {
    calls.push_back("delete " + key);
    names.erase(names.begin() + std::stoi(key));
  }
  void showLinkOnMap(const std::string& key) override { calls.push_back("show " + key); }
  // Built anew on each call, so a screen that reloads after a deletion sees the shorter list with
  // its new keys.
  std::vector<korvane::DisabledStreetsGui::Row> rows() override {
    std::vector<korvane::DisabledStreetsGui::Row> rows;
    for (size_t i = 0; i < names.size(); ++i) rows.push_back({std::to_string(i), names[i]});
    return rows;
  }

  std::vector<std::u16string> names;
  // Asking for the rows is not recorded, so reloads do not show up here.
  std::vector<std::string> calls;
};

class DisabledStreetsTest : public apptest::ScreenTest {
 protected:
  static bool nextEnabled(korvane::Wizard& screen) {
    return platform::isWindowEnabled(platform::getDlgItem(screen.hostWindow(), korvane::kNextButton));
  }

  RecordingStreetsTools tools_;
};

// Deletes the middle row, then opens the row that took its place: the key "1" stands for Beta in
// the first call and for Gamma in the second.
TEST_F(DisabledStreetsTest, DeleteAllowsTheRoadAndReloadsTheRows) {
  tools_.names = {u"Alpha", u"Beta", u"Gamma"};
  korvane::DisabledStreetsGui screen(context_, tools_);
  then([&] {
    EXPECT_EQ(keys(screen), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_FALSE(nextEnabled(screen));
    // Opens the row's menu directly, without a step through Next.
    activateRow(screen, 1);
  });
  then([&] {
    EXPECT_EQ(screen.currentPage(), 1u);
    EXPECT_EQ(screen.page(1).drawnTitle(), u"Beta");
    tapControl(platform::getDlgItem(screen.page(1).window(), korvane::MenuPage::controlOfItem(0)));
  });
  then([&] {
    EXPECT_EQ(tools_.calls, (std::vector<std::string>{"delete 1"}));
    EXPECT_EQ(screen.currentPage(), 0u);
    // The keys were renumbered by the reload, so "2" is gone although the road removed had key
    // "1".
    EXPECT_EQ(keys(screen), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(list(screen).list().rows()[1].text, u"Gamma");
    // The reload drops the selection, and without one Next has nothing to open.
    EXPECT_FALSE(nextEnabled(screen));
    activateRow(screen, 1);
  });
  // Item 1 shows the road on the map and ends the screen with kIdOk, while deleting came back to
  // the list.
  then([&] { tapControl(platform::getDlgItem(screen.page(1).window(), korvane::MenuPage::controlOfItem(1))); });
  EXPECT_EQ(screen.doModal(owner_), platform::kIdOk);
  EXPECT_EQ(tools_.calls, (std::vector<std::string>{"delete 1", "show 1"}));
}

// As in the itinerary: a tap selects the row and enables Next, which opens
// the row's menu.
TEST_F(DisabledStreetsTest, ATapAndNextOpenTheRowsMenu) {
  tools_.names = {u"Alpha", u"Beta"};
  korvane::DisabledStreetsGui screen(context_, tools_);
  then([&] {
    korvane::ListView& view = list(screen).list();
    // rowRect() takes a place on the visible page, so the row's index is first turned into its
    // slot.
    const platform::Rect r = view.rowRect(view.slotOfRow(1));
    const platform::Point p = platform::clientToScreen(view.window(), {r.left + 20, r.top + 10});
    tap(p.x, p.y);
  });
  then([&] {
    // The tap by itself must not leave the list; just Next has changed.
    EXPECT_EQ(screen.currentPage(), 0u);
    EXPECT_TRUE(nextEnabled(screen));
    tapControl(platform::getDlgItem(screen.hostWindow(), korvane::kNextButton));
  });
  then([&] {
    EXPECT_EQ(screen.currentPage(), 1u);
    EXPECT_EQ(screen.page(1).drawnTitle(), u"Beta");
    tapControl(platform::getDlgItem(screen.page(1).window(), korvane::MenuPage::controlOfItem(1)));
  });
  EXPECT_EQ(screen.doModal(owner_), platform::kIdOk);
  EXPECT_EQ(tools_.calls, (std::vector<std::string>{"show 1"}));
}

TEST_F(DisabledStreetsTest, AnEmptyListKeepsNextDisabled) {
  korvane::DisabledStreetsGui screen(context_, tools_);
  then([&] {
    EXPECT_TRUE(keys(screen).empty());
    EXPECT_FALSE(nextEnabled(screen));
    tapControl(platform::getDlgItem(screen.hostWindow(), korvane::kCloseButton));
  });
  // Closing gives 0, not kIdOk, and no tool has been called.
  EXPECT_EQ(screen.doModal(owner_), 0);
  EXPECT_TRUE(tools_.calls.empty());
}

class InfoPanelSettingsTest : public apptest::ScreenTest {
 protected:
  // Writes the whole settings document, so each test starts from exactly these two panes.
  void writePanes(const std::string& pane1, const std::string& pane2) {
    writeSettings("<settings><NAV><pane1>" + pane1 + "</pane1><pane2>" + pane2 + "</pane2></NAV></settings>");
  }
  std::string pane(const char16_t* path) {
    const std::u16string value = context_.setting(path, u"");
    // Copies unit by unit, which is enough as the pane codes are plain ASCII. A pane that is not
    // set reads as an empty string.
    return std::string(value.begin(), value.end());
  }
  static void tapNext(korvane::Wizard& screen) {
    tapControl(platform::getDlgItem(screen.hostWindow(), korvane::kNextButton));
  }
};

// The longitude has no row of its own: a pane holding "LON" selects row "8", the position. Opened
// for pane 2, the dialog then writes "SPD" there and leaves pane 1 alone.
TEST_F(InfoPanelSettingsTest, ListsTheKindsAndSelectsThePositionForLongitude) {
  writePanes("TTA", "LON");
  korvane::InfoPanelSettings dialog(context_, 2);
  then([&] {
    EXPECT_EQ(list(dialog).drawnTitle(), translator_->translateId(344));
    std::vector<std::string> keys;
    for (const korvane::ListViewRow& row : list(dialog).list().rows()) keys.push_back(row.key);
    // The order on screen is not the order of the keys: 3 comes first, 7 stands before 6, and
    // there is no 9.
    EXPECT_EQ(keys, (std::vector<std::string>{"3", "0", "1", "2", "4", "5", "7", "6", "8", "10", "11", "12"}));
    EXPECT_EQ(list(dialog).list().rows()[5].text, translator_->translateId(330));
    EXPECT_EQ(list(dialog).selectedKey(), "8");
    list(dialog).selectKey("5");
    tapNext(dialog);
  });
  EXPECT_EQ(dialog.showModal(owner_), korvane::kAnswerYes);
  EXPECT_EQ(pane(u"/NAV/pane1"), "TTA");
  EXPECT_EQ(pane(u"/NAV/pane2"), "SPD");
}

// The position needs both panes, so row "8" writes the latitude to pane 1 and the longitude to
// pane 2, even though the dialog was opened for pane 2 alone.
TEST_F(InfoPanelSettingsTest, ThePositionSetsBothPanes) {
  writePanes("TTA", "SPD");
  korvane::InfoPanelSettings dialog(context_, 2);
  then([&] {
    list(dialog).selectKey("8");
    tapNext(dialog);
  });
  EXPECT_EQ(dialog.showModal(owner_), korvane::kAnswerYes);
  EXPECT_EQ(pane(u"/NAV/pane1"), "LAT");
  EXPECT_EQ(pane(u"/NAV/pane2"), "LON");
}

TEST_F(InfoPanelSettingsTest, OkWithoutASelectionWritesNothingAndStays) {
  writePanes("DST", "SPD");
  korvane::InfoPanelSettings dialog(context_, 1);
  then([&] {
    EXPECT_EQ(list(dialog).drawnTitle(), translator_->translateId(343));
    // Emptying the list is how the test takes the selection away.
    list(dialog).list().clear();
    // Called directly, so the check holds whatever the state of the Next button.
    dialog.onNext(dialog.hostWindow());
    EXPECT_TRUE(platform::isWindow(dialog.hostWindow()));
    // A result of 0 with the window still there means that the dialog has not been answered; Close
    // then ends it with kAnswerNo.
    EXPECT_EQ(dialog.result(), 0);
    tapControl(platform::getDlgItem(dialog.hostWindow(), korvane::kCloseButton));
  });
  EXPECT_EQ(dialog.showModal(owner_), korvane::kAnswerNo);
  EXPECT_EQ(pane(u"/NAV/pane1"), "DST");
  EXPECT_EQ(pane(u"/NAV/pane2"), "SPD");
}

// Records each route computation with the vehicle and type it would use.
struct RecordingController {
  // 0 is the car, 1 the truck and 2 the pedestrian, as the tests below use them.
  int vehicle_ = 0;
  int type_ = 1;
  std::vector<std::pair<int, int>> routed;
  int vehicle() const { return vehicle_; }
  void setVehicle(int vehicle) { vehicle_ = vehicle; }
  void setRouteType(int type) { type_ = type; }
  // Takes both values as they are at the call, so the list shows which change came before each
  // computation. The setters themselves compute nothing.
  void routeAgain() { routed.push_back({vehicle_, type_}); }
};

// The controller keeps its state between the choices. From {0, 1}, "pedestrian" sets vehicle 2 and
// routes, then type 0 and routes again. "4" goes back to vehicle 0, giving {0, 0}, then {0, 4}.
// For "3" the vehicle is already 0, so one computation is enough.
TEST(RouteModeTest, PedestrianAndTransitModesRouteAgainOncePerChange) {
  RecordingController controller;
  korvane::chooseRouteMode(controller, "pedestrian");
  EXPECT_EQ(controller.routed, (std::vector<std::pair<int, int>>{{2, 1}, {2, 0}}));
  controller.routed.clear();
  korvane::chooseRouteMode(controller, "4");
  EXPECT_EQ(controller.routed, (std::vector<std::pair<int, int>>{{0, 0}, {0, 4}}));
  controller.routed.clear();
  korvane::chooseRouteMode(controller, "3");
  EXPECT_EQ(controller.routed, (std::vector<std::pair<int, int>>{{0, 3}}));
  controller.routed.clear();
  // Text that is neither "pedestrian" nor a number changes nothing and computes no route.
  korvane::chooseRouteMode(controller, "no number");
  EXPECT_TRUE(controller.routed.empty());
}

// Goes 2, 0, 1, 0: the pedestrian is left once and not returned to, and after that car and truck
// alternate. Each flip computes the route again.
TEST(RouteModeTest, TheVehicleItemTurnsPedestrianIntoCarAndCarIntoTruck) {
  RecordingController controller;
  controller.vehicle_ = 2;
  korvane::flipVehicle(controller);
  EXPECT_EQ(controller.vehicle_, 0);
  korvane::flipVehicle(controller);
  EXPECT_EQ(controller.vehicle_, 1);
  korvane::flipVehicle(controller);
  EXPECT_EQ(controller.vehicle_, 0);
  EXPECT_EQ(controller.routed.size(), 3u);
}

}  // namespace
