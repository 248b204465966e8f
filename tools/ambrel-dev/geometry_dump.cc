#include "geometry_dump.h"

#include <cstdio>

#include "render/geometry_record.h"

namespace ambrel_dev {

std::string geometryDumpJson(const ptolemaios::GeometryRecord& record, std::int32_t width, std::int32_t height) {
  std::string out =
      "{\"width\": " + std::to_string(width) + ", \"height\": " + std::to_string(height) + ", \"shapes\": [";
  bool first = true;
  for (const ptolemaios::RecordedShape& shape : record.shapes) {
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%02x%02x%02x", shape.colour.red(), shape.colour.green(),
                  shape.colour.blue());
    out += first ? "\n " : ",\n ";
    first = false;
    out += std::string("{\"kind\": \"") + (shape.area ? "area" : "line") + "\", \"colour\": \"" + colour +
           "\", \"opacity\": " + std::to_string(shape.opacity) + ", \"width\": " + std::to_string(shape.width) +
           ", \"points\": [";
    for (std::size_t i = 0; i < shape.points.size(); ++i) {
      char point[32];
      std::snprintf(point, sizeof point, "%s[%d, %d]", i != 0 ? ", " : "", shape.points[i].x, shape.points[i].y);
      out += point;
    }
    out += "]}";
  }
  return out + "\n]}\n";
}

}  // namespace ambrel_dev
