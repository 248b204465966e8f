// The executors of reads and writes over several relations, run as nested
// loops: one cursor per level (relation) in the planner's order, the inner
// levels opened again for every combination of outer rows, with the outer
// rows' values handed to the inner levels' join conditions through their
// argument nodes.
//
// Every cursor writes the atoms of its own relation into one pointer list P:
// the row (the output attributes) followed by the hidden row (attributes only
// the predicates read). Conjuncts of the predicate that no level took (the
// planner's joined-row filters) are evaluated over P once every level stands
// on a row; a combination for which one is false is passed over.
#ifndef AMBREL_QUERY_ENGINE_EXEC_CROSS_H_
#define AMBREL_QUERY_ENGINE_EXEC_CROSS_H_

#include <memory>
#include <utility>
#include <vector>

#include "query/engine/cross_level.h"
#include "query/engine/exec_single.h"
#include "query/engine/executor.h"
#include "query_core/atom.h"
#include "query_core/attr_name.h"

namespace tie {
class argNode;
class node;
}  // namespace tie

namespace tie_engine {

// What the nested-loop reads share: the levels, the row buffers and the
// joined-row filters.
class joinExecutor : public executor {
 public:
  joinExecutor(const std::vector<crossLevel>& levels, AttrNameList outputAttributes, AttrNameList hiddenAttributes,
               std::vector<tie::node*> filters);
  // Gives every level's cursor back to its relation.
  ~joinExecutor() override;

  // The row of the current combination; decodes nothing. Throws tieError when
  // the executor stands on no row.
  const Row& output() override;
  // lastRecord on every level cursor that exists.
  void close() override;

 protected:
  struct level {
    curInfo* descriptor;
    std::vector<tie::node*> conditions;  // borrowed from the planner
    std::unique_ptr<cursor> cursor_;
    std::vector<std::unique_ptr<tie::node>> boundConditions;
    PredicateList extra;  // boundConditions as the cursor's extra predicates
    std::vector<std::pair<tie::atom*, tie::argNode*>> bindings;
  };

  // Sizes the row buffers and makes every level's cursor (the first with
  // `firstInputs`), its condition copies and bindings, and the filter copies.
  // Throws tieError `twice` when the cursors exist already.
  void openLevels(const char* twice, const AtomList& firstInputs);
  // Each argument node of the level's conditions takes the value of its atom.
  static void applyBindings(level& l);
  // Positions level k on its first row (fetching it) with the bound values.
  static void first(level& l);
  static bool stepped(level& l);  // after a move: valid, then fetched
  // True when every joined-row filter holds for the current combination.
  bool filtersHold();

  Row row_;
  Row hidden_;
  AttrNameList outputAttributes_;
  AttrNameList hiddenAttributes_;
  std::vector<level> levels_;
  bool onRow_ = false;

 private:
  std::vector<tie::node*> filterSources_;
  std::vector<std::unique_ptr<tie::node>> filters_;
  std::vector<std::pair<tie::atom*, tie::argNode*>> filterBindings_;
};

// A read: rows in nested-loop order.
class execReadCross : public joinExecutor {
 public:
  using joinExecutor::joinExecutor;

  bool exec() override;
  bool next() override;
  bool input(const Row& values) override;
  void inputArray(const Row& values) override;

 protected:
  // Moves level k to its next row that fits the levels before it (stepping
  // outer levels as needed); later levels are not positioned.
  virtual bool advance(size_t k);
  // Positions level k and every later level on their first common row.
  bool openFrom(size_t k);
  // Passes over combinations the filters refuse; records whether a row stands.
  bool settle(bool positioned);
};

// A delete of the first relation's rows: each row goes at the next that
// follows its last delivered combination.
class execDeleteCross : public execReadCross {
 public:
  using execReadCross::execReadCross;

  bool exec() override;
  bool next() override;

 protected:
  bool advance(size_t k) override;

 private:
  bool delivered_ = false;  // the first relation's current row had a combination
};

// An update of the first relation's current row.
class execModifCross : public execReadCross {
 public:
  execModifCross(const std::vector<crossLevel>& levels, AttrNameList outputAttributes,
                 AttrNameList hiddenAttributes, std::vector<tie::node*> filters, AttrNameList inputAttributes);

  bool exec() override;
  // One value per input attribute (tieError otherwise, nothing written).
  bool input(const Row& values) override;

 private:
  AttrNameList inputAttributes_;
  Row values_;
};

// An insert into a target relation that is not a level; the levels supply
// the rows the caller reads the values from.
class execInsertCross : public execReadCross {
 public:
  execInsertCross(const std::vector<crossLevel>& levels, AttrNameList outputAttributes,
                  AttrNameList hiddenAttributes, std::vector<tie::node*> filters, curInfo& target);

  bool exec() override;
  bool input(const Row& values) override;
  // Finishes the levels and completes the target's insert.
  void close() override;

 private:
  execInsertSingle target_;
};

// A master/detail read: each master row with the first matching row of every
// detail; master rows without a match in some detail are passed over.
//
// A detail level's first row depends only on the values bound into its
// conditions, and the files do not change during one execution: so each
// detail level remembers, for up to kRememberedDetails sets of bound values,
// whether it had a row and the atoms its cursor then wrote, and a master row
// whose values were seen takes them over instead of opening the level again
// (many master rows share a few details, as streets share their areas).
class ExecReadMajorDetail : public joinExecutor {
 public:
  static constexpr size_t kRememberedDetails = 64;

  using joinExecutor::joinExecutor;

  bool exec() override;
  bool next() override;
  bool input(const Row& values) override;
  void inputArray(const Row& values) override;

 private:
  // What opening a detail level gave for one set of bound values.
  struct Remembered {
    Row bound;
    bool found = false;
    Row written;
  };
  // A detail level's remembered openings and the atoms its cursor writes
  // (those of its own relation among the row and the hidden row).
  struct DetailMemory {
    std::vector<tie::atom*> written;
    std::vector<Remembered> openings;
  };

  // Positions detail level k on its first row, or takes what a remembered
  // opening with the same bound values gave; whether it has a row.
  bool openDetail(size_t k);
  bool openDetails();
  bool findFromMaster();
  bool nextMaster();
  bool settle(bool positioned);

  // By level; the master's entry stays empty.
  std::vector<DetailMemory> memories_;
};

}  // namespace tie_engine

#endif  // AMBREL_QUERY_ENGINE_EXEC_CROSS_H_
