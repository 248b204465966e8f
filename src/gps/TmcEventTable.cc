/*
 * Looks event codes up by binary search in a table fixed at compile time, which must be sorted by
 * code.
 */
#include "gps/TmcEventTable.h"

#include <algorithm>

namespace rdstmc {

namespace {

constexpr TmcEventRow kEvents[] = {
#include "third_party/alert-c/alert_c_event_table.inc"
};

constexpr TmcEventRow kFallback{0xFFFF, 0, u"", u"", kTmcNoQuantifier, 2, 4, 0, 0};

}  // namespace

std::span<const TmcEventRow> tmcEventTable() { return kEvents; }

const TmcEventRow& tmcEventLookup(uint16_t code) {
  const TmcEventRow* row = std::lower_bound(std::begin(kEvents), std::end(kEvents), code,
                                            [](const TmcEventRow& r, uint16_t c) { return r.code < c; });
  // For a missing code the search stops at the next higher one, hence the equality test.
  return row != std::end(kEvents) && row->code == code ? *row : kFallback;
}

}  // namespace rdstmc
