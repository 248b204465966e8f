/*
 * Reads each master row joined with one row per detail level, passing over master rows that lack a
 * detail. exec opens the levels and looks for the first match, next moves only the master, and
 * both end in settle, which applies the joined-row filters. A detail's atoms reach row_ and
 * hidden_ either through its cursor or copied back from a remembered opening, so filters and
 * output read the same places in both cases.
 */
#include <string>
#include <utility>
#include <vector>

#include "foundation/site_log.h"
#include "query/engine/exec_cross.h"
#include "query_core/tie_error.h"

namespace tie_engine {

namespace {

// Equal values of one type: a bound value that binds as the remembered one.
bool sameValues(const Row& a, const std::vector<std::pair<tie::atom*, tie::argNode*>>& bindings) {
  // The remembered values were stored in the order of these same bindings, so index i is the same
  // binding on both sides.
  for (size_t i = 0; i < bindings.size(); ++i) {
    const tie::atom& value = *bindings[i].first;
    if (a[i].type != value.type || !a[i].equals(value)) return false;
  }
  return true;
}

}  // namespace

bool ExecReadMajorDetail::exec() {
  openLevels("ExecReadMajorDetail::exec cannot call exec twice", {});
  if (levels_.empty()) return settle(false);
  memories_.assign(levels_.size(), DetailMemory());
  AttrNameList attributes = outputAttributes_;
  attributes.insert(attributes.end(), hiddenAttributes_.begin(), hiddenAttributes_.end());
  for (size_t k = 1; k < levels_.size(); ++k) {
    const std::string& own = levels_[k].descriptor->relationName();
    // The index runs through row_ first and then hidden_: with 3 output attributes, index 4 is
    // hidden_[1]. The stored pointers hold only while neither row is resized.
    for (size_t i = 0; i < attributes.size(); ++i) {
      if (attributes[i].relation != own) continue;
      memories_[k].written.push_back(i < row_.size() ? &row_[i] : &hidden_[i - row_.size()]);
    }
  }
  // The master's bindings are not applied: it has no level before it.
  first(levels_[0]);
  if (!stepped(levels_[0])) return settle(false);
  return settle(findFromMaster());
}

bool ExecReadMajorDetail::next() {
  // onRow_ is false before exec and after the last row, so levels_[0] is not touched then.
  if (!onRow_) return false;
  return settle(nextMaster());
}

bool ExecReadMajorDetail::input(const Row&) {
  NOLT_THROW(tie::tieError, "ExecReadMajorDetail::input cannot call input in non-modifying query");
}

void ExecReadMajorDetail::inputArray(const Row&) {
  NOLT_THROW(tie::tieError, "ExecReadMajorDetail::inputArray cannot call input in cross operations");
}

bool ExecReadMajorDetail::openDetail(size_t k) {
  level& l = levels_[k];
  DetailMemory& memory = memories_[k];
  for (const Remembered& remembered : memory.openings) {
    if (!sameValues(remembered.bound, l.bindings)) continue;
    // A remembered miss also saves the opening, and leaves the atoms as they are.
    if (!remembered.found) return false;
    for (size_t i = 0; i < memory.written.size(); ++i) *memory.written[i] = remembered.written[i];
    return true;
  }
  applyBindings(l);
  first(l);
  const bool found = stepped(l);
  // Once the memory is full nothing is evicted: a new set of values opens the level every time.
  if (memory.openings.size() < kRememberedDetails) {
    Remembered remembered;
    for (const auto& binding : l.bindings) remembered.bound.push_back(*binding.first);
    remembered.found = found;
    if (found) {
      for (const tie::atom* atom : memory.written) remembered.written.push_back(*atom);
    }
    memory.openings.push_back(std::move(remembered));
  }
  return found;
}

bool ExecReadMajorDetail::openDetails() {
  for (size_t k = 1; k < levels_.size(); ++k) {
    if (!openDetail(k)) return false;
  }
  return true;
}

bool ExecReadMajorDetail::findFromMaster() {
  if (openDetails()) return true;
  level& master = levels_[0];
  if (!master.cursor_->isValid()) return false;
  while (true) {
    master.cursor_->nextRecord();
    if (!stepped(master)) return false;
    if (openDetails()) return true;
  }
}

bool ExecReadMajorDetail::nextMaster() {
  levels_[0].cursor_->nextRecord();
  if (!stepped(levels_[0])) return false;
  return findFromMaster();
}

// A refused combination moves on to the next master row; a second row of a detail is not tried.
bool ExecReadMajorDetail::settle(bool positioned) {
  while (positioned && !filtersHold()) positioned = nextMaster();
  onRow_ = positioned;
  return positioned;
}

}  // namespace tie_engine
