// The vehicles editor: add a vehicle (then edit it; the vehicle stays when
// the editing is cancelled), edit or delete a vehicle chosen in the cars
// menu; a delete asks first (text 493, or 498 for the tracked vehicle, and
// the name, title 226). Editing asks
// the name, then the unit serial number, again after a beep and a message
// naming its form until the client takes it; a cancel or an empty entry
// ends it. Another unit for the tracked vehicle starts its trail again.
#ifndef AMBREL_SCREENS_CAR_TRACKING_CARS_MANAGER_H_
#define AMBREL_SCREENS_CAR_TRACKING_CARS_MANAGER_H_

#include <cstdint>

#include "app/ClassicWizard.h"
#include "app/ScreenEvents.h"

namespace korvane {

class CarTrackingGui;

class CarTrackingCarsManager : public ClassicWizard {
 public:
  CarTrackingCarsManager(ResourceContainer& context, CarTrackingGui& gui) : ClassicWizard(context), gui_(gui) {}
  void createPages() override;

 private:
  enum class Action { kAdd, kEdit, kDelete };
  class ActionEvent : public AEvent {
   public:
    ActionEvent(CarTrackingCarsManager& manager, Action action) : manager_(manager), action_(action) {}
    void handle(platform::WindowHandle pageWindow) override;

   private:
    CarTrackingCarsManager& manager_;
    Action action_;
  };

  void editVehicle(int32_t id, platform::WindowHandle window);
  // Asks first; the tracked vehicle is offered to stop tracking and go
  // (text 498). A vehicle the client keeps is named so (text 499).
  void deleteVehicle(int32_t id, platform::WindowHandle window);

  CarTrackingGui& gui_;
  ActionEvent add_{*this, Action::kAdd};
  ActionEvent edit_{*this, Action::kEdit};
  ActionEvent delete_{*this, Action::kDelete};
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_CAR_TRACKING_CARS_MANAGER_H_
