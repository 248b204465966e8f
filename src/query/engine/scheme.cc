/*
 * Builds, copies and checks queries held as data. The parts refer to each other by strings, not
 * pointers: projections, value items and predicate arguments give a relation's query name, and an
 * argument without a relation is a parameter. Constructors and setters accept what they are given,
 * so parts may disagree for a while; valid() compares them afterwards. Copying a predicate copies
 * its whole tree, so changing one scheme leaves its copies alone.
 */
#include "query/engine/scheme.h"

#include <algorithm>
#include <set>

#include "query_core/base.h"
#include "query_core/node.h"
#include "query_core/node_bool.h"
#include "query_core/storage_engine.h"

namespace tie {
namespace {

const std::string& effectiveRelation(const projItem& item) {
  return item.alias.relation.empty() ? item.source.relation : item.alias.relation;
}

// An alias hides the name: a relation "orders" with alias "o" is found as "o" but not as "orders".
bool namesRelationItem(const std::vector<relItem>& relations, const std::string& queryName) {
  return std::any_of(relations.begin(), relations.end(),
                     [&queryName](const relItem& r) { return r.queryName() == queryName; });
}

// Argument names with a relation are skipped, and the set merges repeats: a tree using x, t.y and
// x again gives just {x}.
std::set<std::string> parameterNames(const node& tree) {
  std::set<attrName> references;
  tree.collectArguments(references);
  std::set<std::string> names;
  for (const attrName& reference : references) {
    if (reference.relation.empty()) names.insert(reference.attribute);
  }
  return names;
}

}  // namespace

std::vector<relItem>::const_iterator findRelItemByName(std::vector<relItem>::const_iterator first,
                                                       std::vector<relItem>::const_iterator last,
                                                       const relItem& item) {
  return std::find_if(first, last, [&item](const relItem& r) { return r.queryName() == item.queryName(); });
}

bool projItem::equals(const projItem& other) const {
  return effectiveRelation(*this) == effectiveRelation(other) && source.attribute == other.source.attribute &&
         kind == other.kind;
}

std::vector<projItem> projItem::listFromAttributes(const std::string& relationName,
                                                   const std::vector<attrInfo>& attributes,
                                                   const std::string& aliasRelation) {
  std::vector<projItem> items;
  items.reserve(attributes.size());
  for (const attrInfo& a : attributes) items.emplace_back(attrName(relationName, a.name), aliasRelation);
  return items;
}

predItem::predItem() : root(std::make_unique<trueNode>()) {}

// The names keep the caller's order and any repeats, because their positions decide which
// parameter value belongs to which name.
predItem::predItem(const node& tree, std::vector<std::string> names)
    : root(deepCopyNode(tree)), names(std::move(names)) {}

predItem::predItem(const node& tree) : root(deepCopyNode(tree)) {
  // The set orders parameters (empty relation name) by attribute name, as the
  // reference set of the tree does.
  std::set<std::string> found = parameterNames(*root);
  // Positions follow the sorted names, not the order in the tree: a tree that mentions "b" before
  // "a" gets "a" at position 0 and "b" at 1.
  names.assign(found.begin(), found.end());
}

predItem::predItem(const predItem& other) : root(deepCopyNode(*other.root)), names(other.names) {}

predItem& predItem::operator=(const predItem& other) {
  assign(other);
  return *this;
}

predItem::~predItem() = default;

void predItem::assign(const predItem& other) {
  if (this == &other) return;
  // The copy is complete before the old tree is released, so if copying throws, this item still
  // has its former tree.
  root = deepCopyNode(*other.root);
  names = other.names;
}

bool predItem::namesMatch() const {
  // Comparing sets ignores order and repeats, so names {"p", "p"} match a tree that uses only p. A
  // missing name or a surplus one fails.
  return parameterNames(*root) == std::set<std::string>(names.begin(), names.end());
}

int32_t predItem::parameterType(const std::string& name, const base& database) const {
  // A parameter has no type of its own; it takes that of the attribute the tree joins it with.
  // Each lookup that fails on the way yields 0 instead of an error.
  attrName partner = root->joinPartner(attrName(name));
  if (partner.relation.empty()) return 0;
  tie_engine::relation* r = database.findInRelations(partner.relation);
  if (r == nullptr) return 0;
  const attrInfo* attribute = r->attribute(partner.attribute);
  return attribute == nullptr ? 0 : attribute->type();
}

scheme::scheme() = default;

scheme::scheme(std::vector<relItem> relations, std::vector<projItem> projections, const predItem& pred, int32_t kind)
    : type(kQueryRead), kind(kind), relations(std::move(relations)), projections(std::move(projections)),
      pred(pred) {}

scheme::scheme(int32_t type, std::vector<projItem> valueItems, const predItem& pred)
    : type(type), kind(kJoinCross), valueItems(std::move(valueItems)), pred(pred) {
  // The parameter of the same name has been moved from, so the member must be read through this.
  // Only the first item supplies a relation; items naming a different one are refused later by
  // valid().
  if (!this->valueItems.empty()) relations.emplace_back(this->valueItems.front().source.relation);
}

// Tests run from names to structure: first every reference must resolve to a relation item, then
// the join kind must be known, and last the query type decides which lists may be filled.
bool scheme::valid() const {
  for (const projItem& item : valueItems) {
    if (!namesRelationItem(relations, item.source.relation)) return false;
  }
  for (const projItem& item : projections) {
    if (!namesRelationItem(relations, item.source.relation)) return false;
  }
  if (!pred.namesMatch()) return false;
  std::set<attrName> references;
  pred.root->collectArguments(references);
  for (const attrName& reference : references) {
    // Parameters and the two union pseudo relations have no relation item to be found, so they are
    // exempt from the lookup.
    if (reference.relation.empty() || reference.relation == kUnionRelation ||
        reference.relation == kUnionColumnsRelation) {
      continue;
    }
    if (!namesRelationItem(relations, reference.relation)) return false;
  }
  if (kind != kJoinCross && kind != kJoinUnion && kind != kJoinMajorDetail) return false;
  switch (type) {
    case kQueryRead:
    case kQueryDelete:
      return valueItems.empty();
    case kQueryInsert:
      // An insert that also has projections needs a second relation item besides its target; with
      // one item it is refused.
      if (!projections.empty() && relations.size() == 1) return false;
      [[fallthrough]];
    case kQueryUpdate: {
      if (valueItems.empty()) return false;
      std::set<std::string> sources;
      for (const projItem& item : valueItems) sources.insert(item.source.relation);
      // The list is not empty here, so this means exactly one target. Query names are counted:
      // items from "a" and "a" pass, "a" and "b" fail, and so does one relation addressed under
      // two aliases.
      return sources.size() <= 1;
    }
    default:
      return false;
  }
}

}  // namespace tie
