/*
 * Deletes every row the descriptor's cursor delivers, all within exec. No rows are output and no
 * values taken, so next, input, inputArray and output only throw.
 */
#include "foundation/site_log.h"
#include "query/engine/exec_single.h"
#include "query_core/tie_error.h"

namespace tie_engine {

bool execDeleteNFSingle::exec() {
  if (cursor_) NOLT_THROW(tie::tieError, "execDeleteNFSingle::exec cannot call exec twice");
  cursor_ = openCursor(*descriptor_, {}, {}, "execDeleteNFSingle::exec");
  cursor_->firstRecord({});
  // The loop makes no move of its own: it relies on deleteRecord to bring the cursor to the
  // following row or make it invalid.
  while (cursor_->isValid()) {
    cursor_->fetchColumns();
    cursor_->deleteRecord();
  }
  return false;
}

bool execDeleteNFSingle::next() {
  NOLT_THROW(tie::tieError, "execDeleteNFSingle::next cannot call next() when no outputs are defined in schema");
}

bool execDeleteNFSingle::input(const Row&) {
  NOLT_THROW(tie::tieError, "execDeleteNFSingle::input cannot call input when deleting");
}

void execDeleteNFSingle::inputArray(const Row&) {
  NOLT_THROW(tie::tieError, "execDeleteNFSingle::inputArray cannot call input when deleting");
}

const Row& execDeleteNFSingle::output() {
  NOLT_THROW(tie::tieError, "execDeleteNFSingle::output cannot call output() when no outputs are defined in schema");
}

// cursor_ stays set after close, so a later exec still throws.
void execDeleteNFSingle::close() {
  if (cursor_) cursor_->lastRecord();
}

}  // namespace tie_engine
