#include "mapdata/DbsSchemes.h"

#include "foundation/settings/r_operator.h"
#include "query/engine/scheme.h"

namespace tie_deps {

void buildSearchSchemes(const std::u16string&, const beacon::ROperator&, tie::scheme&, tie::scheme&) {}

void buildLookupScheme(const std::u16string&, const beacon::ROperator&, tie::scheme&) {}

tie::scheme renamedScheme(const tie::scheme& s, const std::string&, const std::string&) { return s; }

}  // namespace tie_deps
