/*
 * Lays out and draws text line by line, sizing the image from a line's box. A pool has to be set
 * before a face is selected, and both before drawText paints anything. With the box surround the
 * old image is dropped first, so the first line creates it and later lines enlarge it.
 */
#include "render/pixmap_text.h"

#include <algorithm>

#include "render/pool_font.h"
#include "render/text_atom.h"

namespace ptolemaios {

namespace {

// The box surround's lines overlap by their 1-pixel margins and 2 more.
constexpr std::int32_t kBoxLineOverlap = 4;

bool boxed(std::uint32_t flags) { return text_flags::surround(flags) == text_flags::kBox; }

}  // namespace

PixmapText::PixmapText() : atom_(std::make_unique<TextAtom>()) {}

PixmapText::~PixmapText() = default;

void PixmapText::setPool(PoolFont* pool) {
  fontPool_ = pool;
  atom_->setPool(pool);
}

void PixmapText::selectFont(const char16_t* family, const char16_t* style, std::int32_t size) {
  face_ = fontPool_ != nullptr ? fontPool_->selectFont(family, style, size) : PoolFont::kInvalidFace;
}

void PixmapText::drawText(std::u16string_view text, TmPoint<int> anchor, std::uint32_t flags) {
  if (text.empty() || fontPool_ == nullptr || face_ == PoolFont::kInvalidFace) return;
  if (boxed(flags)) release();
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find(u'\n', pos);
    if (end == std::u16string_view::npos) end = text.size();
    if (end > pos) {
      // The next line starts one box height lower, less the overlap when boxed: a 20-pixel box
      // moves the anchor down by 16.
      anchor.y += drawLine(text.substr(pos, end - pos), anchor, flags);
      if (boxed(flags)) anchor.y -= kBoxLineOverlap;
    }
    pos = end + 1;
  }
}

std::int32_t PixmapText::drawLine(std::u16string_view line, TmPoint<int> anchor, std::uint32_t flags) {
  const TextAtom::Corners& box = atom_->loadText(face_, line, anchor, flags, nullptr);
  if (isEmpty()) {
    resize(box.bottomRight.x, box.bottomRight.y);
    if (boxed(flags)) fill(backColour);
  } else if (boxed(flags) && (box.bottomRight.x > width || box.bottomRight.y > height)) {
    // Each side keeps the larger value, so a 100 x 20 image and a line reaching (80, 36) give 100
    // x 36.
    resizeKeeping(std::max(width, box.bottomRight.x), std::max(height, box.bottomRight.y), backColour);
  }
  atom_->draw(*this, textColour, backColour);
  return box.bottomLeft.y - box.topLeft.y;
}

}  // namespace ptolemaios
