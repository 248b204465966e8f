// The navigation controller's documents in the program over the sample
// atlas, in a per-user folder of the test's own: the avoided links (each
// road blocked once in the real routing provider, bad ids skipped), the
// default set of routing points (applied, mirrored, kept after the named
// sets) and the named sets that ask before replacing one.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/Dialog.h"
#include "app/ListView.h"
#include "app/ResourceContainer.h"
#include "app/Wizard.h"
#include "platform/input.h"
#include "program/KorvaneApplication.h"
#include "program/program_rig.h"
#include "program/vaduz_malbun.h"
#include "routing/Route.h"
#include "routing_core/ARouting.h"
#include "screens/NavigationGui.h"
#include "app/TranslatorRC.h"
#include "platform/text_codec.h"
#include "platform/window.h"
#include "support/failing_writes.h"
#include "support/step_backend.h"
#include "support/test_support.h"
#include "userobjects/attribute.h"
#include "userobjects/object.h"
#include "userobjects/tube.h"

namespace korvane {
namespace {

using apptest::kClosedBothWays;
using apptest::kMalbun;
using apptest::kSample;
using apptest::kVaduz;
using apptest::ProgramProcess;
using apptest::sampleSettings;

std::string pointsXml(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<routing_points>" + body + "</routing_points>\n";
}

std::string point(const std::string& name, const std::string& lat, const std::string& lon) {
  return "<" + name + "><lat>" + lat + "</lat><lon>" + lon + "</lon></" + name + ">";
}

class NavigationDocumentsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    process = new ProgramProcess(kSample + "/atlas.xml");
    process->writeUserSettings(sampleSettings(false));
    platform::setMessageBackend(&backend);
    application = new KorvaneApplication(std::vector<std::string>{});
    // A road of the sample: an inner item of the route Vaduz - Malbun.
    NavigationGui& gui = *application->navigation();
    ASSERT_TRUE(apptest::planVaduzMalbun(gui));
    const RouteItem& item = gui.currentRoute()->item(0, 3);
    road = {item.mapId, item.parcel, item.edge};
  }
  static void TearDownTestSuite() {
    delete application;
    platform::setMessageBackend(nullptr);
    delete process;
  }

  NavigationGui& gui() { return *application->navigation(); }
  static std::string userFile(const std::string& name) { return process->userFile(name); }
  static std::u16string pointsPath() { return gui16(userFile("last_pts.nn2.xml")); }
  static std::u16string gui16(const std::string& text) { return std::u16string(text.begin(), text.end()); }
  uint32_t roadAttributes() { return gui().routingProvider()->edgeAttributes({road.mapId, road.parcel, road.edge, 0}); }
  // "type@lat,lon" per routing point of the default set, in route order.
  std::vector<std::string> points() {
    std::vector<std::string> out;
    const std::string dump = gui().dumpJson();
    for (size_t at = dump.find("\"type\": \""); at != std::string::npos; at = dump.find("\"type\": \"", at + 1)) {
      const size_t type = at + 9;
      const size_t x = dump.find("\"x\": ", at) + 5;
      const size_t y = dump.find("\"y\": ", at) + 5;
      out.push_back(dump.substr(type, dump.find('"', type) - type) + "@" +
                    dump.substr(y, dump.find('}', y) - y) + "," + dump.substr(x, dump.find(',', x) - x));
    }
    return out;
  }
  static std::string xpath(const std::string& expression) {
    std::string out = testsupport::runCommand("xmllint --xpath " + testsupport::shellQuote(expression) + " " +
                                              testsupport::shellQuote(userFile("last_pts.nn2.xml")))
                          .output;
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  // The button of the screen on top.
  static void tapButton(int id) {
    const platform::Rect r = platform::windowRect(platform::getDlgItem(platform::getActiveWindow(), id));
    platform::injectMouse(platform::MouseAction::kLeftDown, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    platform::injectMouse(platform::MouseAction::kLeftUp, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // The set name typed into the input screen, then Next; then the answer
  // to the question whether to replace a set of that name, when asked.
  static void answerSave(const std::u16string& name, int replaceAnswer) {
    backend.steps.push_back([name] {
      for (char16_t c : name) platform::injectChar(c);
    });
    backend.steps.push_back([] { tapButton(kNextButton); });
    if (replaceAnswer != 0) backend.steps.push_back([replaceAnswer] {
      tapButton(replaceAnswer == kAnswerYes ? kNextButton : kCloseButton);
    });
  }

  // Row `slot` of the list on top chosen (screen coordinates, as the dump
  // gives them), then Next.
  static void chooseRow(int slot) {
    backend.steps.push_back([slot] {
      const std::string lists = ListView::dumpJson();
      const size_t rect = lists.rfind("\"rect\":[");
      int left = 0, top = 0, right = 0, bottom = 0, rowHeight = 0;
      ASSERT_EQ(std::sscanf(lists.c_str() + rect, "\"rect\":[%d,%d,%d,%d]", &left, &top, &right, &bottom), 4);
      ASSERT_EQ(std::sscanf(lists.c_str() + lists.find("\"rowHeight\":", rect), "\"rowHeight\":%d", &rowHeight), 1);
      const int y = top + 1 + slot * rowHeight + rowHeight / 2;
      platform::injectMouse(platform::MouseAction::kLeftDown, left + 20, y);
      platform::injectMouse(platform::MouseAction::kLeftUp, left + 20, y);
    });
    backend.steps.push_back([] { tapButton(kNextButton); });
  }

  static ProgramProcess* process;
  static testsupport::StepBackend backend;
  static KorvaneApplication* application;
  static RoadElementId road;
};

ProgramProcess* NavigationDocumentsTest::process = nullptr;
testsupport::StepBackend NavigationDocumentsTest::backend;
KorvaneApplication* NavigationDocumentsTest::application = nullptr;
RoadElementId NavigationDocumentsTest::road;

TEST_F(NavigationDocumentsTest, LinksWithOneIdKeepTheFirstNameAndBlockOnce) {
  const std::string id = "switzerland_ta," + std::to_string(road.parcel) + "," + std::to_string(road.edge);
  const auto link = [](const std::string& name, const std::string& ident) {
    return "<link>" + (name.empty() ? "" : "<name>" + name + "</name>") +
           (ident.empty() ? "" : "<id>" + ident + "</id>") + "</link>";
  };
  testsupport::writeFile(userFile("disabled_links.xml"),
                         "<disabled_links>" + link("First", id) + link("Second", id) + link("Short", "britain_ta,12") +
                             link("Wide", "britain_ta,70000,1") + link("Letter", "britain_ta,x,1") +
                             link("", "britain_ta,1,1") + link("Nameless", "") + link("Elsewhere", "nowhere,1,2") +
                             "</disabled_links>");
  const uint32_t open = roadAttributes();
  ASSERT_NE(open & kClosedBothWays, kClosedBothWays);
  gui().loadDisabledLinks();
  ASSERT_EQ(gui().avoidedLinks().size(), 1u);
  EXPECT_EQ(gui().avoidedLinks()[0].name, u"First");
  EXPECT_EQ(gui().avoidedLinks()[0].element, (RoadElementId{78, road.parcel, road.edge}));
  EXPECT_EQ(roadAttributes() & kClosedBothWays, kClosedBothWays);
  EXPECT_TRUE(gui().isLinkDisabled(road));
  // A link on a map without a data-set name is not written as an id that
  // would not read back.
  gui().addDisabledLink(u"Elsewhere", {0xFFFF, 1, 2});
  gui().saveDisabledLinks();
  const std::string saved = testsupport::readFile(userFile("disabled_links.xml"));
  EXPECT_NE(saved.find("<name>First</name>"), std::string::npos);
  EXPECT_EQ(saved.find("Elsewhere"), std::string::npos);
  gui().removeDisabledLink({0xFFFF, 1, 2});
  // One unblock opens the road again.
  gui().removeDisabledLink(road);
  EXPECT_EQ(roadAttributes(), open);
  gui().saveDisabledLinks();
  EXPECT_FALSE(testsupport::runCommand("test -e " + testsupport::shellQuote(userFile("disabled_links.xml")))
                   .exitCode == 0);
}

TEST_F(NavigationDocumentsTest, DefaultSetReplacesTheRoutingPointsItNames) {
  apptest::setVaduzMalbun(gui());
  const std::vector<std::string> both = {"departure@169699872,34281198", "destination@169570409,34592175"};
  ASSERT_EQ(points(), both);
  // The file mirrors the points; a default set without children changes
  // nothing, nor does a departure whose latitude is no 32-bit number.
  EXPECT_EQ(xpath("string(/routing_points/default_set/departure/lat)"), "169699872");
  const std::string destination = point("destination", "169570409", "34592175");
  for (const std::string& set :
       {std::string("<default_set/>"),
        "<default_set>" + point("departure", "99999999999", "34281198") + destination + "</default_set>",
        "<default_set>" + point("departure", "16969x872", "34281198") + destination + "</default_set>"}) {
    testsupport::writeFile(userFile("other.xml"), pointsXml(set));
    gui().loadRoutingPoints(gui16(userFile("other.xml")));
    EXPECT_EQ(points(), both) << set;
  }
  // Without a departure the one made before goes; a waypoint at (0, 0) is
  // not placed.
  testsupport::writeFile(userFile("other.xml"),
                         pointsXml("<default_set>" + point("waypoint", "0", "0") + destination + "</default_set>"));
  gui().loadRoutingPoints(gui16(userFile("other.xml")));
  EXPECT_EQ(points(), std::vector<std::string>{"destination@169570409,34592175"});
}

// A point named as the driver chose it keeps that name in the document and
// when the document is read again; one placed by its position alone is
// named after its road.
TEST_F(NavigationDocumentsTest, ChosenNamesAreKeptAcrossRuns) {
  const std::string dumped = "\"name\": \"Vaduz, Home 1\"";
  gui().setRoutingPointAt(NavigationGui::kDestination, kVaduz, false, u"Vaduz, Home 1");
  EXPECT_EQ(xpath("string(/routing_points/default_set/destination/name)"), "Vaduz, Home 1");
  EXPECT_NE(gui().dumpJson().find(dumped), std::string::npos);
  gui().setRoutingPointAt(NavigationGui::kDestination, kVaduz, false);
  const std::string road = xpath("string(/routing_points/default_set/destination/name)");
  EXPECT_FALSE(road.empty());
  EXPECT_NE(road, "Vaduz, Home 1");
  testsupport::writeFile(userFile("other.xml"),
                         pointsXml("<default_set><destination><lat>169699872</lat><lon>34281198</lon>"
                                   "<name>Vaduz, Home 1</name></destination></default_set>"));
  gui().loadRoutingPoints(gui16(userFile("other.xml")));
  EXPECT_NE(gui().dumpJson().find(dumped), std::string::npos);
}

TEST_F(NavigationDocumentsTest, NamedSetsAskBeforeReplacingAndComeBeforeTheDefaultSet) {
  apptest::setVaduzMalbun(gui());
  answerSave(u"Home", 0);
  EXPECT_TRUE(gui().saveNamedSet(application->mainWindow()));
  EXPECT_EQ(xpath("count(/routing_points/set)"), "1");
  EXPECT_EQ(xpath("string(/routing_points/set/destination/lat)"), "169570409");
  const std::string saved = testsupport::readFile(userFile("last_pts.nn2.xml"));

  answerSave(u"Home", kAnswerNo);
  EXPECT_FALSE(gui().saveNamedSet(application->mainWindow()));
  EXPECT_EQ(testsupport::readFile(userFile("last_pts.nn2.xml")), saved);

  gui().setRoutingPointAt(NavigationGui::kDestination, kVaduz, false);
  answerSave(u"Home", kAnswerYes);
  EXPECT_TRUE(gui().saveNamedSet(application->mainWindow()));
  EXPECT_EQ(xpath("count(/routing_points/set)"), "1");
  EXPECT_EQ(xpath("string(/routing_points/set/destination/lat)"), "169699872");
  // The default set written after every change follows the named sets.
  gui().setRoutingPointAt(NavigationGui::kDestination, kMalbun, false);
  EXPECT_EQ(xpath("name(/routing_points/*[last()])"), "default_set");
}

TEST_F(NavigationDocumentsTest, NamedSetsLoadAndDeleteByTheirRows) {
  apptest::setVaduzMalbun(gui());
  answerSave(u"Trip", 0);
  ASSERT_TRUE(gui().saveNamedSet(application->mainWindow()));
  gui().setRoutingPointAt(NavigationGui::kDestination, kVaduz, false);
  answerSave(u"Round", 0);
  ASSERT_TRUE(gui().saveNamedSet(application->mainWindow()));
  const int sets = std::stoi(xpath("count(/routing_points/set)"));
  // The last set, "Round", goes.
  chooseRow(sets - 1);
  EXPECT_TRUE(gui().deleteNamedSet(application->mainWindow()));
  EXPECT_EQ(xpath("count(/routing_points/set)"), std::to_string(sets - 1));
  EXPECT_EQ(xpath("count(/routing_points/set[name='Round'])"), "0");
  // "Trip" comes back in place of the points shown.
  chooseRow(sets - 2);
  EXPECT_TRUE(gui().loadNamedSet(application->mainWindow()));
  EXPECT_EQ(points(), (std::vector<std::string>{"departure@169699872,34281198", "destination@169570409,34592175"}));
}

// On a full disk a routing point placed and a named set saved are told
// with text 508 and the system's reason: the point goes back to what the
// file holds, the name screen stays with the name typed, and the file is
// left as it was.
TEST_F(NavigationDocumentsTest, RoutingPointsThatCannotBeSavedAreToldAndUndone) {
  apptest::setVaduzMalbun(gui());
  const std::vector<std::string> shown = points();
  const std::string saved = testsupport::readFile(userFile("last_pts.nn2.xml"));
  const std::string told = platform::utf16ToUtf8(application->context().translator()->translateId(508)) + "\n" +
                           std::strerror(ENOSPC);
  std::vector<std::string> messages;
  std::optional<testsupport::FailingWrites> full;
  const auto readAndDismiss = [&] {
    backend.steps.push_back([&] {
      messages.push_back(
          platform::utf16ToUtf8(platform::windowText(platform::getDlgItem(platform::getActiveWindow(), 1078))));
      tapButton(kNextButton);
    });
  };
  full.emplace();
  readAndDismiss();
  EXPECT_FALSE(gui().setRoutingPointAt(NavigationGui::kDestination, kVaduz, false));
  full.reset();
  EXPECT_EQ(points(), shown);

  std::string typed;
  backend.steps.push_back([] {
    for (char16_t c : std::u16string(u"Full")) platform::injectChar(c);
  });
  backend.steps.push_back([&] {
    full.emplace();
    tapButton(kNextButton);
  });
  readAndDismiss();
  backend.steps.push_back([&] {
    full.reset();
    typed = platform::utf16ToUtf8(platform::windowText(platform::getDlgItem(platform::getActiveWindow(), 1059)));
    tapButton(kCloseButton);
  });
  EXPECT_FALSE(gui().saveNamedSet(application->mainWindow()));
  EXPECT_EQ(typed, "Full");
  EXPECT_EQ(messages, (std::vector<std::string>{told, told}));
  EXPECT_EQ(testsupport::readFile(userFile("last_pts.nn2.xml")), saved);
}

}  // namespace
}  // namespace korvane
