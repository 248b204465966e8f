/*
 * Fills the pages of the main menu and carries out the entry the user picks. The builder receives
 * the addresses of the event members, and a picked entry runs its event's handle(), which mostly
 * passes the work on to the application interface. The toggles read the application's state back
 * after acting and show that, so an action that did not succeed leaves no wrong mark. Handlers
 * that hand the screen back to the map end the menu through close(); the others leave it open for
 * another choice.
 */
#include "program/MainMenu.h"

#include "app/AKorvaneApplication.h"
#include "app/AboutDialog.h"
#include "app/Aurora.h"
#include "app/MenuBuilder.h"
#include "app/ResourceContainer.h"
#include "app/SettingReader.h"
#include "platform_gui/dialogs.h"
#include "program/KorvaneApplication.h"
#include "program/SettingsMenu.h"
#include "screens/CarTrackingMainMenu.h"
#include "screens/GotoDialog.h"

namespace korvane {
namespace {

constexpr uint32_t kTitleText = 114;
// The application's GPS states (gpsState).
constexpr int kMenuGpsReceiving = 1;
constexpr int kGpsReplaying = 2;

}  // namespace

MainMenu::MainMenu(ResourceContainer& context) : ClassicWizard(context) {}

// Clears the handle that onInit registered, so the application does not keep one for a window that
// has ended.
MainMenu::~MainMenu() { context().application()->setActiveDialog(platform::kNoWindow); }

void MainMenu::onInit(platform::WindowHandle host) {
  context().application()->setActiveDialog(host);
  ClassicWizard::onInit(host);
}

void MainMenu::createPages() {
  AKorvaneApplication& app = *context().application();
  MenuBuilder builder(context(), *this);
  builder.setTitleId(kTitleText);
  // The builder answers with the page's index and the item's number on it. A toggle needs both to
  // find its own button later in showState.
  const auto placeToggle = [&builder](ToggleEvent& event, std::pair<size_t, int> item) {
    event.place(&builder.page(item.first), item.second);
  };
  builder.addItemIds(&find_, 134, 215, 0, 0, 0);
  builder.addItemIds(&findRoute_, 150, 221, 0, 0, 0);
  // The last argument is the state at building time. A navigation mode other than 0 counts as on,
  // the same test the handler uses afterwards.
  placeToggle(navigate_, builder.addItemIds(&navigate_, 168, 141, 183, 140, app.navigationMode() != 0));
  builder.addItemIds(&route_, 160, 413, 0, 0, 0);
  builder.addItemIds(&favourites_, 171, 219, 0, 0, 0);
  builder.addItemIds(&odometer_, 172, 217, 0, 0, 0);
  // The flag is inverted: it is true by day. The entry is not placed like the toggles because its
  // handler ends the menu instead of showing a new state.
  builder.addItemIds(&nightMode_, 173, 231, 318, 229, !app.isNightMode());
  // Read once, so that both entries below judge the same state: 1 marks tracking, 2 marks the
  // replay, and they are never both marked.
  const int gps = app.gpsState();
  placeToggle(gpsTracking_, builder.addItemIds(&gpsTracking_, 174, 243, 177, 245, gps == kMenuGpsReceiving));
  placeToggle(replayJourney_, builder.addItemIds(&replayJourney_, 175, 233, 178, 235, gps == kGpsReplaying));
  placeToggle(saveJourney_, builder.addItemIds(&saveJourney_, 176, 237, 311, 239, app.isRecording()));
  builder.addItemIds(&goTo_, 377, 379, 0, 0, 0);
  if (hasFeature(context(), kHasTracking)) builder.addItemIds(&carTracking_, 236, 335, 0, 0, 0);
  builder.addItemIds(&settings_, 125, 241, 0, 0, 0);
  if (hasFeature(context(), kHasMinimize)) builder.addItemIds(&minimize_, 121, 321, 0, 0, 0);
  builder.addItemIds(&about_, 123, 289, 0, 0, 0);
  if (hasFeature(context(), kHasExit)) builder.addItemIds(&exit_, 120, 293, 0, 0, 0);
}

// Some handlers still call showState or use the menu's context after this, so the menu and its
// pages have to outlast the call.
void MainMenu::close() { platform::endDialog(hostWindow(), 1); }

AKorvaneApplication& MainMenu::MenuEvent::application() { return *menu_.context().application(); }

AKorvaneApplication& MainMenu::ToggleEvent::application() { return *menu_.context().application(); }

void MainMenu::FindEvent::handle(platform::WindowHandle pageWindow) { application().showSearch(pageWindow); }

void MainMenu::FindRouteEvent::handle(platform::WindowHandle) { application().findRoute(); }

// There is no close() here: when a route results, toggleNavigation itself closes the active
// dialog, which is this menu.
void MainMenu::NavigateEvent::handle(platform::WindowHandle) {
  application().toggleNavigation();
  showState(application().navigationMode() != 0);
}

void MainMenu::RouteEvent::handle(platform::WindowHandle pageWindow) { application().showRouteTools(pageWindow); }

void MainMenu::FavoritiesEvent::handle(platform::WindowHandle pageWindow) {
  application().showFavourites(pageWindow);
}

void MainMenu::OdometerEvent::handle(platform::WindowHandle pageWindow) { application().showOdometer(pageWindow); }

void MainMenu::NightModeEvent::handle(platform::WindowHandle) {
  application().setNightMode(!application().isNightMode());
  menu_.close();
}

void MainMenu::GpsTrackingEvent::handle(platform::WindowHandle) {
  // State 2, a replay, also differs from receiving, so picking the entry then asks for the
  // connection rather than for a disconnection.
  application().connectGps(application().gpsState() != kMenuGpsReceiving);
  const bool receiving = application().gpsState() == kMenuGpsReceiving;
  if (receiving) menu_.close();
  showState(receiving);
}

void MainMenu::ReplayJourneyEvent::handle(platform::WindowHandle pageWindow) {
  // The GPS controller's replay starts a replay when none runs and stops
  // the running one otherwise.
  application().replay(pageWindow);
  // The menu gives way only to a replay that is now running; after one was stopped it stays open.
  if (application().gpsState() == kGpsReplaying) menu_.close();
  showState(false);
}

void MainMenu::GpsSaveJourneyEvent::handle(platform::WindowHandle) {
  application().setRecording(!application().isRecording());
  const bool recording = application().isRecording();
  if (recording) menu_.close();
  showState(recording);
}

void MainMenu::GotoEvent::handle(platform::WindowHandle pageWindow) {
  TmPoint<int> centre{0, 0};
  application().mapCentre(centre);
  GotoDialog dialog(menu_.context(), centre);
  // Cancelling the dialog returns to the open menu with the map untouched.
  if (!dialog.doModalConfirmed(pageWindow)) return;
  Aurora* layer = menu_.context().aurora();
  if (layer != nullptr) layer->showWaitCursor();
  application().showGotoPoint(dialog.point(), dialog.pointText(), false);
  menu_.close();
  if (layer != nullptr) layer->showArrowCursor();
}

void MainMenu::CarTrackingMainMenuEvent::handle(platform::WindowHandle pageWindow) {
  CarTrackingMainMenu tracking(menu_.context());
  // A result of 0 comes back to this menu; another one ends it too.
  if (tracking.doModal(pageWindow) != 0) menu_.close();
}

void MainMenu::SettingsEvent::handle(platform::WindowHandle pageWindow) {
  SettingsMenu settings(menu_.context());
  settings.doModal(pageWindow);
}

void MainMenu::MinimizeEvent::handle(platform::WindowHandle) {
  menu_.close();
  // Posted rather than called, so this handler returns before the main window acts on it.
  platform::postMessage(menu_.context().mainWindow(), kMinimizeMessage, 0, 0);
}

void MainMenu::AboutEvent::handle(platform::WindowHandle pageWindow) {
  AboutDialog about(menu_.context());
  about.doModal(pageWindow);
}

void MainMenu::ExitEvent::handle(platform::WindowHandle) {
  platform::postMessage(menu_.context().mainWindow(), kQuitMessage, 0, 0);
}

}  // namespace korvane
