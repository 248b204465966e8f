// The plot-info header of one plot's data: origin, shift and the entity
// groups with their codings.
#ifndef AMBREL_MAPDATA_PLOTINFOEX_H_
#define AMBREL_MAPDATA_PLOTINFOEX_H_

#include <cstdint>

#include "mapdata/Block.h"

namespace magma {

class PlotInfoEx : public Block<PlotInfoHeader, PlotInfoMember> {
 public:
  // The bytes read when only a plot's header is wanted: the fixed part and
  // nine groups. Longer headers need a read of their whole length.
  static constexpr uint32_t recordSize = 5 + 3 * 9;

  // Parses the header at `bytes`, of which `length` may be read. Answers
  // the position of the first entity record, or 0 when the header does not
  // fit in `length` or a group uses a coding without decoder.
  uint32_t parseRecord(const uint8_t* bytes, uint32_t length);

 private:
  void readGroups(const uint8_t* groups);
};

}  // namespace magma

#endif  // AMBREL_MAPDATA_PLOTINFOEX_H_
