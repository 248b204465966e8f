/*
 * Inserts records through one row buffer that the cursor reads by address. exec sizes the buffer
 * and opens the cursor; input and inputArray then copy values into it and append, and throw if
 * exec has not run.
 */
#include "foundation/site_log.h"
#include "query/engine/exec_single.h"
#include "query_core/tie_error.h"

namespace tie_engine {

bool execInsertSingle::exec() {
  if (cursor_) NOLT_THROW(tie::tieError, "execInsertSingle::exec cannot call exec twice");
  row_.assign(descriptor_->assignedCount(), tie::atom());
  // The cursor gets the addresses of row_'s atoms, so row_ must keep its size from here on; later
  // code overwrites the atoms in place.
  cursor_ = openCursor(*descriptor_, {}, atomAddresses(row_), "execInsertSingle::exec");
  return true;
}

bool execInsertSingle::next() {
  NOLT_THROW(tie::tieError, "execInsertSingle::next  cannot call next when no output is defined by the schema");
}

bool execInsertSingle::input(const Row& values) {
  requireCursor("execInsertSingle::input");
  if (values.size() != row_.size()) {
    NOLT_THROW(tie::tieError, "execInsertSingle::input expects %u values, got %u", static_cast<unsigned>(row_.size()),
               static_cast<unsigned>(values.size()));
  }
  for (size_t i = 0; i < row_.size(); ++i) row_[i] = values[i];
  cursor_->appendRecord();
  return true;
}

void execInsertSingle::inputArray(const Row& values) {
  requireCursor("execInsertSingle::inputArray");
  const size_t n = row_.size();
  // An empty array is accepted even when n is 0; the n == 0 test below then guards the modulo.
  if (values.empty()) return;
  if (n == 0 || values.size() % n != 0) {
    NOLT_THROW(tie::tieError, "execInsertSingle::inputArray expects a multiple of %u values, got %u",
               static_cast<unsigned>(n), static_cast<unsigned>(values.size()));
  }
  // With n = 3, six values append two records, from offsets 0 and 3. Seven values throw above,
  // before anything is appended.
  for (size_t first = 0; first < values.size(); first += n) {
    for (size_t i = 0; i < n; ++i) row_[i] = values[first + i];
    cursor_->appendRecord();
  }
}

const Row& execInsertSingle::output() {
  NOLT_THROW(tie::tieError, "execInsertSingle::output  cannot call output() when no output is defined by the schema");
}

void execInsertSingle::close() {
  if (cursor_) cursor_->lastRecord();
}

void execInsertSingle::requireCursor(const char* where) const {
  if (!cursor_) NOLT_THROW(tie::tieError, "%s cannot be called before exec", where);
}

}  // namespace tie_engine
