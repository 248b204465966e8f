/*
 * Refuses exec, next, input, inputArray and output with a tieError naming the call, so a query
 * used before its initialisation fails with a clear message, while close does nothing and may
 * still be called.
 */
#include "foundation/site_log.h"
#include "query/engine/executor.h"
#include "query_core/tie_error.h"

namespace tie_engine {

bool execNull::exec() { NOLT_THROW(tie::tieError, "execNull::exec cannot call exec before query initialisation"); }

bool execNull::next() { NOLT_THROW(tie::tieError, "execNull::next cannot call fetch before query initialisation"); }

bool execNull::input(const Row&) {
  NOLT_THROW(tie::tieError, "execNull::input cannot call input before query initialisation");
}

void execNull::inputArray(const Row&) {
  NOLT_THROW(tie::tieError, "execNull::inputArray cannot call inputArray before query initialisation");
}

const Row& execNull::output() {
  NOLT_THROW(tie::tieError, "execNull::output cannot call output before query initialisation");
}

}  // namespace tie_engine
