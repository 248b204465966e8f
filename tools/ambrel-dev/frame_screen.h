// The screen a frame of the map tools is drawn for: the program's work area
// of the frame's size, judged large or not as the program judges its own.
// map-render and map-view both take it, so that one frame size picks one
// image set and the two tools draw one picture.
#ifndef AMBREL_TOOLS_AMBREL_DEV_FRAME_SCREEN_H_
#define AMBREL_TOOLS_AMBREL_DEV_FRAME_SCREEN_H_

#include <cstdint>

namespace ambrel_dev {

// Makes the frame the screen; answers the renderer setup's image set for
// it (mapview::screenImageSet).
std::int32_t takeFrameAsScreen(std::int32_t width, std::int32_t height);

}  // namespace ambrel_dev

#endif  // AMBREL_TOOLS_AMBREL_DEV_FRAME_SCREEN_H_
