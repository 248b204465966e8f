/*
 * Remembers the current and previous manoeuvres and rewrites each record to the previous one while
 * the new one is farther away than the carry.
 */
#include "screens/ManoeuvreCarry.h"

namespace korvane {
namespace {

constexpr uint32_t kCarriedRoundabout = 5;

}  // namespace

bool ManoeuvreCarry::apply(ManoeuvreAhead& record) {
  const bool changed = record.key != key_;
  if (changed) {
    if (key_ != -1) {
      // After a roundabout of length 120, a new record at 500 sets the carry to 380. At 400 the
      // roundabout still shows, with 20 left; from 380 on the new manoeuvre shows.
      carry_ = record.distance > extraLength_ ? record.distance - extraLength_ : 0;
    } else {
      carry_ = kNoCarry;
    }
    key_ = record.key;
    previous_ = current_;
    current_ = Shown{record.text, record.kind, {record.words[0], record.words[1], record.words[2]}};
    extraLength_ = record.kind == kCarriedRoundabout ? record.words[1] & 0xFFFF : 0;
  }
  if (record.distance > carry_) {
    record.text = previous_.text;
    record.kind = previous_.kind;
    for (int i = 0; i < 3; ++i) record.words[i] = previous_.words[i];
    record.distance -= carry_;
  }
  return changed;
}

}  // namespace korvane
