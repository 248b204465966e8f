#include "app/Aurora.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "app/CanvasGapi.h"
#include "app/FontStorage.h"
#include "app/ScreenMetrics.h"
#include "foundation/exception.h"
#include "foundation/site_log.h"
#include "platform_gui/display.h"
#include "platform_gui/surface_display.h"
#include "platform/mul_div.h"

namespace korvane {
namespace {

constexpr uint32_t kKeyedBlend = platform::kBltKeySource | platform::kBltOpacity;
constexpr int kSecondCopyOpacity = 128;
constexpr platform::Point kOffScreen{-1000, -1000};

// The layer the dump section describes.
Aurora* dumpedLayer = nullptr;

// The box of the sprite's corners turned by `angle` (1/100 degree) about
// its hot spot, grown from the empty box at (0, 0).
platform::Rect rotatedBox(int width, int height, platform::Point hotSpot, int angle) {
  const double radians = angle / 5729.578;
  const int c = static_cast<int>(std::floor(std::cos(radians) * 65536 + 0.5));
  const int s = static_cast<int>(std::floor(std::sin(radians) * 65536 + 0.5));
  const platform::Point corners[] = {{-hotSpot.x, -hotSpot.y},
                                     {-hotSpot.x, height - hotSpot.y},
                                     {width - hotSpot.x, -hotSpot.y},
                                     {width - hotSpot.x, height - hotSpot.y}};
  platform::Rect box;
  for (const platform::Point& corner : corners) {
    const int x = platform::mulDiv(corner.x, c, 65536) - platform::mulDiv(corner.y, s, 65536);
    const int y = platform::mulDiv(corner.y, c, 65536) + platform::mulDiv(corner.x, s, 65536);
    box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
  }
  return box;
}

// Whether the layer draws a sprite turned by `angle` as it stands, by the
// straight blit.
bool drawnUnturned(int angle) { return angle == 0 || angle >= 36000; }

}  // namespace

Aurora::Aurora(platform::SkinLibrary& skinLibrary)
    : display_(std::make_unique<platform::Display>(workAreaWidth(true), workAreaHeight(true))),
      capture_(sprites_.end()) {
  if (display_->systemFontBorder() == nullptr) NOLT_THROW(nolt::exception, "aurora gfx subsystem init failed");
  fonts_ = std::make_unique<FontStorage>(skinLibrary, display_->systemFontBorder());
  dumpedLayer = this;
  platform::registerDumpSection("aurora", [] { return dumpedLayer != nullptr ? dumpedLayer->dumpJson() : "null"; });
}

Aurora::~Aurora() {
  if (dumpedLayer == this) dumpedLayer = nullptr;
}

void Aurora::resize() { display_->resize(workAreaWidth(true), workAreaHeight(true)); }

platform::Surface& Aurora::backBuffer() { return display_->backBuffer(); }

std::unique_ptr<canvas::CanvasGapi> Aurora::createMapSurface() {
  try {
    return std::make_unique<canvas::CanvasGapi>();
  } catch (const std::exception&) {
    NOLT_THROW(nolt::exception, "aurora failed to create map surface");
  }
}

Aurora::SpritePosition Aurora::createSprite(int width, int height, int z, uint32_t rgb) {
  try {
    return sprites_.insert(std::make_unique<Sprite>(width, height, z, fonts_.get(), rgb));
  } catch (const std::exception&) {
    NOLT_THROW(nolt::exception, "aurora failed to create new sprite");
  }
}

void Aurora::removeSprite(SpritePosition position) {
  if (capture_ == position) capture_ = sprites_.end();
  sprites_.erase(position);
}

Aurora::SpriteList::node_type Aurora::takeSprite(SpritePosition position) {
  if (capture_ == position) capture_ = sprites_.end();
  return sprites_.extract(position);
}

Aurora::SpritePosition Aurora::putSprite(SpriteList::node_type sprite) { return sprites_.insert(std::move(sprite)); }

void Aurora::setCoordConvertor(std::unique_ptr<ACoordConvertor> convertor) { convertor_ = std::move(convertor); }

void Aurora::redraw() {
  const platform::Surface& back = display_->backBuffer();
  composeArea(platform::Rect{0, 0, back.width(), back.height()}, sprites_.begin());
}

void Aurora::redraw(const platform::Rect& area) {
  const auto [hiding, hidden] = hidingSprite(area);
  if (hiding == sprites_.end()) {
    composeArea(area, sprites_.begin());
    return;
  }
  // The hiding sprite writes every pixel of the hidden part, over whatever
  // the sprites below it put there; the rest of the area, up to four
  // bands around that part, is composed whole.
  composeArea(hidden, hiding);
  const platform::Rect around[] = {{area.left, area.top, area.right, hidden.top},
                                   {area.left, hidden.bottom, area.right, area.bottom},
                                   {area.left, hidden.top, hidden.left, hidden.bottom},
                                   {hidden.right, hidden.top, area.right, hidden.bottom}};
  for (const platform::Rect& part : around) {
    if (!part.empty()) composeArea(part, sprites_.begin());
  }
}

void Aurora::composeArea(const platform::Rect& area, SpriteList::const_iterator from) {
  platform::Surface& back = display_->backBuffer();
  // The clipper keeps every fill and blit of the compose inside the area,
  // so the pixels there are those the whole redraw gives.
  back.setClipper(area);
  try {
    // Composed from the bottom, the first sprite drawn draws the black
    // fill under it.
    bool overBlack = from == sprites_.begin();
    for (auto it = from; it != sprites_.end(); ++it) {
      if (!(*it)->isShown()) continue;
      drawSprite(**it, overBlack);
      overBlack = false;
    }
    if (overBlack) back.fillRect(0);
  } catch (...) {
    back.clearClipper();
    throw;
  }
  back.clearClipper();
}

std::pair<Aurora::SpriteList::const_iterator, platform::Rect> Aurora::hidingSprite(const platform::Rect& area) const {
  const platform::Surface& back = display_->backBuffer();
  const platform::Rect screen = platform::intersect(area, platform::Rect{0, 0, back.width(), back.height()});
  for (auto it = sprites_.end(); it != sprites_.begin();) {
    --it;
    const Sprite& sprite = **it;
    const platform::Rect& solid = sprite.solidPart();
    // Only an opaque straight blit copies each pixel that is not the key.
    if (solid.empty() || !sprite.isShown() || sprite.opacity() < 255 || !drawnUnturned(sprite.angle())) continue;
    const platform::Surface& picture = sprite.surface();
    const platform::Point anchor = anchorOf(sprite);
    const platform::Point origin{anchor.x - sprite.hotSpot().x, anchor.y - sprite.hotSpot().y};
    const platform::Rect part = platform::intersect(solid, platform::Rect{0, 0, picture.width(), picture.height()});
    const platform::Rect hidden = platform::intersect(
        platform::Rect{part.left + origin.x, part.top + origin.y, part.right + origin.x, part.bottom + origin.y}, screen);
    if (hidden.empty()) continue;
    const platform::Rect inPicture{hidden.left - origin.x, hidden.top - origin.y, hidden.right - origin.x,
                                   hidden.bottom - origin.y};
    if (!picture.holdsKey(inPicture)) return {it, hidden};
  }
  return {sprites_.end(), platform::Rect{}};
}

platform::Point Aurora::anchorOf(const Sprite& sprite) const {
  if (sprite.anchorKind() != kAnchorMap) return sprite.position();
  TmPoint<int> point{sprite.position().x, sprite.position().y};
  // Without a convertor a map position has no place on the screen.
  if (convertor_ == nullptr) return kOffScreen;
  convertor_->convert(point);
  if (point.x == INT_MAX && point.y == INT_MAX) return kOffScreen;
  return {point.x, point.y};
}

void Aurora::drawSprite(const Sprite& sprite, bool overBlack) {
  platform::Surface& target = display_->backBuffer();
  const platform::Surface& picture = sprite.surface();
  const platform::Point anchor = anchorOf(sprite);
  const platform::Point hotSpot = sprite.hotSpot();
  const int angle = sprite.angle();
  const platform::BltEffects effects{sprite.opacity(), angle};
  if (drawnUnturned(angle)) {
    // A picture of one colour is blitted from that colour, with the same
    // pixels, without reading the picture.
    const std::optional<uint16_t> plain = sprite.plainWord();
    const auto blit = [&](platform::Point at, const platform::BltEffects& how) {
      if (plain) {
        target.bltPlain(at.x, at.y, picture.width(), picture.height(), *plain, kKeyedBlend, how);
      } else {
        target.bltFast(at.x, at.y, picture, kKeyedBlend, how);
      }
    };
    const platform::Point at{anchor.x - hotSpot.x, anchor.y - hotSpot.y};
    if (overBlack && !plain && sprite.opacity() >= 255) {
      // An opaque picture over the black fill (the map, mostly) is written
      // with the fill in one pass.
      target.bltKeyedOver(at.x, at.y, picture, 0);
    } else {
      if (overBlack) target.fillRect(0);
      blit(at, effects);
    }
    if (sprite.hasSecondCopy()) blit(sprite.secondCopy(), platform::BltEffects{kSecondCopyOpacity, 0});
    return;
  }
  if (overBlack) target.fillRect(0);
  platform::Rect box = rotatedBox(picture.width(), picture.height(), hotSpot, angle);
  box = {box.left + anchor.x, box.top + anchor.y, box.right + anchor.x, box.bottom + anchor.y};
  target.blt(box, picture, platform::Rect{0, 0, picture.width(), picture.height()},
             kKeyedBlend | platform::kBltRotation, effects);
}

void Aurora::present(platform::Dc& hdc) {
  const platform::Surface& back = display_->backBuffer();
  present(hdc, platform::Rect{0, 0, back.width(), back.height()});
}

void Aurora::present(platform::Dc& hdc, const platform::Rect& area) {
  const platform::Surface& back = display_->backBuffer();
  const platform::Rect part = platform::intersect(area, platform::Rect{0, 0, back.width(), back.height()});
  if (part.empty()) return;
  // Each row is unpacked straight from the 16-bit pixels into the DC's: the
  // back buffer's own DC would unpack all of it and pack it back again, and
  // unpacking into a buffer of our own would copy every pixel once more.
  hdc.writeBlock(part.left, part.top, part.width(), part.height(), [&](int column, int row, int count, uint32_t* out) {
    platform::unpack565Row(back.row(part.top + row) + part.left + column, count, out);
  });
}

void Aurora::dispatchPointer(int x, int y, int kind) {
  // The handler may remove sprites or end the capture: the target's
  // position is settled before the call and not used after it.
  if (capture_ != sprites_.end()) {
    Sprite& captured = **capture_;
    if (kind == kPointerUp) {
      capture_ = sprites_.end();
      if (!captured.bounds().contains(x, y)) kind = kPointerCancel;
    }
    captured.onPointer(x, y, kind);
    return;
  }
  for (auto it = sprites_.rbegin(); it != sprites_.rend(); ++it) {
    Sprite& sprite = **it;
    if (sprite.eventMode() == 0 || !sprite.isShown() || !sprite.bounds().contains(x, y)) continue;
    if (kind == kPointerDown) capture_ = std::prev(it.base());
    sprite.onPointer(x, y, kind);
    return;
  }
}

void Aurora::showWaitCursor() { platform::setCursor(platform::Cursor::kWait); }

void Aurora::showArrowCursor() { platform::setCursor(platform::Cursor::kArrow); }

}  // namespace korvane
