// The cars menu: one item per named vehicle of the ids it is given, on as
// many pages as they need (a vehicle with an empty name is skipped);
// choosing one ends the menu with that vehicle's id.
#ifndef AMBREL_SCREENS_CAR_TRACKING_CARS_MENU_H_
#define AMBREL_SCREENS_CAR_TRACKING_CARS_MENU_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "app/ClassicWizard.h"
#include "app/ScreenEvents.h"
#include "tracking/ATracking.h"

namespace korvane {

class CarTrackingCarsMenu : public ClassicWizard {
 public:
  CarTrackingCarsMenu(ResourceContainer& context, tracking::ATracking& client, std::vector<int32_t> ids);
  void createPages() override;

 private:
  class CarEvent : public AEvent {
   public:
    CarEvent(CarTrackingCarsMenu& menu, int32_t id) : menu_(menu), id_(id) {}
    void handle(platform::WindowHandle pageWindow) override;

   private:
    CarTrackingCarsMenu& menu_;
    int32_t id_;
  };

  tracking::ATracking& client_;
  std::vector<int32_t> ids_;
  std::vector<std::unique_ptr<CarEvent>> events_;
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_CAR_TRACKING_CARS_MENU_H_
