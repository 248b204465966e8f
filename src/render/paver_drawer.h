// crust::PaverDrawer: a label text drawer, the label placer's text category
// made from a copy of a text drawer of the map style. It measures with the
// drawer's current step and its font, grows by moving the zoom out (the
// style's text shrinks as the zoom grows), and draws by calling back into
// the label layer that made it.
#ifndef AMBREL_RENDER_PAVER_DRAWER_H_
#define AMBREL_RENDER_PAVER_DRAWER_H_

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "render/drawer.h"
#include "render/text_category.h"

namespace crust {

class LabelLayer;

class PaverDrawer : public laytext::category, public ptolemaios::Drawer {
 public:
  // A copy of `style`, its current step included; zoom 0. `owner` is not
  // owned and must outlive the drawer.
  PaverDrawer(LabelLayer& owner, const ptolemaios::Drawer& style);
  ~PaverDrawer() override;

  // Records the zoom, then selects the step as the style drawer does.
  bool selectStep(std::int32_t zoom) override;
  // The zoom of the last step selection.
  std::int32_t zoom() const { return zoom_; }

  // The face's ascent - descent; 1 when that is not positive.
  std::int32_t lineHeight() override;
  // With a fixed advance ratio, ratio x size per unit; otherwise the sum of
  // the glyph advances. The first unit is always measured: an empty text
  // measures as the unit 0.
  std::int32_t textWidth(std::u16string_view text) override;
  std::int32_t charWidth(char16_t unit) override;
  // charWidth's, the style and face looked up once.
  void charWidths(std::u16string_view text, std::vector<std::int32_t>& advances) override;
  std::int32_t textGap() override { return 0; }
  // The style's halos, plus 3 pixels across and 1 pixel along for the box
  // surround.
  std::int32_t haloX() override;
  std::int32_t haloY() override;
  // True while the effective size is above the minimum size.
  bool canGrow() override;
  // zoom x 7/6 (rounded), and the step of that zoom.
  void grow() override;
  // A drawer of the same owner in the same step and zoom.
  std::unique_ptr<laytext::category> clone() override;
  // Hands this drawer to the owner for the texts that follow.
  void place(const geometry::Box& view) override;
  // Draws through the owner from `from` towards `to`.
  void drawText(std::u16string_view text, TmPoint<int> from, TmPoint<int> to) override;
  void touch() override {}

 private:
  bool hasBoxSurround() const;

  LabelLayer* owner_;
  std::int32_t zoom_ = 0;
};

}  // namespace crust

#endif  // AMBREL_RENDER_PAVER_DRAWER_H_
