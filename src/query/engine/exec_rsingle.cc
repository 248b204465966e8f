/*
 * Reads one relation through one cursor. openForReading sizes the row buffer, creates the cursor
 * over it and goes to the first row; next steps, and output decodes on demand. The update form
 * reuses openForReading with input atoms, and the delete form replaces next. close finishes the
 * cursor but keeps it; the destructor gives it back.
 */
#include "foundation/site_log.h"
#include "query/engine/exec_single.h"
#include "query_core/tie_error.h"

namespace tie_engine {

bool execReadSingle::exec() { return openForReading({}); }

bool execReadSingle::openForReading(const AtomList& inputs) {
  if (cursor_) NOLT_THROW(tie::tieError, "execReadSingle::exec cannot call exec twice");
  row_.assign(descriptor_->projectionCount(), tie::atom());
  cursor_ = openCursor(*descriptor_, atomAddresses(row_), inputs, "execReadSingle::exec");
  cursor_->firstRecord({});
  return cursor_->isValid();
}

bool execReadSingle::next() {
  if (!cursor_) NOLT_THROW(tie::tieError, "execReadSingle::next cannot call next before exec");
  cursor_->nextRecord();
  return cursor_->isValid();
}

bool execReadSingle::input(const Row&) {
  NOLT_THROW(tie::tieError, "execReadSingle::input cannot call input in non-modifying query");
}

void execReadSingle::inputArray(const Row&) {
  NOLT_THROW(tie::tieError, "execReadSingle::inputArray cannot call input in non-modifying query");
}

const Row& execReadSingle::output() {
  requireRow("execReadSingle::output");
  cursor_->fetchColumns();
  return row_;
}

bool execReadSingle::restart(bool& positioned) {
  // On false, positioned is left untouched. A restarted cursor goes on decoding into the same
  // row_, which is why the buffer is not sized again.
  if (!cursor_ || !descriptor_->relation()->restartsCursor(*cursor_)) return false;
  cursor_->lastRecord();
  cursor_->firstRecord({});
  positioned = cursor_->isValid();
  return true;
}

void execReadSingle::close() {
  if (cursor_) cursor_->lastRecord();
}

void execReadSingle::requireRow(const char* where) const {
  if (!cursor_ || !cursor_->isValid()) NOLT_THROW(tie::tieError, "%s cannot be called when no row is current", where);
}

bool execDeleteSingle::next() {
  requireRow("execDeleteSingle::next");
  // deleteRecord already moves to the following row, so no nextRecord follows. Once the rows have
  // run out, requireRow throws instead of a false result.
  cursor_->deleteRecord();
  return cursor_->isValid();
}

}  // namespace tie_engine
