/*
 * Keeps what a cursor asks of a relation file independent of the query that asked: predicates are
 * deep-copied on construction, and argument values reach those copies either through
 * assignArgument or through the nodes that argumentsTaking hands out.
 */
#include "storage/cur_info_ttr.h"

#include "query_core/node.h"
#include "storage/relation_ttr2.h"

namespace tie_engine {

curInfoTtr::curInfoTtr(relationTtr2& owner, std::string relationName, const AttrNameList& projection,
                       const AttrNameList& assignments, const PredicateList& predicates)
    : curInfo(&owner),
      table_(owner),
      projection_(projection),
      assignments_(assignments),
      relationName_(std::move(relationName)) {
  predicates_.reserve(predicates.size());
  for (const tie::node* predicate : predicates) predicates_.push_back(tie::deepCopyNode(*predicate));
}

curInfoTtr::~curInfoTtr() = default;

bool curInfoTtr::assignArgument(const attrName& reference, const tie::atom& value) {
  bool taken = false;
  for (auto& predicate : predicates_) {
    // No early exit: the same reference may occur in several predicates, and each one has to get
    // the value.
    if (predicate->assignArgument(reference, value)) taken = true;
  }
  return taken;
}

bool curInfoTtr::argumentsTaking(const attrName& reference, std::vector<tie::argNode*>& found) {
  for (const auto& predicate : predicates_) {
    // Asked of all predicates before any node is collected, so a refusal leaves found as it came.
    if (predicate->bindDerivesFromValues()) return false;
  }
  // The nodes above an argument node pass a value down and keep nothing of it.
  for (const auto& predicate : predicates_) predicate->collectIfReferenced(reference, found);
  return true;
}

}  // namespace tie_engine
