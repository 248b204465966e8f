/*
 * Builds a menu page whose items each run one operation of the application. createPages hands the
 * addresses of the event members to a MenuBuilder; when an item's handle is called, it runs the
 * member function its constructor stored, on the application it asks the context for at that
 * moment. The events hold the context by reference, so the context has to outlive the menu.
 */
#include "program/SettingsMenu.h"

#include "app/AKorvaneApplication.h"
#include "app/MenuBuilder.h"
#include "app/ResourceContainer.h"
#include "app/SettingReader.h"

namespace korvane {

void SettingsMenu::SettingsEvent::handle(platform::WindowHandle pageWindow) {
  (context_.application()->*operation_)(pageWindow);
}

SettingsMenu::GpsEvent::GpsEvent(ResourceContainer& context)
    : SettingsEvent(context, &AKorvaneApplication::showGpsSettings) {}
SettingsMenu::NavigationEvent::NavigationEvent(ResourceContainer& context)
    : SettingsEvent(context, &AKorvaneApplication::showNavigationSettings) {}
SettingsMenu::TrackingEvent::TrackingEvent(ResourceContainer& context)
    : SettingsEvent(context, &AKorvaneApplication::showTrackingSettings) {}
SettingsMenu::ScoutEvent::ScoutEvent(ResourceContainer& context)
    : SettingsEvent(context, &AKorvaneApplication::showScoutSettings) {}
SettingsMenu::ApplicationEvent::ApplicationEvent(ResourceContainer& context)
    : SettingsEvent(context, &AKorvaneApplication::showApplicationSettings) {}
SettingsMenu::TmcEvent::TmcEvent(ResourceContainer& context)
    : SettingsEvent(context, &AKorvaneApplication::showTmcSettings) {}

SettingsMenu::SettingsMenu(ResourceContainer& context)
    : ClassicWizard(context),
      gps_(context),
      navigation_(context),
      tracking_(context),
      scout_(context),
      application_(context),
      tmc_(context) {}

void SettingsMenu::createPages() {
  MenuBuilder builder(context(), *this);
  builder.setTitleId(119);
  builder.addItemIds(&gps_, 124, 277, 0, 0, 0);
  builder.addItemIds(&navigation_, 168, 279, 0, 0, 0);
  // With this feature off the call is skipped and no gap is left: item 168 is followed directly by
  // 363. The tracking_ member exists either way.
  if (hasFeature(context(), kHasTrackingSettings)) builder.addItemIds(&tracking_, 210, 333, 0, 0, 0);
  builder.addItemIds(&scout_, 363, 367, 0, 0, 0);
  builder.addItemIds(&application_, 340, 361, 0, 0, 0);
  if (hasFeature(context(), kHasTmcSettings)) builder.addItemIds(&tmc_, 397, 468, 0, 0, 0);
}

}  // namespace korvane
