// Decides whether the tuned station carries TMC, from its RDS groups: a TMC
// system group (type 3A announcing 8A) of variant 0 decides at once, by its
// location table number; otherwise a station is given up when 10 s pass,
// counted from the first group after the last system group, without one.
#ifndef AMBREL_GPS_TMC_DETECTOR_H_
#define AMBREL_GPS_TMC_DETECTOR_H_

#include <cstdint>

#include "gps/RdsGroup.h"

namespace rdstmc {

class ATmcDetector {
 public:
  static constexpr int kUndecided = 0;
  static constexpr int kTmc = 1;
  static constexpr int kNoTmc = 2;

  virtual ~ATmcDetector() = default;
  // kUndecided, kTmc (TMC with a location table) or kNoTmc.
  virtual int check(const RdsGroup& group) = 0;
};

class TmcDetector : public ATmcDetector {
 public:
  int check(const RdsGroup& group) override;

 private:
  // Tick of the first group since the last system group; 0: not started.
  uint32_t startTick_ = 0;
};

}  // namespace rdstmc

#endif  // AMBREL_GPS_TMC_DETECTOR_H_
