// A sprite: an off-screen picture with a position, a z order, an opacity and
// a rotation, composed by the drawing layer (app/Aurora.h) into its back
// buffer. A sprite that takes pointer events either sends them to a window
// as commands (window mode) or calls an event object (callback mode).
//
// Pointer kinds: 0 down, 1 up, 2 cancel, 3 move. Colours are 0x00RRGGBB;
// magenta 0xFF00FF is transparent.
#ifndef AMBREL_APP_A_SPRITE_H_
#define AMBREL_APP_A_SPRITE_H_

#include <cstdint>
#include <string_view>

#include "platform/window.h"

namespace canvas {
class CanvasGapi;
}
namespace platform {
class SkinLibrary;
}

namespace korvane {

constexpr int kPointerDown = 0;
constexpr int kPointerUp = 1;
constexpr int kPointerCancel = 2;
constexpr int kPointerMove = 3;

// Anchor kinds: map coordinates (milliseconds of arc, converted through the
// layer's convertor when drawn) or screen pixels.
constexpr int kAnchorMap = 0;
constexpr int kAnchorScreen = 1;

class ASprite {
 public:
  class ASpriteEvent {
   public:
    virtual ~ASpriteEvent() = default;
    virtual void onPointer(int kind) = 0;
  };

  virtual ~ASprite() = default;

  // Copies skin image `skinId` onto the picture at (x, y), magenta skipped.
  // Throws nolt::exception "cannot create sprite surface from resource: %d"
  // when the library has no such image; the picture is then unchanged.
  virtual void drawSkin(int x, int y, int skinId, platform::SkinLibrary& library) = 0;
  // Copies the map canvas's finished frame to (0, 0) of the picture.
  virtual void copyFrom(const canvas::CanvasGapi& canvas) = 0;
  virtual void setPosition(int x, int y, int anchorKind) = 0;
  virtual platform::Point position() const = 0;
  // The point of the picture that lies on the anchor.
  virtual void setHotSpot(int x, int y) = 0;
  // (x, y) relative to the stored position.
  virtual platform::Point toLocal(int x, int y) const = 0;
  // 0 (neither drawn nor hit) to 255 (opaque).
  virtual void setOpacity(int opacity) = 0;
  // In 1/100 degree; 0 and 36000 or more draw unrotated.
  virtual void setRotation(int angle) = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  // Opacity above 0 and visible.
  virtual bool isShown() const = 0;
  // Draws text with the bitmap font of `fontKind` (app/FontStorage.h);
  // kinds 1 and 2 map the text to a code page first (app/CodePages.h) and
  // stop at its first unmapped character.
  virtual void drawText(int x, int y, std::u16string_view text, int fontKind) = 0;
  // A line with both ends drawn.
  virtual void drawLine(int x1, int y1, int x2, int y2, uint32_t colour) = 0;
  virtual void drawRect(const platform::Rect& rect, uint32_t colour) = 0;
  virtual void fillRect(const platform::Rect& rect, uint32_t colour) = 0;
  virtual void fillRect(uint32_t colour) = 0;
  // Shows the centred width x height part of the picture stretched over all
  // of it, the rest filled with `fillColour` (see Sprite).
  virtual void zoom(int width, int height, uint32_t fillColour) = 0;
  // Fills the picture with magenta: all transparent.
  virtual void clear() = 0;
  // Callback mode: pointer events call `event` (not owned).
  virtual void setListener(ASpriteEvent* event) = 0;
  // Window mode: pointer events are sent to `window` as kWmCommand with
  // the control id `id` (16 bits used).
  virtual void setCommandTarget(platform::WindowHandle window, int id) = 0;
  // -1 in callback mode, the control id in window mode, else 0; a sprite
  // whose mode is 0 is never hit.
  virtual int eventMode() const = 0;
  // The stored position less the hot spot, extended by the picture's size.
  virtual platform::Rect bounds() const = 0;
  virtual void onPointer(int x, int y, int kind) = 0;
  // Draws the picture once more at the absolute screen position (x, y), at
  // half opacity, while it is unrotated.
  virtual void setSecondCopy(int x, int y) = 0;
  virtual void clearSecondCopy() = 0;
};

}  // namespace korvane

#endif  // AMBREL_APP_A_SPRITE_H_
