// The projected geometry of a frame as the paint context receives it: every
// area ring and line in drawing order, in frame pixels, with its drawer's
// fill colour and line width and its category's opacity. Filled by an
// Eclipse that has one set (Eclipse::setRecord); for developers' dumps and
// for drawing the same frame with other libraries.
#ifndef AMBREL_RENDER_GEOMETRY_RECORD_H_
#define AMBREL_RENDER_GEOMETRY_RECORD_H_

#include <cstdint>
#include <vector>

#include "foundation/colour.h"
#include "foundation/tm_point.h"

namespace ptolemaios {

struct RecordedShape {
  bool area = false;
  nolt::Colour colour;
  // 0..255.
  std::int32_t opacity = 255;
  // In pixels; 0 for areas.
  std::int32_t width = 0;
  std::vector<TmPoint<int>> points;
};

struct GeometryRecord {
  std::vector<RecordedShape> shapes;
};

}  // namespace ptolemaios

#endif  // AMBREL_RENDER_GEOMETRY_RECORD_H_
