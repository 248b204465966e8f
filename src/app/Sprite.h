// The sprite of the drawing layer: a 16-bit picture (magenta keyed) and the
// fields the layer composes and hit-tests it by. Only the layer creates
// sprites (Aurora::createSprite).
#ifndef AMBREL_APP_SPRITE_H_
#define AMBREL_APP_SPRITE_H_

#include <memory>
#include <optional>

#include "app/ASprite.h"
#include "platform_gui/surface.h"

namespace korvane {

class FontStorage;

class Sprite : public ASprite {
 public:
  // A width x height picture filled with `rgb` (magenta, the colour key,
  // unless given), at (0, 0) on the screen, opaque, unrotated, visible,
  // taking no events. `fonts` is not owned. Throws nolt::exception "Cannot
  // create sized sprite surface %d x %d" unless both sizes are positive.
  Sprite(int width, int height, int z, const FontStorage* fonts, uint32_t rgb = platform::kColourKey);

  // Orders the layer's list: z ascending, signed.
  static bool lessByZOrder(const Sprite& a, const Sprite& b) { return a.z_ < b.z_; }

  void drawSkin(int x, int y, int skinId, platform::SkinLibrary& library) override;
  void copyFrom(const canvas::CanvasGapi& canvas) override;
  // Copies `picture` plainly (magenta stays magenta) to the top-left
  // corner.
  void copyPicture(const platform::Surface& picture);
  // Copies the `part` of `picture` plainly to the same place.
  void copyPicture(const platform::Surface& picture, const platform::Rect& part);
  void setPosition(int x, int y, int anchorKind) override;
  platform::Point position() const override { return position_; }
  void setHotSpot(int x, int y) override { hotSpot_ = {x, y}; }
  platform::Point toLocal(int x, int y) const override { return {x - position_.x, y - position_.y}; }
  void setOpacity(int opacity) override { opacity_ = opacity; }
  void setRotation(int angle) override { angle_ = angle; }
  void show() override { visible_ = true; }
  void hide() override { visible_ = false; }
  bool isShown() const override { return opacity_ > 0 && visible_; }
  void drawText(int x, int y, std::u16string_view text, int fontKind) override;
  void drawLine(int x1, int y1, int x2, int y2, uint32_t colour) override;
  void drawRect(const platform::Rect& rect, uint32_t colour) override;
  void fillRect(const platform::Rect& rect, uint32_t colour) override;
  void fillRect(uint32_t colour) override;
  // The ratio trunc(picture width / width x 100) decides: 100 (and 1 to 99)
  // leave the picture as it is; 0 (width 0) leaves only the fill; above
  // 100 the centred width x height area, its corner at (picture width / 2
  // - width / 2, picture height / 2 - height / 2), is stretched over the
  // whole picture.
  void zoom(int width, int height, uint32_t fillColour) override;
  void clear() override;
  void setListener(ASpriteEvent* event) override;
  void setCommandTarget(platform::WindowHandle window, int id) override;
  int eventMode() const override;
  platform::Rect bounds() const override;
  // Window mode sends kWmCommand (wParam: kind high, id low; lParam: y high,
  // x low, each cut to 16 bits) and returns once the window handled it;
  // callback mode calls the event's onPointer (kind); otherwise nothing.
  void onPointer(int x, int y, int kind) override;
  void setSecondCopy(int x, int y) override;
  void clearSecondCopy() override;

  int z() const { return z_; }
  int opacity() const { return opacity_; }
  int angle() const { return angle_; }
  int anchorKind() const { return anchorKind_; }
  platform::Point hotSpot() const { return hotSpot_; }
  bool visible() const { return visible_; }
  bool hasSecondCopy() const { return hasSecondCopy_; }
  platform::Point secondCopy() const { return secondCopy_; }
  // The id of the last skin drawSkin drew, 0 before any.
  int lastSkin() const { return lastSkin_; }
  const platform::Surface& surface() const { return surface_; }
  // The 16-bit word every pixel of the picture holds, when it is one: as
  // made, or filled whole since. Any other drawing forgets it, so it is
  // never stale; the layer then composes the sprite without reading its
  // picture.
  std::optional<uint16_t> plainWord() const { return plainWord_; }
  // The part of the picture its owner has filled with colours of its own
  // (no colour key), empty until set. Composing an area, the layer takes
  // it (once it finds no key pixel in it) to hide whatever lies below the
  // sprite there, and composes nothing under it.
  void setSolidPart(const platform::Rect& part) { solidPart_ = part; }
  const platform::Rect& solidPart() const { return solidPart_; }

 private:
  int opacity_ = 255;
  int angle_ = 0;
  platform::Point position_;
  platform::Point hotSpot_;
  int z_;
  bool visible_ = true;
  int anchorKind_ = kAnchorScreen;
  platform::Surface surface_;
  std::optional<uint16_t> plainWord_;
  const FontStorage* fonts_;
  platform::WindowHandle commandWindow_ = platform::kNoWindow;
  int commandId_ = 0;
  ASpriteEvent* event_ = nullptr;
  bool hasSecondCopy_ = false;
  platform::Point secondCopy_;
  int lastSkin_ = 0;
  platform::Rect solidPart_;
};

}  // namespace korvane

#endif  // AMBREL_APP_SPRITE_H_
