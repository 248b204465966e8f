// The hardware-key thread: seven named events, "KBD_FUNC_APP1" to
// "KBD_FUNC_APP7", turned into key-up messages for the main window. The
// first event is the down-arrow key, the fourth the up-arrow key and the
// seventh Enter; the others are taken and ignored.
//
// Each event is a FIFO of that name in the runtime folder
// (platform/file_io.h), private to this user (0600); writing any bytes to it
// signals the event once, however many bytes arrive before the thread wakes.
#ifndef AMBREL_APP_HARDWARE_KEYS_H_
#define AMBREL_APP_HARDWARE_KEYS_H_

#include "platform/window.h"

namespace korvane {

// Makes the events (a FIFO already there is reused when it is this user's)
// and starts the thread, which lives until the process ends. A name taken
// by anything else is left alone with a WRN line; that event stays unused.
void startHardwareKeyThread(platform::WindowHandle mainWindow);

}  // namespace korvane

#endif  // AMBREL_APP_HARDWARE_KEYS_H_
