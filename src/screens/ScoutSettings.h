// The speed-camera settings: one switch per warning distance (100, 500 and
// 1000) stored as "/SCOUT/warn<distance>" "yes" or "no" (missing or any
// other value: off). The items read in yards under imperial units, the keys
// stay the same. A press writes the key at once; switching on without
// camera data in the atlas first tells the driver so, and stores the choice
// all the same. Built on the stack and run modally. GUI thread.
#ifndef AMBREL_SCREENS_SCOUT_SETTINGS_H_
#define AMBREL_SCREENS_SCOUT_SETTINGS_H_

#include "app/ClassicWizard.h"
#include "app/ScreenEvents.h"

namespace korvane {

class MenuBuilder;

class ScoutSettings : public ClassicWizard {
 public:
  // Switches the warning at `kDistance` metres.
  template <int kDistance>
  class Warn final : public AEvent {
   public:
    explicit Warn(ScoutSettings& screen) : screen_(screen) {}
    void handle(platform::WindowHandle) override {
      screen_.setWarning(kDistance, !isScoutWarningOn(screen_.context(), kDistance));
    }

   private:
    ScoutSettings& screen_;
  };
  using Warn1 = Warn<100>;
  using Warn2 = Warn<500>;
  using Warn3 = Warn<1000>;

  explicit ScoutSettings(ResourceContainer& context);

  // Title 363 and the three switches.
  void createPages() override;

  // Whether the key of `distance` is "yes".
  static bool isScoutWarningOn(ResourceContainer& context, int distance);
  // Whether a "cat999.mef" lies beside any map file of the selected sheets.
  static bool hasCameraData(ResourceContainer& context);

 private:
  void addWarnItem(int distance, AEvent* event, MenuBuilder& builder);
  // Writes the key of `distance`; switching on without camera data first
  // shows the message 363 / 367.
  void setWarning(int distance, bool on);

  Warn1 warn1_{*this};
  Warn2 warn2_{*this};
  Warn3 warn3_{*this};
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_SCOUT_SETTINGS_H_
