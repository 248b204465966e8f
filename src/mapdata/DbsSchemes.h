// The query schemes of the search configuration's tables, built from the
// XML relation description of a table element: the one place where the
// configuration meets the query engine's scheme reader.
#ifndef AMBREL_MAPDATA_DBSSCHEMES_H_
#define AMBREL_MAPDATA_DBSSCHEMES_H_

#include <string>

namespace beacon {
class ROperator;
}

namespace tie {
class scheme;
}

namespace tie_deps {

// The begins-with and middle-search read schemes (join kind 5) of the table
// element for `purpose`. Errors of the scheme reader pass through.
void buildSearchSchemes(const std::u16string& purpose, const beacon::ROperator& element, tie::scheme& begins,
                        tie::scheme& middle);
// The begins-with scheme alone, for a lookup table.
void buildLookupScheme(const std::u16string& purpose, const beacon::ROperator& element, tie::scheme& scheme);

}  // namespace tie_deps

#endif  // AMBREL_MAPDATA_DBSSCHEMES_H_
