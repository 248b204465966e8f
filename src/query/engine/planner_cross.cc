// The planner's plans over several relations: relation preparations, dealing
// the working predicate's conjuncts to them, the major-detail order, and the
// cross planners that choose one descriptor per relation.
#include <algorithm>
#include <set>

#include "foundation/site_log.h"
#include "query/engine/planner.h"
#include "query/engine/planner_cost.h"
#include "query_core/base.h"
#include "query_core/node.h"
#include "query_core/node_operand.h"
#include "query_core/tie_error.h"

namespace tie_engine {
namespace {

// The qualified attributes of a conjunct, in the reference set's order.
std::vector<attrName> qualifiedAttributes(const tie::node& conjunct) {
  // The set holds a reference once however often the conjunct uses it, so the size that
  // predicateDeal tests counts distinct attributes: a.x = a.x gives one, a.x = a.y gives two.
  std::set<attrName> references;
  conjunct.collectArguments(references);
  std::vector<attrName> qualified;
  for (const attrName& a : references) {
    // An unqualified reference, such as a parameter p, is not counted, so a.x = p still has one
    // attribute and can become a restriction of a.
    if (!a.relation.empty()) qualified.push_back(a);
  }
  return qualified;
}

// One attrName per item: the source attribute, under the alias relation when
// one is set.
AttrNameList itemAttributes(const std::vector<tie::projItem>& items) {
  AttrNameList list;
  for (const tie::projItem& item : items) {
    // The alias supplies the relation at most: source a.x under alias relation u becomes u.x,
    // whatever attribute name the alias bears.
    list.emplace_back(item.alias.relation.empty() ? item.source.relation : item.alias.relation,
                      item.source.attribute);
  }
  return list;
}

// Compares node pointers, not contents. That works because the preparations borrow their nodes
// from the same predicate the caller walks.
bool dealt(const std::vector<planner::relationPrep>& preps, const tie::node* conjunct) {
  for (const planner::relationPrep& p : preps) {
    if (std::count(p.restrictions.begin(), p.restrictions.end(), conjunct) != 0 ||
        std::count(p.joinConditions.begin(), p.joinConditions.end(), conjunct) != 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

// What one cross planner asks of the first relation (the target) and of the
// others.
struct planner::CrossPlan {
  bool hasTarget;      // the first relation is asked differently
  bool targetIsLevel;  // ... and is still a level
  AccessFlags targetAccess;
  bool targetOutputs;  // the request list, else empty
  bool targetInputs;   // the input list, else empty
  // Null in a plan without a target; planCross picks it for the target relation alone.
  std::int32_t (*targetCost)(const curInfo&);
  bool targetMultiplied;
  std::int32_t (*otherCost)(const curInfo&);
  std::int32_t kind;
  const char* failure;
};

std::vector<planner::relationPrep> planner::makeRelationPrep(const std::vector<tie::relItem>& relations,
                                                             tie::base& database) {
  std::vector<relationPrep> preps;
  for (const tie::relItem& item : relations) {
    relationPrep p;
    // Conjuncts are matched against this query name, while the lookup in the base goes by the
    // item's own name.
    p.item = tie::relItem(item.queryName());
    p.rel = database.findInRelations(item.name);
    if (p.rel == nullptr) {
      NOLT_THROW(tie::tieError, "planner::makeRelationPrep cannot find relation '%s'", item.name.c_str());
    }
    preps.push_back(std::move(p));
  }
  return preps;
}

// Walking from the last relation to the first gives a conjunct to the last relation it names,
// where the rows of the relations before it are at hand. With relations a, b, c: a.x = c.z goes to
// c, a.x = b.y to b and a.x = 5 to a.
std::vector<tie::node*> planner::predicateDeal(std::vector<relationPrep>& preps) {
  std::vector<tie::node*> pending = workingPredicate_->children();
  for (auto p = preps.rbegin(); p != preps.rend(); ++p) {
    p->restrictions.clear();
    p->joinConditions.clear();
    const std::string& name = p->item.name;
    // A taken conjunct leaves this local list, so the relations before this one are not offered it
    // again.
    std::erase_if(pending, [&](tie::node* conjunct) {
      std::vector<attrName> attributes = qualifiedAttributes(*conjunct);
      if (attributes.size() == 1) {
        if (attributes[0].relation != name) return false;
        p->restrictions.push_back(conjunct);
        return true;
      }
      // Reached with no attribute or with several. b.y = b.z names a single relation but two
      // attributes, so it becomes a join condition of b; a conjunct without qualified attributes
      // matches no relation and stays pending.
      bool linked = std::any_of(attributes.begin(), attributes.end(),
                                [&name](const attrName& a) { return a.relation == name; });
      if (linked) p->joinConditions.push_back(conjunct);
      return linked;
    });
  }
  return pending;
}

bool planner::conjunctLink(const tie::node& conjunct, const std::string& relationName, attrName& reference,
                           tie::atom& value) {
  // Reset first, because an operand that is neither an argument nor a constant reports nothing;
  // predicateDealReorder then takes the conjunct as a restriction.
  reference = attrName();
  value = tie::atom();
  std::vector<tie::node*> operands = conjunct.children();
  if (operands.empty()) return false;
  auto argumentOf = [&relationName](const tie::node* n) {
    const auto* a = dynamic_cast<const tie::argNode*>(n);
    return a != nullptr && a->reference().relation == relationName;
  };
  auto report = [&](const tie::node* other) {
    if (const auto* a = dynamic_cast<const tie::argNode*>(other)) {
      reference = a->reference();
    } else if (const auto* c = dynamic_cast<const tie::constNode*>(other)) {
      value = c->value();
    }
  };
  // The first operand is tried first: a.x = a.y asked for a reports a.y, while a.x = b.y asked for
  // b fails here and reports a.x below. A single operand is both front and back and reports
  // itself.
  if (argumentOf(operands.front())) {
    report(operands.back());
    return true;
  }
  if (argumentOf(operands.back())) {
    report(operands.front());
    return true;
  }
  return false;
}

// Walks the links depth first from the first relation. If a links to b and then to c, both are
// pushed and c is popped first, so the order is a, c, whatever c leads to, then b. A relation that
// no link reaches gets no preparation.
std::vector<planner::relationPrep> planner::predicateDealReorder(const std::vector<tie::relItem>& relations,
                                                                 tie::base& database,
                                                                 std::vector<tie::node*>& undealt) {
  std::vector<relationPrep> preps;
  std::vector<std::string> stack;
  std::set<std::string> unplaced;
  if (!relations.empty()) stack.push_back(relations.front().name);
  for (size_t i = 1; i < relations.size(); ++i) unplaced.insert(relations[i].name);
  std::vector<tie::node*> conjuncts = workingPredicate_->children();
  while (!stack.empty()) {
    relationPrep p;
    p.item = tie::relItem(stack.back());
    stack.pop_back();
    p.rel = database.findInRelations(p.item.name);
    if (p.rel == nullptr) {
      NOLT_THROW(tie::tieError, "planner::predicateDealReorder cannot find relation '%s'", p.item.name.c_str());
    }
    // Conjuncts are not removed once looked at: a.x = b.y seen from a places b, and seen again
    // from b becomes b's join condition.
    for (tie::node* conjunct : conjuncts) {
      attrName reference;
      tie::atom value;
      if (!conjunctLink(*conjunct, p.item.name, reference, value)) continue;
      if (!value.isNull) {
        p.restrictions.push_back(conjunct);
      } else if (!reference.relation.empty()) {
        auto found = unplaced.find(reference.relation);
        if (found != unplaced.end()) {
          stack.push_back(*found);
          // Erasing on the push keeps a relation that is linked twice from being placed twice.
          unplaced.erase(found);
        } else {
          p.joinConditions.push_back(conjunct);
        }
      } else {
        // The other operand is a parameter, a null constant or an expression, so no other relation
        // is named as a link.
        p.restrictions.push_back(conjunct);
      }
    }
    preps.push_back(std::move(p));
  }
  undealt.clear();
  for (tie::node* conjunct : conjuncts) {
    if (!dealt(preps, conjunct)) undealt.push_back(conjunct);
  }
  return preps;
}

AttrNameList planner::collectPredicateColumns(const std::vector<tie::projItem>& projections,
                                              const std::vector<tie::projItem>& valueItems) const {
  std::set<attrName> references;
  workingPredicate_->collectArguments(references);
  AttrNameList hidden;
  for (const attrName& reference : references) {
    tie::projItem item(reference);
    auto carries = [&item](const tie::projItem& other) { return other.equals(item); };
    // A reference found in neither list is hidden; planCross adds it to the request so that the
    // relations are asked for it as well.
    if (std::none_of(projections.begin(), projections.end(), carries) &&
        std::none_of(valueItems.begin(), valueItems.end(), carries)) {
      hidden.push_back(reference);
    }
  }
  return hidden;
}

void planner::keepFilters(const std::vector<tie::node*>& undealt, const std::vector<relationPrep>& preps) {
  std::set<std::string> names;
  for (const relationPrep& p : preps) names.insert(p.item.name);
  for (tie::node* conjunct : undealt) {
    std::vector<attrName> attributes = qualifiedAttributes(*conjunct);
    // True also for a conjunct with no qualified attributes, such as one comparing a parameter
    // with a constant, which is therefore checked on the joined rows.
    if (std::all_of(attributes.begin(), attributes.end(),
                    [&names](const attrName& a) { return names.count(a.relation) != 0; })) {
      filters_.push_back(conjunct);
    }
  }
}

void planner::createExecReadCross(const tie::scheme& s, std::vector<relationPrep>& preps,
                                  const AttrNameList& hidden) {
  // Built on each call because the kind depends on the scheme. With no target, the null cost
  // function is never picked.
  const CrossPlan plan{false, true, {}, false, false, nullptr, true, cost::read,
                       s.kind == tie::kJoinCross ? kExecReadCross : kExecReadMajorDetail,
                       "planner::createExecReadCross cannot prepare apropriate cursor for relation %s"};
  planCross(plan, s, preps, hidden);
}

void planner::createExecDeleteCross(const tie::scheme& s, std::vector<relationPrep>& preps,
                                    const AttrNameList& hidden) {
  static const CrossPlan plan{true, true, {true, false, false, true}, true, false, cost::remove, true, cost::remove,
                              kExecDeleteCross,
                              "planner::createExecDeleteCross cannot prepare apropriate cursor for relation %s"};
  planCross(plan, s, preps, hidden);
}

void planner::createExecModifCross(const tie::scheme& s, std::vector<relationPrep>& preps,
                                   const AttrNameList& hidden) {
  static const CrossPlan plan{true, true, {false, true, false, false}, true, true, cost::modif, true, cost::modif,
                              kExecModifCross,
                              "planner::createExecModifCross cannot prepare apropriate cursor for relation %s"};
  planCross(plan, s, preps, hidden);
  // Set after planCross, which begins by forgetting the previous plan.
  inputAttributes_ = itemAttributes(s.valueItems);
}

void planner::createExecInsertCross(const tie::scheme& s, std::vector<relationPrep>& preps,
                                    const AttrNameList& hidden) {
  // The target is no level here: its descriptor becomes the chosen one, and the other relations
  // form the read levels.
  static const CrossPlan plan{true, false, {false, false, true, false}, false, true, cost::insert, false, cost::read,
                              kExecInsertCross,
                              "planner::createExecInsertCross cannot prepare apropriate cursor for relation %s"};
  planCross(plan, s, preps, hidden);
}

// A greedy single pass: each relation's descriptor is settled before the next relation is asked,
// and earlier choices are not revisited.
void planner::planCross(const CrossPlan& plan, const tie::scheme& s, std::vector<relationPrep>& preps,
                        const AttrNameList& hidden) {
  releaseCandidates();
  // Stays so if a relation is missing a descriptor and the pass throws; the real kind is set as
  // the last step.
  executorKind_ = kExecNone;
  AttrNameList outputs = itemAttributes(s.projections);
  AttrNameList request = outputs;
  request.insert(request.end(), hidden.begin(), hidden.end());
  AttrNameList inputs = itemAttributes(s.valueItems);
  const AccessFlags readOnly{true, false, false, false};

  std::int32_t multiplier = 1;
  for (size_t i = 0; i < preps.size(); ++i) {
    relationPrep& p = preps[i];
    const bool target = plan.hasTarget && i == 0;
    // A relation may replace the list's contents: each is asked with a list of its own.
    std::vector<curInfo*> offered;
    p.rel->createCursorInfo(offered, p.item.name, target ? plan.targetAccess : readOnly, p.restrictions,
                            !target || plan.targetOutputs ? request : AttrNameList(),
                            target && plan.targetInputs ? inputs : AttrNameList());
    // Marks where this relation's descriptors begin, so the choice ignores those of earlier
    // relations: after two from the first, the second is compared from index 2.
    const size_t before = candidates_.size();
    candidates_.insert(candidates_.end(), offered.begin(), offered.end());
    // Must come before the choice, which reads the first descriptor unchecked. Those gathered so
    // far are already in the candidates, so releaseCandidates can give them back.
    if (offered.empty()) NOLT_THROW(tie::tieError, plan.failure, p.item.name.c_str());
    const bool multiplied = !target || plan.targetMultiplied;
    curInfo* best = cost::cheapest(candidates_, before, target ? plan.targetCost : plan.otherCost,
                                   multiplied ? multiplier : 1);
    if (target && !plan.targetIsLevel) {
      chosen_ = best;
      continue;
    }
    // The restrictions went to the relation with the request above; the level carries just the
    // join conditions, borrowed from the working predicate.
    levels_.push_back(crossLevel{best, p.joinConditions});
    // Replaced, not accumulated: after levels of 10 and 20 rows the next multiplier is 20, not
    // 200. A row count of 0 makes all totals of the next relation 0, so its first descriptor wins.
    multiplier = best->rowCount();
  }
  outputAttributes_ = outputs;
  hiddenAttributes_ = hidden;
  executorKind_ = plan.kind;
}

}  // namespace tie_engine
