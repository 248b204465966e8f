// The descriptor and the cursor of the in-memory relations.
#ifndef AMBREL_STORAGE_CURSOR_MEM1_H_
#define AMBREL_STORAGE_CURSOR_MEM1_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "query_core/attr_name.h"
#include "query_core/node_bool.h"
#include "query_core/storage_engine.h"
#include "storage/relation_mem1.h"

namespace tie {
class argNode;
}

namespace tie_engine {

// Kind 234234. Holds what a query asked of a memory relation: the projected
// and assigned name pairs and deep copies of its predicates.
class curInfoMem1 : public curInfo {
 public:
  curInfoMem1(relationMem1& owner, std::string relationName, AttrNameList projection, AttrNameList assignments,
              const PredicateList& predicates);

  std::int32_t kind() const override { return kCurInfoMem1; }
  std::size_t assignedCount() const override { return assignments_.size(); }
  std::size_t projectionCount() const override { return projection_.size(); }
  const std::string& relationName() const override { return relationName_; }
  // Offers the value to every stored predicate; true when any took it.
  bool assignArgument(const attrName& reference, const tie::atom& value) override;

  const AttrNameList& projection() const { return projection_; }
  const AttrNameList& assignments() const { return assignments_; }
  const tie::andNode& predicates() const { return predicates_; }

 private:
  AttrNameList projection_;
  AttrNameList assignments_;
  tie::andNode predicates_;
  std::string relationName_;
};

// A scan of a memory relation that may also change, delete and append rows.
// Made at the end of the rows (isValid false) until firstRecord. Operations
// that need a current row do nothing at the end.
class cursorMem1 : public cursor {
 public:
  // (atom, column) pairs binding the caller's atoms to the relation's columns.
  using Bindings = std::vector<std::pair<tie::atom*, std::size_t>>;

  cursorMem1(relationMem1& owner, curInfoMem1& info, Bindings outputs, Bindings inputs);
  ~cursorMem1() override;

  tie_engine::relation* relation() const override { return relation_; }
  // Each output atom takes the current row's value at its column.
  void fetchColumns() override;
  // The current row's values at the input columns take the input atoms'
  // values; the cursor stays on the row.
  void setRecord() override;
  // Moves to the next satisfying row, then removes the row it stood on.
  void deleteRecord() override;
  // Appends a copy of the template row (the attributes' defaults) with the
  // input atoms' values; the cursor does not move.
  void appendRecord() override;
  // Rebuilds the predicate from the descriptor's and these (the constant true
  // predicate when both are empty), binds it to the driver's base and stands
  // on the first satisfying row. Throws tieError when the driver is in no base.
  void firstRecord(const PredicateList& predicates) override;
  bool isValid() override;
  void nextRecord() override;
  // Nothing.
  void lastRecord() override;
  // Always 0: memory rows have no numbers.
  RowNumber recordNumber() const override;

 private:
  bool satisfies(const RowMem1& row);
  void skip();

  relationMem1* relation_;
  curInfoMem1* info_;
  RowMem1 template_;
  RowsMem1::iterator position_;
  Bindings outputs_;
  Bindings inputs_;
  std::unique_ptr<tie::andNode> predicate_;
  std::vector<std::pair<tie::argNode*, std::size_t>> arguments_;
};

}  // namespace tie_engine

#endif  // AMBREL_STORAGE_CURSOR_MEM1_H_
