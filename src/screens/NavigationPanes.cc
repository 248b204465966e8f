// What the navigation screen draws: the manoeuvre panel, the info panes and
// the details page, and the texts they show. Every value checks its own
// "unknown" marker and stays empty when it is unknown.
#include <algorithm>
#include <string>
#include <vector>

#include "app/FontStorage.h"
#include "app/ResourceContainer.h"
#include "app/ScreenMetrics.h"
#include "app/TranslatorRC.h"
#include "foundation/coordinate_text.h"
#include "foundation/number_text.h"
#include "foundation/unit_convertor.h"
#include "platform/clock.h"
#include "platform/local_time.h"
#include "screens/NavigationScreen.h"
#include "screens/SatelliteSymbol.h"

namespace korvane {
namespace {

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr SatelliteColours kSatelliteColours{0x5A5A5A, 0xDC0000, 0xFF6600, 0x00DC00};
constexpr int kCoordinateStyle = 1;
constexpr int kLatitudeHemisphere = 2;
constexpr int kLongitudeHemisphere = 1;
constexpr int kAltitudeDigits = 4;
constexpr int kSpeedDigits = 3;

// The parts of a distance or quantity text between runs of blanks (a
// leading blank leaves no empty part).
std::vector<std::u16string> splitAtBlanks(const std::u16string& text) {
  std::vector<std::u16string> parts;
  size_t start = 0;
  while (start < text.size()) {
    const size_t blank = text.find(u' ', start);
    const size_t end = blank == std::u16string::npos ? text.size() : blank;
    if (end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

platform::CalendarTime calendarOf(const nolt::PackedDateTime& moment) {
  platform::CalendarTime calendar;
  calendar.year = static_cast<int>(moment.date >> 16);
  calendar.month = static_cast<int>(moment.date >> 8 & 0xFF);
  calendar.day = static_cast<int>(moment.date & 0xFF);
  calendar.hour = static_cast<int>(moment.time >> 16 & 0xFFFF);
  calendar.minute = static_cast<int>(moment.time >> 8 & 0xFF);
  calendar.second = static_cast<int>(moment.time & 0xFF);
  return calendar;
}

// A quantity in its best unit: value and unit, or both empty.
void quantityTexts(const std::u16string& text, std::u16string& value, std::u16string& unit) {
  const std::vector<std::u16string> parts = splitAtBlanks(text);
  if (parts.size() < 2) return;
  value = parts[0];
  unit = parts[1];
}

}  // namespace

PanelFonts NavigationScreen::panelFonts() const {
  PanelFonts fonts{fontHeight(1), fontHeight(2), 0};
  for (const PaneKindRow& row : kPaneKinds) fonts.widestTitle = std::max(fonts.widestTitle, textWidth(1, row.title));
  return fonts;
}

int NavigationScreen::fontHeight(int kind) const { return aurora_.fontStorage().height(kind); }

int NavigationScreen::textWidth(int kind, const std::u16string& text) const {
  return aurora_.fontStorage().textWidth(kind, text);
}

nolt::PackedDateTime NavigationScreen::localGpsTime() const {
  if (fix_.date == GpsFixRecord::kNoDate || fix_.time == GpsFixRecord::kNoTime) return nolt::PackedDateTime{};
  return dateTimeShifted(fix_.date, fix_.time, static_cast<int64_t>(platform::utcOffsetMinutes()) * 60);
}

std::u16string NavigationScreen::arrivalText(bool withSeconds) const {
  if (record_.remainingTime == ManoeuvreAhead::kUnknown) return u"";
  const nolt::PackedDateTime local = localGpsTime();
  if (local.date == nolt::PackedDateTime::kUnsetDate) return u"";
  const nolt::PackedDateTime arrival = dateTimeShifted(local.date, local.time, record_.remainingTime);
  if (arrival.date == nolt::PackedDateTime::kUnsetDate) return u"";
  return platform::localeTimeText(calendarOf(arrival), withSeconds);
}

std::u16string NavigationScreen::localClockText() const {
  const nolt::PackedDateTime local = localGpsTime();
  if (local.date == nolt::PackedDateTime::kUnsetDate) return u"";
  const platform::CalendarTime calendar = calendarOf(local);
  return platform::localeTimeText(calendar, true) + u" / " + platform::localeDateText(calendar);
}

NavigationScreen::PaneTexts NavigationScreen::paneTexts(int kind) const {
  PaneTexts texts;
  if (kind < 0 || kind >= kPaneKindCount) return texts;
  texts.title = kPaneKinds[kind].title;
  const nolt::UnitConvertor& units = *context_.unitConvertor();
  switch (kind) {
    case kPaneTta:
      if (record_.remainingTime != ManoeuvreAhead::kUnknown) texts.value = formatDuration(record_.remainingTime);
      break;
    case kPaneEta:
      texts.value = arrivalText(true);
      texts.shortValue = arrivalText(false);
      break;
    case kPaneTtm:
      if (record_.time != ManoeuvreAhead::kUnknown) texts.value = formatDuration(record_.time);
      break;
    case kPaneDst:
      if (record_.remainingDistance != ManoeuvreAhead::kUnknown) {
        quantityTexts(units.formatDistance(record_.remainingDistance, nolt::UnitConvertor::kLength), texts.value,
                      texts.unit);
      }
      break;
    case kPaneAlt:
    case kPaneSpd: {
      const bool altitude = kind == kPaneAlt;
      const bool known = altitude ? fix_.altitude != GpsFixRecord::kNoAltitude : fix_.speed != GpsFixRecord::kNoSpeed;
      if (!known) {
        texts.title.clear();
        break;
      }
      std::u16string text;
      units.format(altitude ? fix_.altitude : fix_.speed,
                   altitude ? nolt::UnitConvertor::kHeight : nolt::UnitConvertor::kSpeed, text,
                   altitude ? kAltitudeDigits : kSpeedDigits, 0);
      quantityTexts(text, texts.value, texts.unit);
      break;
    }
    case kPaneSat:
      if (fix_.satellites != GpsFixRecord::kNoSatellites) texts.value = nolt::formatInt64(fix_.satellites);
      break;
    case kPaneAzi:
      if (fix_.course != GpsFixRecord::kNoCourse) texts.value = nolt::formatInt64(fix_.course);
      break;
    case kPaneLat:
      if (gpsFixHasPosition(fix_)) {
        texts.value = nolt::formatCoordinateMas(fix_.latitude, kCoordinateStyle, kLatitudeHemisphere);
      }
      break;
    case kPaneLon:
      if (gpsFixHasPosition(fix_)) {
        texts.value = nolt::formatCoordinateMas(fix_.longitude, kCoordinateStyle, kLongitudeHemisphere);
      }
      break;
    case kPaneTime:
      texts.value = platform::localeTimeText(platform::localTime(), false);
      break;
    case kPaneDate:
      texts.value = platform::localeDateText(platform::localTime());
      break;
    case kPaneGpsTime: {
      const nolt::PackedDateTime local = localGpsTime();
      if (local.date != nolt::PackedDateTime::kUnsetDate) {
        texts.value = platform::localeTimeText(calendarOf(local), true);
        texts.shortValue = platform::localeTimeText(calendarOf(local), false);
      }
      break;
    }
  }
  return texts;
}

void NavigationScreen::drawPanel() {
  Sprite& panel = this->panel();
  const int w = workAreaWidth(true);
  panel.fillRect(platform::Rect{0, scaledY(50), w, scaledY(118)}, kBlack);
  if (const int arrow = maneuverIconId(record_, 1); arrow != 0) panel.drawSkin(0, 0, arrow, *context_.skinLibrary());
  drawStreet(record_.text);
  if (record_.distance != ManoeuvreAhead::kUnknown) {
    const std::vector<std::u16string> parts =
        splitAtBlanks(context_.unitConvertor()->formatDistance(record_.distance, nolt::UnitConvertor::kLength));
    if (parts.size() >= 2) drawDistance(parts[0], parts[1]);
  }
  panel.fillRect(platform::Rect{w - scaledX(10), scaledY(68), w, scaledY(100)}, kBlack);
  drawSatelliteSymbol(panel, w, 50, fix_.satellites, kSatelliteColours);
  panel.drawLine(w - scaledX(10), scaledY(51), w - scaledX(10), scaledY(99), kWhite);
  panel.drawLine(layout_.paneRuleLeft, layout_.paneRuleY, layout_.paneRuleRight, layout_.paneRuleY, kWhite);
  panel.drawLine(layout_.streetRuleLeft, layout_.streetRuleY, layout_.streetRuleRight, layout_.streetRuleY, kWhite);
}

// The street, hint or message from its field's top left, cut after the
// last character that ends inside the field, so that a long name never
// runs under the panes or the volume button.
void NavigationScreen::drawStreet(const std::u16string& text) {
  const platform::Rect& field = layout_.street;
  size_t length = text.size();
  while (length > 0 && textWidth(2, text.substr(0, length)) > field.width()) --length;
  if (length > 0) panel().drawText(field.left, field.top, text.substr(0, length), 2);
}

// The number in the large digits at (100, 56) and the unit under it, in
// the distance's field between the arrow and the panes above the street's
// rule: where the unit does not fit under the number it stands after it,
// and the pair moves left as far as it must to end before the panes.
void NavigationScreen::drawDistance(const std::u16string& number, const std::u16string& unit) {
  Sprite& panel = this->panel();
  const int top = scaledY(56);
  const int right = layout_.distance.right;
  const int numberWidth = textWidth(3, number);
  const int unitWidth = textWidth(2, unit);
  const bool under = top + fontHeight(3) + fontHeight(2) <= layout_.distance.bottom;
  const int gap = scaledX(2);
  const int width = under ? std::max(numberWidth, unitWidth) : numberWidth + gap + unitWidth;
  const int left = std::max(0, std::min(scaledX(100), right - width));
  panel.drawText(left, top, number, 3);
  if (under) {
    panel.drawText(left, top + fontHeight(3), unit, 2);
  } else {
    panel.drawText(left + numberWidth + gap, top + fontHeight(3) - fontHeight(2), unit, 2);
  }
}

// A value wider than the pane gives way to its short form when it has
// one. In the unit layout the value is centred and one that would reach
// into the title stands at the pane's bottom right instead; in the stacked
// layout the title and the unit (right-aligned) share the top row and the
// value is centred under them.
void NavigationScreen::drawPane(Sprite& pane, int kind) {
  const PaneTexts texts = paneTexts(kind);
  const platform::Rect bounds = pane.bounds();
  const int width = bounds.right - bounds.left;
  const int height = bounds.bottom - bounds.top;
  if (!texts.title.empty()) pane.drawText(0, 0, texts.title, 1);
  const std::u16string& value =
      textWidth(2, texts.value) > width && !texts.shortValue.empty() ? texts.shortValue : texts.value;
  if (layout_.stacked) {
    if (!texts.unit.empty()) pane.drawText(width - textWidth(1, texts.unit), 0, texts.unit, 1);
    if (!value.empty()) pane.drawText(std::max(0, width / 2 - textWidth(2, value) / 2), fontHeight(1), value, 2);
    return;
  }
  if (!texts.unit.empty()) pane.drawText(0, (height & ~1) - fontHeight(1), texts.unit, 1);
  if (!value.empty()) {
    const int valueWidth = textWidth(2, value);
    int x = width / 2 - valueWidth / 2;
    int y = height / 2 - fontHeight(2) / 2 + (texts.unit.empty() ? scaledY(2) : 0);
    if (!texts.title.empty() && x < textWidth(1, texts.title) && y < fontHeight(1)) {
      x = width - valueWidth;
      y = height - fontHeight(2);
    }
    pane.drawText(x, y, value, 2);
  }
}

// The row correction by screen class: -4 units on a square work area; on a
// large screen -2 in portrait and +2 in landscape; else -4 and +2.
void NavigationScreen::drawDetails() {
  Sprite& page = details();
  if (!page.visible()) return;
  page.fillRect(kBlack);
  const platform::Rect bounds = page.bounds();
  const int w = bounds.right - bounds.left;
  const int r = (bounds.bottom - bounds.top) / 10;
  int c = 0;
  if (screenOrientation() == 0) {
    c = -scaledY(4);
  } else if (isLandscapeArea()) {
    c = scaledY(2);
  } else {
    c = isLargeScreen() ? -scaledY(2) : -scaledY(4);
  }
  const auto centred = [&](int y, const std::u16string& text) {
    if (!text.empty()) page.drawText(w / 2 - textWidth(2, text) / 2, y, text, 2);
  };
  centred(c, localClockText());
  page.drawLine(0, r, w - 1, r, kWhite);
  const PaneTexts latitude = paneTexts(kPaneLat);
  if (!latitude.value.empty()) centred(r + c, latitude.value + u" / " + paneTexts(kPaneLon).value);
  for (int k = 2; k <= 9; ++k) page.drawLine(0, k * r, w - 1, k * r, kWhite);
  const nolt::UnitConvertor& units = *context_.unitConvertor();
  std::u16string altitude, speed;
  if (fix_.altitude != GpsFixRecord::kNoAltitude) {
    units.format(fix_.altitude, nolt::UnitConvertor::kHeight, altitude, kAltitudeDigits, 0);
  }
  if (fix_.speed != GpsFixRecord::kNoSpeed) units.format(fix_.speed, nolt::UnitConvertor::kSpeed, speed, kSpeedDigits, 0);
  const std::u16string distance =
      record_.remainingDistance != ManoeuvreAhead::kUnknown
          ? units.formatDistance(record_.remainingDistance, nolt::UnitConvertor::kLength)
          : u"";
  struct Row {
    uint32_t label;
    std::u16string value;
  };
  const Row rows[] = {
      {kPaneKinds[kPaneTta].textId, paneTexts(kPaneTta).value},
      {kPaneKinds[kPaneEta].textId, paneTexts(kPaneEta).value},
      {kPaneKinds[kPaneTtm].textId, paneTexts(kPaneTtm).value},
      {kPaneKinds[kPaneDst].textId, distance},
      {kPaneKinds[kPaneAlt].textId, altitude},
      {kPaneKinds[kPaneSpd].textId, speed},
      {kPaneKinds[kPaneSat].textId, paneTexts(kPaneSat).value},
      {kPaneKinds[kPaneAzi].textId, paneTexts(kPaneAzi).value},
  };
  int k = 2;
  for (const Row& row : rows) {
    const int y = k++ * r + c;
    page.drawText(scaledX(3), y, context_.translator()->translateId(row.label), 2);
    if (!row.value.empty()) page.drawText(w - scaledX(3) - textWidth(2, row.value), y, row.value, 2);
  }
}

}  // namespace korvane
