#include "app/ProgressBar.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "app/AKorvaneApplication.h"
#include "app/ResourceContainer.h"
#include "app/ScreenMetrics.h"

namespace korvane {
namespace {

constexpr uint32_t kBarBlack = 0x000000;
constexpr uint32_t kBarWhite = 0xFFFFFF;
constexpr int kBackgroundOpacity = 128;
constexpr int kCaptionFont = 2;

int floorToInt(double value) { return static_cast<int>(std::floor(value)); }

}  // namespace

void ProgressBar::prepare(ResourceContainer& context, const std::u16string& caption) {
  ProgressBar bar(context);
  bar.text_ = caption;
  bar.paint();
}

ProgressBar::ProgressBar(ResourceContainer& context) : context_(context) {
  const double width = workAreaWidth(true);
  const double height = workAreaHeight(true);
  const int spriteWidth = floorToInt(width - width * 0.1);
  const int spriteHeight = floorToInt(height * 0.2);
  const int x = floorToInt(width * 0.05);
  const int y = floorToInt(height * 0.2);
  Aurora& layer = *context_.aurora();
  Aurora::ProgressSprites& kept = layer.progressSprites();
  if (!kept.band.empty() && !kept.bar.empty() && kept.bar.value()->surface().width() == spriteWidth &&
      kept.bar.value()->surface().height() == spriteHeight) {
    // The last bar's sprites, of this size: the band is still black, the
    // bar holds the last bar's picture.
    heldCaption_ = kept.captionSerial;
    heldFill_ = kept.fill;
    background_ = layer.putSprite(std::move(kept.band));
    bar_ = layer.putSprite(std::move(kept.bar));
    blank_ = false;
  } else {
    // The band is made black rather than filled after it is made.
    background_ = layer.createSprite(spriteWidth, spriteHeight, kBackgroundZ, kBarBlack);
    try {
      bar_ = layer.createSprite(spriteWidth, spriteHeight, kBarZ);
    } catch (...) {
      // No destructor runs for a failed construction: the band goes here.
      layer.removeSprite(background_);
      throw;
    }
  }
  Sprite& background = **background_;
  background.setPosition(x, y, kAnchorScreen);
  background.setOpacity(kBackgroundOpacity);
  background.hide();
  Sprite& bar = **bar_;
  bar.setPosition(x, y, kAnchorScreen);
  bar.hide();
}

ProgressBar::~ProgressBar() {
  hide();
  // Kept hidden for the next bar, in place of those of an earlier one.
  Aurora::ProgressSprites& kept = context_.aurora()->progressSprites();
  kept.bar = context_.aurora()->takeSprite(bar_);
  kept.band = context_.aurora()->takeSprite(background_);
  kept.captionSerial = heldCaption_;
  kept.fill = heldFill_;
}

void ProgressBar::setPercent(unsigned percent) {
  if (percent > 100) return;
  percent_ = percent;
  draw();
}

void ProgressBar::setText(const std::u16string& text) {
  text_ = text;
  paintedFill_ = kUnpainted;
  draw();
}

void ProgressBar::hide() {
  onScreen_ = false;
  (*background_)->hide();
  (*bar_)->hide();
}

void ProgressBar::show() {
  paint();
  onScreen_ = false;
  (*background_)->show();
  (*bar_)->show();
}

platform::Rect ProgressBar::frame() const {
  const platform::Surface& surface = (*bar_)->surface();
  return {scaledX(10), scaledY(20), surface.width() - scaledX(10), surface.height() - scaledY(10)};
}

void ProgressBar::draw() {
  // A hidden bar changes nothing on the screen; it is painted when shown,
  // so that captions and percentages set before are not painted for
  // nothing.
  if (!(*bar_)->visible()) return;
  const int before = paintedFill_;
  const platform::Rect changed = paint();
  if (paintedFill_ == before && onScreen_) return;
  // A shown bar changes nothing outside its rectangle (the band's too),
  // and once the screen shows it nothing outside what was painted since:
  // only that is composed and presented, as a whole frame costs several
  // times more, and a growing fill's strip a fraction of the bar.
  const platform::Rect at = (*bar_)->bounds();
  context_.application()->updateArea(
      onScreen_ ? platform::Rect{at.left + changed.left, at.top + changed.top, at.left + changed.right,
                                 at.top + changed.bottom}
                : platform::unite(at, (*background_)->bounds()));
  onScreen_ = true;
}

platform::Rect ProgressBar::paint() {
  Sprite& bar = **bar_;
  platform::Rect fill = frame();
  const int right = fill.left + floorToInt(percent_ / 100.0 * (fill.right - fill.left));
  if (paintedFill_ != kUnpainted && right >= paintedFill_) {
    // The same caption and frame with a fill at least as wide: the strip
    // the fill grows by is all that changes.
    const platform::Rect strip{paintedFill_, fill.top, right, fill.bottom};
    bar.fillRect(strip, kBarWhite);
    paintedFill_ = right;
    heldFill_ = right;
    bar.setSolidPart(platform::Rect{fill.left, fill.top, right, fill.bottom});
    return strip;
  }
  const platform::Point origin{scaledX(10), scaledY(2)};
  Aurora::ProgressCaption& kept = context_.aurora()->progressCaption();
  const platform::Surface& surface = bar.surface();
  // The fill is white from here on in the picture before the fill is
  // painted.
  int white = fill.left;
  if (kept.picture != nullptr && kept.text == text_ && kept.origin.x == origin.x && kept.origin.y == origin.y &&
      kept.frame == fill && kept.picture->width() == surface.width() &&
      kept.picture->height() == surface.height()) {
    if (heldFill_ != kUnpainted && heldCaption_ == kept.serial) {
      // The picture is the kept one with a white fill to heldFill_, which
      // changed nothing outside the fill's rectangle: only the part of it
      // past the new fill goes back to the kept pixels, and the part
      // before is white already.
      if (right < heldFill_) bar.copyPicture(*kept.picture, platform::Rect{right, fill.top, heldFill_, fill.bottom});
      white = std::min(heldFill_, right);
    } else {
      // Drawing the caption costs several times the copy.
      bar.copyPicture(*kept.picture);
    }
  } else {
    // A bar not painted yet still holds the colour key it was made with.
    if (!blank_) bar.clear();
    bar.drawText(origin.x, origin.y, text_, kCaptionFont);
    bar.drawRect(fill, kBarWhite);
    kept = {text_, origin, fill, std::make_unique<platform::Surface>(surface), kept.serial + 1};
  }
  heldCaption_ = kept.serial;
  blank_ = false;
  bar.fillRect(platform::Rect{white, fill.top, right, fill.bottom}, kBarWhite);
  fill.right = right;
  // The white fill hides the band and the map under it.
  bar.setSolidPart(fill);
  paintedFill_ = right;
  heldFill_ = right;
  return platform::Rect{0, 0, bar.surface().width(), bar.surface().height()};
}

}  // namespace korvane
