// The tracking server settings: address, port, user name and password, each
// asked in an entry and written as entered when accepted non-empty; a key
// the settings lack (a new user's have no "/TRACKING") is created. The
// password entry is masked and starts empty: a stored password is never
// decoded for the screen, and a cancel or an empty entry keeps it; an
// accepted one is stored transformed (tracking/PasswordScramble.h). Each
// accepted entry saves the settings at once, so a run cut short keeps it.
#ifndef AMBREL_SCREENS_CAR_TRACKING_SETTINGS_H_
#define AMBREL_SCREENS_CAR_TRACKING_SETTINGS_H_

#include <cstdint>
#include <string_view>

#include "app/ClassicWizard.h"
#include "app/ScreenEvents.h"

namespace korvane {

class CarTrackingSettings : public ClassicWizard {
 public:
  explicit CarTrackingSettings(ResourceContainer& context) : ClassicWizard(context) {}
  void createPages() override;

 private:
  // Edits the text setting `key` in an entry titled `titleId`.
  class TextEvent : public AEvent {
   public:
    TextEvent(CarTrackingSettings& screen, std::u16string_view key, uint32_t titleId)
        : screen_(screen), key_(key), titleId_(titleId) {}
    void handle(platform::WindowHandle pageWindow) override;

   private:
    CarTrackingSettings& screen_;
    std::u16string_view key_;
    uint32_t titleId_;
  };
  class PasswordEvent : public AEvent {
   public:
    explicit PasswordEvent(CarTrackingSettings& screen) : screen_(screen) {}
    void handle(platform::WindowHandle pageWindow) override;

   private:
    CarTrackingSettings& screen_;
  };

  TextEvent address_{*this, u"/TRACKING/server_ip_name", 296};
  TextEvent port_{*this, u"/TRACKING/server_port", 297};
  TextEvent user_{*this, u"/TRACKING/server_user_name", 298};
  PasswordEvent password_{*this};
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_CAR_TRACKING_SETTINGS_H_
