// One traffic message as the message board keeps it and shows it.
#ifndef AMBREL_GPS_TMC_MESSAGE_RECORD_H_
#define AMBREL_GPS_TMC_MESSAGE_RECORD_H_

#include <cstdint>
#include <string>

#include "foundation/packed_date_time.h"
#include "gps/TmcLocation.h"

struct TmcMessageRecord {
  // The board's running number; 0 while the record is built.
  int id = 0;
  // The translated event text with its quantifier, then the texts of the
  // optional fields.
  std::u16string text;
  // 1 to 3, 3 the most urgent.
  int urgency = 0;
  // 0 information, 1 forecast, 2 silent.
  int nature = 0;
  std::u16string durationText;
  // 0 dynamic, 1 longer-lasting, 2 and 3 the same without spoken duration,
  // 4 none.
  int durationType = 0;
  TmcLocation location;
  std::u16string locationText;
  // 1 one direction, 2 both, 0 cancellations.
  int directionality = 0;
  // 1 advised, 0 not, 2 a multi-group message that does not say.
  int diversion = 0;
  // 1 when the event or an additional event closes or restricts the road
  // (update classes 5 to 9), else 2.
  int routingRelevance = 0;
  // 0 for an event the table lacks.
  uint8_t updateClass = 0;
  // When the message lapses; all ones until set.
  nolt::PackedDateTime expiry{0xFFFFFFFF, 0xFFFFFFFF};
};

#endif  // AMBREL_GPS_TMC_MESSAGE_RECORD_H_
