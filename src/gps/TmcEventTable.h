// The ALERT-C event table: per event code its update class, English text
// and classification. Generated from the event list in
// third_party/alert-c (tools/tmc/make_event_table.py).
#ifndef AMBREL_GPS_TMC_EVENT_TABLE_H_
#define AMBREL_GPS_TMC_EVENT_TABLE_H_

#include <cstdint>
#include <span>

namespace rdstmc {

// Quantifier type of an event that takes no quantifier.
constexpr int kTmcNoQuantifier = 13;

struct TmcEventRow {
  uint16_t code;
  uint8_t updateClass;
  // English text; "%ls" marks the quantifier's place, optional parts stand
  // in parentheses. Empty for none.
  const char16_t* text;
  // The English text that reads whole when no quantifier is given (for an
  // event without quantifier the same as `text`).
  const char16_t* textWithoutQuantifier;
  // 0 to 12, kTmcNoQuantifier for none.
  int quantifierType;
  // 0 information, 1 forecast, 2 silent.
  int nature;
  // 0 dynamic, 1 longer-lasting, 2 and 3 the same unspoken, 4 none.
  int durationType;
  // 1 one direction, 2 both, 0 none.
  int directionality;
  // 1 normal, 2 urgent, 3 extremely urgent.
  int urgency;
};

// Every row, sorted by code.
std::span<const TmcEventRow> tmcEventTable();

// The row of `code`; for a code the table lacks the fallback row: code
// 0xFFFF, class 0, no texts, no quantifier, silent, duration type 4,
// directionality 0, urgency 0.
const TmcEventRow& tmcEventLookup(uint16_t code);

}  // namespace rdstmc

#endif  // AMBREL_GPS_TMC_EVENT_TABLE_H_
