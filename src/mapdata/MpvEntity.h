// magma::MpvEntity: an owning copy of one entity record. A text or icon
// keeps its point inline; a text owns its text, a line or area its points.
#ifndef AMBREL_MAPDATA_MPVENTITY_H_
#define AMBREL_MAPDATA_MPVENTITY_H_

#include <string>
#include <vector>

#include "mapdata/MpvData.h"

namespace magma {

class MpvEntity {
 public:
  // Empty: category 0, sheet 0xFFFF, everything else 0.
  MpvEntity() = default;
  explicit MpvEntity(const MpvData& entity) { set(entity); }
  MpvEntity(const MpvEntity& other) { set(other.data_); }
  MpvEntity& operator=(const MpvEntity& other) {
    if (this != &other) set(other.data_);
    return *this;
  }
  virtual ~MpvEntity() = default;

  // Releases what it held and copies the entity: ids, class, flags, kind and
  // extra word always; a text gets its own copy of the text and its first
  // point inline (count 1); an icon its first point inline (count 1); a line
  // or area its own copy of all points; other kinds no points. A text or
  // icon without points gets count 0.
  void set(const MpvData& entity);
  // Releases the owned text or points and empties the record.
  void clear();

  // The record; its points and text are this object's own.
  const MpvData& data() const { return data_; }
  TmPoint<int> representativePoint() const { return data_.representativePoint(); }

 private:
  MpvData data_;
  TmPoint<int> point_ = kMissingPoint;
  std::u16string text_;
  std::vector<TmPoint<int>> points_;
};

}  // namespace magma

#endif  // AMBREL_MAPDATA_MPVENTITY_H_
