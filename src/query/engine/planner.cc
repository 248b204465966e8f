/*
 * Turns a query scheme into an executor and keeps the plan for later runs. prepare copies and
 * finishes the predicate; createExecutor puts in the parameter values, has descriptors made and
 * records the choice in executorKind_ with chosen_ or the stored lists, from which makeExecutor
 * builds. Later runs only rebind values, and rebindKeptRead does this for a read whose executor is
 * kept. A union with unionMember_ set is planned afresh instead. Descriptors stay with the planner
 * until releaseCandidates, so executors using them must be gone by then.
 */
#include "query/engine/planner.h"

#include "foundation/site_log.h"
#include "query/engine/exec_cross.h"
#include "query/engine/exec_runion.h"
#include "query/engine/exec_single.h"
#include "query/engine/planner_cost.h"
#include "query/engine/scheme.h"
#include "query_core/base.h"
#include "query_core/node_bool.h"
#include "query_core/node_operand.h"
#include "query_core/rewrite.h"
#include "query_core/tie_error.h"

namespace tie_engine {
namespace {

// Qualifies the columns with the name the relation has in the query. The order is kept, so item i
// of the scheme and atom i of a row belong together.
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
  // Filled by the plans below in the order read, update, insert, delete. A form without outputs
  // may still ask for read.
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
  parameterReferences_.clear();
  for (const std::string& name : s.pred.names) parameterReferences_.emplace_back(name);
  argumentsKnown_ = false;
  workingPredicate_.reset();
  // The predicate goes under an AND node; planSingle later takes the conjuncts as the children of
  // the working predicate.
  auto conjunction = std::make_unique<tie::andNode>();
  conjunction->addChild(tie::deepCopyNode(*s.pred.predicate()));
  unionMember_ = finishPredicate(s.pred, s.relations, std::move(conjunction));
  // Makes the next createExecutor plan anew instead of reusing a choice made for an earlier
  // predicate.
  executorKind_ = kExecNone;
  prepared_ = true;
}

void planner::substitutePredParams(const tie::predItem& pred, const std::vector<tie::atom>& parameters) {
  // The count is checked before anything is assigned, so a mismatch leaves the old values in
  // place. Value i belongs to name i of the predicate.
  if (pred.names.size() != parameters.size()) {
    NOLT_THROW(tie::tieError,
               "planner::substitutePredParams different sizes of predicate param array and query input params");
  }
  for (size_t i = 0; i < parameters.size(); ++i) {
    workingPredicate_->assignArgument(parameterReferences_[i], parameters[i]);
  }
}

void planner::resubstitutePredParams(const tie::predItem& pred, const std::vector<tie::atom>& parameters) {
  if (pred.names.size() != parameters.size()) {
    NOLT_THROW(tie::tieError,
               "planner::substitutePredParams different sizes of predicate param array and query input params");
  }
  for (size_t i = 0; i < parameters.size(); ++i) {
    workingPredicate_->assignArgument(parameterReferences_[i], parameters[i]);
    // The descriptors hold their own copies of the conjuncts, so they need the new values as well
    // as the working predicate.
    for (curInfo* candidate : candidates_) candidate->assignArgument(parameterReferences_[i], parameters[i]);
  }
}

std::optional<std::int32_t> planner::completePredParams(const tie::predItem& pred,
                                                        const std::vector<tie::relItem>& relations,
                                                        const std::vector<tie::atom>& parameters) {
  auto conjunction = std::make_unique<tie::andNode>();
  conjunction->addChild(tie::deepCopyNode(*pred.predicate()));
  if (pred.names.size() != parameters.size()) {
    NOLT_THROW(tie::tieError,
               "planner::completePredParams different sizes of predicate param array and query input params");
  }
  // The values go in before finishPredicate, so its answer can depend on them; prepare called it
  // with the parameters still open. The copy is taken from the scheme because the working
  // predicate has already been finished once.
  for (size_t i = 0; i < parameters.size(); ++i) {
    conjunction->assignArgument(parameterReferences_[i], parameters[i]);
  }
  return finishPredicate(pred, relations, std::move(conjunction));
}

bool planner::rebindKeptRead(const tie::scheme& s, const std::vector<tie::atom>& parameters) {
  // Serves only a read of one relation whose descriptor is already chosen. On false nothing has
  // changed, and the caller needs createExecutor.
  if (!prepared_ || executorKind_ != kExecReadSingle || unionMember_ || chosen_ == nullptr) return false;
  const tie::predItem& pred = s.pred;
  if (pred.names.size() != parameters.size()) {
    NOLT_THROW(tie::tieError,
               "planner::substitutePredParams different sizes of predicate param array and query input params");
  }
  // Only the chosen descriptor's predicates reach the restarted cursor. The
  // descriptor and its predicates stay with the choice: the argument nodes
  // that take each parameter are found once.
  if (!argumentsKnown_) {
    arguments_.assign(parameters.size(), {});
    direct_.assign(parameters.size(), false);
    for (size_t i = 0; i < parameters.size(); ++i) {
      direct_[i] = chosen_->argumentsTaking(parameterReferences_[i], arguments_[i]);
    }
    argumentsKnown_ = true;
  }
  for (size_t i = 0; i < parameters.size(); ++i) {
    // A parameter for which argumentsTaking answered false goes through assignArgument; for the
    // others the collected nodes take the value directly. The working predicate and the other
    // candidates keep their old values until createExecutor rebinds them.
    if (!direct_[i]) {
      chosen_->assignArgument(parameterReferences_[i], parameters[i]);
      continue;
    }
    for (tie::argNode* argument : arguments_[i]) argument->setValue(parameters[i]);
  }
  return true;
}

std::unique_ptr<executor> planner::createExecutor(const tie::scheme& s, tie::base& database,
                                                  const std::vector<tie::atom>& parameters) {
  // The plan is kept and only the values change: a descriptor chosen as cheapest for the first
  // parameters also serves later ones, without a new cost comparison.
  if (executorKind_ != kExecNone && !unionMember_) {
    resubstitutePredParams(s.pred, parameters);
    return makeExecutor();
  }
  base_ = &database;
  if (!unionMember_) {
    substitutePredParams(s.pred, parameters);
  } else {
    // A restricted union plans again: the previous plan's descriptors go
    // back before the working predicate they were made from is replaced.
    releaseCandidates();
    // Until a plan sets a kind again, makeExecutor finds nothing to build and returns null.
    executorKind_ = kExecNone;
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
        // Without output columns there is no row to hand back, so the NF form is chosen, which
        // works through the rows without delivering them.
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
      // The kind stays kExecNone, so the result is a null pointer.
      default:
        break;
    }
  } else {
    planSeveral(s, database);
  }
  return makeExecutor();
}

void planner::planSeveral(const tie::scheme& s, tie::base& database) {
  // Handed to the join executors beside the outputs. These columns are decoded into hidden_, so
  // join conditions and filters can use them although output does not return them.
  AttrNameList hidden = collectPredicateColumns(s.projections, s.valueItems);
  std::vector<relationPrep> preps;
  // Conjuncts left over after dealing them out to the relations. They become filters, which the
  // executor tests only on a complete combination of rows.
  std::vector<tie::node*> undealt;
  switch (s.type) {
    case tie::kQueryRead:
      if (s.kind == tie::kJoinCross) {
        preps = makeRelationPrep(s.relations, database);
        undealt = predicateDeal(preps);
      } else if (s.kind == tie::kJoinMajorDetail) {
        preps = predicateDealReorder(s.relations, database, undealt);
      } else if (s.kind == tie::kJoinUnion) {
        preps = makeRelationPrep(s.relations, database);
        prepareUnion(preps, s.projections, s.relations);
        if (unionMember_) {
          createExecReadUnionSingle(preps, *unionMember_);
        } else {
          createExecReadUnionCross(preps);
        }
        // Nothing was put into undealt for a union, so it leaves before keepFilters.
        return;
      } else {
        return;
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
  // releaseCandidates empties filters_, so the filters are stored after the descriptors are
  // planned, not before.
  keepFilters(undealt, preps);
}

void planner::createExecReadSingle(const tie::scheme& s, const std::string& queryName, relation& r) {
  static const SinglePlan plan{{true, false, false, false}, true, false, cost::read, kExecReadSingle,
                               "planner::createExecReadSingle cannot prepare apropriate cursor for relation %s"};
  planSingle(plan, s, queryName, r);
}

void planner::createExecInsertSingle(const tie::scheme& s, const std::string& queryName, relation& r) {
  static const SinglePlan plan{{false, false, true, false}, false, true, cost::insertOnly, kExecInsertSingle,
                               "planner::createExecInsertSingle cannot prepare apropriate cursor for relation %s"};
  planSingle(plan, s, queryName, r);
}

void planner::createExecModifSingle(const tie::scheme& s, const std::string& queryName, relation& r) {
  static const SinglePlan plan{{true, true, false, false}, true, true, cost::modif, kExecModifSingle,
                               "planner::createExecModifSingle cannot prepare apropriate cursor for relation %s"};
  planSingle(plan, s, queryName, r);
}

void planner::createExecModifNFSingle(const tie::scheme& s, const std::string& queryName, relation& r) {
  static const SinglePlan plan{{false, true, false, false}, false, true, cost::modifNF, kExecModifNFSingle,
                               "planner::createExecModifNFSingle cannot prepare apropriate cursor for relation %s"};
  planSingle(plan, s, queryName, r);
}

void planner::createExecDeleteSingle(const tie::scheme& s, const std::string& queryName, relation& r) {
  static const SinglePlan plan{{true, false, false, true}, true, false, cost::remove, kExecDeleteSingle,
                               "planner::createExecDeleteSingle cannot prepare apropriate cursor for relation %s"};
  planSingle(plan, s, queryName, r);
}

void planner::createExecDeleteNFSingle(const tie::scheme& s, const std::string& queryName, relation& r) {
  // Asks for the same access as the delete with outputs; the output list, the cost function and
  // the kind are what differ.
  static const SinglePlan plan{{true, false, false, true}, false, false, cost::removeNF, kExecDeleteNFSingle,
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
  // Cleared before the relation is asked: when no descriptor is offered and the throw follows, the
  // next createExecutor plans again instead of reusing the released choice.
  executorKind_ = kExecNone;
  std::vector<curInfo*> offered;
  r.createCursorInfo(offered, queryName, plan.access, conjuncts, outputs, inputs);
  candidates_ = std::move(offered);
  if (candidates_.empty()) NOLT_THROW(tie::tieError, plan.failure, queryName.c_str());
  // chosen_ points to one of the candidates; the others stay in the list until releaseCandidates
  // gives them back.
  chosen_ = cost::cheapest(candidates_, 0, plan.cost);
  executorKind_ = plan.kind;
}

// The join and union kinds come first because they work from the stored lists. Of these only the
// insert also needs chosen_, which its plan must have set. The plan is not changed here, so it can
// serve several calls, with a new executor made by each.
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
    case kExecReadUnion:
      return std::make_unique<execReadUnion>(unionDescriptors_);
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
  // A single-relation executor returns its cursor through its descriptor when destroyed, so it
  // must be deleted before this runs. The lists cleared below describe the released plan and would
  // otherwise keep pointers to descriptors that are gone.
  for (curInfo* candidate : candidates_) candidate->relation()->releaseCursorInfo(candidate);
  candidates_.clear();
  chosen_ = nullptr;
  argumentsKnown_ = false;
  levels_.clear();
  outputAttributes_.clear();
  hiddenAttributes_.clear();
  inputAttributes_.clear();
  filters_.clear();
  unionDescriptors_.clear();
}

void planner::releaseCursors() {
  // Descriptors go back before the predicates they were made from are dropped, the same order as
  // in createExecutor. With prepared_ false, rebindKeptRead answers false until prepare has run
  // again.
  releaseCandidates();
  workingPredicate_.reset();
  memberPredicates_.clear();
  unionMember_.reset();
  prepared_ = false;
}

}  // namespace tie_engine
