// korvane::ManoeuvreAhead: the next manoeuvre as the per-fix navigation step
// hands it to the navigation screen, with the distances and times to it and
// to the destination. Its kind and words are taken from routing's
// ManoeuvreRecord (a route item's manoeuvre, routing/ManoeuvreRecord.h).
#ifndef AMBREL_SCREENS_MANOEUVRE_AHEAD_H_
#define AMBREL_SCREENS_MANOEUVRE_AHEAD_H_

#include <cstdint>
#include <string>

namespace korvane {

struct ManoeuvreAhead {
  static constexpr uint32_t kUnknown = 0xFFFFFFFF;

  // The route's manoeuvre kinds: 0 none, 2 turn, 3 keep to a side, 4 slip
  // road, 5 roundabout, 6 without direction (also arrival).
  uint32_t kind = 0;
  // words[0] is the direction (a roundabout's exit in the low byte, its
  // signed angle in the high 16 bits), words[1] a roundabout's length
  // through it, words[2] the weight.
  uint32_t words[3] = {0, 0, 0};
  uint32_t distance = kUnknown;  // metres to the manoeuvre
  uint32_t time = kUnknown;      // seconds to the manoeuvre
  std::u16string text;
  int32_t key = -1;                       // (leg << 16) + point of the manoeuvre
  uint32_t remainingDistance = kUnknown;  // metres to the destination
  uint32_t remainingTime = kUnknown;      // seconds to the destination
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_MANOEUVRE_AHEAD_H_
