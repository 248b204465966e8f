// The avoided roads screen over the real navigation controller in the
// program on the sample atlas: allowing a road again unblocks it in the
// real routing provider at once and reloads the rows, whose keys are
// positions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ListView.h"
#include "app/ListViewPage.h"
#include "app/Wizard.h"
#include "platform/input.h"
#include "program/KorvaneApplication.h"
#include "program/program_rig.h"
#include "program/vaduz_malbun.h"
#include "routing/Route.h"
#include "routing_core/ARouting.h"
#include "screens/NavigationGui.h"
#include "support/step_backend.h"

namespace korvane {
namespace {

using apptest::kClosedBothWays;
using apptest::kSample;
using apptest::ProgramProcess;
using apptest::sampleSettings;

// The list's control id within its page, by which listWindow() finds it.
constexpr int kListControl = ListViewPage::kListPlace + ListView::kIdOffset;

class AvoidedRoadsScreenTest : public testing::Test {
 protected:
  // The step backend is set before the application is built, so it is already in place for
  // messages during the start. The route must be planned before its items can supply the roads.
  static void SetUpTestSuite() {
    process = new ProgramProcess(kSample + "/atlas.xml");
    process->writeUserSettings(sampleSettings(false));
    platform::setMessageBackend(&backend);
    application = new KorvaneApplication(std::vector<std::string>{});
    NavigationGui& gui = *application->navigation();
    ASSERT_TRUE(apptest::planVaduzMalbun(gui));
    // Copies the ids of three route items, so the test needs no reference into the route later.
    for (uint32_t item : {2u, 3u, 4u}) {
      const RouteItem& at = gui.currentRoute()->item(0, item);
      roads.push_back({at.mapId, at.parcel, at.edge});
    }
  }
  // The application goes first, while its message backend and process surroundings still exist.
  static void TearDownTestSuite() {
    delete application;
    platform::setMessageBackend(nullptr);
    delete process;
  }

  static NavigationGui& gui() { return *application->navigation(); }
  // Asks the routing provider, not the screen's own list. The whole mask must be set: a road with
  // only some of its bits counts as not closed.
  static bool closed(const RoadElementId& road) {
    const uint32_t attributes = gui().routingProvider()->edgeAttributes({road.mapId, road.parcel, road.edge, 0});
    return (attributes & kClosedBothWays) == kClosedBothWays;
  }
  static void tapAt(int x, int y) {
    platform::injectMouse(platform::MouseAction::kLeftDown, x, y);
    platform::injectMouse(platform::MouseAction::kLeftUp, x, y);
  }
  static void tapControl(platform::WindowHandle control) {
    const platform::Rect r = platform::windowRect(control);
    tapAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // The number after `"name":` in the last list of the lists dump.
  static int listValue(const std::string& name) {
    const std::string dump = ListView::dumpJson();
    // The last match belongs to the last list in the dump. The + 3 below skips the name's two
    // quotes and the colon, and stoi stops at the first character after the number.
    const size_t at = dump.rfind("\"" + name + "\":");
    return std::stoi(dump.substr(at + name.size() + 3));
  }
  // The row keys of the last list.
  static std::vector<std::string> keys() {
    const std::string dump = ListView::dumpJson();
    std::vector<std::string> keys;
    // Starting from the last "rows" leaves out the keys of earlier lists. The pattern is 7
    // characters long, so a match at 10 with its closing quote at 18 gives a key of 18 - 10 - 7 =
    // 1 character.
    for (size_t at = dump.find("\"key\":\"", dump.rfind("\"rows\":")); at != std::string::npos;
         at = dump.find("\"key\":\"", at + 1)) {
      keys.push_back(dump.substr(at + 7, dump.find('"', at + 7) - at - 7));
    }
    return keys;
  }
  // The list window of the screen in front (the list control 1456 of its
  // page).
  static platform::WindowHandle listWindow() {
    // More than one page may hold a control with this id, so only a visible one is taken;
    // kNoWindow means there is none.
    for (platform::WindowHandle page : platform::childWindows(front())) {
      const platform::WindowHandle list = platform::getDlgItem(page, kListControl);
      if (list != platform::kNoWindow && platform::isWindowVisible(list)) return list;
    }
    return platform::kNoWindow;
  }
  // A double tap on row `index` (on the list's first page), sent to the list.
  static void activateRow(size_t index) {
    const int height = listValue("rowHeight");
    // The middle of the row, counted from the top of an unscrolled list: row 1 at height 40 gives
    // 40 + 20 = 60.
    const intptr_t y = static_cast<intptr_t>(index) * height + height / 2;
    // The message carries x in the low 16 bits and y above them, here x = 20.
    platform::sendMessage(listWindow(), platform::kWmLButtonDblClk, 0, y << 16 | 20);
  }
  static platform::WindowHandle front() { return platform::getActiveWindow(); }

  static ProgramProcess* process;
  static testsupport::StepBackend backend;
  static KorvaneApplication* application;
  // Filled once by the set-up; the test pairs indexes 0, 1 and 2 with First, Second and Third.
  static std::vector<RoadElementId> roads;
};

ProgramProcess* AvoidedRoadsScreenTest::process = nullptr;
testsupport::StepBackend AvoidedRoadsScreenTest::backend;
KorvaneApplication* AvoidedRoadsScreenTest::application = nullptr;
std::vector<RoadElementId> AvoidedRoadsScreenTest::roads;

TEST_F(AvoidedRoadsScreenTest, AllowingARoadUnblocksItAndReloadsTheRows) {
  gui().addDisabledLink(u"First", roads[0]);
  gui().addDisabledLink(u"Second", roads[1]);
  gui().addDisabledLink(u"Third", roads[2]);
  ASSERT_TRUE(closed(roads[1]));
  std::vector<std::string> before;
  std::vector<std::string> after;
  bool nextOffAtStart = false;
  // The steps are queued before the screen opens, since showDisabledStreets() returns only once it
  // is closed. They capture locals by reference, which stay alive through that call, and leave
  // most checks until after it.
  backend.steps.push_back([&] {
    before = keys();
    // Read before the row is activated, while the list screen is still in front.
    nextOffAtStart = !platform::isWindowEnabled(platform::getDlgItem(front(), kNextButton));
    activateRow(1);
  });
  // The menu page's first item: allow the road again.
  backend.steps.push_back([&] {
    const std::string dump = Wizard::dumpJson();
    // 18 is the length of the search pattern, so rect points at the first number.
    const size_t rect = dump.rfind("\"id\":1048,\"rect\":[") + 18;
    std::vector<int> r;
    // Reads four numbers, each starting after the next comma; 10,20,110,60 leads to a tap at (60,
    // 40).
    for (size_t at = rect; r.size() < 4; at = dump.find(',', at) + 1) r.push_back(std::stoi(dump.substr(at)));
    tapAt((r[0] + r[2]) / 2, (r[1] + r[3]) / 2);
  });
  backend.steps.push_back([&] {
    // Taken before the close button is tapped, so it shows the rows reloaded on the open screen.
    after = keys();
    tapControl(platform::getDlgItem(front(), kCloseButton));
  });
  gui().showDisabledStreets(application->mainWindow());
  EXPECT_EQ(before, (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_TRUE(nextOffAtStart);
  // Keys are positions, so removing the middle row leaves "0" and "1", not "0" and "2".
  EXPECT_EQ(after, (std::vector<std::string>{"0", "1"}));
  EXPECT_FALSE(closed(roads[1]));
  EXPECT_TRUE(closed(roads[0]));
  EXPECT_TRUE(closed(roads[2]));
  ASSERT_EQ(gui().avoidedLinks().size(), 2u);
  // Third has moved up into the place Second held.
  EXPECT_EQ(gui().avoidedLinks()[1].name, u"Third");
  // Takes the remaining two roads off again, as the application is shared by the whole suite.
  gui().removeDisabledLink(roads[0]);
  gui().removeDisabledLink(roads[2]);
}

}  // namespace
}  // namespace korvane
