// Copies of a scheme pointed at other relations: a scheme built once from a
// template is renamed to a concrete table, or qualified with the folder of a
// map data set ("<data set>/<relation>", the names the database gives its
// relations). The copies keep the scheme's type, join kind, value items,
// aliases and parameter names; the given scheme is not changed.
//
// In both copies every projection item's alias attribute becomes its source
// attribute. Predicate references are rewritten for relation items matched by
// name (not alias), by the attrName match rule, so an unqualified reference
// with the attribute's name (a parameter too) becomes a reference to the
// renamed relation's attribute.
#ifndef AMBREL_QUERY_ENGINE_SCHEME_RENAMING_H_
#define AMBREL_QUERY_ENGINE_SCHEME_RENAMING_H_

#include <string>

namespace tie {
class scheme;
}

// Every relation name R of relation items, projection sources and predicate
// references becomes "<prefix>/R". Throws tie::tieError "andNode::copy -- the
// source is not of the '_and' type" when the predicate's root is not a
// conjunction.
tie::scheme prefixRelations(const tie::scheme& source, const std::string& prefix);

// The relation named `oldName` becomes `newName` in relation items,
// projection sources and predicate references. Fails as prefixRelations.
tie::scheme renameRelation(const tie::scheme& source, const std::string& oldName, const std::string& newName);

#endif  // AMBREL_QUERY_ENGINE_SCHEME_RENAMING_H_
