/*
 * Runs one save step behind two catch clauses, since an exception leaving a noexcept function
 * would end the program.
 */
#include "app/SaveStep.h"

#include <exception>

#include "foundation/site_log.h"

namespace korvane {

bool runSaveStep(const std::function<void()>& step) noexcept {
  try {
    step();
    return true;
  } catch (const std::exception& e) {
    NOLT_LOG_CAUGHT("std::exception& e", e.what());
  } catch (...) {
    NOLT_LOG_CAUGHT("...", "N/A");
  }
  return false;
}

}  // namespace korvane
