// The vehicle-tracking menu: locate a vehicle once, track one (a toggle
// showing whether tracking runs), edit the vehicles. Locate, and Track when
// it starts tracking, end the menu with 1; turning tracking off keeps it
// open. Acts through the application interface.
#ifndef AMBREL_SCREENS_CAR_TRACKING_MAIN_MENU_H_
#define AMBREL_SCREENS_CAR_TRACKING_MAIN_MENU_H_

#include <cstddef>
#include <utility>

#include "app/ClassicWizard.h"
#include "app/ScreenEvents.h"

namespace korvane {

class MenuPage;

class CarTrackingMainMenu : public ClassicWizard {
 public:
  explicit CarTrackingMainMenu(ResourceContainer& context) : ClassicWizard(context) {}
  void createPages() override;

 private:
  class LocateEvent : public AEvent {
   public:
    explicit LocateEvent(CarTrackingMainMenu& menu) : menu_(menu) {}
    void handle(platform::WindowHandle pageWindow) override;

   private:
    CarTrackingMainMenu& menu_;
  };
  class TrackEvent : public AEvent {
   public:
    explicit TrackEvent(CarTrackingMainMenu& menu) : menu_(menu) {}
    void handle(platform::WindowHandle pageWindow) override;

   private:
    CarTrackingMainMenu& menu_;
  };
  class EditEvent : public AEvent {
   public:
    explicit EditEvent(CarTrackingMainMenu& menu) : menu_(menu) {}
    void handle(platform::WindowHandle pageWindow) override;

   private:
    CarTrackingMainMenu& menu_;
  };

  LocateEvent locate_{*this};
  TrackEvent track_{*this};
  EditEvent edit_{*this};
  MenuPage* trackPage_ = nullptr;  // owned by the wizard
  int trackItem_ = 0;
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_CAR_TRACKING_MAIN_MENU_H_
