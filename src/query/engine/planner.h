// tie_engine::planner turns a query's scheme and parameter values into one
// executor. It keeps a working predicate (a conjunction around a copy of the
// scheme's predicate, bound to the base and rewritten), asks the relation for
// cursor descriptors, chooses the cheapest by their cost figures and builds
// the executor over it. A plan is kept: executing again binds the new values
// into the working predicate and every candidate descriptor and builds a new
// executor over the same choice.
//
// A union read (join kind 2) reads its member relations one after the other.
// Its predicate may name the pseudo relations "#union" (an attribute of
// whichever member is read) and "#uvcs", whose attributes "name" and "id"
// compared with a value restrict the union to one member. A restricted union
// is planned again on every execution, with the parameter values bound first.
//
// The planner owns its descriptors (given back to their relations when the
// plan is dropped) and its predicates; never the base, the rules or the scheme.
#ifndef AMBREL_QUERY_ENGINE_PLANNER_H_
#define AMBREL_QUERY_ENGINE_PLANNER_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "query/engine/cross_level.h"
#include "query/engine/scheme.h"
#include "query_core/atom.h"
#include "query_core/attr_name.h"
#include "query_core/storage_engine.h"

namespace tie {
class argNode;
class base;
class node;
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
  kExecReadCross = 7,
  kExecModifCross = 8,
  kExecDeleteCross = 9,
  kExecInsertCross = 10,
  kExecReadUnion = 11,
  kExecReadMajorDetail = 12,
};

class planner {
 public:
  planner();
  planner(const planner&) = delete;
  planner& operator=(const planner&) = delete;
  // releaseCursors.
  virtual ~planner();

  // Makes the working predicate for the scheme on the base; no plan yet.
  // createExecutor and rebindKeptRead take the scheme prepared last.
  void prepare(const tie::scheme& s, tie::base& database);
  // Plans the query, or reuses the kept plan, and builds a new executor (the
  // caller owns it); null when no plan fits the scheme. Throws tieError when
  // the relation is unknown or offers no descriptor, and on a parameter count
  // that differs from the scheme's names.
  std::unique_ptr<executor> createExecutor(const tie::scheme& s, tie::base& database,
                                           const std::vector<tie::atom>& parameters);
  // Binds the parameter values into the chosen descriptor of a kept plan of a
  // read over one relation (whose executor may then restart) and answers
  // true; false, nothing bound, for any other plan or none. The working
  // predicate and the other candidates take the values when createExecutor
  // uses the plan next. Throws like createExecutor on a parameter count that
  // differs from the scheme's names.
  bool rebindKeptRead(const tie::scheme& s, const std::vector<tie::atom>& parameters);
  // Drops the plan and the preparation: every descriptor goes back to its
  // relation, the predicates are deleted. executorKind stays.
  void releaseCursors();

  bool prepared() const { return prepared_; }
  std::int32_t executorKind() const { return executorKind_; }
  // The union member that "#uvcs" restricts the query to; empty when nothing
  // restricts it. Any integer may come from an id restriction.
  std::optional<std::int32_t> unionMember() const { return unionMember_; }
  const std::vector<curInfo*>& candidates() const { return candidates_; }
  curInfo* chosen() const { return chosen_; }
  const tie::node* workingPredicate() const { return workingPredicate_.get(); }
  // The plan over several relations: the levels in nesting order, the output,
  // hidden and input attributes, and the conjuncts no level took that the
  // executor checks on each joined row.
  const std::vector<crossLevel>& levels() const { return levels_; }
  const AttrNameList& outputAttributes() const { return outputAttributes_; }
  const AttrNameList& hiddenAttributes() const { return hiddenAttributes_; }
  const AttrNameList& inputAttributes() const { return inputAttributes_; }
  const std::vector<tie::node*>& joinedRowFilters() const { return filters_; }
  // The plan of an unrestricted union: one chosen descriptor per member, in
  // member order, and each member's copy of the working predicate.
  const std::vector<curInfo*>& unionDescriptors() const { return unionDescriptors_; }
  const std::vector<std::unique_ptr<tie::node>>& memberPredicates() const { return memberPredicates_; }

  // One relation of a plan over several relations and the conjuncts dealt to
  // it (borrowed from the working predicate, or for a union member from the
  // member's copy of it).
  struct relationPrep {
    tie::relItem item;  // name: the query name (the relation name in major-detail order)
    relation* rel = nullptr;
    std::vector<tie::node*> restrictions;
    std::vector<tie::node*> joinConditions;
    // A union member's attribute for each union attribute; empty (both names
    // empty) where the member supplies none.
    AttrNameList attributes;
  };

  // Whether the conjunct's first or last operand is an argument node of the
  // relation; then the other operand's reference (argument node) or value
  // (constant node) is reported.
  static bool conjunctLink(const tie::node& conjunct, const std::string& relationName, attrName& reference,
                           tie::atom& value);

 private:
  // Binding of the parameter values (by name, to every argument node of that
  // attribute name): into the working predicate; into it and every candidate
  // descriptor (kept plan); into a fresh conjunction over the scheme's
  // predicate that then becomes the working predicate (returns the member).
  void substitutePredParams(const tie::predItem& pred, const std::vector<tie::atom>& parameters);
  void resubstitutePredParams(const tie::predItem& pred, const std::vector<tie::atom>& parameters);
  std::optional<std::int32_t> completePredParams(const tie::predItem& pred,
                                                 const std::vector<tie::relItem>& relations,
                                                 const std::vector<tie::atom>& parameters);
  // Looks for the "#uvcs" restrictions, binds the conjunction to the base,
  // keeps its rewritten copy (always a conjunction at the root) as the working
  // predicate and deletes it. Returns the union member the restrictions
  // select, empty when there is none. Throws tieError when the value compared
  // with "#uvcs" cannot be evaluated.
  std::optional<std::int32_t> finishPredicate(const tie::predItem& pred, const std::vector<tie::relItem>& relations,
                                              std::unique_ptr<tie::node> conjunction);

  // The single-relation planners.
  void createExecReadSingle(const tie::scheme& s, const std::string& queryName, relation& r);
  void createExecInsertSingle(const tie::scheme& s, const std::string& queryName, relation& r);
  void createExecModifSingle(const tie::scheme& s, const std::string& queryName, relation& r);
  void createExecModifNFSingle(const tie::scheme& s, const std::string& queryName, relation& r);
  void createExecDeleteSingle(const tie::scheme& s, const std::string& queryName, relation& r);
  void createExecDeleteNFSingle(const tie::scheme& s, const std::string& queryName, relation& r);
  struct SinglePlan;
  struct CrossPlan;
  void planSingle(const SinglePlan& plan, const tie::scheme& s, const std::string& queryName, relation& r);
  // Gives every candidate back to its relation and forgets the plan.
  void releaseCandidates();

  // The plans over several relations.
  std::vector<relationPrep> makeRelationPrep(const std::vector<tie::relItem>& relations, tie::base& database);
  // Deals the working predicate's conjuncts to the preparations, the last
  // first; returns the conjuncts no preparation took.
  std::vector<tie::node*> predicateDeal(std::vector<relationPrep>& preps);
  // The preparations in major-detail order; `undealt` receives the conjuncts
  // no placed relation took.
  std::vector<relationPrep> predicateDealReorder(const std::vector<tie::relItem>& relations, tie::base& database,
                                                 std::vector<tie::node*>& undealt);
  // The predicate's attributes (parameters included) that no projection or
  // value item carries.
  AttrNameList collectPredicateColumns(const std::vector<tie::projItem>& projections,
                                       const std::vector<tie::projItem>& valueItems) const;
  void createExecReadCross(const tie::scheme& s, std::vector<relationPrep>& preps, const AttrNameList& hidden);
  void createExecInsertCross(const tie::scheme& s, std::vector<relationPrep>& preps, const AttrNameList& hidden);
  void createExecModifCross(const tie::scheme& s, std::vector<relationPrep>& preps, const AttrNameList& hidden);
  void createExecDeleteCross(const tie::scheme& s, std::vector<relationPrep>& preps, const AttrNameList& hidden);
  // The union plans. prepareUnion makes one copy of the working predicate per
  // member, with the union's references turned into the member's attributes,
  // and fills each preparation's restrictions and attribute list.
  void prepareUnion(std::vector<relationPrep>& preps, const std::vector<tie::projItem>& projections,
                    const std::vector<tie::relItem>& relations);
  // A read of member `member` alone; a member outside the preparations plans
  // the empty result.
  void createExecReadUnionSingle(std::vector<relationPrep>& preps, std::int32_t member);
  // One read descriptor per member.
  void createExecReadUnionCross(std::vector<relationPrep>& preps);
  // The plan of a scheme over more than one relation (createExecutor plans
  // a single relation itself). A read is planned by its join kind: a cross
  // join deals the predicate's conjuncts to the relations (predicateDeal),
  // a major-detail join puts the relations in major-detail order as it
  // deals them (predicateDealReorder), and both build the cross executor; a
  // union plans its one restricted member or every member in turn and keeps
  // no filters; any other join kind plans nothing. An insert, update or
  // delete deals the conjuncts as a cross join does and builds its cross
  // executor. The conjuncts no relation took become joined-row filters
  // (keepFilters).
  void planSeveral(const tie::scheme& s, tie::base& database);
  void planCross(const CrossPlan& plan, const tie::scheme& s, std::vector<relationPrep>& preps,
                 const AttrNameList& hidden);
  // Keeps as joined-row filters the undealt conjuncts whose qualified
  // attributes all name relations of the preparations.
  void keepFilters(const std::vector<tie::node*>& undealt, const std::vector<relationPrep>& preps);

  std::unique_ptr<executor> makeExecutor() const;

  std::vector<curInfo*> candidates_;
  std::unique_ptr<tie::node> workingPredicate_;
  // The references that the parameter names of the prepared scheme's
  // predicate stand for, made once by prepare for every binding of values.
  std::vector<attrName> parameterReferences_;
  // For rebindKeptRead: per parameter, the chosen descriptor's argument
  // nodes that take its values (curInfo::argumentsTaking), asked once per
  // choice; `argumentsKnown_` is false until asked and after the choice
  // goes, and `direct_` false for a parameter that assignArgument must bind.
  std::vector<std::vector<tie::argNode*>> arguments_;
  std::vector<bool> direct_;
  bool argumentsKnown_ = false;
  const rewrite* rules_ = nullptr;
  bool prepared_ = false;
  std::optional<std::int32_t> unionMember_;
  tie::base* base_ = nullptr;
  std::int32_t executorKind_ = kExecNone;
  curInfo* chosen_ = nullptr;
  std::vector<crossLevel> levels_;
  AttrNameList outputAttributes_;
  AttrNameList hiddenAttributes_;
  AttrNameList inputAttributes_;
  std::vector<tie::node*> filters_;
  std::vector<curInfo*> unionDescriptors_;
  std::vector<std::unique_ptr<tie::node>> memberPredicates_;
};

}  // namespace tie_engine

#endif  // AMBREL_QUERY_ENGINE_PLANNER_H_
