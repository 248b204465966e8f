// Read schemes from the XML relation descriptions of the search
// configuration. A description names a relation R and lists, in document
// order, the purposes it serves ("purpose"), its own columns
// ("table_column") and columns of other relations reached through a key
// ("foreign_key"); each column says for which purposes it is an output
// ("output") and a search input ("input"). Children of other names, and the
// "output" and "input" elements below them, add nothing.
//
// One description and one purpose give two read schemes over the same
// relations and outputs: the begins scheme, whose text inputs match at the
// start of the stored text (narrow columns) or of one of its words (wide
// columns), and the middle scheme, whose text inputs match anywhere. Inputs of
// other column types are integer equalities in both. Each input becomes one
// parameter, "<column>_par" for a column of R and "<relation>_par" for a
// column of another relation.
#ifndef AMBREL_QUERY_ENGINE_SCHEME_FROM_XML_H_
#define AMBREL_QUERY_ENGINE_SCHEME_FROM_XML_H_

#include <cstdint>
#include <string>

namespace beacon {
class ROperator;
}
namespace tie {
class scheme;
}

namespace fromXml {

// Replaces `begins` and `middle` by the two read schemes (join kind
// `joinKind`) that the description under `description` gives for `purpose`.
// Throws tie::tieError "fromXml::parseSchemeByOperator cannot find purpose
// '<purpose>' in relation '<R>'" when no "purpose" child has that text, and
// passes on the cursor's nolt::exception "Can't read." for a missing required
// value or an empty "output", "input" or still-read "purpose" text. On any
// failure both schemes stay as they were.
void parseSchemeByOperator(const std::string& purpose, const beacon::ROperator& description, tie::scheme& begins,
                           tie::scheme& middle, int32_t joinKind);

}  // namespace fromXml

#endif  // AMBREL_QUERY_ENGINE_SCHEME_FROM_XML_H_
