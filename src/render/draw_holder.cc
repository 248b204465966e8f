/*
 * Orders stored map records by model class, then walks them as runs of one class, either to paint
 * them or to test them against a point. Both walks look a drawer up only where the class changes
 * from one record to the next, so unsorted records cost more lookups. find sorts the store itself,
 * whereas draw and hitTest take the records in the order they stand.
 */
#include "render/draw_holder.h"

#include <algorithm>
#include <string_view>

#include "foundation/geometry/polyline.h"
#include "render/drawer.h"
#include "render/drawer_farm.h"
#include "render/eclipse.h"
#include "render/font_pool.h"

namespace crust {

void DrawHolder::sort() {
  if (!isSorted() && count() > 1) {
    // Plain pointer arithmetic needs the records to lie next to each other in memory.
    magma::MpvData* first = &itemAt(0);
    std::stable_sort(first, first + count(), [](const magma::MpvData& a, const magma::MpvData& b) {
      if (a.modelClass != b.modelClass) return a.modelClass < b.modelClass;
      return a.sheet > b.sheet;
    });
  }
  setSorted(true);
}

// Sorting can move records, so a pointer taken before the call may then name another record. The
// scan is linear and stops at the first match.
magma::MpvData* DrawHolder::find(const magma::MpvIds& ids) {
  if (count() == 0) return nullptr;
  sort();
  for (std::uint32_t i = 0; i < count(); ++i) {
    if (magma::sameIds(itemAt(i), ids)) return &itemAt(i);
  }
  return nullptr;
}

bool DrawHolder::draw(ptolemaios::DrawerFarm& farm, ptolemaios::Eclipse& paint) {
  if (count() == 0) return true;
  // Classes 3, 3, 5 count as ascending, 5, 3 do not; the paint context is told which it is before
  // any drawer is set.
  bool ascending = true;
  for (std::uint32_t i = 1; i < count() && ascending; ++i) ascending = itemAt(i - 1).modelClass <= itemAt(i).modelClass;
  paint.setFarm(kind_, &farm, ascending);
  bool drawing = false;
  for (std::uint32_t i = 0; i < count(); ++i) {
    const magma::MpvData& record = itemAt(i);
    // For classes 3, 3, 5 the drawer is looked up at records 0 and 2, and `drawing` carries the
    // answer through each run.
    if (i == 0 || record.modelClass != itemAt(i - 1).modelClass) {
      ptolemaios::Drawer* drawer = farm.drawerFor(record.modelClass, kind_, ptolemaios::drawer_purpose::kMain);
      drawing = drawer != nullptr && drawer->status() >= ptolemaios::drawer_status::kVisible;
      if (drawing) paint.setDrawer(drawer);
    }
    if (!drawing || record.pointCount <= 0) continue;
    switch (kind_) {
      case magma::kKindText:
        paint.drawLabel(record.text == nullptr ? std::u16string_view() : std::u16string_view(record.text),
                        record.points[0], nullptr);
        break;
      case magma::kKindIcon:
        paint.drawIcon(record.points[0]);
        break;
      case magma::kKindLine:
        paint.drawLine(record.points, record.pointCount);
        break;
      case magma::kKindArea:
        paint.drawArea(record.points, record.pointCount);
        break;
      default:
        break;
    }
  }
  paint.flush();
  return true;
}

void DrawHolder::hitTest(ptolemaios::DrawerFarm& farm, TmPoint<int> point, std::vector<magma::MpvIdsEx>& results) {
  ptolemaios::Drawer* drawer = nullptr;
  std::int32_t tolerance = 0;
  bool areaOpen = false;
  for (std::uint32_t i = 0; i < count(); ++i) {
    const magma::MpvData& record = itemAt(i);
    if (i == 0 || record.modelClass != itemAt(i - 1).modelClass) {
      drawer = farm.drawerFor(record.modelClass, kind_, ptolemaios::drawer_purpose::kMain);
      // Half the width rounded up: width 4 gives 2, width 5 gives 3. A drawer with no step
      // selected falls back to width 1, hence tolerance 1.
      tolerance = drawer != nullptr ? (drawer->styleValue(105, 1) + 1) / 2 : 0;
      areaOpen = false;
    }
    if (drawer == nullptr || record.pointCount <= 0) continue;
    const geometry::VectorC polyline(record.points, static_cast<std::uint32_t>(record.pointCount));
    switch (kind_) {
      case magma::kKindIcon: {
        const ptolemaios::PixmapData& image = drawer->pool().images.imageAt(drawer->resourceId(300));
        const TmPoint<int> offset{point.x - record.points[0].x, point.y - record.points[0].y};
        if (image.isOpaqueAt(offset, true)) results.push_back(record);
        break;
      }
      case magma::kKindLine:
        if (polyline.touchesPoint(point, tolerance)) results.push_back(record);
        break;
      case magma::kKindArea:
        if (!polyline.containsPoint(point, 0)) break;
        // While areaOpen is true, the last result is this run's own, so popping it removes no
        // other hit. A point inside an outer ring and its hole is pushed, then popped; a ring that
        // misses the point leaves the state alone.
        if (areaOpen && !results.empty()) {
          results.pop_back();
        } else {
          results.push_back(record);
        }
        areaOpen = !areaOpen;
        break;
      default:
        break;
    }
  }
}

}  // namespace crust
