// The application object: it owns the main window and its procedure, the
// drawing layer, the resource context, the map screen and the command
// server, runs the message loop and implements the application interface.
//
// Construction shows the window with a splash, builds the context, then
// loads the resources and renders the map. Failures up to the context leave
// the constructor; a failure from the loading of the resources on is logged,
// the window is destroyed and the loop ends at once, run() answering -1.
// GUI thread only.
#ifndef AMBREL_PROGRAM_KORVANE_APPLICATION_H_
#define AMBREL_PROGRAM_KORVANE_APPLICATION_H_

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/AKorvaneApplication.h"
#include "app/AdvancedButton.h"
#include "app/Aurora.h"
#include "app/CommandServer.h"
#include "app/EntryPoint.h"
#include "foundation/convertor/screen_projector.h"
#include "gps/ATmcMessageBoard.h"
#include "platform/window.h"
#include "program/ButtonLayout.h"

namespace platform {
class SkinLibrary;
}

namespace korvane {

struct ApplicationOptions;
class CarTrackingGui;
class GpsTmcGui;
class MapScreen;
class NavigationGui;
class ResourceContainer;

// The main window's private messages.
constexpr uint32_t kMinimizeMessage = platform::kWmUser + 2;
constexpr uint32_t kQuitMessage = platform::kWmUser + 5;
// Runs the screen operation whose slot number is wParam, with the flag
// lParam (program/DriverOperations.cc): what the test driver's
// "operation" posts.
constexpr uint32_t kOperationMessage = platform::kWmUser + 60;
// kWmUser + 61 is the navigation's idle preload (RouteViewPreload::kMessage).

// The main window's timers of the on-map buttons: the mode column opening
// and closing in 100 ms steps, and hiding the buttons after a while.
constexpr uint32_t kColumnOpenTimer = 28;
constexpr uint32_t kColumnCloseTimer = 29;
constexpr uint32_t kHideButtonsTimer = 30;
// The main window's timer that ends the pause of the automatic zoom.
constexpr uint32_t kNavigationZoomTimer = 31;

// The navigation mode (navigationMode) while a route is followed.
constexpr int kNavigating = 2;

// Key actions of "/app/virtualKeyBinding".
enum KeyAction {
  kZoomIn = 1,
  kZoomOut,
  kMinimize,
  kAddFavourite,
  kMoveLeft,
  kMoveRight,
  kMoveUp,
  kMoveDown,
};

class KorvaneApplication : public AKorvaneApplication, public AEntryApplication {
 public:
  // `words` are the command line's (program/ApplicationOptions.h).
  // Throws "cannot start the display", "cannot load the graphics library",
  // "register main window class failed", "create main window failed" and
  // the resource context's failures.
  explicit KorvaneApplication(const std::vector<std::string>& words);
  // Tears down in the order: coordinate proxy, map screen, command server,
  // on-map buttons, resource context, key map, drawing layer; then the
  // main window, if it still exists, and its class go.
  ~KorvaneApplication() override;
  KorvaneApplication(const KorvaneApplication&) = delete;
  KorvaneApplication& operator=(const KorvaneApplication&) = delete;

  // The message loop; 0, or -1 when the start failed after the context.
  int run() override;
  // The navigation settings and routing points, the GPS switches and the
  // odometer, then the context's saveAll; every step runs whatever an
  // earlier one did, a failed one logged. False when any failed. Nothing
  // after a start that failed.
  bool saveState() override;

  intptr_t handleMessage(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

  void setActiveDialog(platform::WindowHandle window) override { activeDialog_ = window; }
  void closeActiveDialog() override;
  // With the GPS on and no route: GPS centring off; otherwise the free
  // view of the route overview, unless a navigation view is saved.
  void stopFollowingGps() override;
  void showHighlight(std::uint32_t id) override;
  void showGotoPoint(TmPoint<int> point, const std::u16string& text, bool flag) override;
  std::uint32_t showSearchResults(const std::vector<magma::MpvIds>& results) override;
  void redraw() override;
  void present() override;
  void update() override;
  void updateArea(const platform::Rect& area) override;
  void refreshMap() override;
  // The GPS/TMC controller's GPS settings menu.
  void showGpsSettings(platform::WindowHandle window) override;
  // The navigation controller's settings screen.
  void showNavigationSettings(platform::WindowHandle window) override;
  void showTrackingSettings(platform::WindowHandle window) override;
  void showApplicationSettings(platform::WindowHandle window) override;
  void showScoutSettings(platform::WindowHandle window) override;
  // The search screen; a non-zero result closes the active screen.
  void showSearch(platform::WindowHandle window) override;
  // The favourites; a non-zero result refreshes the map and closes the
  // active screen.
  void showFavourites(platform::WindowHandle window) override;
  // The odometer's manager screen.
  void showOdometer(platform::WindowHandle window) override;
  void showTrackedCars(platform::WindowHandle window) override;
  // The navigation controller's route tools; a change refreshes the map
  // and closes the active dialog.
  void showRouteTools(platform::WindowHandle window) override;
  void showNavigationMenu(TmPoint<int> point) override;
  void showBubble(TmPoint<int> point) override;
  // The TMC button loses its alert look; then the traffic messages.
  void showTmcMessages(platform::WindowHandle window) override;
  // The GPS/TMC controller's TMC settings menu.
  void showTmcSettings(platform::WindowHandle window) override;
  // The navigation controller's, then refreshMap; without the controller
  // only the map is refreshed.
  bool setRoutingPointAt(TmPoint<int> point, int kind, bool centre, const std::u16string& name) override;
  bool setRoutingPointHere(const magma::MpvIds& ids, int kind, bool centre, const std::u16string& name) override;
  bool canPlaceRoutingPoint(TmPoint<int> point, const std::vector<magma::MpvIds>& ids) override;
  void findRoute() override;
  // 0 without the navigation controller.
  int navigationMode() override;
  // Navigating: stops; otherwise starts and, when a route results, closes
  // the active dialog.
  void toggleNavigation() override;
  // Mode 0 shows the GPS status, mode 2 hides it.
  void updateGpsStatus() override;
  int gpsState() override;
  bool isRecording() override;
  void connectGps(bool on) override;
  void setRecording(bool on) override;
  // Replaying: stops; otherwise asks for a log and a speed and replays.
  void replay(platform::WindowHandle window) override;
  void resetInfoPanes() override;
  void setOdometerCounter(int counter) override;
  void resetOdometer(int counter) override;
  // Show: track a vehicle chosen by the user; else hide the trail and stop.
  void requestTrackedPositions(bool show, platform::WindowHandle window) override;
  bool isTracking() override;
  bool locateCar(platform::WindowHandle window) override;
  rdstmc::ATmcMessageBoard* tmcMessageBoard() override;
  void reconnectGps() override;
  void setTmcDivertor(int mode) override;
  int tunerFrequency() override;
  void setTunerFrequency(int frequency) override;
  void tuneUp() override;
  void tuneDown() override;
  void autoTune(bool on) override;
  void setStationListener(gpstmc::ComSource::AFrqChangedEvent* listener) override;
  void getRdsStation(std::u16string& station, bool& flag) override;
  // "destination=LAT;LON" sets the destination of a navigate-to (kind 1,
  // centred); other commands are logged and ignored.
  void applyCommand(const std::string& text) override;
  // 404 for a command other than "destination", 400 for a destination that
  // does not read, 422 for one no road is near (logged), else 0.
  int commandRefusal(const std::string& text, LogLimit& log) override;
  void mapCentre(TmPoint<int>& centre) override;
  bool isNightMode() override;
  // Reloads the style, reconfigures the map view with it and refreshes.
  void setNightMode(bool on) override;
  void resetMapRotation() override;
  // The group chooser for a new favourite, modal over `window`.
  void addFavourite(platform::WindowHandle window, const std::u16string& name, TmPoint<int> point,
                    const std::vector<magma::MpvIds>& extra) override;
  // Nothing while all buttons are hidden.
  void showZoomButtons(bool zoomInShown, bool zoomOutShown) override;
  // Showing stops the hiding timer, restores the map mode saved when they
  // were hidden and shows the column's head (the whole column when open);
  // hiding saves the map mode (unless it is the hidden mode) and sets the
  // hidden mode, in which a tap on the map shows them for a while.
  void showButtons(bool show, bool withRouteButton) override;
  // Shows zoom, menu, route and minimise, and hides them again 5000 ms
  // later unless a navigation view is saved; the map mode stays.
  void showButtonsForAWhile() override;

  ResourceContainer& context() { return *context_; }
  platform::WindowHandle mainWindow() const { return mainWindow_; }
  bool menuOpen() const { return menuOpen_; }
  const std::map<uint32_t, int>& keyBindings() const { return keyBindings_; }
  // Null until the resources are loaded.
  MapScreen* mapScreen() { return mapScreen_.get(); }
  GpsTmcGui* gpsTmc() { return gpsTmc_.get(); }
  NavigationGui* navigation() { return navigation_.get(); }
  CarTrackingGui* carTracking() { return carTracking_.get(); }
  // Null for the minimise button unless "/APP/has_map_minimize" is "yes".
  AdvancedButton* button(OnMapButton which) { return buttons_[which].get(); }
  // The mode column, entry 0 its head.
  const std::array<AdvancedButton*, kModeColumnLength>& modeColumn() const { return modeColumn_; }
  bool buttonsHidden() const { return buttonsHidden_; }
  int savedMapMode() const { return savedMapMode_; }
  // The listener the message board is given.
  rdstmc::ATmcMessageBoard::AMessageEvent& tmcMessageEvent() { return tmcMessageEvent_; }

  // {"menuOpen", "nightMode", "navigationMode", "gpsState", "language",
  // "skinFolder", "version", "voiceFolder", "keyBindings": [[vk, action]],
  // "buttons": {name: {"rect", "shown", "opacity", "skin"}}, "column":
  // [names], "columnOpen", "buttonsHidden", "savedMapMode"}.
  std::string dumpJson();
  // The "sounds" section: the jobs handed to the sound player, [{"name",
  // "files" (base names), "mode"}], the last 200.
  std::string soundsJson();

 protected:
  // The main menu is open: the map is not re-rendered until it closes.
  bool menuOpen_ = false;

 private:
  // A button's release: the application's action for that button.
  class ButtonEvent : public AdvancedButton::ButtonReleasedEvent {
   public:
    ButtonEvent(KorvaneApplication& application, OnMapButton button) : application_(application), button_(button) {}
    void onReleased() override { application_.buttonReleased(button_); }

   private:
    KorvaneApplication& application_;
    OnMapButton button_;
  };

  // A new traffic message shows the TMC button; an alert (urgency 3)
  // gives it its alert look. Each change refreshes the map.
  class TmcMessageEvent : public rdstmc::ATmcMessageBoard::AMessageEvent {
   public:
    explicit TmcMessageEvent(KorvaneApplication& application) : application_(application) {}
    void onNewMessage(const TmcMessageRecord& record) override;
    void onMessageRemoved(int) override {}

   private:
    KorvaneApplication& application_;
  };

  // The navigation view kept while the route overview or a free view
  // shows, to return to: the view and whether automatic zoom, GPS
  // centring, map rotation and the 3D view were on.
  struct SavedNavigationView {
    ViewState view = ViewState::unset;
    bool autoZoom = false;
    bool gpsCentring = false;
    bool rotation = false;
    bool tiltedView = false;
  };

  void createMainWindow(bool framed);
  void showSplash();
  void showVersionOnSplash();
  void startServices(const ApplicationOptions& options);
  // The start problem noted before the window was up (a failed --default),
  // said in a message before the drivers' warning.
  void showStartNotice();
  void warnDrivers();
  void loadKeyBindings();
  void runKeyAction(int action);
  void pointerCommand(int control, int kind, int x, int y);
  void showMainMenu();
  void minimizeOrHide();
  // The test driver's "operation" command (program/DriverOperations.cc).
  void registerDriverOperations();
  void runDriverOperation(int slot, bool flag);

  // The on-map buttons (program/OnMapButtons.cc).
  void createButtons();
  void relayoutButtons();
  void buttonReleased(OnMapButton button);
  // Column closed: opens it in 100 ms steps, the mode unchanged. Open: the
  // map takes `mode` at once and the column closes, its head becoming the
  // mode's button.
  void toggleModeColumn(int mode);
  void openColumnTick();
  void closeColumnTick();
  void hideButtonsTick();
  // Both act only while the navigation controller navigates. Without a
  // saved navigation view the overview saves it, turns automatic zoom,
  // centring, rotation and the 3D view off and (with `zoomToRoute`) shows
  // the whole route; with one it restores all four and the view.
  void toggleRouteOverview(bool zoomToRoute);
  // With automatic zoom on: off for 20 s.
  void pauseAutoZoom();
  void navigationZoomTick();

  platform::WindowHandle mainWindow_ = platform::kNoWindow;
  platform::WindowHandle activeDialog_ = platform::kNoWindow;
  bool startFailed_ = false;
  std::unique_ptr<platform::SkinLibrary> skinLibrary_;
  std::unique_ptr<Aurora> aurora_;
  Aurora::SpritePosition splash_;
  bool hasSplash_ = false;
  std::unique_ptr<ResourceContainer> context_;
  std::unique_ptr<MapScreen> mapScreen_;
  std::unique_ptr<GpsTmcGui> gpsTmc_;
  std::unique_ptr<NavigationGui> navigation_;
  std::unique_ptr<CarTrackingGui> carTracking_;
  std::unique_ptr<TcpIpServer> commandServer_;
  std::map<uint32_t, int> keyBindings_;
  bool hasMinimizeButton_ = false;
  std::array<std::unique_ptr<AdvancedButton>, kOnMapButtonCount> buttons_;
  std::array<std::unique_ptr<ButtonEvent>, kOnMapButtonCount> buttonEvents_;
  std::array<AdvancedButton*, kModeColumnLength> modeColumn_{};
  bool modeColumnOpen_ = false;
  // The column entry the running animation acts on next.
  int animationIndex_ = 0;
  int savedMapMode_ = 0;
  bool buttonsHidden_ = false;
  TmcMessageEvent tmcMessageEvent_{*this};
  std::unique_ptr<SavedNavigationView> savedNavigationView_;
};

}  // namespace korvane

#endif  // AMBREL_PROGRAM_KORVANE_APPLICATION_H_
