/*
 * Updates the rows from the cursor's current position onwards: input gives one set of values to
 * all of them, inputArray a separate set to each.
 */
#include "foundation/site_log.h"
#include "query/engine/exec_single.h"
#include "query_core/tie_error.h"

namespace tie_engine {

bool execModifNFSingle::next() {
  NOLT_THROW(tie::tieError, "execModifNFSingle::next  cannot call next when no output is defined by the schema");
}

bool execModifNFSingle::input(const Row& values) {
  if (!cursor_) NOLT_THROW(tie::tieError, "execModifNFSingle::input cannot call input before exec");
  checkValueCount(values.size(), "execModifNFSingle::input");
  takeValues(values, 0);
  // The values are taken once and written to each remaining row, so the cursor ends past the last
  // one and a second input changes nothing.
  while (cursor_->isValid()) {
    cursor_->setRecord();
    cursor_->nextRecord();
  }
  return false;
}

void execModifNFSingle::inputArray(const Row& values) {
  if (!cursor_) NOLT_THROW(tie::tieError, "execModifNFSingle::inputArray cannot call inputArray before exec");
  const size_t n = values_.size();
  if (values.empty()) return;
  if (n == 0 || values.size() % n != 0) {
    NOLT_THROW(tie::tieError, "execModifNFSingle::inputArray expects a multiple of %u values, got %u",
               static_cast<unsigned>(n), static_cast<unsigned>(values.size()));
  }
  for (size_t first = 0; first < values.size(); first += n) {
    // Rows are checked one set at a time, so earlier sets are already written when this throws.
    // With n = 2, six values and two rows, it fails at first = 4 and reports set 2, counted from
    // 0. Surplus rows stay unchanged.
    if (!cursor_->isValid()) {
      NOLT_THROW(tie::tieError, "execModifNFSingle::inputArray has no row left for value set %u",
                 static_cast<unsigned>(first / n));
    }
    takeValues(values, first);
    cursor_->setRecord();
    cursor_->nextRecord();
  }
}

const Row& execModifNFSingle::output() {
  NOLT_THROW(tie::tieError,
             "execModifNFSingle::output  cannot call output() when no output is defined by the schema");
}

}  // namespace tie_engine
