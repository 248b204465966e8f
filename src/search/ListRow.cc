/*
 * Turns one query tuple into a list row: buildListRow walks the values beside their column names
 * and sends each to the row's text, details, POI type or key. Coordinates packed in five bytes
 * become two key fields through unpackCoordinate. Key and details are gathered as pieces that each
 * end in ", ", so the last separator is cut after the loop. The checksum kept in idList is taken
 * from the details before they may be cleared.
 */
#include "search/ListRow.h"

#include <algorithm>
#include <climits>
#include <iterator>

#include "platform/text_codec.h"
#include "query_core/atom.h"

namespace search {
namespace {

constexpr int64_t kOffsetX = 194000;
constexpr int64_t kOffsetY = 3094500;
// The packed form of "no position".
constexpr int32_t kNoPositionX = 6368128;
constexpr int32_t kNoPositionY = 219101888;

// Joined as unsigned and then narrowed, so the bytes 0xFF, 0xFF give -1 and not 65535.
int64_t signed16(uint8_t low, uint8_t high) { return static_cast<int16_t>(static_cast<uint16_t>(low | high << 8)); }

bool isUnsignedColumn(int32_t type) {
  return type == tie::_int32 || type == tie::_ushort || type == tie::_uchar || type == tie::_uint24;
}

void appendCoordinate(std::string_view bytes, std::string& key) {
  auto [x, y] = unpackCoordinate(bytes);
  key += std::to_string(x);
  key += ", ";
  key += std::to_string(y);
  key += ", ";
}

// A key without fields ends in a bare comma and stays whole: "t,5," is kept, while "t,5,17, "
// becomes "t,5,17".
void cutTrailingSeparator(std::string& text) {
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, ", ") == 0) text.resize(text.size() - 2);
}

void cutTrailingSeparator(std::u16string& text) {
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, u", ") == 0) text.resize(text.size() - 2);
}

}  // namespace

std::pair<int32_t, int32_t> unpackCoordinate(std::string_view bytes) {
  // Byte 2 is shared: its high nibble extends x, its low nibble y. Five zero bytes give x =
  // -194000 * 64 = -12416000 and y = 3094500 * 64 = 198048000.
  uint8_t b[5] = {0, 0, 0, 0, 0};
  for (size_t i = 0; i < bytes.size() && i < 5; ++i) b[i] = static_cast<uint8_t>(bytes[i]);
  // (v << 4) | nibble, with v signed, is v * 16 + nibble.
  int64_t x = (signed16(b[0], b[1]) * 16 + (b[2] >> 4) - kOffsetX) * 64;
  int64_t y = (signed16(b[3], b[4]) * 16 + (b[2] & 0x0F) + kOffsetY) * 64;
  if (x == kNoPositionX && y == kNoPositionY) return {INT_MAX, INT_MAX};
  return {static_cast<int32_t>(x), static_cast<int32_t>(y)};
}

SearchRow buildListRow(const std::vector<std::string>& columns, const std::vector<tie::atom>& tuple,
                       const ListRowContext& context) {
  SearchRow row;
  buildListRow(columns, tuple, context, row);
  return row;
}

void buildListRow(const std::vector<std::string>& columns, const std::vector<tie::atom>& tuple,
                  const ListRowContext& context, SearchRow& row) {
  row.text.clear();
  row.poiType = 0xFFFF;
  row.matchSpans.clear();
  // The key's columns follow "table,mapid," in place.
  std::string& key = row.key;
  key = context.table;
  key += ',';
  key += std::to_string(context.mapId);
  key += ',';
  std::u16string& details = row.details;
  details.clear();
  const std::u16string* previousWide = nullptr;
  char packed[5] = {};
  for (size_t i = 0; i < tuple.size() && i < columns.size(); ++i) {
    const tie::atom& value = tuple[i];
    const std::string& name = columns[i];
    if (value.type == tie::_string) {
      if (name == "NAME") {
        row.text = platform::ansiToWide(value.str);
      } else {
        appendCoordinate(value.str, key);
      }
    } else if (value.type == tie::_wstring) {
      if (name == "STR_NUMBER" || (name == "NAME" && row.text.empty())) {
        if (row.text.empty()) {
          row.text = value.wstr;
          previousWide = &value.wstr;
        }
      } else if (previousWide == nullptr || *previousWide != value.wstr) {
        // Only a repeat of the wide value used last is left out: A, A, B gives "A, B", but A, B, A
        // keeps all three.
        details += value.wstr;
        details += u", ";
        previousWide = &value.wstr;
      }
    } else if (isUnsignedColumn(value.type)) {
      uint32_t number = static_cast<uint32_t>(value.lo);
      if (name == "POITYPE") {
        row.poiType = static_cast<uint16_t>(number & 0xFFFF);
      } else if (name == "PACK2") {
        packed[0] = static_cast<char>(number & 0xFF);
        packed[1] = static_cast<char>((number >> 8) & 0xFF);
      } else if (name == "PACK3") {
        packed[2] = static_cast<char>(number & 0xFF);
        packed[3] = static_cast<char>((number >> 8) & 0xFF);
        packed[4] = static_cast<char>((number >> 16) & 0xFF);
        // PACK3 completes the point, so PACK2 must come earlier in the tuple. The buffer is then
        // zeroed for a next pair.
        appendCoordinate(std::string_view(packed, sizeof packed), key);
        std::fill(std::begin(packed), std::end(packed), '\0');
      } else {
        key += std::to_string(number);
        key += ", ";
      }
    }
  }
  cutTrailingSeparator(key);
  cutTrailingSeparator(details);
  if (context.postcodeMode && !details.empty()) {
    row.text += u", ";
    row.text += details;
    details.clear();
  }
  // Summed before the details may be cleared below, so the id still reflects them: "AB" gives 65 +
  // 66 = 131, no details give 0.
  uint32_t checksum = 0;
  for (char16_t unit : details) checksum += unit;
  row.idList.assign(1, checksum);
  row.selectable = 1;
  if (!context.isPoi) details.clear();
}

}  // namespace search
