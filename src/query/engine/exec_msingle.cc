/*
 * Updates the current row of a read over one relation. exec sizes values_ and gives their
 * addresses to the cursor as inputs, next to the output row. input then checks that a row is
 * current, checks the count, copies the values and calls setRecord, in that order, so a refused
 * call changes nothing.
 */
#include "foundation/site_log.h"
#include "query/engine/exec_single.h"
#include "query_core/tie_error.h"

namespace tie_engine {

bool execModifSingle::exec() {
  // Sized before the cursor takes the atoms' addresses, and never again.
  if (!cursor_) values_.assign(descriptor_->assignedCount(), tie::atom());
  return openForReading(atomAddresses(values_));
}

bool execModifSingle::input(const Row& values) {
  requireRow("execModifSingle::input");
  checkValueCount(values.size(), "execModifSingle::input");
  takeValues(values, 0);
  cursor_->setRecord();
  return true;
}

void execModifSingle::inputArray(const Row&) {
  NOLT_THROW(tie::tieError, "execModifSingle::inputArray cannot call inputArray when the schema defines outputs");
}

// The caller guarantees first + values_.size() atoms in source: with 2 inputs and first = 2,
// source[2] and source[3] are taken.
void execModifSingle::takeValues(const Row& source, size_t first) {
  for (size_t i = 0; i < values_.size(); ++i) values_[i] = source[first + i];
}

void execModifSingle::checkValueCount(size_t count, const char* where) const {
  if (count != values_.size()) {
    NOLT_THROW(tie::tieError, "%s expects %u values, got %u", where, static_cast<unsigned>(values_.size()),
               static_cast<unsigned>(count));
  }
}

}  // namespace tie_engine
