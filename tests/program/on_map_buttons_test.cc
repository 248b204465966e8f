// The on-map buttons of an application in this process: hiding and showing
// them on the manual clock, the traffic-message button, the minimise button
// and a resize after the column chose a mode; and the map screen's modes
// over a map view of its own beside the application's, reporting to a
// recording application. One application serves the suite; its settings
// have the minimise button and never send the window to the background.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/AdvancedButton.h"
#include "app/CanvasGapi.h"
#include "app/ResourceContainer.h"
#include "app/ScreenMetrics.h"
#include "app/recording_application.h"
#include "mapview/map_view.h"
#include "platform/clock.h"
#include "platform_gui/dialogs.h"
#include "program/program_rig.h"
#include "render/view_core.h"
#include "screens/MapScreen.h"
#include "support/services_key.h"
#include "support/step_backend.h"

namespace korvane {
namespace {

// An application that counts its map refreshes and traffic-list openings.
class CountingProgram : public apptest::RefreshCountingProgram {
 public:
  using RefreshCountingProgram::RefreshCountingProgram;
  // The skin is read after the base call has returned, so the entry tells how the button looks
  // once the list has been closed, not while it is open.
  void showTmcMessages(platform::WindowHandle window) override {
    KorvaneApplication::showTmcMessages(window);
    tmcSkinsAtList.push_back(button(kTmcButton)->skin());
  }

  // One entry per opening, so the length of the vector also counts how often the list was opened.
  std::vector<int> tmcSkinsAtList;
};

// A clock that moves only when the test says: the program's worker threads
// sleep in real time (at most 10 ms at once) without moving it, so the
// button timers see exactly the time the test gives them.
class TestClock : public platform::ClockSource {
 public:
  uint32_t tickCount() override { return tick_; }
  platform::CalendarTime localTime() override { return {}; }
  platform::CalendarTime utcTime() override { return {}; }
  // A longer request is cut to 10 ms of real time: a worker asking for 500 ms wakes after about
  // 10, finds the tick unchanged and still gives up the processor between its rounds.
  void sleep(uint32_t milliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min<uint32_t>(milliseconds, 10)));
  }
  void advance(uint32_t milliseconds) { tick_ += milliseconds; }

 private:
  // Atomic, because a worker thread may read the tick while the test thread advances it.
  std::atomic<uint32_t> tick_{0};
};

// The tests share one application and build on the state the test before left: the head of the
// mode column, the window size and the buttons shown. A test that changes one of these puts it
// back where a later test counts on it, so a new test belongs before the two that close the file.
class OnMapButtonsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    process = new apptest::ProgramProcess(apptest::kSample + "/atlas.xml");
    // The clock is set before the application is constructed, so that a timer started during
    // construction already counts in test time.
    platform::setClockSource(&clock);
    std::string settings = apptest::sampleSettings(false);
    // The two settings go in just before the closing tag, as a replacement of zero characters.
    // Without that tag find gives npos and replace throws std::out_of_range, which ends the set-up
    // at once.
    settings.replace(settings.find("</APP>"), 0,
                     "<has_map_minimize>yes</has_map_minimize><can_send_to_background>no</can_send_to_background>");
    process->writeUserSettings(settings);
    application = new CountingProgram(std::vector<std::string>{});
  }
  static void TearDownTestSuite() {
    // The application goes before the process whose folder and settings it was started on, the
    // reverse of the set-up.
    delete application;
    delete process;
  }

  // Advances the clock by `milliseconds` in steps of at most 10 ms,
  // dispatching what is due after each (a quit left by an earlier suite's
  // application is dropped).
  static void advance(uint32_t milliseconds) {
    // The decrement takes the same minimum as the step, so the unsigned counter ends at exactly 0:
    // 4999 ms is 499 steps of 10 and one of 9. Small steps let a timer that is set again while
    // messages are dispatched come due within the same call.
    for (uint32_t left = milliseconds; left > 0; left -= std::min<uint32_t>(left, 10)) {
      clock.advance(std::min<uint32_t>(left, 10));
      platform::Message message;
      while (platform::peekMessage(message, true)) platform::dispatchMessage(message);
    }
  }
  // A mouse tap on the main window, as the window procedure gets it.
  static void tap(int x, int y) {
    // The point is packed with y in the high 16 bits and x in the low 16: (400, 300) gives 300 *
    // 65536 + 400 = 19661200. The masks keep a negative coordinate from spilling into the other
    // half.
    const intptr_t point = (y & 0xFFFF) << 16 | (x & 0xFFFF);
    platform::sendMessage(application->mainWindow(), platform::kWmLButtonDown, platform::kMkLButton, point);
    platform::sendMessage(application->mainWindow(), platform::kWmLButtonUp, 0, point);
  }
  static bool shown(OnMapButton which) { return application->button(which)->isShown(); }
  // The states come in the order of the list, so one comparison checks several buttons and a
  // failure prints which of them differ.
  static std::vector<bool> shown(std::initializer_list<OnMapButton> buttons) {
    std::vector<bool> out;
    for (OnMapButton which : buttons) out.push_back(shown(which));
    return out;
  }
  static std::pair<int, int> corner(const AdvancedButton& button) {
    return {button.bounds().left, button.bounds().top};
  }

  // Static, because the platform is handed its address and the tear-down does not withdraw it.
  static TestClock clock;
  static apptest::ProgramProcess* process;
  static CountingProgram* application;
};

TestClock OnMapButtonsTest::clock;
apptest::ProgramProcess* OnMapButtonsTest::process = nullptr;
CountingProgram* OnMapButtonsTest::application = nullptr;

// The buttons that a tap brings back while the rest stay hidden; the minimise button and the mode
// column are not among them. The tests compare against vectors of 4, so a change in length must be
// made there too.
constexpr std::initializer_list<OnMapButton> kTapShown = {kZoomInButton, kZoomOutButton, kMenuButton,
                                                          kZoomOnRouteButton};

TEST_F(OnMapButtonsTest, ButtonsHideAfterAWhileAndATapShowsThemAgain) {
  MapScreen& screen = *application->mapScreen();
  screen.setMode(MapScreen::kPointInformation);
  application->showButtonsForAWhile();
  EXPECT_EQ(shown(kTapShown), std::vector<bool>(4, true));
  // The buttons stay for 5000 ms: one millisecond short of that they are still shown, and the next
  // one hides them.
  advance(4999);
  EXPECT_EQ(shown(kTapShown), std::vector<bool>(4, true));
  advance(1);
  EXPECT_EQ(shown(kTapShown), std::vector<bool>(4, false));
  EXPECT_FALSE(shown(kMinimizeButton));
  EXPECT_FALSE(application->modeColumn()[0]->isShown());
  EXPECT_TRUE(application->buttonsHidden());
  EXPECT_EQ(screen.mode(), MapScreen::kButtonsHidden);
  // Hiding replaces the screen's mode, so the application keeps the one chosen before; showButtons
  // puts it back further down.
  EXPECT_EQ(application->savedMapMode(), MapScreen::kPointInformation);

  // The tap shows the four buttons for a while but does not leave the hidden mode, so the mode
  // column stays away.
  tap(400, 300);
  EXPECT_EQ(shown(kTapShown), std::vector<bool>(4, true));
  EXPECT_EQ(screen.mode(), MapScreen::kButtonsHidden);
  EXPECT_FALSE(application->modeColumn()[0]->isShown());
  advance(3000);
  // This second tap, 3000 ms into the period, starts it anew. Without that the buttons would go
  // 2000 ms later, and the check after 4999 ms would fail.
  tap(400, 300);
  advance(4999);
  EXPECT_EQ(shown(kTapShown), std::vector<bool>(4, true));
  advance(1);
  EXPECT_EQ(shown(kTapShown), std::vector<bool>(4, false));

  // While the buttons are hidden, a request to show the zoom buttons must not bring them back.
  application->showZoomButtons(true, true);
  EXPECT_FALSE(shown(kZoomInButton));
  EXPECT_FALSE(shown(kZoomOutButton));

  // The second argument decides on the zoom-on-route button alone: it stays hidden here and
  // appears with true below. A closed column shows its head entry only.
  application->showButtons(true, false);
  EXPECT_EQ(screen.mode(), MapScreen::kPointInformation);
  EXPECT_FALSE(application->buttonsHidden());
  EXPECT_FALSE(shown(kZoomOnRouteButton));
  EXPECT_TRUE(shown(kMinimizeButton));
  EXPECT_TRUE(application->modeColumn()[0]->isShown());
  EXPECT_FALSE(application->modeColumn()[1]->isShown());

  // With the column open, hiding and showing take all four entries.
  tap(680, 360);
  advance(300);
  application->showButtons(false, false);
  for (AdvancedButton* entry : application->modeColumn()) EXPECT_FALSE(entry->isShown());
  application->showButtons(true, true);
  for (AdvancedButton* entry : application->modeColumn()) EXPECT_TRUE(entry->isShown());
  EXPECT_TRUE(shown(kZoomOnRouteButton));
  // Choosing grab closes the column again.
  tap(680, 360);
  advance(300);
  EXPECT_EQ(screen.mode(), MapScreen::kPan);
  // The call with true above left this button shown; it is hidden again for the tests that follow.
  application->button(kZoomOnRouteButton)->hide();
}

TEST_F(OnMapButtonsTest, ColumnClosingWhileHiddenHeadsWithTheSavedMode) {
  tap(680, 360);
  advance(300);
  tap(680, 200);
  // Only 100 ms of the 300 that the other checks allow for closing, so the buttons are hidden
  // while the column is still on its way.
  advance(100);
  application->showButtons(false, false);
  ASSERT_EQ(application->mapScreen()->mode(), MapScreen::kButtonsHidden);
  advance(200);
  EXPECT_EQ(application->modeColumn()[0], application->button(kPoiButton));
  for (AdvancedButton* entry : application->modeColumn()) EXPECT_FALSE(entry->isShown());
  application->showButtons(true, false);
  EXPECT_EQ(application->mapScreen()->mode(), MapScreen::kPointInformation);
  EXPECT_TRUE(shown(kPoiButton));
  EXPECT_FALSE(shown(kGrabButton));
  // Back to grab for the next checks.
  tap(680, 360);
  advance(300);
  // The chosen entry and the head have changed places, so the same spot that gave the
  // point-information button before now holds grab.
  tap(680, 200);
  advance(300);
  ASSERT_EQ(application->modeColumn()[0], application->button(kGrabButton));
}

TEST_F(OnMapButtonsTest, ResizeMovesTheButtonsByTheColumnOrder) {
  tap(680, 360);
  advance(300);
  tap(680, 200);
  advance(300);
  ASSERT_EQ(application->modeColumn()[0], application->button(kPoiButton));
  const std::pair<int, int> zoomIn = corner(*application->button(kZoomInButton));
  platform::setWindowPos(application->mainWindow(), 0, 0, 640, 480, 0);
  const Sprite* map = nullptr;
  // The map's sprite is found by its event mode; its surface must have taken the new window size,
  // not just its place on the screen.
  for (const auto& sprite : application->context().aurora()->sprites()) {
    if (sprite->eventMode() == kMapSpriteControl) map = sprite.get();
  }
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->surface().width(), 640);
  EXPECT_EQ(map->surface().height(), 480);
  // The column keeps 160 from the right edge, 640 - 160 = 480, and its entries stand 80 apart
  // upwards from the head: 320, 240, 160. Point information is at the bottom because it was chosen
  // last, and grab has its former place.
  EXPECT_EQ(corner(*application->button(kPoiButton)), (std::pair{480, 320}));
  EXPECT_EQ(corner(*application->button(kZoomModeButton)), (std::pair{480, 240}));
  EXPECT_EQ(corner(*application->button(kGrabButton)), (std::pair{480, 160}));
  EXPECT_EQ(corner(*application->button(kMenuButton)), (std::pair{240, 10}));
  EXPECT_EQ(corner(*application->button(kZoomOutButton)), (std::pair{550, 10}));
  EXPECT_EQ(corner(*application->button(kZoomInButton)), zoomIn);
  // Back to the width that the tap positions and the expected corners of the other tests are made
  // for.
  platform::setWindowPos(application->mainWindow(), 0, 0, 800, 480, 0);
}

std::pair<int, int> xy(platform::Point point) { return {point.x, point.y}; }

// What the map screen asks of the application.
class ModeRecorder : public apptest::RecordingApplication {
 public:
  // The overrides only record and do not call the base class, so a request from the screen opens
  // no menu or bubble and leaves the application of the suite alone.
  void refreshMap() override { ++refreshes; }
  void showBubble(TmPoint<int> point) override { bubbles.push_back(point); }
  void showNavigationMenu(TmPoint<int> point) override { menus.push_back(point); }
  void showButtonsForAWhile() override { ++buttonsShown; }

  int refreshes = 0;
  std::vector<TmPoint<int>> bubbles;
  std::vector<TmPoint<int>> menus;
  int buttonsShown = 0;
};

// A map screen over the application's layer, skins and documents, with a
// canvas and map view of its own.
struct ScreenOverSample {
  // The services are filled in before the map screen is made from the context, and the view needs
  // the canvas first. The sprite layer is the application's own, so sprites of this screen turn up
  // among those of the application.
  explicit ScreenOverSample(KorvaneApplication& program) {
    ResourceContainer& shared = program.context();
    context.servicesForTests(kServicesTestKey).aurora = shared.aurora();
    context.servicesForTests(kServicesTestKey).mainWindow = shared.mainWindow();
    context.servicesForTests(kServicesTestKey).skinLibrary = shared.skinLibrary();
    context.servicesForTests(kServicesTestKey).application = &recorder;
    canvas = shared.aurora()->createMapSurface();
    view = std::make_unique<mapview::MapView>(*shared.atlas(), *shared.styleDocument(), *shared.settingsDocument(),
                                              nullptr, nullptr, *canvas);
    context.servicesForTests(kServicesTestKey).mapCanvas = canvas.get();
    context.servicesForTests(kServicesTestKey).mapView = view.get();
    screen = std::make_unique<MapScreen>(context);
  }
  // The query converts the point in place. It goes through this screen's own view, since the
  // application's view may show another part of the map.
  TmPoint<int> mapPoint(int x, int y) {
    TmPoint<int> point{x, y};
    view->viewCore().projectionQuery(point, crust::ViewCore::kScreenToMap);
    return point;
  }
  // Counts the whole shared layer, the application's sprites included, so only differences between
  // two counts mean something.
  size_t spriteCount() const { return context.aurora()->sprites().size(); }

  // Members are destroyed in reverse order: the screen goes first, while the view, canvas, context
  // and recorder it was built on still exist.
  ModeRecorder recorder;
  ResourceContainer context;
  std::unique_ptr<canvas::CanvasGapi> canvas;
  std::unique_ptr<mapview::MapView> view;
  std::unique_ptr<MapScreen> screen;
};

TEST_F(OnMapButtonsTest, MapModesAnswerATap) {
  ScreenOverSample sample(*application);
  MapScreen& screen = *sample.screen;
  ModeRecorder& recorder = sample.recorder;
  screen.setMode(MapScreen::kPointInformation);
  screen.press(300, 200);
  screen.release(300, 200);
  EXPECT_EQ(recorder.bubbles, (std::vector<TmPoint<int>>{{300, 200}}));
  screen.setMode(MapScreen::kNavigationMenu);
  screen.press(300, 200);
  screen.release(300, 200);
  // The menu is given the tapped place in map coordinates, whereas the bubble above got the screen
  // point unchanged.
  EXPECT_EQ(recorder.menus, std::vector<TmPoint<int>>{sample.mapPoint(300, 200)});
  screen.setMode(MapScreen::kButtonsHidden);
  screen.press(300, 200);
  // In the hidden mode the press is not kept as a press point; the release then only asks for the
  // buttons, and the number of bubbles stays at one.
  EXPECT_EQ(screen.dumpJson().find("\"press\": [0, 0]") != std::string::npos, true);
  screen.release(300, 200);
  EXPECT_EQ(recorder.buttonsShown, 1);
  EXPECT_EQ(recorder.bubbles.size(), 1u);
}

TEST_F(OnMapButtonsTest, ZoomSliderMarksTheMapTapAndFollowsTheScreen) {
  ScreenOverSample sample(*application);
  MapScreen& screen = *sample.screen;
  const size_t withoutSlider = sample.spriteCount();
  screen.setMode(MapScreen::kZoomSlider);
  ASSERT_EQ(sample.spriteCount(), withoutSlider + 3);
  const Sprite* marker = nullptr;
  const Sprite* track = nullptr;
  for (const auto& sprite : application->context().aurora()->sprites()) {
    if (sprite->lastSkin() == 175) marker = sprite.get();
    if (sprite->eventMode() == kZoomSliderControl) track = sprite.get();
  }
  ASSERT_NE(marker, nullptr);
  ASSERT_NE(track, nullptr);
  // Taken after the mode change, so that a refresh caused by entering the mode is not counted as
  // one of the tap.
  const int refreshes = sample.recorder.refreshes;
  screen.press(200, 100);
  screen.release(200, 100);
  const TmPoint<int> point = sample.mapPoint(200, 100);
  EXPECT_EQ(marker->anchorKind(), kAnchorMap);
  // The marker is anchored to the map, so its position is the tapped point in map coordinates and
  // not (200, 100).
  EXPECT_EQ(xy(marker->position()), (std::pair{point.x, point.y}));
  EXPECT_TRUE(marker->isShown());
  EXPECT_EQ(sample.recorder.refreshes, refreshes + 1);

  setWorkAreaSize(640, 480);
  screen.resize();
  // The screen has taken its size in resize, so the shared work area can go back at once, before a
  // failing check could leave it changed.
  setWorkAreaSize(800, 480);
  // The track is looked up again, so that the check does not rest on the sprite from before the
  // resize.
  track = nullptr;
  for (const auto& sprite : application->context().aurora()->sprites()) {
    if (sprite->eventMode() == kZoomSliderControl) track = sprite.get();
  }
  ASSERT_NE(track, nullptr);
  // The track follows the smaller area: 28 from the right edge, 640 - 28 = 612, and half way down,
  // 480 / 2 = 240.
  EXPECT_EQ(xy(track->position()), (std::pair{612, 240}));
  screen.setMode(MapScreen::kPan);
  EXPECT_EQ(sample.spriteCount(), withoutSlider);
}

// Last: the window stays hidden.
TEST_F(OnMapButtonsTest, MinimiseHidesTheWindowWhenItMayNotGoToTheBackground) {
  ASSERT_TRUE(platform::isWindowVisible(application->mainWindow()));
  EXPECT_EQ(corner(*application->button(kMinimizeButton)), (std::pair{165, 10}));
  // The point lies 35 to the right of the button's corner and 40 below it.
  tap(200, 50);
  EXPECT_FALSE(platform::isWindowVisible(application->mainWindow()));
}

// Last in the file: the display's own message backend does not come back.
TEST_F(OnMapButtonsTest, TrafficMessagesShowTheTmcButton) {
  TmcMessageRecord record;
  record.urgency = 2;
  const int before = application->refreshes;
  application->tmcMessageEvent().onNewMessage(record);
  EXPECT_TRUE(shown(kTmcButton));
  EXPECT_EQ(application->button(kTmcButton)->skin(), 478);
  EXPECT_EQ(application->refreshes, before + 1);
  record.urgency = 3;
  application->tmcMessageEvent().onNewMessage(record);
  EXPECT_EQ(application->button(kTmcButton)->skin(), 479);
  EXPECT_EQ(application->refreshes, before + 2);
  // A less urgent message after a more urgent one changes nothing: the button keeps skin 479 and
  // the map is not refreshed again.
  record.urgency = 2;
  application->tmcMessageEvent().onNewMessage(record);
  EXPECT_EQ(application->button(kTmcButton)->skin(), 479);
  EXPECT_EQ(application->refreshes, before + 2);

  // The tap opens the traffic list, the GPS controller's modal screen: a
  // step of the message loop closes it again.
  static testsupport::StepBackend backend;
  platform::setMessageBackend(&backend);
  // The step is queued before the tap, because the tap does not return until the modal list has
  // been closed.
  backend.steps.push_back([] { platform::endDialog(platform::getActiveWindow(), 0); });
  const platform::Rect tmc = application->button(kTmcButton)->bounds();
  tap(tmc.left + 5, tmc.top + 5);
  // Exactly one opening, and the button has gone from 479 back to 478 by the time the list is
  // closed, while it stays on the map.
  EXPECT_EQ(application->tmcSkinsAtList, std::vector<int>{478});
  EXPECT_TRUE(shown(kTmcButton));
}

}  // namespace
}  // namespace korvane
