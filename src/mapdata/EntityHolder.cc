/*
 * Serves entities held in memory to the processor found through the processor slot. For a view,
 * each entity is copied into the processor's current entity, its points are projected into the
 * shared buffer, and the result is tested against the area before delivery; by address, it goes
 * out as stored. Lines and areas take their points from a map loader's kept projection where there
 * is one, and from the projector otherwise.
 */
#include "mapdata/EntityHolder.h"

#include <algorithm>
#include <cstdio>

#include "foundation/convertor/planar_projector.h"
#include "mapdata/DataProvider.h"
#include "mapdata/EntityLoader.h"
#include "mapdata/EntityProcessor.h"
#include "mapdata/LoadArea.h"
#include "render_core/category_class_mask.h"

namespace magma {

EntityHolder::EntityHolder(EntityProcessor* const* processorSlot, uint16_t category, int32_t geometryKind,
                           const DataProvider* maps)
    : EntityProvider(kHolder, processorSlot, category, kUserSheet), maps_(maps) {
  geometryKind_ = geometryKind;
}

bool EntityHolder::loadInView(int, const LoadArea& area, const CategoryClassMask& mask) {
  EntityProcessor* target = processor();
  if (target == nullptr) return false;
  convertor::PlanarProjector* projector = target->projector();
  geometry::PointArray& buffer = decodingBuffer();
  for (uint32_t i = 0; i < count(); ++i) {
    const MpvData& stored = itemAt(i);
    if (!mask.hasClass(stored.modelClass)) continue;
    MpvData& entity = target->currentEntity();
    // A copy, so that pointing it at the buffer below leaves the stored entity as it was.
    entity = stored;
    buffer.clear(false);
    if (geometryKind_ == kKindText || geometryKind_ == kKindIcon) {
      // Only the first point counts for a text or an icon.
      if (stored.pointCount > 0) buffer.append(stored.points[0]);
      if (projector != nullptr) projector->forwardAll(buffer, geometryKind_);
      if (buffer.empty()) continue;
      entity.points = buffer.data();
      entity.pointCount = static_cast<int32_t>(buffer.count());
      if (!area.projectedRect.containsPoint(buffer[0])) continue;
      if (area.exact && !area.projectedPolygon.containsPoint(buffer[0], 0)) continue;
    } else if (geometryKind_ == kKindLine || geometryKind_ == kKindArea) {
      // The loader writes nothing to the buffer when it returns false, so the fallback starts from
      // an empty one.
      if (projector == nullptr || !projectAsKept(stored, *projector, buffer)) {
        for (int32_t k = 0; k < stored.pointCount; ++k) buffer.append(stored.points[k]);
        if (projector != nullptr) projector->forwardAll(buffer, geometryKind_);
      }
      entity.pointCount = static_cast<int32_t>(buffer.count());
      if (buffer.empty()) continue;
      entity.points = buffer.data();
      geometry::Rect bounds;
      bounds.fromPoints(buffer.data(), buffer.count());
      // Tested by bounding box, not by shape: a line from (0,0) to (10,10) passes for a rectangle
      // from (8,0) to (10,2), which it does not cross.
      if (!area.projectedRect.intersects(bounds.box())) continue;
      if (area.exact && !area.projectedPolygon.intersectsRect(bounds.box())) continue;
    } else {
      return false;
    }
    // A stop asked for by the processor still counts as a completed load.
    if (!target->processEntity()) break;
  }
  return true;
}

bool EntityHolder::projectAsKept(const MpvData& stored, convertor::PlanarProjector& projector,
                                 geometry::PointArray& out) const {
  if (maps_ == nullptr || stored.pointCount == 0) return false;
  EntityProvider* source = maps_->find(stored.category, stored.sheet);
  // The cast below is valid only for a sheet loader.
  if (source == nullptr || source->providerKind() != kSheetLoader) return false;
  // The holder's own kind is the mode: the loader reuses its screen points only when that equals
  // its own kind, and otherwise projects its planar points again. It compares the map points
  // first, so a copy altered since is refused.
  return static_cast<EntityLoader*>(source)->projectAsKept(stored, projector, geometryKind_, out);
}

bool EntityHolder::loadByAddresses(const std::vector<MpvIds>& ids) {
  EntityProcessor* target = processor();
  if (target == nullptr) return true;
  for (const MpvIds& id : ids) {
    const MpvData* stored = find(id);
    if (stored == nullptr) continue;
    target->currentEntity() = *stored;
    if (!target->processEntity()) break;
  }
  return true;
}

std::string EntityHolder::dump() const {
  std::string text = EntityProvider::dump();
  text += "  |idCateg.| idSheet| idxPlot| idxMeat|idxModel|flag|numPoint|\n";
  for (uint32_t i = 0; i < count(); ++i) {
    const MpvData& e = itemAt(i);
    // A line takes 63 characters and the terminator while each value fits its column; snprintf
    // would cut one that outgrew the array.
    char line[80];
    std::snprintf(line, sizeof line, "  |%8u|%8u|%8u|%8u|%8u|0x%02X|%8d|\n", unsigned{e.category}, unsigned{e.sheet},
                  unsigned{e.plot}, unsigned{e.entity}, unsigned{e.modelClass}, unsigned{e.flags}, e.pointCount);
    text += line;
  }
  return text;
}

geometry::Rect EntityHolder::extent(const std::vector<MpvIds>* ids) {
  geometry::Rect rect;
  // The listed ids as sorted keys, each stored entity looked up among
  // them: a route's highlight lists every road it holds.
  std::vector<uint64_t> listed;
  if (ids != nullptr) {
    listed.reserve(ids->size());
    for (const MpvIds& id : *ids) listed.push_back(idsKey(id));
    std::sort(listed.begin(), listed.end());
  }
  for (uint32_t i = 0; i < count(); ++i) {
    const MpvData& e = itemAt(i);
    // A null list takes in all stored entities, an empty one none.
    if (ids != nullptr && !std::binary_search(listed.begin(), listed.end(), idsKey(e))) continue;
    for (int32_t k = 0; k < e.pointCount; ++k) rect.extend(e.points[k]);
  }
  return rect;
}

}  // namespace magma
