/*
 * Converts road elements to and from their comma-separated text. parseLinkId splits the text,
 * checks each part and looks the name up in the map data-set table; formatLinkId does the reverse
 * lookup. Numbers are written without leading zeros, so "007" comes back as "7".
 */
#include "screens/LinkId.h"

#include <vector>

#include "foundation/map_data_sets.h"
#include "platform/text_codec.h"

namespace korvane {
namespace {

// Empty parts are kept: "a,1," gives three parts, the last one empty, which parseWord then
// rejects.
std::vector<std::u16string> splitAtCommas(const std::u16string& text) {
  std::vector<std::u16string> parts(1);
  for (char16_t c : text) {
    if (c == u',') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

std::optional<uint16_t> parseWord(const std::u16string& text) {
  // Five digits hold every value up to 65535 and keep the sum at 99999 or less, so it cannot
  // overflow before the range check below.
  if (text.empty() || text.size() > 5) return std::nullopt;
  uint32_t value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(c - u'0');
  }
  if (value > 0xFFFF) return std::nullopt;
  return static_cast<uint16_t>(value);
}

}  // namespace

std::optional<RoadElementId> parseLinkId(const std::u16string& text) {
  const std::vector<std::u16string> parts = splitAtCommas(text);
  if (parts.size() != 3) return std::nullopt;
  const std::optional<uint16_t> parcel = parseWord(parts[1]);
  const std::optional<uint16_t> edge = parseWord(parts[2]);
  const std::string name = platform::utf16ToUtf8(parts[0]);
  const uint16_t mapId = nolt::mapSetId(name.c_str());
  if (!parcel || !edge || mapId == nolt::kNoMapSet) return std::nullopt;
  return RoadElementId{mapId, *parcel, *edge};
}

std::optional<std::u16string> formatLinkId(const RoadElementId& element) {
  const char* name = nolt::mapSetName(element.mapId);
  if (name == nullptr) return std::nullopt;
  return platform::utf8ToUtf16(name) + u"," + platform::utf8ToUtf16(std::to_string(element.parcel)) + u"," +
         platform::utf8ToUtf16(std::to_string(element.edge));
}

}  // namespace korvane
