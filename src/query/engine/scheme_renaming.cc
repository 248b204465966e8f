#include "query/engine/scheme_renaming.h"

#include <functional>
#include <set>
#include <vector>

#include "query/core/node_bool.h"
#include "query/core/node_operand.h"
#include "query/engine/scheme.h"

namespace {

using RelationMap = std::function<std::string(const std::string&)>;

// The scheme's copy with every relation name S of its relation items,
// projection sources and predicate references replaced by rename(S).
tie::scheme renamed(const tie::scheme& source, const RelationMap& rename) {
  tie::andNode conjunction;
  conjunction.copy(*source.pred.predicate());

  std::vector<tie::relItem> relations;
  for (const tie::relItem& item : source.relations) relations.emplace_back(rename(item.name), item.alias);

  std::vector<tie::projItem> projections;
  for (const tie::projItem& item : source.projections) {
    tie::projItem copy(attrName(rename(item.source.relation), item.source.attribute));
    copy.alias = attrName(item.alias.relation, item.source.attribute);
    copy.kind = item.kind;
    projections.push_back(std::move(copy));
  }

  // Only references to relation items by name are rewritten, and by the
  // match rule, which also takes unqualified references of the attribute.
  std::set<attrName> references;
  conjunction.collectArguments(references);
  for (const attrName& reference : references) {
    for (const tie::relItem& item : source.relations) {
      if (item.name != reference.relation) continue;
      std::vector<tie::argNode*> found;
      conjunction.collectIfReferenced(reference, found);
      tie::argNode replacement(rename(reference.relation), reference.attribute);
      for (tie::argNode* argument : found) argument->copy(replacement);
    }
  }

  tie::scheme result(source);
  result.relations = std::move(relations);
  result.projections = std::move(projections);
  result.pred = tie::predItem(conjunction, source.pred.names);
  return result;
}

}  // namespace

tie::scheme prefixRelations(const tie::scheme& source, const std::string& prefix) {
  return renamed(source, [&prefix](const std::string& relation) { return prefix + "/" + relation; });
}

tie::scheme renameRelation(const tie::scheme& source, const std::string& oldName, const std::string& newName) {
  return renamed(source, [&](const std::string& relation) { return relation == oldName ? newName : relation; });
}
