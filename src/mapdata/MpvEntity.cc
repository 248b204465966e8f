/*
 * Copies an entity record into storage owned by the object and then points the record at that
 * storage instead of at the caller's.
 */
#include "mapdata/MpvEntity.h"

#include <utility>

namespace magma {

void MpvEntity::set(const MpvData& entity) {
  // Built aside first: `entity` may be this object's own record.
  const bool hasPoints = entity.points != nullptr && entity.pointCount > 0;
  TmPoint<int> point = kMissingPoint;
  std::u16string text;
  std::vector<TmPoint<int>> points;
  std::int32_t count = 0;
  switch (entity.geometryKind) {
    case kKindText:
      text = entity.text == nullptr ? u"" : entity.text;
      [[fallthrough]];
    case kKindIcon:
      if (hasPoints) {
        point = entity.points[0];
        count = 1;
      }
      break;
    case kKindLine:
    case kKindArea:
      if (hasPoints) {
        points.assign(entity.points, entity.points + entity.pointCount);
        count = entity.pointCount;
      }
      break;
    default:
      break;
  }
  MpvData record = entity;
  point_ = point;
  text_ = std::move(text);
  points_ = std::move(points);
  record.pointCount = count;
  // An empty points_ with a count means a text or icon, whose point sits inline; the record then
  // holds an address inside this object, which is why copies go through set and not memberwise.
  record.points = count == 0 ? nullptr : (points_.empty() ? &point_ : points_.data());
  // Taken after the move, since a short string's characters may lie inside the string object
  // itself.
  record.text = entity.geometryKind == kKindText ? text_.c_str() : nullptr;
  data_ = record;
}

void MpvEntity::clear() {
  data_ = MpvData{};
  point_ = kMissingPoint;
  std::u16string().swap(text_);
  std::vector<TmPoint<int>>().swap(points_);
}

}  // namespace magma
