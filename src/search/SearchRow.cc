/*
 * Works on the rows and semicolon-joined keys that the wizard's lists share: it removes markers,
 * splits keys, turns key parts into database ids, merges rows of equal text and cuts rows into
 * pages. Merging expects a source key without marker, since it compares and appends that key as it
 * stands. The functions that pick rows by page take their bounds from one range function, so they
 * agree on where a page starts.
 */
#include "search/SearchRow.h"

#include <algorithm>
#include <string_view>

#include "foundation/locale_compare.h"
#include "foundation/number_text.h"
#include "foundation/text_conversion.h"
#include "mapdata/Convert.h"
#include "search/SearchWizard.h"

namespace search {

std::string stripKeyMarker(const std::string& key) {
  if (!key.empty() && (key[0] == '+' || key[0] == '!')) return key.substr(1);
  return key;
}

std::vector<std::string> splitUnmarkedKey(const std::string& key) {
  // The first character goes unchecked, so only marked keys belong here: "+a,1,5;a,1,9" gives
  // "a,1,5" and "a,1,9", but without the "+" the first part would lose its "a".
  return nolt::splitNarrow(key.empty() ? std::string_view() : std::string_view(key).substr(1), ";", true);
}

magma::DbsIds databaseIdsOfPart(const std::string& part, uint16_t category) {
  std::vector<std::string> fields = nolt::splitNarrow(part, ",", true);
  magma::DbsIds ids;
  ids.category = category;
  // "street,12,7,345" gives sheet 12 and row 345; a part without a comma has neither, so both
  // become 0.
  ids.sheet = fields.size() > 1 ? static_cast<uint16_t>(nolt::parseUIntNarrow(fields[1])) : 0;
  ids.row = fields.size() > 1 ? nolt::parseUIntNarrow(fields.back()) : 0;
  return ids;
}

bool streetHasHouseNumbers(SearchWizard& wizard, const std::string& selection) {
  SearchWizard::HouseNumbersCbk* houseNumbers = wizard.houseNumbers();
  if (houseNumbers == nullptr) return false;
  // A marker may stay on, as it only touches the table field of the first part, which the id
  // lookup does not read.
  for (const std::string& part : nolt::splitNarrow(selection, ";", true)) {
    std::vector<magma::MpvIds> entities;
    wizard.converter().dbToMap({databaseIdsOfPart(part, 1)}, entities);
    for (const magma::MpvIds& ids : entities) {
      if ((houseNumbers->entityRecord(ids).flags & 0x04) != 0) return true;
    }
  }
  return false;
}

void sortByText(std::vector<SearchRow>& rows) {
  std::sort(rows.begin(), rows.end(),
            [](const SearchRow& a, const SearchRow& b) { return nolt::compareStringLocale(a.text, b.text) < 0; });
}

void mergeRowInto(SearchRow& target, const SearchRow& source) {
  // The target's parts are looked at in place: rows merge once per place.
  std::string_view parts = target.key;
  if (!parts.empty() && (parts[0] == '+' || parts[0] == '!')) parts.remove_prefix(1);
  // Whole parts are compared, so "a,1,5" is not found in "a,1,50". An empty source key skips the
  // search and is appended as an empty part.
  for (size_t start = 0; !source.key.empty();) {
    const size_t end = std::min(parts.find(';', start), parts.size());
    if (parts.substr(start, end - start) == source.key) return;
    if (end == parts.size()) break;
    start = end + 1;
  }
  appendRowInto(target, source);
}

void appendRowInto(SearchRow& target, const SearchRow& source) {
  target.key += ';';
  target.key += source.key;
  target.selectable = static_cast<uint8_t>(target.selectable | source.selectable);
  if (!source.idList.empty() &&
      std::find(target.idList.begin(), target.idList.end(), source.idList.front()) == target.idList.end()) {
    target.idList.push_back(source.idList.front());
  }
}

std::pair<size_t, size_t> pageRange(size_t count, int32_t page, int32_t size) {
  if (page < 0 || size <= 0) return {0, 0};
  // Widened to 64 bits so that page times size cannot wrap; 10 rows, page 2 and size 4 give 8 to
  // 12, cut to 8 to 10.
  uint64_t first = static_cast<uint64_t>(page) * static_cast<uint64_t>(size);
  uint64_t end = first + static_cast<uint64_t>(size);
  return {static_cast<size_t>(std::min<uint64_t>(count, first)), static_cast<size_t>(std::min<uint64_t>(count, end))};
}

std::vector<SearchRow> pageOf(const std::vector<SearchRow>& rows, int32_t page, int32_t size) {
  auto [first, end] = pageRange(rows.size(), page, size);
  return std::vector<SearchRow>(rows.begin() + static_cast<std::ptrdiff_t>(first),
                                rows.begin() + static_cast<std::ptrdiff_t>(end));
}

std::string firstKeyOfPage(const std::vector<SearchRow>& rows, int32_t page, int32_t size) {
  size_t first = pageRange(rows.size(), page, size).first;
  return first < rows.size() ? rows[first].key : std::string();
}

bool canPageDown(size_t count, int32_t page, int32_t size) {
  if (page < 0 || size <= 0) return false;
  // With 8 rows and size 4, page 1 is the last: 2 * 4 is not below 8.
  return (static_cast<uint64_t>(page) + 1) * static_cast<uint64_t>(size) < count;
}

}  // namespace search
