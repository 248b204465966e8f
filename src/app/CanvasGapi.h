// The map canvas: the renderer draws each frame into 32-bit pixels
// (0x00RRGGBB, flag bits above), which the map sprite takes as 16-bit words
// straight from them (ASprite::copyFrom through `convertInto`), so that the
// frame is not converted into a picture of the canvas's own and copied
// again. The pixels are kept across frames of one size.
#ifndef AMBREL_APP_CANVAS_GAPI_H_
#define AMBREL_APP_CANVAS_GAPI_H_

#include <cstdint>
#include <memory>

#include "render/canvas.h"

namespace platform {
class Surface;
}

namespace canvas {

class CanvasGapi : public ptolemaios::Canvas {
 public:
  CanvasGapi();
  ~CanvasGapi() override;

  // The width is made even (away from zero) first. A frame of that size
  // keeps its pixels; any other size gets new, uninitialised pixels (none
  // when a size is 0 or less).
  void begin(std::int32_t width, std::int32_t height) override;
  // The frame is finished: its pixels stay as drawn until the next begin.
  void end() override {}

  // Converts the frame into the top-left part of `target` that both cover
  // (RGB565 or RGB555 by the target's format), dropping the flag bits; the
  // rest of `target` stays as it is.
  void convertInto(platform::Surface& target) const;

 private:
  std::unique_ptr<std::uint32_t[]> ownedPixels_;
};

}  // namespace canvas

#endif  // AMBREL_APP_CANVAS_GAPI_H_
