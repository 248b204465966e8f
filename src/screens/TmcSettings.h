// The TMC settings menu: the receiver protocol ("/TMC/mode", only updated
// where the key exists; the sources are rebuilt at once), how traffic
// diversions are handled ("/NAV/tmc_divertor", created when missing; the
// board and the navigation controller follow at once) and the tuner
// screen, offered only for the protocols whose receiver library drives a
// tuner ("gns", "navilock"). Built on the stack by the GPS/TMC controller
// and run modally. GUI thread.
#ifndef AMBREL_SCREENS_TMC_SETTINGS_H_
#define AMBREL_SCREENS_TMC_SETTINGS_H_

#include "app/ClassicWizard.h"
#include "app/ScreenEvents.h"

namespace korvane {

class MenuPage;

class TmcSettings : public ClassicWizard {
 public:
  explicit TmcSettings(ResourceContainer& context);

  // Title 423, the protocol, diversions and tuner items.
  void createPages() override;

 private:
  void chooseProtocol(platform::WindowHandle);
  void chooseDiversions(platform::WindowHandle);
  void showTuner(platform::WindowHandle);
  // Enables the tuner item for the protocol "/TMC/mode" names now.
  void enableTuner();

  BoundEvent<TmcSettings> protocolEvent_{*this, &TmcSettings::chooseProtocol};
  BoundEvent<TmcSettings> advisorEvent_{*this, &TmcSettings::chooseDiversions};
  BoundEvent<TmcSettings> tunerEvent_{*this, &TmcSettings::showTuner};
  // The tuner item: its page (owned by the screen) and its index there.
  MenuPage* tunerPage_ = nullptr;
  int tunerItem_ = 0;
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_TMC_SETTINGS_H_
