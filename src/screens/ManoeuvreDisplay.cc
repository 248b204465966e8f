#include "screens/ManoeuvreDisplay.h"

#include "routing/ARtgCore.h"
#include "screens/ManoeuvreAhead.h"
#include "screens/NavigationScreen.h"

namespace korvane {
namespace {

// A route item's manoeuvre as the navigation screen's record: the
// direction word first, then the roundabout's length and the weight.
ManoeuvreAhead screenRecord(const ::ManoeuvreRecord& maneuver) {
  ManoeuvreAhead record;
  record.kind = maneuver.kind;
  record.words[0] = maneuver.a;
  record.words[1] = maneuver.b;
  record.words[2] = maneuver.weight;
  return record;
}

}  // namespace

int maneuverIconId(const ::ManoeuvreRecord& maneuver, int large) {
  return maneuverIconId(screenRecord(maneuver), large);
}

uint32_t manoeuvreHintTextId(const ::ManoeuvreRecord& maneuver) {
  return manoeuvreHintTextId(screenRecord(maneuver));
}

std::u16string joinWithDashes(const std::u16string& first, const std::u16string& second) {
  if (first.empty()) return second;
  if (second.empty()) return first;
  return first + u" - " + second;
}

std::u16string edgeDisplayName(const rtg::EdgeTexts& texts) {
  return joinWithDashes(texts.areaName, texts.streetName.empty() ? texts.roadNumber : texts.streetName);
}

}  // namespace korvane
