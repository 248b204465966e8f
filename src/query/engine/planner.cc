#include "query/engine/planner.h"

#include "foundation/site_log.h"
#include "query/core/base.h"
#include "query/core/node_bool.h"
#include "query/core/rewrite.h"
#include "query/core/tie_error.h"
#include "query/engine/exec_cross.h"
#include "query/engine/exec_single.h"
#include "query/engine/scheme.h"

namespace tie_engine {
namespace {

// Cost figures are signed 32-bit and the cost wraps as 32-bit arithmetic does.
std::int32_t wrapped(std::uint32_t value) { return static_cast<std::int32_t>(value); }
std::uint32_t u(std::int32_t value) { return static_cast<std::uint32_t>(value); }

std::int32_t readCostOf(const curInfo& d) { return wrapped(u(d.rowCount()) * u(d.readCost()) + u(d.fixedCost())); }
std::int32_t insertCostOf(const curInfo& d) { return d.insertCost(); }
std::int32_t modifCostOf(const curInfo& d) {
  return wrapped(u(d.rowCount()) * (u(d.readCost()) + u(d.updateCost())) + u(d.fixedCost()));
}
std::int32_t modifNFCostOf(const curInfo& d) {
  return wrapped(u(d.rowCount()) * u(d.updateCost()) + u(d.fixedCost()));
}
std::int32_t deleteCostOf(const curInfo& d) {
  return wrapped(u(d.rowCount()) * (u(d.readCost()) + u(d.deleteCost())) + u(d.fixedCost()));
}
std::int32_t deleteNFCostOf(const curInfo& d) {
  return wrapped(u(d.rowCount()) * u(d.deleteCost()) + u(d.fixedCost()));
}

AttrNameList attributeList(const std::vector<tie::projItem>& items, const std::string& queryName) {
  AttrNameList list;
  list.reserve(items.size());
  for (const tie::projItem& item : items) list.emplace_back(queryName, item.source.attribute);
  return list;
}

}  // namespace

// What one single-relation planner asks of the relation and how it compares
// the descriptors it gets.
struct planner::SinglePlan {
  AccessFlags access;
  bool outputs;  // the projection items as output list
  bool inputs;   // the value items as input list
  std::int32_t (*cost)(const curInfo&);
  std::int32_t kind;
  const char* failure;
};

planner::planner() = default;

planner::~planner() { releaseCursors(); }

void planner::prepare(const tie::scheme& s, tie::base& database) {
  rules_ = database.rules.get();
  base_ = &database;
  workingPredicate_.reset();
  auto conjunction = std::make_unique<tie::andNode>();
  conjunction->addChild(tie::deepCopyNode(*s.pred.predicate()));
  unionMember_ = finishPredicate(s.pred, s.relations, std::move(conjunction));
  executorKind_ = kExecNone;
  prepared_ = true;
}

std::int32_t planner::finishPredicate(const tie::predItem&, const std::vector<tie::relItem>&,
                                      std::unique_ptr<tie::node> conjunction) {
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
  return -1;
}

void planner::substitutePredParams(const tie::predItem& pred, const std::vector<tie::atom>& parameters) {
  if (pred.names.size() != parameters.size()) {
    NOLT_THROW(tie::tieError,
               "planner::substitutePredParams different sizes of predicate param array and query input params");
  }
  for (size_t i = 0; i < parameters.size(); ++i) {
    workingPredicate_->assignArgument(attrName(pred.names[i]), parameters[i]);
  }
}

void planner::resubstitutePredParams(const tie::predItem& pred, const std::vector<tie::atom>& parameters) {
  if (pred.names.size() != parameters.size()) {
    NOLT_THROW(tie::tieError,
               "planner::substitutePredParams different sizes of predicate param array and query input params");
  }
  for (size_t i = 0; i < parameters.size(); ++i) {
    attrName reference(pred.names[i]);
    workingPredicate_->assignArgument(reference, parameters[i]);
    for (curInfo* candidate : candidates_) candidate->assignArgument(reference, parameters[i]);
  }
}

std::int32_t planner::completePredParams(const tie::predItem& pred, const std::vector<tie::relItem>& relations,
                                         const std::vector<tie::atom>& parameters) {
  auto conjunction = std::make_unique<tie::andNode>();
  conjunction->addChild(tie::deepCopyNode(*pred.predicate()));
  if (pred.names.size() != parameters.size()) {
    NOLT_THROW(tie::tieError,
               "planner::completePredParams different sizes of predicate param array and query input params");
  }
  for (size_t i = 0; i < parameters.size(); ++i) {
    conjunction->assignArgument(attrName(pred.names[i]), parameters[i]);
  }
  return finishPredicate(pred, relations, std::move(conjunction));
}

std::unique_ptr<executor> planner::createExecutor(const tie::scheme& s, tie::base& database,
                                                  const std::vector<tie::atom>& parameters) {
  if (executorKind_ != kExecNone && unionMember_ == -1) {
    resubstitutePredParams(s.pred, parameters);
    return makeExecutor();
  }
  base_ = &database;
  if (unionMember_ == -1) {
    substitutePredParams(s.pred, parameters);
  } else {
    unionMember_ = completePredParams(s.pred, s.relations, parameters);
  }
  if (s.relations.size() == 1) {
    const tie::relItem& item = s.relations.front();
    relation* r = database.findInRelations(item.name);
    if (r == nullptr) {
      NOLT_THROW(tie::tieError, "planner::createExecutor cannot find single relation %s", item.queryName().c_str());
    }
    switch (s.type) {
      case tie::kQueryRead:
        createExecReadSingle(s, item.queryName(), *r);
        break;
      case tie::kQueryInsert:
        createExecInsertSingle(s, item.queryName(), *r);
        break;
      case tie::kQueryUpdate:
        if (s.projections.empty()) {
          createExecModifNFSingle(s, item.queryName(), *r);
        } else {
          createExecModifSingle(s, item.queryName(), *r);
        }
        break;
      case tie::kQueryDelete:
        if (s.projections.empty()) {
          createExecDeleteNFSingle(s, item.queryName(), *r);
        } else {
          createExecDeleteSingle(s, item.queryName(), *r);
        }
        break;
      default:
        break;
    }
  } else {
    planSeveral(s, database);
  }
  return makeExecutor();
}

void planner::planSeveral(const tie::scheme& s, tie::base& database) {
  AttrNameList hidden = collectPredicateColumns(s.projections, s.valueItems);
  std::vector<relationPrep> preps;
  std::vector<tie::node*> undealt;
  switch (s.type) {
    case tie::kQueryRead:
      if (s.kind == tie::kJoinCross) {
        preps = makeRelationPrep(s.relations, database);
        undealt = predicateDeal(preps);
      } else if (s.kind == tie::kJoinMajorDetail) {
        preps = predicateDealReorder(s.relations, database, undealt);
      } else {
        return;  // the union plans are not built here
      }
      createExecReadCross(s, preps, hidden);
      break;
    case tie::kQueryInsert:
    case tie::kQueryUpdate:
    case tie::kQueryDelete:
      preps = makeRelationPrep(s.relations, database);
      undealt = predicateDeal(preps);
      if (s.type == tie::kQueryInsert) {
        createExecInsertCross(s, preps, hidden);
      } else if (s.type == tie::kQueryUpdate) {
        createExecModifCross(s, preps, hidden);
      } else {
        createExecDeleteCross(s, preps, hidden);
      }
      break;
    default:
      return;
  }
  keepFilters(undealt, preps);
}

void planner::createExecReadSingle(const tie::scheme& s, const std::string& queryName, relation& r) {
  static const SinglePlan plan{{true, false, false, false}, true, false, readCostOf, kExecReadSingle,
                               "planner::createExecReadSingle cannot prepare apropriate cursor for relation %s"};
  planSingle(plan, s, queryName, r);
}

void planner::createExecInsertSingle(const tie::scheme& s, const std::string& queryName, relation& r) {
  static const SinglePlan plan{{false, false, true, false}, false, true, insertCostOf, kExecInsertSingle,
                               "planner::createExecInsertSingle cannot prepare apropriate cursor for relation %s"};
  planSingle(plan, s, queryName, r);
}

void planner::createExecModifSingle(const tie::scheme& s, const std::string& queryName, relation& r) {
  static const SinglePlan plan{{true, true, false, false}, true, true, modifCostOf, kExecModifSingle,
                               "planner::createExecModifSingle cannot prepare apropriate cursor for relation %s"};
  planSingle(plan, s, queryName, r);
}

void planner::createExecModifNFSingle(const tie::scheme& s, const std::string& queryName, relation& r) {
  static const SinglePlan plan{{false, true, false, false}, false, true, modifNFCostOf, kExecModifNFSingle,
                               "planner::createExecModifNFSingle cannot prepare apropriate cursor for relation %s"};
  planSingle(plan, s, queryName, r);
}

void planner::createExecDeleteSingle(const tie::scheme& s, const std::string& queryName, relation& r) {
  static const SinglePlan plan{{true, false, false, true}, true, false, deleteCostOf, kExecDeleteSingle,
                               "planner::createExecDeleteSingle cannot prepare apropriate cursor for relation %s"};
  planSingle(plan, s, queryName, r);
}

void planner::createExecDeleteNFSingle(const tie::scheme& s, const std::string& queryName, relation& r) {
  static const SinglePlan plan{{true, false, false, true}, false, false, deleteNFCostOf, kExecDeleteNFSingle,
                               "planner::createExecDeleteNFSingle cannot prepare apropriate cursor for relation %s"};
  planSingle(plan, s, queryName, r);
}

void planner::planSingle(const SinglePlan& plan, const tie::scheme& s, const std::string& queryName, relation& r) {
  AttrNameList outputs = plan.outputs ? attributeList(s.projections, queryName) : AttrNameList();
  AttrNameList inputs = plan.inputs ? attributeList(s.valueItems, queryName) : AttrNameList();
  // The conjuncts stay owned by the working predicate; the relation copies them.
  PredicateList conjuncts = workingPredicate_->children();
  // Descriptors of an earlier plan are no longer used.
  releaseCandidates();
  executorKind_ = kExecNone;
  std::vector<curInfo*> offered;
  r.createCursorInfo(offered, queryName, plan.access, conjuncts, outputs, inputs);
  candidates_ = std::move(offered);
  if (candidates_.empty()) NOLT_THROW(tie::tieError, plan.failure, queryName.c_str());
  curInfo* best = candidates_.front();
  std::int32_t bestCost = plan.cost(*best);
  for (size_t i = 1; i < candidates_.size(); ++i) {
    std::int32_t cost = plan.cost(*candidates_[i]);
    if (cost < bestCost) {
      best = candidates_[i];
      bestCost = cost;
    }
  }
  chosen_ = best;
  executorKind_ = plan.kind;
}

std::unique_ptr<executor> planner::makeExecutor() const {
  switch (executorKind_) {
    case kExecReadCross:
      return std::make_unique<execReadCross>(levels_, outputAttributes_, hiddenAttributes_, filters_);
    case kExecModifCross:
      return std::make_unique<execModifCross>(levels_, outputAttributes_, hiddenAttributes_, filters_,
                                              inputAttributes_);
    case kExecDeleteCross:
      return std::make_unique<execDeleteCross>(levels_, outputAttributes_, hiddenAttributes_, filters_);
    case kExecInsertCross:
      return std::make_unique<execInsertCross>(levels_, outputAttributes_, hiddenAttributes_, filters_, *chosen_);
    case kExecReadMajorDetail:
      return std::make_unique<ExecReadMajorDetail>(levels_, outputAttributes_, hiddenAttributes_, filters_);
    default:
      break;
  }
  if (chosen_ == nullptr) return nullptr;
  switch (executorKind_) {
    case kExecInsertSingle:
      return std::make_unique<execInsertSingle>(*chosen_);
    case kExecReadSingle:
      return std::make_unique<execReadSingle>(*chosen_);
    case kExecDeleteSingle:
      return std::make_unique<execDeleteSingle>(*chosen_);
    case kExecDeleteNFSingle:
      return std::make_unique<execDeleteNFSingle>(*chosen_);
    case kExecModifSingle:
      return std::make_unique<execModifSingle>(*chosen_);
    case kExecModifNFSingle:
      return std::make_unique<execModifNFSingle>(*chosen_);
    default:
      return nullptr;
  }
}

void planner::releaseCandidates() {
  for (curInfo* candidate : candidates_) candidate->relation()->releaseCursorInfo(candidate);
  candidates_.clear();
  chosen_ = nullptr;
  levels_.clear();
  outputAttributes_.clear();
  hiddenAttributes_.clear();
  inputAttributes_.clear();
  filters_.clear();
}

void planner::releaseCursors() {
  releaseCandidates();
  workingPredicate_.reset();
  unionMember_ = -1;
  prepared_ = false;
}

}  // namespace tie_engine
