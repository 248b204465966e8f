/*
 * Fills the vehicle-tracking menu and passes each tap on to the application object. createPages
 * must run before Track is tapped, because it stores the page and item index through which
 * TrackEvent updates the toggle.
 */
#include "screens/CarTrackingMainMenu.h"

#include "app/AKorvaneApplication.h"
#include "app/MenuBuilder.h"
#include "app/ResourceContainer.h"
#include "platform_gui/dialogs.h"

namespace korvane {

namespace {

constexpr uint32_t kMainMenuTitle = 237;
constexpr intptr_t kClosedByAction = 1;

}  // namespace

void CarTrackingMainMenu::createPages() {
  MenuBuilder builder(context(), *this);
  builder.setTitleId(kMainMenuTitle);
  AKorvaneApplication& application = *context().application();
  builder.addItemIds(&locate_, 201, 319, 0, 0, 0);
  // The last argument is the item's starting state, so the toggle is already right when the menu
  // opens during tracking.
  const auto [page, item] = builder.addItemIds(&track_, 202, 335, 203, 335, application.isTracking() ? 1 : 0);
  trackPage_ = &builder.page(page);
  trackItem_ = item;
  builder.addItemIds(&edit_, 204, 317, 0, 0, 0);
}

void CarTrackingMainMenu::LocateEvent::handle(platform::WindowHandle pageWindow) {
  menu_.context().application()->locateCar(pageWindow);
  platform::endDialog(menu_.hostWindow(), kClosedByAction);
}

void CarTrackingMainMenu::TrackEvent::handle(platform::WindowHandle pageWindow) {
  AKorvaneApplication& application = *menu_.context().application();
  application.requestTrackedPositions(!application.isTracking(), pageWindow);
  // Asked again instead of assumed: when a start did not succeed, the item goes to 0 and the menu
  // stays open.
  const bool tracking = application.isTracking();
  menu_.trackPage_->setItemState(menu_.trackItem_, tracking ? 1 : 0);
  if (tracking) platform::endDialog(menu_.hostWindow(), kClosedByAction);
}

void CarTrackingMainMenu::EditEvent::handle(platform::WindowHandle pageWindow) {
  menu_.context().application()->showTrackedCars(pageWindow);
}

}  // namespace korvane
