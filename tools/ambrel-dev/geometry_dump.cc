/*
 * Builds the JSON by appending to one string: the frame size, then the shapes, then the icons,
 * both in record order. Image names pass through an escaper, being the one free text in the
 * output. The result is returned whole and nothing is written here.
 */
#include "geometry_dump.h"

#include <cstdio>

#include "platform/text_codec.h"
#include "render/geometry_record.h"

namespace ambrel_dev {

namespace {

// A file name as the text of a JSON string: quotes, backslashes and
// control characters escaped.
std::string jsonText(const std::u16string& text) {
  std::string out;
  // Works on UTF-8 bytes, so non-ASCII characters pass through unchanged. The cast in the control
  // test matters where char is signed: bytes from 0x80 up would otherwise be negative and count as
  // below 0x20.
  for (char c : platform::utf16ToUtf8(text)) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string geometryDumpJson(const ptolemaios::GeometryRecord& record, std::int32_t width, std::int32_t height) {
  std::string out =
      "{\"width\": " + std::to_string(width) + ", \"height\": " + std::to_string(height) + ", \"shapes\": [";
  // The separator goes before each entry, so no comma trails the last one and an empty list stays
  // valid JSON.
  bool first = true;
  for (const ptolemaios::RecordedShape& shape : record.shapes) {
    // Exactly "#rrggbb" and the terminator.
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%02x%02x%02x", shape.colour.red(), shape.colour.green(),
                  shape.colour.blue());
    out += first ? "\n " : ",\n ";
    first = false;
    out += std::string("{\"kind\": \"") + (shape.area ? "area" : "line") + "\", \"colour\": \"" + colour +
           "\", \"opacity\": " + std::to_string(shape.opacity) + ", \"width\": " + std::to_string(shape.width) +
           ", \"points\": [";
    for (std::size_t i = 0; i < shape.points.size(); ++i) {
      // The longest case, two 11-character numbers after a comma, takes 28 characters and the
      // terminator.
      char point[32];
      std::snprintf(point, sizeof point, "%s[%d, %d]", i != 0 ? ", " : "", shape.points[i].x, shape.points[i].y);
      out += point;
    }
    out += "]}";
  }
  out += "\n], \"icons\": [";
  first = true;
  for (const ptolemaios::RecordedIcon& icon : record.icons) {
    out += first ? "\n " : ",\n ";
    first = false;
    out += "{\"x\": " + std::to_string(icon.topLeft.x) + ", \"y\": " + std::to_string(icon.topLeft.y) +
           ", \"width\": " + std::to_string(icon.width) + ", \"height\": " + std::to_string(icon.height) +
           ", \"opacity\": " + std::to_string(icon.opacity) + ", \"image\": \"" + jsonText(icon.image) + "\"}";
  }
  return out + "\n]}\n";
}

}  // namespace ambrel_dev
