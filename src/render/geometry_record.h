// The projected geometry of a frame as the paint context receives it: every
// area ring and line in drawing order, in frame pixels, with its drawer's
// fill colour and line width and its category's opacity, and every icon as
// it is blitted. Filled by an
// Eclipse that has one set (Eclipse::setRecord); for developers' dumps and
// for drawing the same frame with other libraries.
#ifndef AMBREL_RENDER_GEOMETRY_RECORD_H_
#define AMBREL_RENDER_GEOMETRY_RECORD_H_

#include <cstdint>
#include <string>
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

struct RecordedIcon {
  // The image's top-left pixel in the frame and its size.
  TmPoint<int> topLeft;
  std::int32_t width = 0;
  std::int32_t height = 0;
  // The file name the image was loaded under; empty for the blank image.
  std::u16string image;
  // 0..255.
  std::int32_t opacity = 255;
};

struct GeometryRecord {
  std::vector<RecordedShape> shapes;
  std::vector<RecordedIcon> icons;
};

}  // namespace ptolemaios

#endif  // AMBREL_RENDER_GEOMETRY_RECORD_H_
