// The English texts of ALERT-C's coded values (ISO 14819-1): durations,
// quantifiers, speed limits, start and stop times, and the expiry a
// message's duration gives.
#ifndef AMBREL_GPS_TMC_TEXTS_H_
#define AMBREL_GPS_TMC_TEXTS_H_

#include <string>

#include "foundation/packed_date_time.h"

namespace rdstmc {

// The duration text of an event of `nature` (0 information, 1 forecast,
// 2 silent) and `durationType` (0 dynamic, 1 longer-lasting, others
// unspoken) for the coded `duration` 0 to 7; nullptr when there is none
// (duration 0, silent events, the unspoken types, the multi-group 255).
const char16_t* tmcDurationText(int nature, int durationType, int duration);

// The quantifier `value` of quantifier type `type` (0 to 12) in words;
// empty where the type defines no text for the value.
std::u16string tmcQuantifierText(int type, int value);

// The advised speed in km/h for values 1 to 26, else empty.
std::u16string tmcSpeedLimitText(int value);

// A start or stop time: a time of day (0 to 95), days and hours from now
// (96 to 200), days (201 to 231), or the middle or end of a month (232 to
// 255), with the translated `dayWord` and `hourWord`. At most 99
// characters; empty above 255.
std::u16string tmcStartStopText(int value, const std::u16string& dayWord, const std::u16string& hourWord);

// When a message received at `now` with the coded `duration` lapses:
// minutes to hours for dynamic events, the end of today or of a later day
// for longer-lasting ones; 255 (multi-group) stands for 0. Durations 8 to
// 254 give `now` itself.
nolt::PackedDateTime tmcExpirySeconds(const nolt::PackedDateTime& now, bool longerLasting, int duration);

}  // namespace rdstmc

#endif  // AMBREL_GPS_TMC_TEXTS_H_
