// magma::MpvClipper: clips one entity record to the clip rectangle for
// drawing, leaving the clipped record (and a copy of a text entity's text)
// in the clipper until the next entity.
#ifndef AMBREL_MAPDATA_MPVCLIPPER_H_
#define AMBREL_MAPDATA_MPVCLIPPER_H_

#include "foundation/geometry/clipper.h"
#include "foundation/item_set.h"
#include "mapdata/MpvData.h"

namespace magma {

class MpvClipper : public Clipper<TmPoint<int>> {
 public:
  // Clips the entity to `clip` (bounds inclusive; an empty rectangle keeps
  // nothing). A text or icon is kept when the rectangle holds its first
  // point; a line when the output has three or more points, or two that do
  // not merely run along one border; an area, its ring closed, when the
  // output has more than three points; any other kind is dropped. The
  // result is also left in `visible`, and the clipped record, whose points
  // refer to the output, in clipped().
  bool clipEntity(const MpvData& entity);

  // Valid until the next clipEntity.
  const MpvData& clipped() const { return clipped_; }

 private:
  MpvData clipped_;
  ItemSet<char16_t, 1024> text_;
};

}  // namespace magma

#endif  // AMBREL_MAPDATA_MPVCLIPPER_H_
