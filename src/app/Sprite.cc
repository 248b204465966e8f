/*
 * Draws into the sprite's picture and passes its pointer events on. Whatever may leave several
 * colours in the picture drops plainWord_ before it draws, while a fill of the whole picture sets
 * it again; a new drawing method must keep to this. Events go either to a listener or to a window:
 * setting one target clears the other, and onPointer asks eventMode which applies.
 */
#include "app/Sprite.h"

#include <cmath>

#include "app/CanvasGapi.h"
#include "app/CodePages.h"
#include "app/FontStorage.h"
#include "foundation/exception.h"
#include "foundation/site_log.h"
#include "platform_gui/bitmap_font.h"
#include "platform_gui/skin_library.h"

namespace korvane {
namespace {

// The width, once both sizes are known to make a picture.
int checkedWidth(int width, int height) {
  if (width <= 0 || height <= 0) {
    NOLT_THROW(nolt::exception, "Cannot create sized sprite surface %d x %d", width, height);
  }
  return width;
}

}  // namespace

Sprite::Sprite(int width, int height, int z, const FontStorage* fonts, uint32_t rgb)
    : z_(z), surface_(checkedWidth(width, height), height, rgb), plainWord_(platform::pack565(rgb)), fonts_(fonts) {}

void Sprite::drawSkin(int x, int y, int skinId, platform::SkinLibrary& library) {
  const platform::SkinImage* image = library.image(skinId);
  if (image == nullptr) NOLT_THROW(nolt::exception, "cannot create sprite surface from resource: %d", skinId);
  plainWord_.reset();
  surface_.bltFast(x, y, *platform::Surface::fromSkin(*image), platform::kBltKeySource);
  lastSkin_ = skinId;
}

void Sprite::copyFrom(const canvas::CanvasGapi& canvas) {
  plainWord_.reset();
  canvas.convertInto(surface_);
}

void Sprite::copyPicture(const platform::Surface& picture) {
  copyPicture(picture, platform::Rect{0, 0, picture.width(), picture.height()});
}

void Sprite::copyPicture(const platform::Surface& picture, const platform::Rect& part) {
  plainWord_.reset();
  // The sprite's picture has no clipper of its own to keep.
  surface_.setClipper(part);
  // The blit starts at (0, 0) with the whole picture and the clipper lets only `part` through, so
  // pixels keep their coordinates.
  surface_.bltFast(0, 0, picture, 0);
  surface_.clearClipper();
}

void Sprite::setPosition(int x, int y, int anchorKind) {
  position_ = {x, y};
  anchorKind_ = anchorKind;
}

void Sprite::drawText(int x, int y, std::u16string_view text, int fontKind) {
  if (fonts_ == nullptr) return;
  plainWord_.reset();
  // Kinds 1 and 2 draw codes mapped to a code page; the other kinds draw the text itself with the
  // font of page 0.
  if (fontKind != 1 && fontKind != 2) {
    if (const platform::BitmapFont* font = fonts_->font(fontKind, 0)) font->drawText(surface_, x, y, text);
    return;
  }
  std::u16string codes;
  const int codePage = mapText(text, codes, text.size() + 1);
  // Cuts the buffer at its terminator. One must be there: find would otherwise give npos, and
  // resize would throw.
  codes.resize(codes.find(u'\0'));
  if (const platform::BitmapFont* font = fonts_->font(fontKind, codePage)) font->drawText(surface_, x, y, codes);
}

void Sprite::drawLine(int x1, int y1, int x2, int y2, uint32_t colour) {
  plainWord_.reset();
  surface_.drawLine(x1, y1, x2, y2, colour);
}

void Sprite::drawRect(const platform::Rect& rect, uint32_t colour) {
  plainWord_.reset();
  surface_.drawRect(rect, colour);
}

void Sprite::fillRect(const platform::Rect& rect, uint32_t colour) {
  plainWord_.reset();
  surface_.fillRect(rect, colour);
}

void Sprite::fillRect(uint32_t colour) {
  surface_.fillRect(colour);
  plainWord_ = platform::pack565(colour);
}

void Sprite::zoom(int width, int height, uint32_t fillColour) {
  // Only the widths count: for a picture 200 wide, width 100 gives 200 and stretches the middle
  // 100 columns, width 199 gives 100 and changes nothing, width 400 gives 50 and copies the
  // picture back.
  const int ratio = width == 0 ? 0 : static_cast<int>(std::trunc(static_cast<double>(surface_.width()) / width * 100));
  if (ratio == 100) return;
  plainWord_.reset();
  // The picture is both source and target, so it is copied before the fill wipes it.
  const platform::Surface copy(surface_);
  surface_.fillRect(fillColour);
  if (ratio == 0) return;
  if (ratio > 100) {
    const int left = surface_.width() / 2 - width / 2;
    const int top = surface_.height() / 2 - height / 2;
    const platform::Rect whole{0, 0, surface_.width(), surface_.height()};
    surface_.blt(whole, copy, platform::Rect{left, top, left + width, top + height}, platform::kBltStretch);
  } else {
    surface_.bltFast(0, 0, copy, 0);
  }
}

void Sprite::clear() { Sprite::fillRect(platform::kColourKey); }

void Sprite::setListener(ASpriteEvent* event) {
  event_ = event;
  commandWindow_ = platform::kNoWindow;
  commandId_ = 0;
}

void Sprite::setCommandTarget(platform::WindowHandle window, int id) {
  commandWindow_ = window;
  commandId_ = id;
  event_ = nullptr;
}

// -1 stands for a listener and 0 for no target, so a window needs a command id other than these
// two.
int Sprite::eventMode() const {
  if (event_ != nullptr) return -1;
  return commandWindow_ != platform::kNoWindow ? commandId_ : 0;
}

// The hot spot lies on the position: at (100, 50) with hot spot (10, 5), a 40 x 20 picture covers
// (90, 45) to (130, 65).
platform::Rect Sprite::bounds() const {
  const int left = position_.x - hotSpot_.x;
  const int top = position_.y - hotSpot_.y;
  return {left, top, left + surface_.width(), top + surface_.height()};
}

void Sprite::onPointer(int x, int y, int kind) {
  const int mode = eventMode();
  if (mode == -1) {
    event_->onPointer(kind);
  } else if (mode != 0) {
    // Each half is masked, so a negative value can't spill into the other: x = -1 and y = 3 give
    // an lParam of 0x0003FFFF.
    const uintptr_t wParam = (static_cast<uint32_t>(kind) & 0xFFFF) << 16 | (static_cast<uint32_t>(commandId_) & 0xFFFF);
    const intptr_t lParam = (static_cast<uint32_t>(y) & 0xFFFF) << 16 | (static_cast<uint32_t>(x) & 0xFFFF);
    platform::sendMessage(commandWindow_, platform::kWmCommand, wParam, lParam);
  }
}

void Sprite::setSecondCopy(int x, int y) {
  hasSecondCopy_ = true;
  secondCopy_ = {x, y};
}

void Sprite::clearSecondCopy() {
  hasSecondCopy_ = false;
  secondCopy_ = {};
}

}  // namespace korvane
