/*
 * Looks words and values up by linear scans that start after the header and stop at the null text,
 * so a table without that end entry would be read past its end.
 */
#include "foundation/tuple.h"

#include "foundation/logger.h"
#include "foundation/text_conversion.h"

namespace nolt {

// A table whose header has no text has no entries either.
int32_t Tuple::fieldIndex(const Tuple* table, std::u16string_view word) {
  if (table->text == nullptr) return table->value;
  for (const Tuple* entry = table + 1; entry->text != nullptr; ++entry) {
    if (word == entry->text) return entry->value;
  }
  return table->value;
}

std::u16string Tuple::PrintValue(const Tuple* table, int32_t value) {
  const Tuple* found = nullptr;
  if (table->text == nullptr) return std::u16string();
  for (const Tuple* entry = table + 1; entry->text != nullptr; ++entry) {
    // There is no break here: of several words sharing a value the last wins, whereas fieldIndex
    // stops at its first match.
    if (entry->value == value) found = entry;
  }
  if (found != nullptr) return found->text;
  logWarning(Logger::instance(), false,
             u"Tuple::PrintValue - printing value from '%ls' weren't successful", table->text);
  return std::u16string();
}

std::string Tuple::printValueNarrow(const Tuple* table, int32_t value) {
  return toNarrow(PrintValue(table, value));
}

}  // namespace nolt
