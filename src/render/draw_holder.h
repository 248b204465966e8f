// crust::DrawHolder: the entities of one map category loaded and clipped for
// the current view. It keeps them in drawing order (model class ascending,
// within a class sheet descending), so that each model class is one run
// drawn with one drawer, paints them through the paint context with the
// category's drawer farm, and tells which of them lie under a point.
#ifndef AMBREL_RENDER_DRAW_HOLDER_H_
#define AMBREL_RENDER_DRAW_HOLDER_H_

#include <cstdint>
#include <vector>

#include "foundation/tm_point.h"
#include "mapdata/MpvEntities.h"

namespace ptolemaios {
class DrawerFarm;
class Eclipse;
}  // namespace ptolemaios

namespace crust {

class DrawHolder : public magma::MpvEntities {
 public:
  // An empty store of the category's geometry kind (1 text, 2 icon, 3 line,
  // 4 area).
  DrawHolder(std::uint16_t category, std::int32_t kind) : kind_(kind), category_(category) {}

  // Orders the records once: class ascending, then sheet descending (both
  // unsigned, so sheet 0xFFFF leads its class); equal ones in no particular
  // order. A store marked sorted keeps its order.
  void sort() override;
  // The record of equal category, sheet, plot and entity, or null; the
  // store is sorted first.
  magma::MpvData* find(const magma::MpvIds& ids) override;

  // Draws every run whose main drawer is visible or blinking; true.
  bool draw(ptolemaios::DrawerFarm& farm, ptolemaios::Eclipse& paint);
  // Appends the ids of the records under `point`: icons opaque there, lines
  // within half their width, areas containing it (rings of one class that
  // follow each other cancel by even-odd, so holes cancel their outer ring).
  // Texts are never hits; records of a class without a drawer are skipped.
  void hitTest(ptolemaios::DrawerFarm& farm, TmPoint<int> point, std::vector<magma::MpvIdsEx>& results);

  std::int32_t kind() const { return kind_; }
  std::uint16_t category() const { return category_; }

 private:
  std::int32_t kind_;
  std::uint16_t category_;
};

}  // namespace crust

#endif  // AMBREL_RENDER_DRAW_HOLDER_H_
