#include "query/engine/scheme_renaming.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "query/engine/scheme.h"
#include "query_core/node_bool.h"
#include "query_core/node_operand.h"

namespace {

using RelationMap = std::function<std::string(const std::string&)>;

// The scheme's copy with every relation name S of its relation items,
// projection sources and predicate references replaced by rename(S).
tie::scheme renamed(const tie::scheme& source, const RelationMap& rename) {
  auto conjunction = std::make_unique<tie::andNode>();
  conjunction->copy(*source.pred.predicate());

  tie::scheme result;
  result.type = source.type;
  result.kind = source.kind;
  result.valueItems = source.valueItems;
  for (const tie::relItem& item : source.relations) result.relations.emplace_back(rename(item.name), item.alias);
  for (const tie::projItem& item : source.projections) {
    tie::projItem copy(attrName(rename(item.source.relation), item.source.attribute));
    copy.alias = attrName(item.alias.relation, item.source.attribute);
    copy.kind = item.kind;
    result.projections.push_back(std::move(copy));
  }

  // Only references to relation items by name are rewritten, and by the
  // match rule, which also takes unqualified references of the attribute.
  std::set<attrName> references;
  conjunction->collectArguments(references);
  for (const attrName& reference : references) {
    auto named = [&reference](const tie::relItem& item) { return item.name == reference.relation; };
    if (std::none_of(source.relations.begin(), source.relations.end(), named)) continue;
    std::vector<tie::argNode*> found;
    conjunction->collectIfReferenced(reference, found);
    const tie::argNode replacement(rename(reference.relation), reference.attribute);
    for (tie::argNode* argument : found) argument->copy(replacement);
  }

  result.pred.root = std::move(conjunction);
  result.pred.names = source.pred.names;
  return result;
}

}  // namespace

tie::scheme prefixRelations(const tie::scheme& source, const std::string& prefix) {
  return renamed(source, [&prefix](const std::string& relation) { return prefix + "/" + relation; });
}

tie::scheme renameRelation(const tie::scheme& source, const std::string& oldName, const std::string& newName) {
  return renamed(source, [&](const std::string& relation) { return relation == oldName ? newName : relation; });
}
