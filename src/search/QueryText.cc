/*
 * Normalises typed text in one pass: a blank is only noted, and written when another character
 * follows, so trailing ones drop out.
 */
#include "search/QueryText.h"

#include "query_core/collate.h"

namespace search {

std::u16string queryText(std::u16string_view typed, const tie::Collate& collate) {
  std::u16string out;
  bool blankPending = false;
  for (char16_t c : typed) {
    if (collate.entry(c) == u' ') {
      blankPending = !out.empty();
      continue;
    }
    if (blankPending) out += u' ';
    blankPending = false;
    out += c;
  }
  return out;
}

}  // namespace search
