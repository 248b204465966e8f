/*
 * Gathers what a found route gives cause to warn of, then words it for the driver.
 * collectRouteFlags folds the attributes of the route's points into one RouteWarnings, and
 * routeWarningText turns that into a translated heading with one line per warning. The flags are
 * collected without regard to who travels; the pedestrian exception is applied when the text is
 * made.
 */
#include "screens/RouteWarnings.h"

#include "app/TranslatorRC.h"
#include "routing/Route.h"
#include "routing/RoutePointInfo.h"
#include "userobjects/rtg_point_profile.h"

namespace korvane {
namespace {

constexpr uint32_t kRestrictedText = 116;
constexpr uint32_t kWarningsHeading = 356;
constexpr uint32_t kTollRoadsText = 357;
constexpr uint32_t kChargeRoadsText = 358;
constexpr uint32_t kFirstRoadKindText = 425;
constexpr uint32_t kSecondRoadKindText = 426;

}  // namespace

RouteWarnings collectRouteFlags(rtg::Route& route) {
  RouteWarnings warnings;
  // The loop below reads leg 0, item 0 before it tests anything, so a route without legs has to
  // leave here.
  if (route.legCount() == 0) return warnings;
  uint32_t leg = 0;
  uint32_t item = 0;
  do {
    RoutePointInfo* info = route.pointInfo(leg, item);
    // In a do-while loop, continue goes to the condition, so a point without info is skipped and
    // nextPoint still advances.
    if (info == nullptr) continue;
    info->ensureAttributes();
    warnings.flags |= info->attributes;
    // The kind is a four-bit number, so it is read per point and not from the ORed flags: kinds 8
    // and 1 ORed would read as 9. For example, attributes 0x4800 shifted right by 11 give 9.
    const uint32_t kind = (info->attributes >> 11) & 0xF;
    if (kind == 8) warnings.firstRoadKind = true;
    if (kind == 9) warnings.secondRoadKind = true;
  } while (route.nextPoint(leg, item));
  return warnings;
}

std::u16string routeWarningText(const RouteWarnings& warnings, bool pedestrian, const TranslatorRC& translator) {
  const uint32_t flags = warnings.flags;
  const bool charge = !pedestrian && (flags & kChargeRoadFlag) != 0;
  const bool toll = !pedestrian && (flags & kTollRoadFlag) != 0;
  const bool restricted = !pedestrian && rtgEdgeClosed(flags);
  if (!charge && !toll && !restricted && !warnings.firstRoadKind && !warnings.secondRoadKind) return u"";
  std::u16string text = translator.translateId(kWarningsHeading) + u"\n";
  const auto line = [&](bool on, uint32_t id) {
    if (on) text += u"- " + translator.translateId(id) + u"\n";
  };
  line(charge, kChargeRoadsText);
  line(toll, kTollRoadsText);
  line(restricted, kRestrictedText);
  line(warnings.firstRoadKind, kFirstRoadKindText);
  line(warnings.secondRoadKind, kSecondRoadKindText);
  return text;
}

}  // namespace korvane
