/*
 * Passes a table element and its narrowed purpose to the query engine's scheme reader, with the
 * same join kind for search and lookup tables.
 */
#include "mapdata/DbsSchemes.h"

#include "foundation/settings/r_operator.h"
#include "foundation/text_conversion.h"
#include "query/engine/scheme.h"
#include "query/engine/scheme_from_xml.h"

namespace tie_deps {

void buildSearchSchemes(const std::u16string& purpose, const beacon::ROperator& element, tie::scheme& begins,
                        tie::scheme& middle) {
  fromXml::parseSchemeByOperator(nolt::toNarrow(purpose), element, begins, middle, tie::kJoinMajorDetail);
}

void buildLookupScheme(const std::u16string& purpose, const beacon::ROperator& element, tie::scheme& scheme) {
  // The reader fills two schemes per call; this one only receives the middle-search result and is
  // discarded.
  tie::scheme middle;
  fromXml::parseSchemeByOperator(nolt::toNarrow(purpose), element, scheme, middle, tie::kJoinMajorDetail);
}

}  // namespace tie_deps
