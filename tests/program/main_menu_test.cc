// The main and settings menus over a recording application: every item's
// operation with its arguments, which items close the menu, the toggles'
// states after their actions, the feature switches, the active dialog and
// the main window's messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/MenuPage.h"
#include "app/screen_fixture.h"
#include "platform/text_codec.h"
#include "program/KorvaneApplication.h"
#include "program/MainMenu.h"
#include "program/SettingsMenu.h"

namespace {

using korvane::MenuPage;
using platform::WindowHandle;

// The calls of the menus, each with "page" when its window argument was the
// item's page.
struct CallLog : apptest::RecordingApplication {
  std::vector<std::string> calls;
  // Set by a test once the menu's page has a window; while it is kNoWindow, a call made with a
  // real window is logged without the suffix.
  WindowHandle page = platform::kNoWindow;
  // Kept in order, so the front is the first window registered and the back tells whether the last
  // call unregistered it by passing kNoWindow.
  std::vector<WindowHandle> activeDialogs;
  int navigation = 0;
  int gps = 0;
  bool recording = false;
  bool night = false;
  // What connectGps, replay and setRecording leave.
  int gpsAfterConnect = 1;
  // Assigned whatever the menu asked for, so a test can make an operation miss its aim by choosing
  // another value.
  int gpsAfterReplay = 2;
  bool recordingAfterSet = true;

  void note(const std::string& name, WindowHandle window) { calls.push_back(name + (window == page ? " page" : "")); }
  void setActiveDialog(WindowHandle window) override { activeDialogs.push_back(window); }
  void showSearch(WindowHandle window) override { note("showSearch", window); }
  void findRoute() override { calls.push_back("findRoute"); }
  void toggleNavigation() override {
    calls.push_back("toggleNavigation");
    navigation = navigation == 0 ? 1 : 0;
  }
  int navigationMode() override { return navigation; }
  void showRouteTools(WindowHandle window) override { note("showRouteTools", window); }
  void showFavourites(WindowHandle window) override { note("showFavourites", window); }
  void showOdometer(WindowHandle window) override { note("showOdometer", window); }
  bool isNightMode() override { return night; }
  void setNightMode(bool on) override { calls.push_back(on ? "setNightMode 1" : "setNightMode 0"); }
  int gpsState() override { return gps; }
  void connectGps(bool on) override {
    calls.push_back(on ? "connectGps 1" : "connectGps 0");
    gps = gpsAfterConnect;
  }
  void replay(WindowHandle window) override {
    note("replay", window);
    gps = gpsAfterReplay;
  }
  bool isRecording() override { return recording; }
  void setRecording(bool on) override {
    calls.push_back(on ? "setRecording 1" : "setRecording 0");
    recording = recordingAfterSet;
  }
  // Deliberately no multiple of 100 milliseconds of arc, so that the rounding to tenths of a
  // second in the go-to texts shows in the confirmed point.
  void mapCentre(TmPoint<int>& centre) override {
    calls.push_back("mapCentre");
    centre = {34282066, 169701430};
  }
  void showGotoPoint(TmPoint<int> point, const std::u16string& text, bool flag) override {
    calls.push_back("showGotoPoint " + std::to_string(point.x) + " " + std::to_string(point.y) + " " +
                    platform::utf16ToUtf8(text) + (flag ? " 1" : " 0"));
  }
  void showGpsSettings(WindowHandle window) override { note("showGpsSettings", window); }
  void showNavigationSettings(WindowHandle window) override { note("showNavigationSettings", window); }
  void showTrackingSettings(WindowHandle window) override { note("showTrackingSettings", window); }
  void showScoutSettings(WindowHandle window) override { note("showScoutSettings", window); }
  void showApplicationSettings(WindowHandle window) override { note("showApplicationSettings", window); }
  void showTmcSettings(WindowHandle window) override { note("showTmcSettings", window); }
};

// The private messages the main window receives.
std::vector<uint32_t> g_mainMessages;

// Records into a global because a window procedure is a plain function without access to the test
// object. Messages below kWmUser are not recorded, which keeps ordinary window traffic out of the
// comparison; both kinds go on to the default handling.
intptr_t mainProcedure(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message >= platform::kWmUser) g_mainMessages.push_back(message);
  return platform::defaultWindowProcedure(window, message, wParam, lParam);
}

// Puts a recording main window and a recording application into the services of the screen
// fixture, so what a menu does shows up in log_ or in g_mainMessages. The tests queue steps with
// then() before doModal, which blocks until one of those steps, or an item, ends the menu.
class MainMenuTest : public apptest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    g_mainMessages.clear();
    platform::registerClass(u"recording_main", mainProcedure);
    platform::CreateParameters p;
    p.className = u"recording_main";
    p.style = platform::kWsVisible;
    p.rect = platform::Rect{0, 0, 800, 480};
    main_ = platform::createWindow(p);
    context_.servicesForTests(kServicesTestKey).mainWindow = main_;
    // The services keep the address of log_, so a test resets the log by assigning to it in place
    // and never has to register it again.
    context_.servicesForTests(kServicesTestKey).application = &log_;
  }
  void TearDown() override {
    platform::destroyWindow(main_);
    ScreenTest::TearDown();
  }

  static MenuPage& menuPage(korvane::Wizard& menu, size_t index) { return static_cast<MenuPage&>(menu.page(index)); }
  // The item's button command, as a press sends it.
  static void press(MenuPage& page, int item) {
    // Sent, not posted: the item's handler has finished when this returns, so its calls and the
    // new item state can be checked on the next line.
    platform::sendMessage(page.window(), platform::kWmCommand, static_cast<uintptr_t>(MenuPage::controlOfItem(item)), 0);
  }
  // Ends the screen opened last, when one is open over the menu.
  static void endTopScreen(const std::string& expectTemplate) {
    // The template number stands unquoted in the dump, so it is appended directly after the colon.
    EXPECT_NE(korvane::Wizard::dumpJson().find("\"template\":" + expectTemplate), std::string::npos);
    platform::endDialog(platform::getActiveWindow(), 0);
  }

  CallLog log_;
  WindowHandle main_ = platform::kNoWindow;
};

// One press and what must follow from it. Page and item count from 0, so {1, 3} is the fourth item
// of the second page; messages has a default and is left out by rows that post nothing.
struct ItemCase {
  size_t page;
  int item;
  std::vector<std::string> calls;
  int result;         // 1 when the item closes the menu
  int state;          // the item's state afterwards; -1: not a toggle
  std::string inner;  // the template of a screen the item opens, ended at once
  std::vector<uint32_t> messages = {};  // posted to the main window
};

TEST_F(MainMenuTest, EveryItemCallsItsOperation) {
  const ItemCase cases[] = {
      {0, 0, {"showSearch page"}, 0, -1, ""},
      {0, 1, {"findRoute"}, 0, -1, ""},
      {0, 2, {"toggleNavigation"}, 0, 1, ""},
      {0, 3, {"showRouteTools page"}, 0, -1, ""},
      {0, 4, {"showFavourites page"}, 0, -1, ""},
      {0, 5, {"showOdometer page"}, 0, -1, ""},
      {1, 0, {"setNightMode 1"}, 1, -1, ""},
      {1, 1, {"connectGps 1"}, 1, 1, ""},
      {1, 2, {"replay page"}, 1, 0, ""},
      {1, 3, {"setRecording 1"}, 1, 1, ""},
      {1, 4, {"mapCentre"}, 0, -1, "90"},
      {2, 0, {}, 0, -1, "105"},
      {2, 1, {}, 1, -1, "", {korvane::kMinimizeMessage}},
      {2, 2, {}, 0, -1, "103"},
      {2, 3, {}, 0, -1, "", {korvane::kQuitMessage}},
  };
  for (const ItemCase& c : cases) {
    CallLog fresh;
    // Also resets the toggles' states: without it navigation would still be 1 after the third row,
    // and the later rows would depend on those before them.
    log_ = fresh;
    g_mainMessages.clear();
    korvane::MainMenu menu(context_);
    then([&] {
      ASSERT_EQ(menu.pageCount(), 3u);
      MenuPage& page = menuPage(menu, c.page);
      // Assigned before the press, since note() compares each window argument with it at the time
      // of the call.
      log_.page = page.window();
      press(page, c.item);
      if (c.state >= 0) {
        EXPECT_EQ(page.items()[static_cast<size_t>(c.item)].state, c.state);
      }
    });
    if (!c.inner.empty()) then([&] { endTopScreen(c.inner); });
    // An item that leaves the menu open needs this step to end doModal. It ends with 0, so a
    // result of 1 can only come from the item itself.
    if (c.result == 0) then([&] { platform::endDialog(menu.hostWindow(), 0); });
    EXPECT_EQ(menu.doModal(owner_), c.result) << c.page << "/" << c.item;
    EXPECT_EQ(log_.calls, c.calls) << c.page << "/" << c.item;
    ASSERT_FALSE(log_.activeDialogs.empty());
    EXPECT_NE(log_.activeDialogs.front(), platform::kNoWindow);
    // Messages posted to the main window may still be queued when doModal returns; dispatching
    // them takes them to mainProcedure before the comparison.
    platform::Message m;
    while (platform::peekMessage(m)) platform::dispatchMessage(m);
    EXPECT_EQ(g_mainMessages, c.messages) << c.page << "/" << c.item;
  }
  // Checked after the loop, when the last row's menu has gone out of scope and its destructor has
  // run; log_ still holds that row's record.
  EXPECT_EQ(log_.activeDialogs.back(), platform::kNoWindow) << "unregistered when destroyed";
}

// The pages start with the centre's texts, a tenth of a second of arc fine:
// the point confirmed is the one they read.
TEST_F(MainMenuTest, GoToShowsTheConfirmedPointAndClosesTheMenu) {
  korvane::MainMenu menu(context_);
  then([&] { press(menuPage(menu, 1), 4); });
  // One Next for each coordinate page; the go-to screen is created inside the menu, so it is
  // reached as the active window.
  for (int page = 0; page < 2; ++page) {
    then([] {
      platform::sendMessage(platform::getActiveWindow(), platform::kWmCommand, korvane::kNextButton, 0);
    });
  }
  EXPECT_EQ(menu.doModal(owner_), 1);
  // Longitude 34282066 rounds to 34282100 and latitude 169701430 to 169701400. The text puts
  // latitude first: 169701.4 seconds are 47 degrees, 8 minutes and 21.4 seconds.
  EXPECT_EQ(log_.calls, (std::vector<std::string>{
                            "mapCentre", "showGotoPoint 34282100 169701400 47°08'21.4\"; 9°31'22.1\" 0"}));
}

TEST_F(MainMenuTest, GpsReplayAndRecordingStayOpenWhenTheStateDoesNotFollow) {
  // State 2 counts as replaying but not as connected, which is why pressing the GPS item below
  // asks for connectGps 1 and not 0.
  log_.gps = 2;
  log_.recording = true;
  log_.gpsAfterConnect = 0;
  log_.gpsAfterReplay = 0;
  log_.recordingAfterSet = false;
  korvane::MainMenu menu(context_);
  then([&] {
    MenuPage& page = menuPage(menu, 1);
    EXPECT_EQ(page.items()[2].state, 1) << "replaying";
    EXPECT_EQ(page.items()[3].state, 1) << "recording";
    for (int item : {1, 2, 3}) press(page, item);
    // The replay entry has no page suffix because this test leaves log_.page at kNoWindow.
    EXPECT_EQ(log_.calls, (std::vector<std::string>{"connectGps 1", "replay", "setRecording 0"}));
    for (int item : {1, 2, 3}) EXPECT_EQ(page.items()[static_cast<size_t>(item)].state, 0) << item;
    platform::endDialog(menu.hostWindow(), 0);
  });
  EXPECT_EQ(menu.doModal(owner_), 0);
}

TEST_F(MainMenuTest, FeatureSwitchesAndScreenShapeDecideThePages) {
  struct Case {
    int width, height;
    std::string app;
    std::vector<std::u16string> lastPage;
    size_t pages;
  };
  // Compared with the first row, the second also turns off has_minimize and has_tracking and loses
  // Minimise and Settings, yet keeps three pages. The square screen of the third row spreads the
  // menu over four.
  const Case cases[] = {
      {800, 480, "<has_exit>no</has_exit>", {u"Settings", u"Minimise", u"About"}, 3},
      {800, 480, "<has_exit>no</has_exit><has_minimize>no</has_minimize><has_tracking>no</has_tracking>", {u"About"}, 3},
      {480, 480, "<has_exit>yes</has_exit>", {u"Settings", u"Minimise", u"About", u"Exit"}, 4},
  };
  for (const Case& c : cases) {
    // The owner is replaced for each row, so that the new one is opened after the screen has taken
    // its size.
    platform::destroyWindow(owner_);
    apptest::useScreen(c.width, c.height);
    openOwner();
    writeSettings("<settings><APP>" + c.app + "</APP></settings>");
    korvane::MainMenu menu(context_);
    then([&] {
      ASSERT_EQ(menu.pageCount(), c.pages);
      EXPECT_EQ(menu.page(0).drawnTitle(), u"Main menu 1/" + platform::utf8ToUtf16(std::to_string(c.pages)));
      std::vector<std::u16string> texts;
      for (const korvane::MenuItem& item : menuPage(menu, c.pages - 1).items()) texts.push_back(item.text);
      EXPECT_EQ(texts, c.lastPage);
      platform::endDialog(menu.hostWindow(), 0);
    });
    menu.doModal(owner_);
  }
}

TEST_F(MainMenuTest, SettingsItemsOpenTheirScreensOverThePage) {
  struct Case {
    std::string app;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"", {"showGpsSettings page", "showNavigationSettings page", "showTrackingSettings page",
            "showScoutSettings page", "showApplicationSettings page", "showTmcSettings page"}},
      {"<has_trackingsettings>no</has_trackingsettings><has_tmc_settings>no</has_tmc_settings>",
       {"showGpsSettings page", "showNavigationSettings page", "showScoutSettings page",
        "showApplicationSettings page"}},
  };
  for (const Case& c : cases) {
    writeSettings("<settings><APP>" + c.app + "</APP></settings>");
    log_.calls.clear();
    korvane::SettingsMenu menu(context_);
    then([&] {
      MenuPage& page = menuPage(menu, 0);
      EXPECT_EQ(page.drawnTitle(), u"Settings");
      log_.page = page.window();
      // Goes by the items present, so a switched-off item shifts those after it: without tracking
      // settings, item 2 is the scout settings. The menu stays open throughout, and one run
      // collects all calls in order.
      for (int item = 0; item < static_cast<int>(page.items().size()); ++item) press(page, item);
      platform::endDialog(menu.hostWindow(), 0);
    });
    menu.doModal(owner_);
    EXPECT_EQ(log_.calls, c.calls);
  }
}

}  // namespace
