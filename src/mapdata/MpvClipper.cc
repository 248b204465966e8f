/*
 * Clips one entity by kind: a text or icon is tested by its first point alone, while lines and
 * areas stream their points through the base clipper, whose finish settles visibility. The result
 * starts as a copy of the entity and is then pointed at the clipper's own output.
 */
#include "mapdata/MpvClipper.h"

#include <string>

namespace magma {

bool MpvClipper::clipEntity(const MpvData& entity) {
  reset();
  text_.clear(false);
  clipped_ = entity;
  const bool hasPoints = entity.points != nullptr && entity.pointCount > 0;
  switch (entity.geometryKind) {
    case kKindText:
    case kKindIcon:
      visible = hasPoints && !clip.empty && clip.containsPoint(entity.points[0]);
      if (visible) {
        appendPoint(entity.points[0]);
        if (entity.geometryKind == kKindText) {
          const char16_t* text = entity.text == nullptr ? u"" : entity.text;
          // The count includes the terminating zero, so the copy stays zero-terminated.
          std::size_t units = std::char_traits<char16_t>::length(text) + 1;
          for (std::size_t i = 0; i < units; ++i) text_.append(text[i]);
          clipped_.text = text_.data();
        }
      }
      break;
    case kKindLine:
    case kKindArea:
      for (std::int32_t i = 0; hasPoints && i < entity.pointCount; ++i) addPoint(entity.points[i]);
      finish(entity.geometryKind == kKindLine ? kPolyline : kPolygon);
      break;
    default:
      visible = false;
      break;
  }
  // Set last, once no more points are appended.
  clipped_.points = points.data();
  clipped_.pointCount = static_cast<std::int32_t>(points.count());
  return visible;
}

}  // namespace magma
