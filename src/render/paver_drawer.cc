/*
 * Measures and draws label text from map style values. Widths come either from a fixed ratio in
 * the low byte of the style flags or from the pooled font's glyph advances, and the width methods
 * all make that choice alike, so their results agree. Drawing goes through the owning layer, which
 * place must first point at this drawer. Growth scales the stored zoom, so a step has to be
 * selected before it.
 */
#include "render/paver_drawer.h"

#include <algorithm>

#include "platform/mul_div.h"
#include "render/drawer_words.h"
#include "render/font_pool.h"
#include "render/label_layer.h"

namespace crust {
namespace {

// Style ids and defaults of the values read here.
constexpr std::int32_t kMinimumSize = 104;
constexpr std::int32_t kSize = 105;
constexpr std::int32_t kHaloX = 106;
constexpr std::int32_t kHaloY = 107;
constexpr std::int32_t kFlags = 108;
constexpr std::int32_t kFace = 302;
constexpr std::int32_t kDefaultSize = 12;
// The low byte is 0, so the default is glyph advances, not a fixed ratio.
constexpr std::int32_t kDefaultFlags = 0x09000000;
constexpr std::uint32_t kBoxSurround = 0x20000000;

}  // namespace

PaverDrawer::PaverDrawer(LabelLayer& owner, const ptolemaios::Drawer& style)
    : ptolemaios::Drawer(style), owner_(&owner) {}

PaverDrawer::~PaverDrawer() = default;

bool PaverDrawer::selectStep(std::int32_t zoom) {
  // Stored whatever the base answers: grow and clone start from it.
  zoom_ = zoom;
  return ptolemaios::Drawer::selectStep(zoom);
}

std::int32_t PaverDrawer::lineHeight() {
  const ptolemaios::PoolFont& fonts = pool().fonts;
  std::int32_t face = resourceId(kFace);
  std::int32_t descent = fonts.faceDescent(face);
  std::int32_t ascent = fonts.faceAscent(face);
  return descent < ascent ? ascent - descent : 1;
}

std::int32_t PaverDrawer::charWidth(char16_t unit) {
  std::int32_t ratio = styleValue(kFlags, kDefaultFlags) & 0xFF;
  // The ratio counts 64ths of the size: ratio 32 at size 12 gives 384, or 6 pixels in 26.6.
  if (ratio != 0) return ratio * styleValue(kSize, kDefaultSize);
  return pool().fonts.charAdvance(resourceId(kFace), unit);
}

void PaverDrawer::charWidths(std::u16string_view text, std::vector<std::int32_t>& advances) {
  advances.resize(text.size());
  const std::int32_t ratio = styleValue(kFlags, kDefaultFlags) & 0xFF;
  if (ratio != 0) {
    std::fill(advances.begin(), advances.end(), ratio * styleValue(kSize, kDefaultSize));
    return;
  }
  const ptolemaios::PoolFont& fonts = pool().fonts;
  const std::int32_t face = resourceId(kFace);
  for (std::size_t i = 0; i < text.size(); ++i) advances[i] = fonts.charAdvance(face, text[i]);
}

std::int32_t PaverDrawer::textWidth(std::u16string_view text) {
  std::int32_t ratio = styleValue(kFlags, kDefaultFlags) & 0xFF;
  if (ratio != 0) return static_cast<std::int32_t>(text.size()) * styleValue(kSize, kDefaultSize) * ratio;
  // charWidth's advances, the face looked up once.
  const ptolemaios::PoolFont& fonts = pool().fonts;
  const std::int32_t face = resourceId(kFace);
  // An empty text has no text[0], so unit 0 stands in; the fixed-ratio branch above returns 0
  // instead.
  std::int32_t width = fonts.charAdvance(face, text.empty() ? u'\0' : text[0]);
  for (std::size_t i = 1; i < text.size(); ++i) width += fonts.charAdvance(face, text[i]);
  return width;
}

bool PaverDrawer::hasBoxSurround() const {
  std::uint32_t flags = static_cast<std::uint32_t>(styleValue(kFlags, kDefaultFlags));
  return (flags & ptolemaios::drawer_words::kSurroundMask) == kBoxSurround;
}

std::int32_t PaverDrawer::haloX() { return styleValue(kHaloX, 0) + (hasBoxSurround() ? 192 : 0); }

std::int32_t PaverDrawer::haloY() { return styleValue(kHaloY, 0) + (hasBoxSurround() ? 64 : 0); }

// When both values fall back to 12 they are equal, and the drawer cannot grow.
bool PaverDrawer::canGrow() { return styleValue(kSize, kDefaultSize) != styleValue(kMinimumSize, kDefaultSize); }

// Steps compound through the stored zoom: 600 becomes 700, then 817. Zoom 0 stays 0.
void PaverDrawer::grow() { selectStep(platform::mulDiv(zoom_, 7, 6)); }

std::unique_ptr<laytext::category> PaverDrawer::clone() {
  auto copy = std::make_unique<PaverDrawer>(*owner_, *this);
  // The constructor leaves the zoom at 0, from which the copy could not grow.
  copy->zoom_ = zoom_;
  return copy;
}

void PaverDrawer::place(const geometry::Box&) { owner_->selectDrawer(this); }

void PaverDrawer::drawText(std::u16string_view text, TmPoint<int> from, TmPoint<int> to) {
  // The owner takes an offset, not an end point: (10, 20) to (40, 20) passes (30, 0).
  owner_->drawText(text, from, TmPoint<int>{to.x - from.x, to.y - from.y});
}

}  // namespace crust
