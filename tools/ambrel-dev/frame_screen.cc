/*
 * Stores the frame's size and the large-screen test first, since the image set answered last
 * depends on them.
 */
#include "frame_screen.h"

#include "app/ScreenMetrics.h"
#include "mapview/map_view.h"

namespace ambrel_dev {

std::int32_t takeFrameAsScreen(std::int32_t width, std::int32_t height) {
  korvane::setWorkAreaSize(width, height);
  mapview::setLargeScreenTest(korvane::isLargeScreen);
  return mapview::screenImageSet();
}

}  // namespace ambrel_dev
