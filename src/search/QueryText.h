// The text a list query gets from what the user typed.
//
// Blanks at either end of the typed text, or doubled inside it, must not
// change a list: a blank is any character the base's collation folds to a
// space (U+0020, U+0009, U+00A0, and characters it cannot fold). The step
// and the edit line keep the typed text; only the query sees this form.
#ifndef AMBREL_SEARCH_QUERYTEXT_H_
#define AMBREL_SEARCH_QUERYTEXT_H_

#include <string>
#include <string_view>

namespace tie {
class Collate;
}

namespace search {

// `typed` without blanks at either end, each run of blanks inside it
// replaced by one U+0020.
std::u16string queryText(std::u16string_view typed, const tie::Collate& collate);

}  // namespace search

#endif  // AMBREL_SEARCH_QUERYTEXT_H_
