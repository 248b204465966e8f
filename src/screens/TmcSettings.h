// The TMC settings menu: the receiver protocol ("/TMC/mode", only updated
// where the key exists; the sources are rebuilt at once) and how traffic
// diversions are handled ("/NAV/tmc_divertor", created when missing; the
// board and the navigation controller follow at once). Built on the stack
// by the GPS/TMC controller and run modally. GUI thread.
#ifndef AMBREL_SCREENS_TMC_SETTINGS_H_
#define AMBREL_SCREENS_TMC_SETTINGS_H_

#include "app/ClassicWizard.h"
#include "app/ScreenEvents.h"

namespace korvane {

class TmcSettings : public ClassicWizard {
 public:
  explicit TmcSettings(ResourceContainer& context);

  // Title 423, the protocol and the diversions items.
  void createPages() override;

 private:
  void chooseProtocol(platform::WindowHandle);
  void chooseDiversions(platform::WindowHandle);

  BoundEvent<TmcSettings> protocolEvent_{*this, &TmcSettings::chooseProtocol};
  BoundEvent<TmcSettings> advisorEvent_{*this, &TmcSettings::chooseDiversions};
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_TMC_SETTINGS_H_
