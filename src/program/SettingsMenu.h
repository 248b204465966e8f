// The settings menu of the main menu: GPS, navigation, tracking, speed
// cameras, the application and traffic messages, each opening its settings
// screen over the menu's page. The tracking and traffic-message items
// follow their feature switches, read each time the menu is built.
#ifndef AMBREL_PROGRAM_SETTINGS_MENU_H_
#define AMBREL_PROGRAM_SETTINGS_MENU_H_

#include "app/ClassicWizard.h"
#include "app/ScreenEvents.h"

namespace korvane {

class AKorvaneApplication;

class SettingsMenu : public ClassicWizard {
 public:
  // An item: one operation of the application with the page window as the
  // parent of its screen.
  class SettingsEvent : public AEvent {
   public:
    using Operation = void (AKorvaneApplication::*)(platform::WindowHandle);
    SettingsEvent(ResourceContainer& context, Operation operation) : context_(context), operation_(operation) {}
    void handle(platform::WindowHandle pageWindow) override;

   private:
    ResourceContainer& context_;
    Operation operation_;
  };
  struct GpsEvent : SettingsEvent {
    explicit GpsEvent(ResourceContainer& context);
  };
  struct NavigationEvent : SettingsEvent {
    explicit NavigationEvent(ResourceContainer& context);
  };
  struct TrackingEvent : SettingsEvent {
    explicit TrackingEvent(ResourceContainer& context);
  };
  struct ScoutEvent : SettingsEvent {
    explicit ScoutEvent(ResourceContainer& context);
  };
  struct ApplicationEvent : SettingsEvent {
    explicit ApplicationEvent(ResourceContainer& context);
  };
  struct TmcEvent : SettingsEvent {
    explicit TmcEvent(ResourceContainer& context);
  };

  explicit SettingsMenu(ResourceContainer& context);

  // Title 119 and the items in order.
  void createPages() override;

 private:
  GpsEvent gps_;
  NavigationEvent navigation_;
  TrackingEvent tracking_;
  ScoutEvent scout_;
  ApplicationEvent application_;
  TmcEvent tmc_;
};

}  // namespace korvane

#endif  // AMBREL_PROGRAM_SETTINGS_MENU_H_
