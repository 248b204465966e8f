// The manoeuvre the navigation screen keeps showing after it is passed: a
// roundabout stays until the way through it (its word 2) is driven. Fed one
// record per fix, in route order; the carry distance is what belongs to the
// previous manoeuvre when the key changes.
#ifndef AMBREL_SCREENS_MANOEUVRE_CARRY_H_
#define AMBREL_SCREENS_MANOEUVRE_CARRY_H_

#include <cstdint>
#include <string>

#include "screens/ManoeuvreAhead.h"

namespace korvane {

class ManoeuvreCarry {
 public:
  static constexpr uint32_t kNoCarry = 0xFFFFFFFF;

  // A new route: the next key change gets no carry.
  void restart() { key_ = -1; }
  // Takes the record's key. On a change the carry becomes the distance
  // beyond the extra length (0 when not beyond; none after restart), the
  // current manoeuvre becomes the previous one and the extra length the
  // new one's (a roundabout's word 2, else 0). A record farther away than
  // the carry then shows the previous manoeuvre at its distance less the
  // carry. True on a key change.
  bool apply(ManoeuvreAhead& record);

  int32_t key() const { return key_; }
  uint32_t carry() const { return carry_; }
  uint32_t extraLength() const { return extraLength_; }

 private:
  struct Shown {
    std::u16string text;
    uint32_t kind = 0;
    uint32_t words[3] = {0, 0, 0};
  };

  int32_t key_ = -1;
  uint32_t carry_ = kNoCarry;
  uint32_t extraLength_ = 0;
  Shown current_;
  Shown previous_;
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_MANOEUVRE_CARRY_H_
