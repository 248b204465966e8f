/*
 * Scans the text once from separator to separator, copying each part into a string of its own.
 */
#include "foundation/split_wide.h"

namespace nolt {

std::vector<std::u16string> splitWide(std::u16string_view text, std::u16string_view separators,
                                      bool keepEmpty) {
  std::vector<std::u16string> parts;
  size_t start = 0;
  for (;;) {
    size_t end = text.find_first_of(separators, start);
    if (end == std::u16string_view::npos) end = text.size();
    if (keepEmpty || end > start) parts.emplace_back(text.substr(start, end - start));
    // A found separator lies before text.size(), so equality means none was left.
    if (end == text.size()) return parts;
    start = end + 1;
  }
}

}  // namespace nolt
