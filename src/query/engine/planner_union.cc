// The planner's union plans: finding the "#uvcs" restriction while the
// working predicate is finished, the member copies of the working predicate
// with the union's references turned into each member's attributes, and the
// plans of a restricted and of a full union.
#include <algorithm>
#include <climits>
#include <set>

#include "foundation/site_log.h"
#include "query/engine/planner.h"
#include "query/engine/planner_cost.h"
#include "query/engine/scheme.h"
#include "query_core/base.h"
#include "query_core/node.h"
#include "query_core/node_bool.h"
#include "query_core/node_operand.h"
#include "query_core/rewrite.h"
#include "query_core/tie_error.h"

namespace tie_engine {
namespace {

using tie::kUnionColumnsRelation;
using tie::kUnionRelation;

// The label that marks an operand for compareNode::substitute while it is
// being replaced; rewrite rules use small positive labels.
constexpr int kReplacedOperandLabel = INT_MIN;

// The comparison whose two operands are `operand` and another one. The work
// list starts with the root and always looks at the node added last; a node
// that is not the parent is removed and its operands or children are added in
// order. Null when the search runs out.
tie::node* parentOf(tie::node& root, const tie::node* operand) {
  std::vector<tie::node*> work{&root};
  while (!work.empty()) {
    tie::node* n = work.back();
    std::vector<tie::node*> children = n->children();
    if (children.size() == 2 && (children[0] == operand || children[1] == operand)) return n;
    work.pop_back();
    work.insert(work.end(), children.begin(), children.end());
  }
  return nullptr;
}

// The first reference to the "#uvcs" attribute in `root`, when it has a
// parent comparison: the reference takes the value of the other operand,
// which is returned. Empty when there is no such comparison. Unqualified
// references are not taken for "#uvcs": they are parameters or attributes
// of the query's relations that happen to be called name or id.
std::optional<tie::atom> takeRestriction(tie::node& root, const char* attribute) {
  std::vector<tie::argNode*> found;
  root.collectIfReferenced(attrName(kUnionColumnsRelation, attribute), found);
  auto qualified = std::find_if(found.begin(), found.end(), [](const tie::argNode* a) {
    return a->reference().relation == kUnionColumnsRelation;
  });
  if (qualified == found.end()) return std::nullopt;
  tie::argNode* reference = *qualified;
  tie::node* parent = parentOf(root, reference);
  if (parent == nullptr) return std::nullopt;
  std::vector<tie::node*> operands = parent->children();
  auto* other = dynamic_cast<tie::valueNode*>(operands[0] == reference ? operands[1] : operands[0]);
  if (other == nullptr) return std::nullopt;
  tie::atom value = other->eval();
  reference->setValue(value);
  return value;
}

// The distinct output names of the projection items, in item order.
std::vector<std::string> unionAttributes(const std::vector<tie::projItem>& projections) {
  std::vector<std::string> names;
  for (const tie::projItem& item : projections) {
    const std::string& name = item.outputName();
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return names;
}

// Every argument node of `tree` whose reference matches `reference` becomes
// an argument node of `replacement` (without a value). With `exactly`, only
// references equal to `reference` are taken, not the unqualified ones.
void redirect(tie::node& tree, const attrName& reference, const attrName& replacement, bool exactly = false) {
  std::vector<tie::argNode*> found;
  tree.collectIfReferenced(reference, found);
  const tie::argNode target(replacement);
  for (tie::argNode* argument : found) {
    if (!exactly || argument->reference() == reference) argument->copy(target);
  }
}

// Every unqualified reference to `name` in `tree` becomes a null constant of
// the narrow-string type, with which every comparison is false.
void dropUnsupplied(tie::node& tree, const std::string& name) {
  std::vector<tie::argNode*> found;
  tree.collectIfReferenced(attrName(name), found);
  tie::atom null;
  null.setNull(tie::_string);
  tie::constNode replacement(null);
  const tie::Bindings bindings{{kReplacedOperandLabel, &replacement}};
  for (tie::argNode* argument : found) {
    if (!argument->reference().relation.empty()) continue;
    tie::node* parent = parentOf(tree, argument);
    if (parent == nullptr) continue;
    argument->label = kReplacedOperandLabel;
    parent->substitute(bindings);  // deletes `argument`
  }
}

// The read descriptors a member's relation offers for its restrictions, with
// its attribute list as output list. A relation may replace the list's
// contents: each is asked with a list of its own.
std::vector<curInfo*> offeredReads(const planner::relationPrep& p) {
  std::vector<curInfo*> offered;
  p.rel->createCursorInfo(offered, p.item.name, AccessFlags{true, false, false, false}, p.restrictions,
                          p.attributes, AttrNameList());
  return offered;
}

}  // namespace

std::optional<std::int32_t> planner::finishPredicate(const tie::predItem&, const std::vector<tie::relItem>& relations,
                                                     std::unique_ptr<tie::node> conjunction) {
  std::optional<std::int32_t> member;
  if (std::optional<tie::atom> name = takeRestriction(*conjunction, "name")) {
    auto named = std::find_if(relations.begin(), relations.end(),
                              [&name](const tie::relItem& r) { return r.queryName() == name->str; });
    member = static_cast<std::int32_t>(named - relations.begin());
  }
  if (std::optional<tie::atom> id = takeRestriction(*conjunction, "id")) member = id->lo;

  conjunction->bind(*base_);
  std::unique_ptr<tie::node> rewritten = rules_->apply(*conjunction);
  // The rules may leave a disjunction at the root; its members must not be
  // taken for conjuncts, so the root stays a conjunction.
  if (!rewritten->isKindOf(5)) {
    auto wrapper = std::make_unique<tie::andNode>();
    wrapper->addChild(std::move(rewritten));
    rewritten = std::move(wrapper);
  }
  workingPredicate_ = std::move(rewritten);
  return member;
}

void planner::prepareUnion(std::vector<relationPrep>& preps, const std::vector<tie::projItem>& projections,
                           const std::vector<tie::relItem>& relations) {
  const std::vector<std::string> names = unionAttributes(projections);
  memberPredicates_.clear();
  for (size_t i = 0; i < relations.size(); ++i) memberPredicates_.push_back(tie::deepCopyNode(*workingPredicate_));

  for (size_t i = 0; i < preps.size(); ++i) {
    relationPrep& p = preps[i];
    tie::node& copy = *memberPredicates_[i];
    p.attributes.assign(names.size(), attrName());
    for (const tie::projItem& item : projections) {
      if (item.source.relation != p.item.name) continue;
      const std::string& name = item.outputName();
      size_t k = static_cast<size_t>(std::find(names.begin(), names.end(), name) - names.begin());
      p.attributes[k] = item.source;
      redirect(copy, attrName(name), item.source);
    }
    // A union attribute this member does not supply must neither stay an
    // unknown reference nor read an attribute of the member that happens to
    // bear its name.
    for (size_t k = 0; k < names.size(); ++k) {
      if (p.attributes[k].empty()) dropUnsupplied(copy, names[k]);
    }
    // A "#union" reference names the member's attribute of that name, where
    // the member's relation has one. Unqualified references left here are
    // parameters: a parameter that bears the name of a member's attribute
    // stays a parameter.
    std::set<attrName> references;
    copy.collectArguments(references);
    for (const attrName& reference : references) {
      if (reference.relation == kUnionRelation && p.rel->attribute(reference.attribute) != nullptr) {
        redirect(copy, reference, attrName(p.item.name, reference.attribute), true);
      }
    }
    p.restrictions = copy.children();
  }
}

void planner::createExecReadUnionSingle(std::vector<relationPrep>& preps, std::int32_t member) {
  releaseCandidates();
  executorKind_ = kExecNone;
  if (member < 0 || static_cast<size_t>(member) >= preps.size()) {
    // No member has this name or index: a union read of no member.
    executorKind_ = kExecReadUnion;
    return;
  }
  const relationPrep& p = preps[static_cast<size_t>(member)];
  candidates_ = offeredReads(p);
  if (candidates_.empty()) {
    NOLT_THROW(tie::tieError, "planner::createExecReadUnionSingle cannot prepare apropriate cursor for relation %s",
               p.item.name.c_str());
  }
  chosen_ = cost::cheapest(candidates_, 0, cost::read);
  executorKind_ = kExecReadSingle;
}

void planner::createExecReadUnionCross(std::vector<relationPrep>& preps) {
  releaseCandidates();
  executorKind_ = kExecNone;
  std::int32_t multiplier = 1;
  for (const relationPrep& p : preps) {
    const std::vector<curInfo*> offered = offeredReads(p);
    const size_t before = candidates_.size();
    candidates_.insert(candidates_.end(), offered.begin(), offered.end());
    if (offered.empty()) {
      NOLT_THROW(tie::tieError, "planner::createExecReadCross cannot prepare apropriate cursor for relation %s",
                 p.item.name.c_str());
    }
    curInfo* best = cost::cheapest(candidates_, before, cost::read, multiplier);
    unionDescriptors_.push_back(best);
    multiplier = best->rowCount();
  }
  executorKind_ = kExecReadUnion;
}

}  // namespace tie_engine
