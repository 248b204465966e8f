// The GPS status strip at the bottom of the map: the fix's local time and
// date, position, altitude and speed in two columns, and the satellite
// bars with the receiver symbol at the right edge. Shown with the
// centre-GPS button while the GPS is on and the application does not
// navigate.
#include <string>

#include "app/AKorvaneApplication.h"
#include "app/AdvancedButton.h"
#include "app/Aurora.h"
#include "app/FontStorage.h"
#include "app/ResourceContainer.h"
#include "app/ScreenMetrics.h"
#include "app/Sprite.h"
#include "foundation/coordinate_text.h"
#include "foundation/unit_convertor.h"
#include "platform/local_time.h"
#include "screens/GpsTmcGui.h"
#include "screens/SatelliteSymbol.h"

namespace korvane {
namespace {

constexpr int kStripZ = 4096;
constexpr int kStripOpacity = 192;
// Height before scaling; scaledY() turns it into pixels wherever the strip is sized or filled.
constexpr int kStripHeight = 50;
constexpr uint32_t kStripBlack = 0x000000;
constexpr uint32_t kStripWhite = 0xFFFFFF;
// Blue for few satellites here, unlike the navigation panel's red.
constexpr SatelliteColours kStripSatelliteColours{0x5A5A5A, 0x0000DC, 0x0066FF, 0x00DC00};
constexpr int kTextFont = 2;
constexpr int kStripCoordinateStyle = 1;
constexpr int kStripLatitudeHemisphere = 2;
constexpr int kStripLongitudeHemisphere = 1;
constexpr int kStripAltitudeDigits = 4;
constexpr int kStripSpeedDigits = 3;
constexpr int kSecondsPerDay = 86400;

// The fix's time of day moved by the local offset, wrapped within the day
// (the date stays the fix's own).
std::u16string localTimeText(uint32_t time) {
  if (time == GpsFixRecord::kNoTime) return u"";
  // Hours sit above bit 16, minutes in bits 8 to 15 and seconds in the low byte; the sum is
  // seconds since midnight UTC.
  const int64_t utc = (time >> 16 & 0xFFFF) * 3600 + (time >> 8 & 0xFF) * 60 + (time & 0xFF);
  // The remainder wraps past midnight: 23:30:00 at +60 minutes is 84600 + 3600 = 88200, which
  // leaves 1800, or 00:30:00. West of Greenwich it can be negative: 00:30:00 at -60 minutes gives
  // -1800, and adding a day makes it 84600, or 23:30:00.
  int64_t local = (utc + static_cast<int64_t>(platform::utcOffsetMinutes()) * 60) % kSecondsPerDay;
  if (local < 0) local += kSecondsPerDay;
  platform::CalendarTime calendar;
  calendar.hour = static_cast<int>(local / 3600);
  calendar.minute = static_cast<int>(local / 60 % 60);
  calendar.second = static_cast<int>(local % 60);
  return platform::localeTimeText(calendar, true);
}

std::u16string dateText(uint32_t date) {
  if (date == GpsFixRecord::kNoDate) return u"";
  platform::CalendarTime calendar;
  // The year sits above bit 16, the month in bits 8 to 15 and the day in the low byte.
  calendar.year = static_cast<int>(date >> 16);
  calendar.month = static_cast<int>(date >> 8 & 0xFF);
  calendar.day = static_cast<int>(date & 0xFF);
  return platform::localeDateText(calendar);
}

}  // namespace

void GpsTmcGui::createStatusStrip() {
  Aurora& aurora = *context_.aurora();
  // The same scaled height sizes the sprite and lifts it from the bottom of the work area, so its
  // lower edge meets that bottom exactly.
  const int height = scaledY(kStripHeight);
  statusStrip_ = aurora.createSprite(workAreaWidth(true), height, kStripZ);
  (*statusStrip_)->setPosition(0, workAreaHeight(true) - height, kAnchorScreen);
  (*statusStrip_)->setOpacity(kStripOpacity);
  (*statusStrip_)->hide();
}

// Valid only between createStatusStrip() and the destructor, which removes the sprite.
Sprite& GpsTmcGui::statusStrip() const { return **statusStrip_; }

void GpsTmcGui::showGpsStatus() {
  // The hub must already be in its new mode when this is called, because an off state or a
  // navigation mode other than 0 makes it return without showing anything.
  if (gpsState() == gpstmc::AGpsTmc::kOff || context_.application()->navigationMode() != 0) return;
  // Drawn before it is shown, so the strip does not appear with an older fix.
  drawStatus();
  statusStrip().show();
  if (gpsButton_ != nullptr) gpsButton_->show();
}

void GpsTmcGui::hideGpsStatus() {
  statusStrip().hide();
  if (gpsButton_ != nullptr) gpsButton_->hide();
}

// Repaints the whole strip from the merged fix in dataEvent_. DataEvent::onGpsData() calls it for
// each record, even while the strip is hidden.
void GpsTmcGui::drawStatus() {
  const GpsFixRecord& fix = dataEvent_.fix();
  Sprite& strip = statusStrip();
  const int w = strip.bounds().right - strip.bounds().left;
  strip.fillRect(kStripBlack);
  strip.fillRect(platform::Rect{w - scaledX(10), 0, w, scaledY(kStripHeight)}, kStripBlack);
  drawSatelliteSymbol(strip, w, 0, fix.satellites, kStripSatelliteColours);
  const int middle = w / 2;
  // The divider leaves 2 of the strip's 50 units free at either end.
  strip.drawLine(middle, scaledY(2), middle, scaledY(48), kStripWhite);

  const FontStorage& fonts = context_.aurora()->fontStorage();
  // On a small screen the rows move 8 pixels closer together than the font is high, to fit three
  // of them: a font height of 24 puts them at 0, 16 and 32.
  const int rowHeight = fonts.height(kTextFont) - (isLargeScreen() ? 0 : 8);
  const auto row = [&](int k, const std::u16string& left, const std::u16string& right) {
    const int y = k * rowHeight;
    // The left column is right-aligned towards the divider. With the middle at 240, a scaled gap
    // of 5 and a text 100 wide, it starts at 135 and ends at 235.
    if (!left.empty()) strip.drawText(middle - scaledX(5) - fonts.textWidth(kTextFont, left), y, left, kTextFont);
    if (!right.empty()) strip.drawText(middle + scaledX(5), y, right, kTextFont);
  };
  row(0, localTimeText(fix.time), dateText(fix.date));
  // Without a position row 1 stays blank; altitude and speed keep their place, since row numbers
  // are fixed.
  if (gpsFixHasPosition(fix)) {
    row(1, nolt::formatCoordinateMas(fix.latitude, kStripCoordinateStyle, kStripLatitudeHemisphere),
        nolt::formatCoordinateMas(fix.longitude, kStripCoordinateStyle, kStripLongitudeHemisphere));
  }
  const nolt::UnitConvertor& units = *context_.unitConvertor();
  std::u16string altitude, speed;
  // The marker for a missing value must not reach the formatter as if it were a height; the empty
  // text is then skipped by row().
  if (fix.altitude != GpsFixRecord::kNoAltitude) {
    units.format(fix.altitude, nolt::UnitConvertor::kHeight, altitude, kStripAltitudeDigits, 0);
  }
  if (fix.speed != GpsFixRecord::kNoSpeed) units.format(fix.speed, nolt::UnitConvertor::kSpeed, speed, kStripSpeedDigits, 0);
  row(2, altitude, speed);
}

}  // namespace korvane
