/*
 * Ends a screen from one of its pages, whose parent is the host dialog.
 */
#include "app/ScreenEvents.h"

#include "platform_gui/dialogs.h"

namespace korvane {

void endScreenOfPage(platform::WindowHandle pageWindow, intptr_t result) {
  platform::endDialog(platform::getParent(pageWindow), result);
}

}  // namespace korvane
