// The main menu opened from the map: search, route, navigation, favourites,
// odometer, night mode, the GPS switches, go to coordinates, vehicle
// tracking, settings, minimise, about and exit, on as many pages as the
// screen needs. Items switched off by the feature switches ("/APP/has_exit",
// "/APP/has_minimize", "/APP/has_tracking") are left out; the switches and
// the toggles' states are read each time the menu is built. While it runs
// the menu is the application's active dialog. Closing the menu ends it
// with 1.
#ifndef AMBREL_PROGRAM_MAIN_MENU_H_
#define AMBREL_PROGRAM_MAIN_MENU_H_

#include "app/ClassicWizard.h"
#include "app/MenuPage.h"
#include "app/ScreenEvents.h"

namespace korvane {

class AKorvaneApplication;
class MenuPage;

class MainMenu : public ClassicWizard {
 public:
  explicit MainMenu(ResourceContainer& context);
  // Unregisters the menu as the active dialog.
  ~MainMenu() override;

  void createPages() override;
  // Registers the host as the application's active dialog.
  void onInit(platform::WindowHandle host) override;

  // An item's action, with the menu it belongs to.
  class MenuEvent : public AEvent {
   public:
    explicit MenuEvent(MainMenu& menu) : menu_(menu) {}

   protected:
    AKorvaneApplication& application();
    MainMenu& menu_;
  };
  // A toggle also knows its button, to show the state the action left.
  class ToggleEvent : public MenuToggleEvent {
   public:
    explicit ToggleEvent(MainMenu& menu) : menu_(menu) {}

   protected:
    AKorvaneApplication& application();
    MainMenu& menu_;
  };

  struct FindEvent : MenuEvent {
    using MenuEvent::MenuEvent;
    void handle(platform::WindowHandle pageWindow) override;
  };
  struct FindRouteEvent : MenuEvent {
    using MenuEvent::MenuEvent;
    void handle(platform::WindowHandle pageWindow) override;
  };
  struct NavigateEvent : ToggleEvent {
    using ToggleEvent::ToggleEvent;
    void handle(platform::WindowHandle pageWindow) override;
  };
  struct RouteEvent : MenuEvent {
    using MenuEvent::MenuEvent;
    void handle(platform::WindowHandle pageWindow) override;
  };
  struct FavoritiesEvent : MenuEvent {
    using MenuEvent::MenuEvent;
    void handle(platform::WindowHandle pageWindow) override;
  };
  struct OdometerEvent : MenuEvent {
    using MenuEvent::MenuEvent;
    void handle(platform::WindowHandle pageWindow) override;
  };
  struct NightModeEvent : MenuEvent {
    using MenuEvent::MenuEvent;
    void handle(platform::WindowHandle pageWindow) override;
  };
  struct GpsTrackingEvent : ToggleEvent {
    using ToggleEvent::ToggleEvent;
    void handle(platform::WindowHandle pageWindow) override;
  };
  struct ReplayJourneyEvent : ToggleEvent {
    using ToggleEvent::ToggleEvent;
    void handle(platform::WindowHandle pageWindow) override;
  };
  struct GpsSaveJourneyEvent : ToggleEvent {
    using ToggleEvent::ToggleEvent;
    void handle(platform::WindowHandle pageWindow) override;
  };
  struct GotoEvent : MenuEvent {
    using MenuEvent::MenuEvent;
    void handle(platform::WindowHandle pageWindow) override;
  };
  struct CarTrackingMainMenuEvent : MenuEvent {
    using MenuEvent::MenuEvent;
    void handle(platform::WindowHandle pageWindow) override;
  };
  struct SettingsEvent : MenuEvent {
    using MenuEvent::MenuEvent;
    void handle(platform::WindowHandle pageWindow) override;
  };
  struct MinimizeEvent : MenuEvent {
    using MenuEvent::MenuEvent;
    void handle(platform::WindowHandle pageWindow) override;
  };
  struct AboutEvent : MenuEvent {
    using MenuEvent::MenuEvent;
    void handle(platform::WindowHandle pageWindow) override;
  };
  struct ExitEvent : MenuEvent {
    using MenuEvent::MenuEvent;
    void handle(platform::WindowHandle pageWindow) override;
  };

 private:
  // Ends the menu with 1.
  void close();

  FindEvent find_{*this};
  FindRouteEvent findRoute_{*this};
  NavigateEvent navigate_{*this};
  RouteEvent route_{*this};
  FavoritiesEvent favourites_{*this};
  OdometerEvent odometer_{*this};
  NightModeEvent nightMode_{*this};
  GpsTrackingEvent gpsTracking_{*this};
  ReplayJourneyEvent replayJourney_{*this};
  GpsSaveJourneyEvent saveJourney_{*this};
  GotoEvent goTo_{*this};
  CarTrackingMainMenuEvent carTracking_{*this};
  SettingsEvent settings_{*this};
  MinimizeEvent minimize_{*this};
  AboutEvent about_{*this};
  ExitEvent exit_{*this};
};

}  // namespace korvane

#endif  // AMBREL_PROGRAM_MAIN_MENU_H_
