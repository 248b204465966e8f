#include "screens/ManoeuvreDisplay.h"

#include <cstdio>

#include "routing/ARtgCore.h"

namespace korvane {
namespace {

constexpr uint32_t kTurn = 2;
constexpr uint32_t kKeep = 3;
constexpr uint32_t kRamp = 4;
constexpr uint32_t kRoundabout = 5;
constexpr uint32_t kDestination = 6;

struct Arrow {
  uint32_t kind;
  uint32_t direction;
  int large;
  int small;
};

constexpr Arrow kArrows[] = {{kTurn, 1, 125, 138}, {kTurn, 2, 122, 135}, {kTurn, 3, 117, 130},
                             {kTurn, 4, 115, 128}, {kTurn, 5, 116, 129}, {kTurn, 6, 121, 134},
                             {kTurn, 7, 124, 137}, {kTurn, 8, 126, 139}, {kRamp, 0, 118, 131},
                             {kRamp, 1, 119, 132}, {kKeep, 0, 116, 129}, {kKeep, 1, 117, 130}};
constexpr int kDestinationLarge = 120;
constexpr int kDestinationSmall = 133;

// The large roundabout image for the signed exit angle in degrees: even
// ids turning one way, odd ids the other.
int roundaboutImage(int16_t angle) {
  static constexpr int kLimits[] = {51, 102, 153, 204, 255, 306, 347};
  const int magnitude = angle < 0 ? -static_cast<int>(angle) : angle;
  int step = 7;
  for (int i = 0; i < 7; ++i) {
    if (magnitude < kLimits[i]) {
      step = i;
      break;
    }
  }
  return 434 + 2 * step - (angle < 0 ? 1 : 0);
}

}  // namespace

int maneuverIconId(const ManoeuvreRecord& maneuver, int large) {
  if (large != 0 && large != 1) return 0;
  if (maneuver.kind == kRoundabout) {
    const int image = roundaboutImage(static_cast<int16_t>(maneuver.a >> 16));
    return large == 1 ? image : image + 16;
  }
  if (maneuver.kind == kDestination) return large == 1 ? kDestinationLarge : kDestinationSmall;
  for (const Arrow& arrow : kArrows) {
    if (arrow.kind == maneuver.kind && arrow.direction == maneuver.a) return large == 1 ? arrow.large : arrow.small;
  }
  return 0;
}

uint32_t manoeuvreHintTextId(const ManoeuvreRecord& maneuver) {
  if (maneuver.kind == kRoundabout) {
    const uint32_t exit = maneuver.a & 0xFF;
    return exit >= 1 && exit <= 15 ? 270 + exit : 0;
  }
  if (maneuver.kind == kKeep) return maneuver.a == 0 ? 287 : 286;
  return 0;
}

std::u16string formatDuration(uint32_t seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return std::u16string(text, text + std::char_traits<char>::length(text));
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
