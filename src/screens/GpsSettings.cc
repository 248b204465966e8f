/*
 * Builds the GPS menu from the controller's flags and the stored settings, with one event object
 * behind each row. Turning and centring are flipped inside the controller, while the two settings
 * keys go through isOn() and flip(), so their rows and their presses read the same stored value.
 */
#include "screens/GpsSettings.h"

#include "app/MenuBuilder.h"
#include "app/SettingReader.h"
#include "screens/AGpsTmcGui.h"
#include "screens/GpsDeviceSettings.h"

namespace korvane {
namespace {

constexpr uint32_t kGpsSettingsTitle = 133;
constexpr std::u16string_view kTimeSyncKey = u"/GPS/timesync";
constexpr std::u16string_view kOnStartKey = u"/GPS/turn_on_start";

}  // namespace

GpsSettings::GpsSettings(AGpsTmcGui& gps, ResourceContainer& context) : ClassicWizard(context), gps_(gps) {}

void GpsSettings::createPages() {
  MenuBuilder builder(context(), *this);
  builder.setTitleId(kGpsSettingsTitle);
  if (hasFeature(context(), kHasGpsSettings)) builder.addItemIds(&configEvent_, 126, 277, 0, 0, 0);
  builder.addItemIds(&rotateEvent_, 180, 313, 179, 329, gps_.isRotateMap() ? 1 : 0);
  builder.addItemIds(&centerEvent_, 182, 311, 181, 303, gps_.isCentred() ? 1 : 0);
  builder.addItemIds(&syncTimeEvent_, 440, 481, 439, 480, isOn(kTimeSyncKey) ? 1 : 0);
  builder.addItemIds(&onStartEvent_, 443, 487, 442, 486, isOn(kOnStartKey) ? 1 : 0);
}

bool GpsSettings::isOn(std::u16string_view key) { return readSettingOr(context(), key, u"no") == u"yes"; }

bool GpsSettings::flip(std::u16string_view key) {
  // Anything but "yes" counts as off, so the first press on a missing key writes "yes" and the
  // next one "no".
  const bool on = !isOn(key);
  writeSetting(context(), key, on ? u"yes" : u"no");
  return on;
}

void GpsSettings::GpsConfigEvent::handle(platform::WindowHandle) {
  GpsDeviceSettings receiver(screen_.gps_, screen_.context());
  receiver.doModal(screen_.hostWindow());
}

// GpsTmcGui holds this flag in memory; its save() writes it to the settings.
void GpsSettings::GpsRotateEvent::handle(platform::WindowHandle) { gps_.toggleRotateMap(); }

void GpsSettings::GpsCenterEvent::handle(platform::WindowHandle) { gps_.toggleCentred(); }

void GpsSettings::GpsSyncTimeEvent::handle(platform::WindowHandle) {
  // The key is written first and the controller gets the value just stored, so the two agree.
  screen_.gps_.setTimeSync(screen_.flip(kTimeSyncKey));
}

void GpsSettings::GpsOnStartEvent::handle(platform::WindowHandle) { screen_.flip(kOnStartKey); }

}  // namespace korvane
