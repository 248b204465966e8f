// One decoded line of a TMC receiver: an RDS group or the tuned frequency.
#ifndef AMBREL_GPS_TUNER_RECORD_H_
#define AMBREL_GPS_TUNER_RECORD_H_

#include <cstdint>

#include "gps/RdsGroup.h"

struct TunerRecord {
  static constexpr uint32_t kGroup = 0;
  static constexpr uint32_t kFrequency = 1;
  // Made by a reader pass that decoded nothing, never by a decoder.
  static constexpr uint32_t kNothing = 2;

  RdsGroup group;          // kind kGroup
  double frequency = 0.0;  // kind kFrequency, MHz
  uint32_t kind = kNothing;
};

#endif  // AMBREL_GPS_TUNER_RECORD_H_
