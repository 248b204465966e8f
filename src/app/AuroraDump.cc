// The layer's section of the test driver's dump.
#include <iterator>
#include <string>

#include "app/Aurora.h"

namespace korvane {
namespace {

std::string pair(int a, int b) { return "[" + std::to_string(a) + ", " + std::to_string(b) + "]"; }

}  // namespace

// Builds one flat object by appending text. Nothing needs escaping, because the values are
// numbers, true, false, null or fixed words. An anchor kind other than kAnchorMap is reported as
// "screen".
std::string Aurora::spriteJson(const Sprite& sprite) {
  const platform::Surface& picture = sprite.surface();
  std::string out = "{\"z\": " + std::to_string(sprite.z());
  out += ", \"position\": " + pair(sprite.position().x, sprite.position().y);
  out += ", \"hotSpot\": " + pair(sprite.hotSpot().x, sprite.hotSpot().y);
  out += ", \"size\": " + pair(picture.width(), picture.height());
  out += std::string(", \"anchor\": ") + (sprite.anchorKind() == kAnchorMap ? "\"map\"" : "\"screen\"");
  out += ", \"opacity\": " + std::to_string(sprite.opacity());
  out += std::string(", \"visible\": ") + (sprite.visible() ? "true" : "false");
  out += ", \"angle\": " + std::to_string(sprite.angle());
  out += ", \"eventMode\": " + std::to_string(sprite.eventMode());
  out += ", \"skin\": " + std::to_string(sprite.lastSkin());
  out += ", \"secondCopy\": " + (sprite.hasSecondCopy() ? pair(sprite.secondCopy().x, sprite.secondCopy().y) : "null");
  return out + "}";
}

// The sprites are written in list order, so a sprite's place in the array is the index that
// "capture" refers to.
std::string Aurora::dumpJson() const {
  std::string out = "{\"sprites\": [";
  for (auto it = sprites_.begin(); it != sprites_.end(); ++it) {
    if (it != sprites_.begin()) out += ", ";
    out += spriteJson(**it);
  }
  // The end iterator means no capture and becomes -1; a capture on the third sprite gives 2. The
  // conversion to const_iterator is needed because std::distance takes two iterators of one type.
  const long capture = capture_ == sprites_.end() ? -1 : std::distance(sprites_.begin(), SpriteList::const_iterator(capture_));
  return out + "], \"capture\": " + std::to_string(capture) + "}";
}

}  // namespace korvane
