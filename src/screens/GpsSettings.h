// The GPS settings menu: the receiver connection (only with the feature
// "/APP/has_gps_settings"), turning the map with the course, keeping the car
// centred, setting the clock from the GPS once ("/GPS/timesync") and
// connecting the receiver at start ("/GPS/turn_on_start"). Each item is a
// switch showing the current state; a press flips it at once, the two
// stored switches creating their keys when missing. Built on the stack by
// the GPS/TMC controller and run modally. GUI thread.
#ifndef AMBREL_SCREENS_GPS_SETTINGS_H_
#define AMBREL_SCREENS_GPS_SETTINGS_H_

#include <string_view>

#include "app/ClassicWizard.h"
#include "app/ScreenEvents.h"

namespace korvane {

class AGpsTmcGui;

class GpsSettings : public ClassicWizard {
 public:
  // Runs the receiver connection screen.
  class GpsConfigEvent final : public AEvent {
   public:
    explicit GpsConfigEvent(GpsSettings& screen) : screen_(screen) {}
    void handle(platform::WindowHandle) override;

   private:
    GpsSettings& screen_;
  };
  class GpsRotateEvent final : public AEvent {
   public:
    explicit GpsRotateEvent(AGpsTmcGui& gps) : gps_(gps) {}
    void handle(platform::WindowHandle) override;

   private:
    AGpsTmcGui& gps_;
  };
  class GpsCenterEvent final : public AEvent {
   public:
    explicit GpsCenterEvent(AGpsTmcGui& gps) : gps_(gps) {}
    void handle(platform::WindowHandle) override;

   private:
    AGpsTmcGui& gps_;
  };
  // Flips "/GPS/timesync" and hands the new value to the controller.
  class GpsSyncTimeEvent final : public AEvent {
   public:
    explicit GpsSyncTimeEvent(GpsSettings& screen) : screen_(screen) {}
    void handle(platform::WindowHandle) override;

   private:
    GpsSettings& screen_;
  };
  // Flips "/GPS/turn_on_start"; the application reads it at start.
  class GpsOnStartEvent final : public AEvent {
   public:
    explicit GpsOnStartEvent(GpsSettings& screen) : screen_(screen) {}
    void handle(platform::WindowHandle) override;

   private:
    GpsSettings& screen_;
  };

  GpsSettings(AGpsTmcGui& gps, ResourceContainer& context);

  // Title 133 and the switches.
  void createPages() override;

  // Whether `key` reads "yes" (missing: "no").
  bool isOn(std::u16string_view key);
  // Writes the opposite of `key`'s value, creating the key; the new value.
  bool flip(std::u16string_view key);

 private:
  AGpsTmcGui& gps_;
  GpsConfigEvent configEvent_{*this};
  GpsRotateEvent rotateEvent_{gps_};
  GpsCenterEvent centerEvent_{gps_};
  GpsSyncTimeEvent syncTimeEvent_{*this};
  GpsOnStartEvent onStartEvent_{*this};
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_GPS_SETTINGS_H_
