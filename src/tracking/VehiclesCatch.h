// The catch clauses of the vehicles code: a standard exception (which
// includes nolt::exception) is logged with its text, any other with "N/A",
// each at the source line of the clause, and then `onFailure` runs.
//   try { ... } VEHICLES_CATCH_LOGGED(return false)
#ifndef AMBREL_TRACKING_VEHICLES_CATCH_H_
#define AMBREL_TRACKING_VEHICLES_CATCH_H_

#include <exception>

#include "foundation/site_log.h"

#define VEHICLES_CATCH_LOGGED(onFailure)     \
  catch (const std::exception& e) {          \
    NOLT_LOG_CAUGHT("", e.what());           \
    onFailure;                               \
  }                                          \
  catch (...) {                              \
    NOLT_LOG_CAUGHT("unhandled", "N/A");     \
    onFailure;                               \
  }

#endif  // AMBREL_TRACKING_VEHICLES_CATCH_H_
