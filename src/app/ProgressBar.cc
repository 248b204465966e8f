#include "app/ProgressBar.h"

#include <cmath>

#include "app/AKorvaneApplication.h"
#include "app/ResourceContainer.h"
#include "app/ScreenMetrics.h"

namespace korvane {
namespace {

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int kBackgroundOpacity = 128;
constexpr int kCaptionFont = 2;

int floorToInt(double value) { return static_cast<int>(std::floor(value)); }

}  // namespace

ProgressBar::ProgressBar(ResourceContainer& context) : context_(context) {
  const double width = workAreaWidth(true);
  const double height = workAreaHeight(true);
  const int spriteWidth = floorToInt(width - width * 0.1);
  const int spriteHeight = floorToInt(height * 0.2);
  const int x = floorToInt(width * 0.05);
  const int y = floorToInt(height * 0.2);
  Aurora& layer = *context_.aurora;
  background_ = layer.createSprite(spriteWidth, spriteHeight, kBackgroundZ);
  try {
    bar_ = layer.createSprite(spriteWidth, spriteHeight, kBarZ);
  } catch (...) {
    // No destructor runs for a failed construction: the band goes here.
    layer.removeSprite(background_);
    throw;
  }
  Sprite& background = **background_;
  background.setPosition(x, y, kAnchorScreen);
  background.fillRect(kBlack);
  background.setOpacity(kBackgroundOpacity);
  background.hide();
  Sprite& bar = **bar_;
  bar.setPosition(x, y, kAnchorScreen);
  bar.clear();
  bar.hide();
}

ProgressBar::~ProgressBar() {
  hide();
  context_.aurora->removeSprite(bar_);
  context_.aurora->removeSprite(background_);
}

void ProgressBar::setPercent(unsigned percent) {
  if (percent > 100) return;
  percent_ = percent;
  draw();
}

void ProgressBar::setText(const std::u16string& text) {
  text_ = text;
  draw();
}

void ProgressBar::hide() {
  (*background_)->hide();
  (*bar_)->hide();
}

void ProgressBar::show() {
  (*background_)->show();
  (*bar_)->show();
}

void ProgressBar::draw() {
  Sprite& bar = **bar_;
  const int width = bar.surface().width();
  const int height = bar.surface().height();
  bar.clear();
  bar.drawText(scaledX(10), scaledY(2), text_, kCaptionFont);
  platform::Rect frame{scaledX(10), scaledY(20), width - scaledX(10), height - scaledY(10)};
  bar.drawRect(frame, kWhite);
  frame.right = frame.left + floorToInt(percent_ / 100.0 * (frame.right - frame.left));
  bar.fillRect(frame, kWhite);
  // A hidden bar changes nothing on the screen: composing and presenting it
  // again would cost a whole frame for the same picture. A shown one
  // changes nothing outside its rectangle (the band's too), so only that
  // is composed and presented: a whole frame costs several times more.
  if (bar.visible()) context_.application->updateArea(platform::unite(bar.bounds(), (*background_)->bounds()));
}

}  // namespace korvane
