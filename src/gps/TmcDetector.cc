/*
 * Judges a station group by group, keeping only one start tick between calls.
 */
#include "gps/TmcDetector.h"

#include "platform/clock.h"

namespace rdstmc {
namespace {

constexpr uint32_t kGiveUpAfter = 9999;  // ms without a system group

// The mask leaves out bits 5 to 10 of block B, which hold programme type and traffic flag.
bool isTmcSystemGroup(const RdsGroup& group) {
  return (group.b & 0xF81F) == 0x3010 && (group.d == 0xCD46 || group.d == 0x0D45);
}

}  // namespace

int TmcDetector::check(const RdsGroup& group) {
  if (isTmcSystemGroup(group)) {
    startTick_ = 0;
    if (group.c > 0x3FFF) return kUndecided;  // a variant other than 0
    return (group.c & 0x0FC0) != 0 ? kTmc : kNoTmc;
  }
  uint32_t now = platform::tickCount();
  if (startTick_ == 0) {
    startTick_ = now;
    return kUndecided;
  }
  // Unsigned subtraction keeps the elapsed time right when the tick counter wraps.
  if (now - startTick_ > kGiveUpAfter) {
    startTick_ = 0;
    return kNoTmc;
  }
  return kUndecided;
}

}  // namespace rdstmc
