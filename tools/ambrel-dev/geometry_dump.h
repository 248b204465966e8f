// The projected geometry of a frame as JSON, for `map-render --dump-geometry`:
//
//   {"width": W, "height": H, "shapes": [
//    {"kind": "area" | "line", "colour": "#RRGGBB", "opacity": O,
//     "width": L, "points": [[x, y], ...]}, ...],
//    "icons": [{"x": X, "y": Y, "width": W, "height": H, "opacity": O,
//               "image": "FILE"}, ...]}
//
// One entry per area ring and per line in drawing order, in frame pixels
// (x to the right, y down); "colour" is the drawer's fill colour, "opacity"
// the category's (0..255), "width" a line's width in pixels (0 for areas).
// One entry per icon in drawing order: the top-left pixel and size of its
// image as blitted, and the file name the image was loaded under (empty
// for the blank image).
#ifndef AMBREL_TOOLS_AMBREL_DEV_GEOMETRY_DUMP_H_
#define AMBREL_TOOLS_AMBREL_DEV_GEOMETRY_DUMP_H_

#include <cstdint>
#include <string>

namespace ptolemaios {
struct GeometryRecord;
}

namespace ambrel_dev {

// The record of a frame of width x height in the format above.
std::string geometryDumpJson(const ptolemaios::GeometryRecord& record, std::int32_t width, std::int32_t height);

}  // namespace ambrel_dev

#endif  // AMBREL_TOOLS_AMBREL_DEV_GEOMETRY_DUMP_H_
