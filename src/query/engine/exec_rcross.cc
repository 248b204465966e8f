/*
 * Runs a query over several relations as nested loops, one level per relation, level 0 outermost.
 * exec opens the cursors and finds the first combination with openFrom; next moves the innermost
 * level with advance, which falls back to outer levels as inner ones run out. settle passes over
 * combinations that fail the filters and records in onRow_ whether one is current. Cursors decode
 * into row_ and hidden_, and applyBindings copies those values into the conditions of the level
 * about to open. The delete form changes only how level 0 is left.
 */
#include "foundation/site_log.h"
#include "query/engine/exec_cross.h"
#include "query_core/node_operand.h"
#include "query_core/tie_error.h"

namespace tie_engine {
namespace {

// Appends a binding (atom, node) for every argument node of `trees` that
// references attribute i of `attributes`, skipping attributes of `ownRelation`
// and unqualified ones (parameters keep their bound values).
void collectBindings(const std::vector<std::unique_ptr<tie::node>>& trees, const AttrNameList& attributes,
                     const AtomList& atoms, const std::string* ownRelation,
                     std::vector<std::pair<tie::atom*, tie::argNode*>>& bindings) {
  for (size_t i = 0; i < attributes.size(); ++i) {
    const attrName& a = attributes[i];
    if (a.relation.empty() || (ownRelation != nullptr && a.relation == *ownRelation)) continue;
    std::vector<tie::argNode*> found;
    for (const auto& tree : trees) tree->collectIfReferenced(a, found);
    for (tie::argNode* n : found) bindings.emplace_back(atoms[i], n);
  }
}

}  // namespace

joinExecutor::joinExecutor(const std::vector<crossLevel>& levels, AttrNameList outputAttributes,
                           AttrNameList hiddenAttributes, std::vector<tie::node*> filters)
    : outputAttributes_(std::move(outputAttributes)), hiddenAttributes_(std::move(hiddenAttributes)),
      filterSources_(std::move(filters)) {
  levels_.reserve(levels.size());
  for (const crossLevel& l : levels) levels_.push_back(level{l.descriptor, l.conditions, nullptr, {}, {}, {}});
}

joinExecutor::~joinExecutor() {
  for (level& l : levels_) {
    if (l.cursor_) l.cursor_->relation()->releaseCursor(std::move(l.cursor_));
  }
}

void joinExecutor::openLevels(const char* twice, const AtomList& firstInputs) {
  for (const level& l : levels_) {
    if (l.cursor_) NOLT_THROW(tie::tieError, "%s", twice);
  }
  // Sized once: the cursors keep the atoms' addresses.
  row_.assign(outputAttributes_.size(), tie::atom());
  hidden_.assign(hiddenAttributes_.size(), tie::atom());
  // The lists all and attributes run in parallel, outputs first and hidden columns after them:
  // with 3 outputs and 2 hidden columns, index 3 is the first hidden one in both. collectBindings
  // pairs them by that index.
  AtomList all = atomAddresses(row_);
  for (tie::atom& a : hidden_) all.push_back(&a);
  AttrNameList attributes = outputAttributes_;
  attributes.insert(attributes.end(), hiddenAttributes_.begin(), hiddenAttributes_.end());

  for (size_t k = 0; k < levels_.size(); ++k) {
    level& l = levels_[k];
    l.cursor_ = openCursor(*l.descriptor, all, k == 0 ? firstInputs : AtomList(), twice);
    const std::string& own = l.descriptor->relationName();
    // Copied because the bindings write join values into these trees during the walk; the trees
    // passed in stay unchanged and can serve another executor.
    for (tie::node* condition : l.conditions) l.boundConditions.push_back(tie::deepCopyNode(*condition));
    for (const auto& c : l.boundConditions) l.extra.push_back(c.get());
    collectBindings(l.boundConditions, attributes, all, &own, l.bindings);
  }
  for (tie::node* filter : filterSources_) filters_.push_back(tie::deepCopyNode(*filter));
  collectBindings(filters_, attributes, all, nullptr, filterBindings_);
}

// Must run after the outer levels have fetched their columns and before first, which hands the
// conditions to the cursor.
void joinExecutor::applyBindings(level& l) {
  for (auto& [value, argument] : l.bindings) argument->setValue(*value);
}

void joinExecutor::first(level& l) { l.cursor_->firstRecord(l.extra); }

bool joinExecutor::stepped(level& l) {
  if (!l.cursor_->isValid()) return false;
  l.cursor_->fetchColumns();
  return true;
}

bool joinExecutor::filtersHold() {
  for (auto& [value, argument] : filterBindings_) argument->setValue(*value);
  for (const auto& filter : filters_) {
    if (!static_cast<tie::predicate&>(*filter).eval()) return false;
  }
  return true;
}

const Row& joinExecutor::output() {
  if (!onRow_) NOLT_THROW(tie::tieError, "joinExecutor::output cannot be called when no row is current");
  return row_;
}

void joinExecutor::close() {
  for (level& l : levels_) {
    if (l.cursor_) l.cursor_->lastRecord();
  }
}

bool execReadCross::exec() {
  openLevels("execReadCross::exec cannot call exec twice", {});
  return settle(!levels_.empty() && openFrom(0));
}

bool execReadCross::next() {
  if (!onRow_) return false;
  // onRow_ is true only when there is at least one level, so the subtraction cannot wrap.
  return settle(advance(levels_.size() - 1));
}

bool execReadCross::input(const Row&) {
  NOLT_THROW(tie::tieError, "execReadCross::input cannot call input in non-modifying query");
}

void execReadCross::inputArray(const Row&) {
  NOLT_THROW(tie::tieError, "execReadCross::inputArray cannot call input in cross operations");
}

// Finds the first combination of level k and those further in while the outer levels keep their
// rows. A row of level k without a partner further in is stepped over.
bool execReadCross::openFrom(size_t k) {
  level& l = levels_[k];
  applyBindings(l);
  first(l);
  while (stepped(l)) {
    if (k + 1 == levels_.size() || openFrom(k + 1)) return true;
    l.cursor_->nextRecord();
  }
  return false;
}

bool execReadCross::advance(size_t k) {
  level& l = levels_[k];
  l.cursor_->nextRecord();
  if (stepped(l)) return true;
  if (k == 0) return false;
  while (true) {
    // Example with two levels: outer rows A, B and C have 2, 0 and 1 inner rows. After A's second
    // one the outer level moves to B, openFrom(1) fails, the outer level moves to C, and C's inner
    // row is found.
    if (!advance(k - 1)) return false;
    if (openFrom(k)) return true;
  }
}

bool execReadCross::settle(bool positioned) {
  while (positioned && !filtersHold()) positioned = advance(levels_.size() - 1);
  onRow_ = positioned;
  return positioned;
}

bool execDeleteCross::exec() {
  delivered_ = execReadCross::exec();
  return delivered_;
}

bool execDeleteCross::next() {
  bool positioned = execReadCross::next();
  // Set after the walk, so during execReadCross::next the flag still speaks of the row being left.
  // If A had one delivered combination and its remaining ones fail the filters, A is still deleted
  // when level 0 moves on.
  if (positioned) delivered_ = true;
  return positioned;
}

bool execDeleteCross::advance(size_t k) {
  if (k != 0) return execReadCross::advance(k);
  // The first relation's row goes only when one of its combinations was
  // delivered; a row without one is passed over.
  level& l = levels_[0];
  // deleteRecord itself leaves the cursor on the following row; a nextRecord after it would skip
  // one.
  if (delivered_) {
    l.cursor_->deleteRecord();
  } else {
    l.cursor_->nextRecord();
  }
  delivered_ = false;
  return stepped(l);
}

}  // namespace tie_engine
