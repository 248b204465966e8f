// The user's search history document: the country last chosen in a search
// and the results last searched.
//
//   <search_history><country_id>KEY</country_id><last_searched>
//     <result><name/><text/><id/> or <coord/></result>...
//   </last_searched></search_history>
#ifndef AMBREL_SEARCH_SEARCHHISTORY_H_
#define AMBREL_SEARCH_SEARCHHISTORY_H_

#include <string>
#include <string_view>

class AtlasComposer;

namespace search {

// The user's copy of the history document the atlas names in its
// application setting "search_history"; empty when it names none.
std::u16string searchHistoryPath(const AtlasComposer& atlas);

// Writes a new document at `path` (the root with an empty "country_id" and
// an empty "last_searched", in this order) when no file is there; an
// existing file is left untouched. Throws nolt::exception "Can't save file
// '<path>'." when it cannot be written.
void searchHistoryCreate(std::u16string_view path);

// The stored "country_id" of the document at `path`; empty when no file is
// there. Throws nolt::exception "Can't open file '<path>'" for a file that
// cannot be read.
std::u16string searchHistoryCountry(std::u16string_view path);

// Creates the document when missing, then stores `country` as its
// "country_id" (created when missing) and saves it atomically. Throws as
// the document does when it cannot be read or saved.
void searchHistorySetCountry(std::u16string_view path, std::u16string_view country);

}  // namespace search

#endif  // AMBREL_SEARCH_SEARCHHISTORY_H_
