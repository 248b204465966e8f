#include "foundation/site_log.h"
#include "query/core/tie_error.h"
#include "query/engine/exec_cross.h"

namespace tie_engine {

bool ExecReadMajorDetail::exec() {
  openLevels("ExecReadMajorDetail::exec cannot call exec twice", {});
  if (levels_.empty()) return settle(false);
  // The master's bindings are not applied: it has no level before it.
  first(levels_[0]);
  if (!stepped(levels_[0])) return settle(false);
  return settle(findFromMaster());
}

bool ExecReadMajorDetail::next() {
  if (!onRow_) return false;
  return settle(nextMaster());
}

bool ExecReadMajorDetail::input(const Row&) {
  NOLT_THROW(tie::tieError, "ExecReadMajorDetail::input cannot call input in non-modifying query");
}

void ExecReadMajorDetail::inputArray(const Row&) {
  NOLT_THROW(tie::tieError, "ExecReadMajorDetail::inputArray cannot call input in cross operations");
}

bool ExecReadMajorDetail::openDetails() {
  for (size_t k = 1; k < levels_.size(); ++k) {
    applyBindings(levels_[k]);
    first(levels_[k]);
    if (!stepped(levels_[k])) return false;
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

bool ExecReadMajorDetail::settle(bool positioned) {
  while (positioned && !filtersHold()) positioned = nextMaster();
  onRow_ = positioned;
  return positioned;
}

}  // namespace tie_engine
