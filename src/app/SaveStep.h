// Saving at exit, step by step: a step that fails does not keep the later
// ones from saving what they hold.
#ifndef AMBREL_APP_SAVE_STEP_H_
#define AMBREL_APP_SAVE_STEP_H_

#include <functional>

namespace korvane {

// Runs `step`. An exception leaving it is logged as one catch-site "ERR"
// line with its text (the savers' texts name the file and the reason) and
// answered with false; true when the step ended normally.
bool runSaveStep(const std::function<void()>& step) noexcept;

}  // namespace korvane

#endif  // AMBREL_APP_SAVE_STEP_H_
