// The frame mode of "map-render": a whole map frame drawn by the frame core
// over an atlas and a style document.
#ifndef AMBREL_TOOLS_AMBREL_DEV_MAP_FRAME_H_
#define AMBREL_TOOLS_AMBREL_DEV_MAP_FRAME_H_

#include "command.h"

namespace ambrel_dev {

// Usage lines of the frame mode.
extern const char kMapFrameUsage[];

// Runs the frame mode on the words after "map-render"; the exit code (2 for
// bad options, after printing the usage).
int runMapFrame(const Arguments& arguments);

}  // namespace ambrel_dev

#endif  // AMBREL_TOOLS_AMBREL_DEV_MAP_FRAME_H_
