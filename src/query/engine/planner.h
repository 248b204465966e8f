// tie_engine::planner turns a query's scheme and parameter values into one
// executor. It keeps a working predicate (a conjunction around a copy of the
// scheme's predicate, bound to the base and rewritten), asks the relation for
// cursor descriptors, chooses the cheapest by their cost figures and builds
// the executor over it. A plan is kept: executing again binds the new values
// into the working predicate and every candidate descriptor and builds a new
// executor over the same choice.
//
// The planner owns its descriptors (given back to their relations when the
// plan is dropped) and its predicates; never the base, the rules or the scheme.
#ifndef AMBREL_QUERY_ENGINE_PLANNER_H_
#define AMBREL_QUERY_ENGINE_PLANNER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "query/core/atom.h"
#include "storage/engine.h"

namespace tie {
class base;
class node;
class predItem;
class relItem;
class scheme;
}  // namespace tie

namespace tie_engine {

class executor;
class rewrite;

// Executor kinds of a plan.
enum : std::int32_t {
  kExecNone = 0,
  kExecInsertSingle = 1,
  kExecReadSingle = 2,
  kExecDeleteSingle = 3,
  kExecDeleteNFSingle = 4,
  kExecModifSingle = 5,
  kExecModifNFSingle = 6,
};

class planner {
 public:
  planner();
  planner(const planner&) = delete;
  planner& operator=(const planner&) = delete;
  // releaseCursors.
  virtual ~planner();

  // Makes the working predicate for the scheme on the base; no plan yet.
  void prepare(const tie::scheme& s, tie::base& database);
  // Plans the query, or reuses the kept plan, and builds a new executor (the
  // caller owns it); null when no plan fits the scheme. Throws tieError when
  // the relation is unknown or offers no descriptor, and on a parameter count
  // that differs from the scheme's names.
  std::unique_ptr<executor> createExecutor(const tie::scheme& s, tie::base& database,
                                           const std::vector<tie::atom>& parameters);
  // Drops the plan and the preparation: every descriptor goes back to its
  // relation, the predicates are deleted. executorKind stays.
  void releaseCursors();

  bool prepared() const { return prepared_; }
  std::int32_t executorKind() const { return executorKind_; }
  std::int32_t unionMember() const { return unionMember_; }
  const std::vector<curInfo*>& candidates() const { return candidates_; }
  curInfo* chosen() const { return chosen_; }
  const tie::node* workingPredicate() const { return workingPredicate_.get(); }

 private:
  // Binding of the parameter values (by name, to every argument node of that
  // attribute name): into the working predicate; into it and every candidate
  // descriptor (kept plan); into a fresh conjunction over the scheme's
  // predicate that then becomes the working predicate (returns the member).
  void substitutePredParams(const tie::predItem& pred, const std::vector<tie::atom>& parameters);
  void resubstitutePredParams(const tie::predItem& pred, const std::vector<tie::atom>& parameters);
  std::int32_t completePredParams(const tie::predItem& pred, const std::vector<tie::relItem>& relations,
                                  const std::vector<tie::atom>& parameters);
  // Binds the conjunction to the base, keeps its rewritten copy (always a
  // conjunction at the root) as the working predicate and deletes it. Returns
  // the selected union member: -1, none.
  std::int32_t finishPredicate(const tie::predItem& pred, const std::vector<tie::relItem>& relations,
                               std::unique_ptr<tie::node> conjunction);

  // The single-relation planners.
  void createExecReadSingle(const tie::scheme& s, const std::string& queryName, relation& r);
  void createExecInsertSingle(const tie::scheme& s, const std::string& queryName, relation& r);
  void createExecModifSingle(const tie::scheme& s, const std::string& queryName, relation& r);
  void createExecModifNFSingle(const tie::scheme& s, const std::string& queryName, relation& r);
  void createExecDeleteSingle(const tie::scheme& s, const std::string& queryName, relation& r);
  void createExecDeleteNFSingle(const tie::scheme& s, const std::string& queryName, relation& r);
  struct SinglePlan;
  void planSingle(const SinglePlan& plan, const tie::scheme& s, const std::string& queryName, relation& r);
  // Gives every candidate back to its relation.
  void releaseCandidates();

  std::unique_ptr<executor> makeExecutor() const;

  std::vector<curInfo*> candidates_;
  std::unique_ptr<tie::node> workingPredicate_;
  const rewrite* rules_ = nullptr;
  bool prepared_ = false;
  std::int32_t unionMember_ = -1;
  tie::base* base_ = nullptr;
  std::int32_t executorKind_ = kExecNone;
  curInfo* chosen_ = nullptr;
};

}  // namespace tie_engine

#endif  // AMBREL_QUERY_ENGINE_PLANNER_H_
