// The application object: it owns the main window and its procedure, the
// drawing layer, the resource context, the map screen and the command
// server, runs the message loop and implements the application interface.
//
// Construction shows the window with a splash, builds the context, then
// loads the resources and renders the map. Failures up to the context leave
// the constructor; a failure from the loading of the resources on is logged,
// the window is destroyed and the loop ends at once, run() answering -1.
// Operations of controllers and screens the program does not have yet do
// nothing. GUI thread only.
#ifndef AMBREL_APP_PROGRAM_KORVANE_APPLICATION_H_
#define AMBREL_APP_PROGRAM_KORVANE_APPLICATION_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/AKorvaneApplication.h"
#include "app/Aurora.h"
#include "app/EntryPoint.h"
#include "app/TcpIpServer.h"
#include "platform/window.h"

namespace platform {
class SkinLibrary;
}

namespace korvane {

class MapScreen;
class ResourceContainer;

// The main window's private messages.
constexpr uint32_t kMinimizeMessage = platform::kWmUser + 2;
constexpr uint32_t kQuitMessage = platform::kWmUser + 5;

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
  // `words` are the command line's (app/program/ApplicationOptions.h).
  // Throws "cannot start the display", "cannot load the graphics library",
  // "register main window class failed", "create main window failed" and
  // the resource context's failures.
  explicit KorvaneApplication(const std::vector<std::string>& words);
  // Tears down in the order: coordinate proxy, map screen, command server,
  // resource context, key map, drawing layer; then the main window, if it
  // still exists, and its class go.
  ~KorvaneApplication() override;
  KorvaneApplication(const KorvaneApplication&) = delete;
  KorvaneApplication& operator=(const KorvaneApplication&) = delete;

  // The message loop; 0, or -1 when the start failed after the context.
  int run() override;
  // The map view's state, the favourites and the settings document.
  void saveState() override;

  intptr_t handleMessage(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

  void setActiveDialog(platform::WindowHandle window) override { activeDialog_ = window; }
  void closeActiveDialog() override;
  void stopFollowingGps() override {}
  void showHighlight(std::uint32_t id) override;
  void showGotoPoint(TmPoint<int> point, const std::u16string& text, bool flag) override;
  std::uint32_t showSearchResults(const std::vector<magma::MpvIds>& results) override;
  void redraw() override;
  void present() override;
  void update() override;
  void refreshMap() override;
  void showGpsSettings(platform::WindowHandle) override {}
  void showNavigationSettings(platform::WindowHandle) override {}
  void showTrackingSettings(platform::WindowHandle) override {}
  void showApplicationSettings(platform::WindowHandle) override {}
  void showScoutSettings(platform::WindowHandle) override {}
  void showSearch(platform::WindowHandle) override {}
  void showFavourites(platform::WindowHandle) override {}
  void showOdometer(platform::WindowHandle) override {}
  void showTrackedCars(platform::WindowHandle) override {}
  void showRouteTools(platform::WindowHandle) override {}
  void showNavigationMenu(TmPoint<int>) override { refreshMap(); }
  void showBubble(TmPoint<int>) override {}
  void showTmcMessages(platform::WindowHandle) override {}
  void showTmcSettings(platform::WindowHandle) override {}
  // Without a navigation controller only the map is refreshed.
  void setRoutingPointAt(TmPoint<int> point, int kind, bool centre) override;
  void setRoutingPointHere(const magma::MpvIds&, int, bool) override { refreshMap(); }
  void findRoute() override { closeActiveDialog(); }
  int navigationMode() override { return 0; }
  void toggleNavigation() override {}
  void updateGpsStatus() override {}
  int gpsState() override { return 0; }
  bool isRecording() override { return false; }
  void connectGps(bool) override {}
  void setRecording(bool) override {}
  void replay(platform::WindowHandle) override {}
  void resetInfoPanes() override {}
  void setOdometerCounter(int) override {}
  void resetOdometer(int) override {}
  void requestTrackedPositions(bool, platform::WindowHandle) override {}
  bool isTracking() override { return false; }
  bool locateCar(platform::WindowHandle) override { return false; }
  rdstmc::ATmcMessageBoard* tmcMessageBoard() override { return nullptr; }
  void reconnectGps() override {}
  void setTmcDivertor(int) override {}
  void tunerFrequency() override {}
  void setTunerFrequency() override {}
  void tuneUp() override {}
  void tuneDown() override {}
  void autoTune() override {}
  void setStationListener() override {}
  void getRdsStation(std::u16string&, bool) override {}
  // "destination=LAT;LON" sets the destination of a navigate-to (kind 1,
  // centred); other commands are logged and ignored.
  void applyCommand(const std::string& text) override;
  void mapCentre(TmPoint<int>& centre) override;
  bool isNightMode() override;
  // Reloads the style, reconfigures the map view with it and refreshes.
  void setNightMode(bool on) override;
  void resetMapRotation() override;
  void addFavourite(platform::WindowHandle, const std::u16string&, TmPoint<int>,
                    const std::vector<magma::MpvIds>&) override {}
  void showZoomButtons(bool, bool) override {}
  void showButtons(bool, bool) override {}
  void showButtonsForAWhile() override {}

  ResourceContainer& context() { return *context_; }
  platform::WindowHandle mainWindow() const { return mainWindow_; }
  bool menuOpen() const { return menuOpen_; }
  const std::map<uint32_t, int>& keyBindings() const { return keyBindings_; }

  // {"menuOpen", "nightMode", "navigationMode", "gpsState", "language",
  // "skinFolder", "version", "voiceFolder", "keyBindings": [[vk, action]]}.
  std::string dumpJson();

 protected:
  // The main menu is open: the map is not re-rendered until it closes.
  bool menuOpen_ = false;

 private:
  struct ContextRelease {
    void operator()(ResourceContainer* context) const;
  };

  void createMainWindow(bool framed);
  void showSplash();
  void showVersionOnSplash();
  void startServices(const std::string& address, int port);
  void warnDrivers();
  void loadKeyBindings();
  void runKeyAction(int action);
  void pointerCommand(int control, int kind, int x, int y);
  void showMainMenu();
  void minimizeOrHide();

  platform::WindowHandle mainWindow_ = platform::kNoWindow;
  platform::WindowHandle activeDialog_ = platform::kNoWindow;
  bool startFailed_ = false;
  std::unique_ptr<platform::SkinLibrary> skinLibrary_;
  std::unique_ptr<Aurora> aurora_;
  Aurora::SpritePosition splash_;
  bool hasSplash_ = false;
  std::unique_ptr<ResourceContainer, ContextRelease> context_;
  std::unique_ptr<MapScreen> mapScreen_;
  std::unique_ptr<TcpIpServer> commandServer_;
  std::map<uint32_t, int> keyBindings_;
};

}  // namespace korvane

#endif  // AMBREL_APP_PROGRAM_KORVANE_APPLICATION_H_
