// The map canvas: the renderer draws each frame into 32-bit pixels
// (0x00RRGGBB, flag bits above), which `end` turns into the 16-bit surface
// a sprite copies (ASprite::copyFrom). The pixels and the surface are kept
// across frames of one size.
#ifndef AMBREL_APP_CANVAS_GAPI_H_
#define AMBREL_APP_CANVAS_GAPI_H_

#include <climits>
#include <cstdint>
#include <memory>

#include "platform_gui/surface.h"
#include "render/canvas.h"

namespace canvas {

class CanvasGapi : public ptolemaios::Canvas {
 public:
  CanvasGapi();
  ~CanvasGapi() override;

  // The width is made even (away from zero) first. A frame of that size
  // keeps its pixels and surface; any other size gets a new surface and
  // new, uninitialised pixels (none when a size is 0 or less).
  void begin(std::int32_t width, std::int32_t height) override;
  // Converts every pixel into the surface (RGB565 or RGB555 by the
  // surface's format), dropping the flag bits.
  void end() override;

  const platform::Surface& surface() const { return *surface_; }

 private:
  std::unique_ptr<platform::Surface> surface_ = std::make_unique<platform::Surface>(0, 0);
  std::unique_ptr<std::uint32_t[]> ownedPixels_;
  // The surface's pitches in pixels; INT_MIN before the first begin.
  std::int32_t xPitch_ = INT_MIN;
  std::int32_t yPitch_ = INT_MIN;
  platform::SurfaceBuffer buffer_;
};

}  // namespace canvas

#endif  // AMBREL_APP_CANVAS_GAPI_H_
