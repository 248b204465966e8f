/*
 * Scans an in-memory relation row by row against a predicate. firstRecord builds and binds that
 * predicate and notes which argument node takes which column. From then on every move ends in
 * skip, which loads a row's values into those nodes and evaluates, until a row matches or the rows
 * end. Values pass between the caller's atoms and the row under position_ through (atom, column)
 * pairs.
 */
#include "storage/cursor_mem1.h"

#include "foundation/site_log.h"
#include "query_core/node_operand.h"
#include "query_core/tie_error.h"
#include "storage/relation_mem1.h"

namespace tie_engine {

curInfoMem1::curInfoMem1(relationMem1& owner, std::string relationName, AttrNameList projection,
                         AttrNameList assignments, const PredicateList& predicates)
    : curInfo(&owner),
      projection_(std::move(projection)),
      assignments_(std::move(assignments)),
      relationName_(std::move(relationName)) {
  for (const tie::node* p : predicates) predicates_.addChild(tie::deepCopyNode(*p));
}

bool curInfoMem1::assignArgument(const attrName& reference, const tie::atom& value) {
  return predicates_.assignArgument(reference, value);
}

cursorMem1::cursorMem1(relationMem1& owner, curInfoMem1& info, Bindings outputs, Bindings inputs)
    : relation_(&owner),
      info_(&info),
      position_(owner.rows().end()),
      outputs_(std::move(outputs)),
      inputs_(std::move(inputs)),
      predicate_(std::make_unique<tie::andNode>()) {
  template_.reserve(owner.attributes().size());
  for (const tie::attrInfo& a : owner.attributes()) template_.push_back(a.value);
}

cursorMem1::~cursorMem1() = default;

void cursorMem1::fetchColumns() {
  if (!isValid()) return;
  for (auto& [atom, column] : outputs_) *atom = (*position_)[column];
}

void cursorMem1::setRecord() {
  if (!isValid()) return;
  for (auto& [atom, column] : inputs_) (*position_)[column] = *atom;
}

void cursorMem1::deleteRecord() {
  if (!isValid()) return;
  // Moves on before erasing, because both the step and the search for the next match need an
  // iterator to a row that still exists.
  RowsMem1::iterator doomed = position_;
  ++position_;
  skip();
  relation_->rows().erase(doomed);
}

void cursorMem1::appendRecord() {
  // Columns without an input atom keep the template's value. The predicate is not consulted, so a
  // row may be appended that this scan would pass over.
  RowMem1 row = template_;
  for (auto& [atom, column] : inputs_) row[column] = *atom;
  relation_->rows().push_back(std::move(row));
}

void cursorMem1::firstRecord(const PredicateList& predicates) {
  tie::base* base = relation_->driver()->base();
  if (base == nullptr) {
    NOLT_THROW(tie::tieError, "cursorMem1::firstRecord relation '%s' has no base to bind to",
               relation_->name().c_str());
  }
  predicate_ = std::make_unique<tie::andNode>();
  // These point into the predicate just replaced, so none may survive it.
  arguments_.clear();
  const tie::andNode& stored = info_->predicates();
  if (predicates.empty() && stored.children().empty()) {
    predicate_->addChild(std::make_unique<tie::trueNode>());
  } else {
    // Copied afresh, since binding and the row values set by satisfies change the nodes; the
    // descriptor's own predicates stay ready for the next firstRecord.
    for (const tie::node* p : stored.children()) predicate_->addChild(tie::deepCopyNode(*p));
    for (const tie::node* p : predicates) predicate_->addChild(tie::deepCopyNode(*p));
  }
  predicate_->bind(*base);
  const AttrInfoList& attributes = relation_->attributes();
  for (std::size_t i = 0; i < attributes.size(); ++i) {
    // Collected only after bind, which may replace nodes. A column used twice, as in a > 2 and a <
    // 9, gives two entries with the same i.
    std::vector<tie::argNode*> found;
    predicate_->collectIfReferenced(attrName(info_->relationName(), attributes[i].name), found);
    for (tie::argNode* argument : found) arguments_.emplace_back(argument, i);
  }
  position_ = relation_->rows().begin();
  skip();
}

bool cursorMem1::isValid() { return position_ != relation_->rows().end(); }

void cursorMem1::nextRecord() {
  if (!isValid()) return;
  ++position_;
  skip();
}

void cursorMem1::lastRecord() {}

RowNumber cursorMem1::recordNumber() const { return 0; }

bool cursorMem1::satisfies(const RowMem1& row) {
  for (auto& [argument, column] : arguments_) argument->setValue(row[column]);
  return predicate_->eval();
}

// Leaves position_ alone when its row already matches, which is why nextRecord and deleteRecord
// step once before calling it.
void cursorMem1::skip() {
  while (isValid() && !satisfies(*position_)) ++position_;
}

}  // namespace tie_engine
