// The drawing layer: the one object between the program and its 16-bit
// surfaces. It owns the off-screen display whose back buffer is the
// composed picture of the main window, keeps the z-ordered sprites composed
// into it, routes pointer events to them, makes the map canvas, and offers
// the GDI drawing of the owner-drawn dialogs, lists and menus: skin images,
// gradients, skin buttons, icon buttons and fitted text (app/TextFitting.h).
//
// Sprite colours are 0x00RRGGBB; GDI colours here are 0x00BBGGRR. Failures
// are nolt::exceptions thrown after the throw-site log line. GUI thread
// only.
#ifndef AMBREL_APP_AURORA_H_
#define AMBREL_APP_AURORA_H_

#include <memory>
#include <set>
#include <string>
#include <utility>

#include "app/Sprite.h"
#include "foundation/tm_point.h"
#include "platform/dc.h"

namespace canvas {
class CanvasGapi;
}
namespace platform {
class Display;
class SkinLibrary;
}  // namespace platform

namespace korvane {

class FontStorage;

// Alignments of the skin operations: the image at the rectangle's top-left,
// or centred vertically, horizontally or both, along each axis only where
// the rectangle is at least as large as the image.
constexpr int kAlignNone = 0;
constexpr int kAlignVertical = 1;
constexpr int kAlignHorizontal = 2;
constexpr int kAlignCentre = 3;

class Aurora {
 public:
  // Turns map coordinates into screen coordinates in place; (INT_MAX,
  // INT_MAX) out means the point has no screen position.
  class ACoordConvertor {
   public:
    virtual void convert(TmPoint<int>& point) = 0;
    virtual ~ACoordConvertor() = default;
  };

  struct ByZOrder {
    bool operator()(const std::unique_ptr<Sprite>& a, const std::unique_ptr<Sprite>& b) const {
      return Sprite::lessByZOrder(*a, *b);
    }
  };
  // Equal z keeps insertion order: a new sprite goes after those of its z.
  using SpriteList = std::multiset<std::unique_ptr<Sprite>, ByZOrder>;
  using SpritePosition = SpriteList::iterator;

  // A back buffer of the work area's client size, and the font storage over
  // `skinLibrary` (not owned). The layer answers the test driver's dump
  // section "aurora" while it lives. Throws "aurora gfx subsystem init
  // failed" when the display's system font cannot be made.
  explicit Aurora(platform::SkinLibrary& skinLibrary);
  ~Aurora();
  Aurora(const Aurora&) = delete;
  Aurora& operator=(const Aurora&) = delete;

  // A new black back buffer of the work area's current client size.
  void resize();
  // A new map canvas; the caller owns it. Throws "aurora failed to create
  // map surface".
  std::unique_ptr<canvas::CanvasGapi> createMapSurface();
  // A width x height sprite filled with `rgb` (the colour key unless
  // given), sharing the font storage, after the sprites of z and below.
  // Throws "aurora failed to create new sprite".
  SpritePosition createSprite(int width, int height, int z, uint32_t rgb = platform::kColourKey);
  // Deletes the sprite, ending the capture when it held it.
  void removeSprite(SpritePosition position);
  // Takes the sprite out of the list as removeSprite does, handing it over
  // whole (picture and fields) instead of deleting it.
  SpriteList::node_type takeSprite(SpritePosition position);
  // Puts a sprite taken out back, after the sprites of its z and below, as
  // createSprite places a new one.
  SpritePosition putSprite(SpriteList::node_type sprite);

  // Clears the back buffer to black and draws the shown sprites in list
  // order. A map-anchored sprite is drawn at its converted position, or
  // off the screen at (-1000, -1000) when it has none. An unrotated sprite
  // is drawn keyed at its opacity, its second copy (if set) keyed at 128;
  // a rotated one fills the box of its turned corners around the anchor,
  // without a second copy.
  void redraw();
  // Composes only `area` of the back buffer, each pixel inside as redraw()
  // would; the pixels outside stay as they are. After a change that shows
  // nothing outside `area`, the back buffer equals a full redraw's. Where
  // the solid part of an opaque, unrotated sprite lies in the area and
  // holds no key pixel, the sprites below it are not drawn there: it hides
  // them.
  void redraw(const platform::Rect& area);
  // Copies the back buffer to (0, 0) of `hdc`.
  void present(platform::Dc& hdc);
  // Copies only `area` of the back buffer to the same place of `hdc`.
  void present(platform::Dc& hdc, const platform::Rect& area);
  // Pointer kinds of app/ASprite.h. The capturing sprite gets every event
  // wherever it is, except that an up outside it arrives as a cancel; an up
  // ends the capture, a cancel does not. Without capture the topmost shown
  // sprite taking events whose bounds (stored position) hold the point gets
  // it, and a down makes it the capturing sprite. A sprite's handler may
  // remove sprites, its own included.
  void dispatchPointer(int x, int y, int kind);

  // Installs the map view's convertor (null removes it).
  void setCoordConvertor(std::unique_ptr<ACoordConvertor> convertor);

  void showWaitCursor();
  void showArrowCursor();

  const SpriteList& sprites() const { return sprites_; }
  // The capturing sprite, or sprites().end().
  SpriteList::const_iterator capture() const { return capture_; }
  FontStorage& fontStorage() { return *fonts_; }
  platform::Surface& backBuffer();

  // The caption and frame of the last progress bar painted (ProgressBar),
  // with what they were painted from: a bar of the same caption, frame and
  // size copies the picture instead of drawing the text again. It lives
  // with the layer, whose fonts drew it.
  struct ProgressCaption {
    std::u16string text;
    platform::Point origin;
    platform::Rect frame;
    std::unique_ptr<platform::Surface> picture;
    // Counts the pictures drawn, so that a bar can tell whether the one
    // kept is the one it painted from.
    uint64_t serial = 0;
  };
  ProgressCaption& progressCaption() { return progressCaption_; }
  // The band and bar sprites of the last progress bar removed, hidden, for
  // the next bar of the same size, so that each route search does not make
  // and fill two pictures of the bar's size again.
  struct ProgressSprites {
    SpriteList::node_type band;
    SpriteList::node_type bar;
    // What the bar's picture holds: the caption picture of that serial
    // with the white fill (ProgressBar) up to `fill`; fill -1 when unknown.
    uint64_t captionSerial = 0;
    int fill = -1;
  };
  ProgressSprites& progressSprites() { return progressSprites_; }

  // The dump section: {"sprites": [...in list order...], "capture": index
  // or -1}; each sprite {"z", "position", "hotSpot", "size", "anchor"
  // ("map" or "screen"), "opacity", "visible", "angle", "eventMode",
  // "skin" (the last skin drawn, 0 for none), "secondCopy" ([x, y] or
  // null)}.
  std::string dumpJson() const;
  // One sprite's object of the dump section.
  static std::string spriteJson(const Sprite& sprite);

  // GDI drawing. `rect` null stands for an empty rectangle at (0, 0); the
  // rectangle the image was placed in goes to `placed` when given. Missing
  // images throw "cannot load skin from resource: %d".
  //
  // Copies the skin image plainly (magenta stays magenta); answers its size.
  static platform::Size loadSkin(platform::Dc& hdc, const platform::Rect* rect, int skinId,
                                 platform::SkinLibrary& library, int alignment, platform::Rect* placed);
  // Stretches the image into a width x height box placed the same way;
  // answers the box's size.
  static platform::Size drawSkinStretched(platform::Dc& hdc, const platform::Rect* rect, int width, int height,
                                          int skinId, platform::SkinLibrary& library, int alignment);
  // Blends the image by its alpha channel times `opacity` (0..255) over
  // the DC's pixels under the placed rectangle; answers the image's size.
  static platform::Size blendSkin(platform::Dc& hdc, const platform::Rect* rect, int skinId,
                                  platform::SkinLibrary& library, int alignment, platform::Rect* placed,
                                  int opacity);
  static platform::Size loadSkinSize(int skinId, platform::SkinLibrary& library);

  // Fills each row y of `rect` once with the channels top * (D - y) / D +
  // bottom * y / D rounded (low 8 bits kept), D = height - 1 and y the
  // DC's row (0 at its first row, not the rectangle's top); rows past the
  // bottom colour run on beyond it. A one-row rectangle gets the top colour.
  static void gradientFill(platform::Dc& hdc, const platform::Rect& rect, uint32_t topColour, uint32_t bottomColour);
  // The skinned push button of client rectangle `rect` (from (0, 0)): edge
  // lines, the focus rectangles, the gradient and the skin (skinId -1:
  // none) blended centred in the inner area. Disabled wins over pressed;
  // reversed swaps each gradient's ends.
  static void drawButton(platform::Dc& hdc, const platform::Rect& rect, int skinId, bool pressed, bool disabled,
                         platform::SkinLibrary& library, bool focused, bool night, bool reversed);
  // A menu entry: the icon centred across one pixel below the top (pressed:
  // two right and three down), blended at 255 when active and not pressed,
  // else 182; an optional frame around it; the caption (already
  // translated) fitted below it in the kind-0 GDI font.
  static void drawIconButton(platform::Dc& hdc, const platform::Rect& rect, int skinId, bool pressed,
                             platform::SkinLibrary& library, bool framed, std::u16string_view caption, bool night,
                             bool active);

 private:
  // Draws a shown sprite within the back buffer's clipper; over the
  // clipper's area filled black first when `overBlack` (the bottom sprite
  // of a compose).
  void drawSprite(const Sprite& sprite, bool overBlack);
  // Composes `area` from the sprite at `from` up, over black when `from`
  // is the bottom sprite, clipped to the area.
  void composeArea(const platform::Rect& area, SpriteList::const_iterator from);
  // The topmost sprite whose solid part hides some of `area`, and that part
  // on the screen; sprites().end() and an empty part when there is none.
  std::pair<SpriteList::const_iterator, platform::Rect> hidingSprite(const platform::Rect& area) const;
  platform::Point anchorOf(const Sprite& sprite) const;

  std::unique_ptr<platform::Display> display_;
  std::unique_ptr<FontStorage> fonts_;
  std::unique_ptr<ACoordConvertor> convertor_;
  SpriteList sprites_;
  SpritePosition capture_;
  ProgressCaption progressCaption_;
  ProgressSprites progressSprites_;
};

}  // namespace korvane

#endif  // AMBREL_APP_AURORA_H_
