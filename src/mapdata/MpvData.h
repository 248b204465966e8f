// magma::MpvData: the record of one decoded map entity, as loaders deliver
// it and stores keep it. The points and text are not owned: they belong to
// whoever filled the record (a loader's buffer, a store's shared sets).
#ifndef AMBREL_MAPDATA_MPVDATA_H_
#define AMBREL_MAPDATA_MPVDATA_H_

#include <cstdint>

#include "foundation/tm_point.h"

namespace magma {

// Geometry kinds ("data_meaning").
enum GeometryKind : std::int32_t { kKindText = 1, kKindIcon = 2, kKindLine = 3, kKindArea = 4 };

// The map entity id.
struct MpvIds {
  std::uint16_t category = 0;
  // Map id of the sheet's data set; 0xFFFF for none.
  std::uint16_t sheet = 0xFFFF;
  std::uint16_t plot = 0;
  std::uint16_t entity = 0;
};

// The id with the entity's model class and flags.
struct MpvIdsEx : MpvIds {
  // Icon class 0-255, line and area class 0-31.
  std::uint8_t modelClass = 0;
  // 0x02, 0x04, 0x08 from the sheet record's class byte (0x08 always for
  // icons); 0x10 for entities of the finest plots of a sheet.
  std::uint8_t flags = 0;
};

// True when category, sheet, plot and entity are equal.
inline bool sameIds(const MpvIds& a, const MpvIds& b) {
  return a.category == b.category && a.sheet == b.sheet && a.plot == b.plot && a.entity == b.entity;
}

// The ids as one number whose order is the order of ids wherever entities
// are sorted or searched: plot, entity, sheet, category, as unsigned
// numbers.
inline std::uint64_t idsKey(const MpvIds& ids) {
  return std::uint64_t{ids.plot} << 48 | std::uint64_t{ids.entity} << 32 | std::uint64_t{ids.sheet} << 16 | ids.category;
}

// An object rather than a function, so that the sorts and searches it is
// handed to compare inline instead of calling through a pointer.
inline constexpr auto idsBefore = [](const MpvIds& a, const MpvIds& b) { return idsKey(a) < idsKey(b); };

struct MpvData : MpvIdsEx {
  // One of GeometryKind; 0 for an empty record.
  std::int32_t geometryKind = 0;
  TmPoint<int>* points = nullptr;
  std::int32_t pointCount = 0;
  // Zero-terminated text of a text entity; null otherwise.
  const char16_t* text = nullptr;
  // Carried along unchanged by every copy.
  std::int32_t extra = 0;

  // The point that stands for the entity: the missing point without points;
  // for an area the rounded mean of all its points (closing point
  // included); otherwise points[count / 2].
  TmPoint<int> representativePoint() const;
};

}  // namespace magma

#endif  // AMBREL_MAPDATA_MPVDATA_H_
