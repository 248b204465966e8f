// The odometer's screen: a page showing the private, business and total
// counters and the active counter, then a menu that switches the active
// counter and resets counters through the application; after each choice
// the screen goes back to its first page.
#ifndef AMBREL_SCREENS_ODOMETER_MANAGER_H_
#define AMBREL_SCREENS_ODOMETER_MANAGER_H_

#include <cstdint>

#include "app/ClassicWizard.h"
#include "app/ScreenEvents.h"

namespace korvane {

class StaticPage;

class OdometerManager : public ClassicWizard {
 public:
  // `activeText`: 194 private, 185 business, 0 none.
  OdometerManager(ResourceContainer& context, uint32_t privateMetres, uint32_t businessMetres,
                  uint32_t totalMetres, uint32_t activeText);
  void createPages() override;
  // Shows new values on the first page.
  void showValues(uint32_t privateMetres, uint32_t businessMetres, uint32_t totalMetres, uint32_t activeText);

 private:
  // Calls the application's setOdometerCounter or resetOdometer with the
  // argument, then returns to the first page.
  class CounterEvent : public AEvent {
   public:
    CounterEvent(OdometerManager& manager, bool reset, int counter)
        : manager_(manager), reset_(reset), counter_(counter) {}
    void handle(platform::WindowHandle pageWindow) override;

   private:
    OdometerManager& manager_;
    bool reset_;
    int counter_;
  };

  std::u16string distanceText(uint32_t metres);

  uint32_t private_;
  uint32_t business_;
  uint32_t total_;
  uint32_t activeText_;
  StaticPage* valuesPage_ = nullptr;  // owned by the wizard
  CounterEvent usePrivate_{*this, false, 0};
  CounterEvent resetPrivate_{*this, true, 0};
  CounterEvent useBusiness_{*this, false, 1};
  CounterEvent resetBusiness_{*this, true, 1};
  CounterEvent resetAll_{*this, true, 3};
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_ODOMETER_MANAGER_H_
