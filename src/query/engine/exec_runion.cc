/*
 * Delivers the rows of several single-relation reads one after another. current_ is the member
 * being read; exec and next use openFromCurrent, which passes over members without rows and leaves
 * current_ equal to members_.size() when none is left. From then on next gives false and output
 * throws.
 */
#include "query/engine/exec_runion.h"

#include "foundation/site_log.h"
#include "query_core/tie_error.h"

namespace tie_engine {

bool execReadUnion::exec() {
  if (!members_.empty()) return members_.front()->exec();  // the first member refuses
  for (curInfo* d : descriptors_) members_.push_back(std::make_unique<execReadSingle>(*d));
  current_ = 0;
  return openFromCurrent();
}

bool execReadUnion::openFromCurrent() {
  for (; current_ < members_.size(); ++current_) {
    if (members_[current_]->exec()) return true;
  }
  return false;
}

bool execReadUnion::next() {
  if (current_ >= members_.size()) return false;
  if (members_[current_]->next()) return true;
  // With members of 2, 0 and 1 rows, the third row comes from index 2: index 1 is opened, found
  // empty and passed.
  ++current_;
  return openFromCurrent();
}

bool execReadUnion::input(const Row&) {
  NOLT_THROW(tie::tieError, "execReadUnion::input cannot call input in a union read");
}

void execReadUnion::inputArray(const Row&) {
  NOLT_THROW(tie::tieError, "execReadUnion::inputArray  cannot call when no output is defined");
}

const Row& execReadUnion::output() {
  if (current_ >= members_.size()) {
    NOLT_THROW(tie::tieError, "execReadUnion::output cannot be called when no row is current");
  }
  return members_[current_]->output();
}

void execReadUnion::close() {
  for (auto& m : members_) m->close();
}

}  // namespace tie_engine
