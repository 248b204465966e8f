// The owner for a dialog that an operation without a window opens: the
// active window (the screen the driver works in), else the main window, so
// that the dialog shows above that screen.
#ifndef AMBREL_SCREENS_ACTIVE_OWNER_H_
#define AMBREL_SCREENS_ACTIVE_OWNER_H_

#include "app/ResourceContainer.h"
#include "platform/window.h"

namespace korvane {

inline platform::WindowHandle activeOwner(const ResourceContainer& context) {
  const platform::WindowHandle active = platform::getActiveWindow();
  return active != platform::WindowHandle{} ? active : context.mainWindow();
}

}  // namespace korvane

#endif  // AMBREL_SCREENS_ACTIVE_OWNER_H_
