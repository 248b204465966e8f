// laytext::category: how the label placer measures and draws the texts of
// one kind of label (street names of a class, house numbers, ...). Lengths
// are 26.6 fixed point (1/64 pixel); points are whole screen pixels.
#ifndef AMBREL_RENDER_TEXT_CATEGORY_H_
#define AMBREL_RENDER_TEXT_CATEGORY_H_

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "foundation/geometry/box.h"
#include "foundation/tm_point.h"

namespace laytext {

class category {
 public:
  virtual ~category() = default;

  // The height of one line of text.
  virtual std::int32_t lineHeight() = 0;
  // The width of a whole text and the advance of one unit.
  virtual std::int32_t textWidth(std::u16string_view text) = 0;
  virtual std::int32_t charWidth(char16_t unit) = 0;
  // Into `advances` (resized to the text), each unit's charWidth.
  virtual void charWidths(std::u16string_view text, std::vector<std::int32_t>& advances) {
    advances.resize(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) advances[i] = charWidth(text[i]);
  }
  // The gap between a line and texts placed at its ends.
  virtual std::int32_t textGap() = 0;
  // The free margin kept around a text, across and along it.
  virtual std::int32_t haloX() = 0;
  virtual std::int32_t haloY() = 0;
  // Whether a smaller variant of the font exists, and switching to it.
  virtual bool canGrow() = 0;
  virtual void grow() = 0;
  // An independent copy, in its current variant.
  virtual std::unique_ptr<category> clone() = 0;

  // Drawing: place opens the drawing of this category's labels in the view
  // rectangle, drawText draws `text` from `from` towards `to`, touch closes
  // it.
  virtual void place(const geometry::Box& view) = 0;
  virtual void drawText(std::u16string_view text, TmPoint<int> from, TmPoint<int> to) = 0;
  virtual void touch() = 0;
};

}  // namespace laytext

#endif  // AMBREL_RENDER_TEXT_CATEGORY_H_
