/*
 * Writes the labels a placer holds as JSON text, one object per fragment. The walk goes from each
 * kind to its placed labels and on to the fragments of each label's current candidate, while a
 * running label number and a first-entry flag carry across all kinds. Texts are escaped down to
 * plain ASCII on the way.
 */
#include "label_dump.h"

#include <cmath>
#include <cstdio>

#include "platform/text_codec.h"
#include "render/drawer.h"
#include "render/paver.h"
#include "render/text_category.h"

namespace ambrel_dev {
namespace {

// `text` as a JSON string.
std::string quoted(std::u16string_view text) {
  std::string out = "\"";
  for (char16_t unit : text) {
    if (unit == u'"' || unit == u'\\') {
      out += '\\';
      out += static_cast<char>(unit);
    } else if (unit < 0x20 || unit >= 0x7F) {
      // Six characters and the terminator fit in the eight bytes, as a unit has at most four hex
      // digits. A surrogate pair becomes two escapes, as JSON expects.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(unit));
      out += escape;
    } else {
      out += static_cast<char>(unit);
    }
  }
  return out + "\"";
}

std::string pair(std::int32_t x, std::int32_t y) { return "[" + std::to_string(x) + ", " + std::to_string(y) + "]"; }

}  // namespace

std::string labelDumpJson(const laytext::paver& placer) {
  std::string out = "{\"fragments\": [";
  std::int32_t label = 0;
  bool first = true;
  for (const auto& [kind, labels] : placer.placed()) {
    const auto* drawer = dynamic_cast<const ptolemaios::Drawer*>(kind);
    // A kind that is not a Drawer still has its labels written, with 0 for both numbers.
    const std::int32_t purpose = drawer != nullptr ? drawer->purpose() : 0;
    const std::int32_t modelClass = drawer != nullptr ? drawer->modelClass() : 0;
    for (const laytext_engine::labelCase& placed : labels) {
      for (const laytext_engine::fragment& f : placed.current().fragments) {
        // The half vector spans half the width, so (3, 4) has length 5 and gives 10.
        const long height = std::lround(2 * std::hypot(f.halfX, f.halfY));
        out += first ? "\n " : ",\n ";
        first = false;
        out += "{\"category\": " + std::to_string(purpose) + ", \"class\": " + std::to_string(modelClass) +
               ", \"label\": " + std::to_string(label) + ", \"text\": " + quoted(f.textOf(placed.text)) +
               ", \"first\": " + std::to_string(f.firstGlyph) + ", \"last\": " + std::to_string(f.lastGlyph) +
               ", \"a\": " + pair(f.ax, f.ay) + ", \"b\": " + pair(f.bx, f.by) +
               ", \"height\": " + std::to_string(height) + ", \"half\": " + pair(f.halfX, f.halfY) + "}";
      }
      ++label;
    }
  }
  return out + "\n]}\n";
}

}  // namespace ambrel_dev
