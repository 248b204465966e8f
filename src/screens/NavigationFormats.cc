// The navigation screen's module functions that other screens share: the
// pane-kind table, the manoeuvre arrows and hints, the panel height, the
// duration text and the shifted GPS date and time.
#include <cstdio>

#include "app/ScreenMetrics.h"
#include "screens/NavigationScreen.h"

namespace korvane {
namespace {

constexpr uint32_t kTurn = 2;
constexpr uint32_t kKeep = 3;
constexpr uint32_t kSlipRoad = 4;
constexpr uint32_t kRoundabout = 5;
constexpr uint32_t kWithoutDirection = 6;
// The exit number is added to this: exit 1 is text 271 and exit 15 is text 285, the last id before
// the keep texts.
constexpr uint32_t kFirstExitText = 270;
constexpr uint32_t kKeepRightText = 286;
constexpr uint32_t kKeepLeftText = 287;
constexpr uint32_t kLastExit = 15;
// Roundabout images come in two runs of sixteen, the large ones 433..448 and the small ones
// 449..464, so one offset leads from a large id to its small one.
constexpr int kSmallImageOffset = 16;

// One arrow: `kind` and `direction` are matched against the record, `large` and `small` are the
// image ids for the two sizes.
struct ArrowRow {
  uint32_t kind;
  uint32_t direction;
  int large;
  int small;
};

// Kind 6 matches on the kind alone.
constexpr ArrowRow kArrows[] = {
    {kTurn, 1, 125, 138},     {kTurn, 2, 122, 135},     {kTurn, 3, 117, 130}, {kTurn, 4, 115, 128},
    {kTurn, 5, 116, 129},     {kTurn, 6, 121, 134},     {kTurn, 7, 124, 137}, {kTurn, 8, 126, 139},
    {kSlipRoad, 0, 118, 131}, {kSlipRoad, 1, 119, 132}, {kKeep, 0, 116, 129}, {kKeep, 1, 117, 130},
    {kWithoutDirection, 0, 120, 133},
};

// Upper limits of the angle's sectors; the even large ids 434..448 for
// angles from 0 on, the odd ones 433..447 for negative angles.
constexpr int kSectorLimits[] = {51, 102, 153, 204, 255, 306, 347};

// The angle is the signed upper half of the word. An angle of 120 passes the limits 51 and 102, so
// it lies in sector 2 and gives 438, and -120 gives 437. From 347 on the sector is 7, the last
// pair.
int roundaboutImage(uint32_t direction) {
  const int angle = static_cast<int16_t>(direction >> 16);
  const int magnitude = angle < 0 ? -angle : angle;
  int sector = 0;
  while (sector < static_cast<int>(std::size(kSectorLimits)) && magnitude >= kSectorLimits[sector]) ++sector;
  return 434 + 2 * sector - (angle < 0 ? 1 : 0);
}

}  // namespace

// The row number is the pane kind that paneKindOf() answers, so the rows must keep the order of
// the kind constants.
const PaneKindRow kPaneKinds[kPaneKindCount] = {
    {u"TTA", u"TTA", 326},  {u"ETA", u"ETA", 327},   {u"TTM", u"NMT", 328},
    {u"DST", u"DST", 325},  {u"ALT", u"ALT", 329},   {u"SPD", u"SPD", 330},
    {u"SAT", u"SAT", 332},  {u"AZI", u"AZI", 331},   {u"LAT", u"LAT", 333},
    {u"LON", u"LON", 333},  {u"TIME", u"TIME", 345}, {u"DATE", u"DATE", 346},
    {u"GPS TIME", u"GPS TIME", 115},
};

int paneKindOf(const std::u16string& value) {
  for (int kind = 0; kind < kPaneKindCount; ++kind) {
    if (value == kPaneKinds[kind].settingValue) return kind;
  }
  // Unknown text is no error; the pane falls back to this kind.
  return kPaneTta;
}

// Answers 0 when there is no image: for a size other than 0 or 1, or for a kind and direction
// without a row.
int maneuverIconId(const ManoeuvreAhead& record, int large) {
  if (large != 0 && large != 1) return 0;
  if (record.kind == kRoundabout) {
    const int image = roundaboutImage(record.words[0]);
    return large == 1 ? image : image + kSmallImageOffset;
  }
  for (const ArrowRow& row : kArrows) {
    if (row.kind != record.kind) continue;
    if (row.kind != kWithoutDirection && row.direction != record.words[0]) continue;
    return large == 1 ? row.large : row.small;
  }
  return 0;
}

uint32_t manoeuvreHintTextId(const ManoeuvreAhead& record) {
  if (record.kind == kRoundabout) {
    // The exit number is the low byte of the same word whose upper half holds the angle for
    // roundaboutImage().
    const uint32_t exit = record.words[0] & 0xFF;
    return exit >= 1 && exit <= kLastExit ? kFirstExitText + exit : 0;
  }
  if (record.kind == kKeep) return record.words[0] == 0 ? kKeepLeftText : kKeepRightText;
  return 0;
}

int navigationPanelHeight() { return scaledY(68); }

// Hours do not wrap into days: 90061 seconds give "25:01:01". The largest input gives
// "1193046:28:15", well within the buffer.
std::u16string formatDuration(uint32_t seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return std::u16string(text, text + std::char_traits<char>::length(text));
}

nolt::PackedDateTime dateTimeShifted(uint32_t date, uint32_t time, int64_t seconds) {
  const nolt::PackedDateTime moment{date, time};
  // Packed values that name no real moment are not shifted; the caller gets the default value
  // back.
  if (!moment.isCalendarMoment()) return nolt::PackedDateTime{};
  return moment.addSeconds(static_cast<int32_t>(seconds));
}

}  // namespace korvane
