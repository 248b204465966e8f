// The records the search wizard hands to the search screen: a list row, a
// step of the step stack and the result of an action page, and the small
// key functions every list of the wizard shares.
//
// Row keys are narrow texts of parts joined by ";", each part
// "table,mapid,values...,row". A narrowing list marks a row's key with a
// leading "+" (the shown name stands for several places) or "!" (one
// place); the lists store their rows without the marker.
#ifndef AMBREL_SEARCH_SEARCHROW_H_
#define AMBREL_SEARCH_SEARCHROW_H_

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "mapdata/DbsIds.h"
#include "mapdata/MpvData.h"

class SearchWizard;

struct SearchRow {
  std::string key;
  std::u16string text;
  // 1 for a row that stands for an object; 0 is drawn greyed.
  uint8_t selectable = 0;
  // 0xFFFF: none, or several places merged.
  uint16_t poiType = 0xFFFF;
  // (first, last) character positions of `text` where the typed text
  // matches.
  std::vector<std::pair<int32_t, int32_t>> matchSpans;
  // Per list: one checksum of the details per distinct place merged into a
  // narrowing-list row; a house-number range or number.
  std::vector<uint32_t> idList;
  std::u16string details;
};

// One entry of the step stack.
struct SearchStep {
  std::u16string text;
  std::string key;
  // -1 in a fresh step.
  int32_t page = -1;
  int32_t state = 0;
};

// What an action page yields.
struct SearchResult {
  // The action event (15 to 20); 0: no result.
  uint32_t action = 0;
  std::vector<magma::MpvIds> ids;
  int32_t x = INT_MAX;
  int32_t y = INT_MAX;
  std::u16string title;
  std::u16string text;
};

namespace search {

// The key without its first character when that is "+" or "!".
std::string stripKeyMarker(const std::string& key);

// The key without its first character, whatever it is, split at ";" with
// empty parts kept; an empty key gives one empty part.
std::vector<std::string> splitUnmarkedKey(const std::string& key);

// The database record a key part ("table,mapid,...,row") names in
// `category`: sheet = field 2, row = the last field. Fields read as decimal
// numbers after leading blanks; a missing or non-numeric one reads as 0.
magma::DbsIds databaseIdsOfPart(const std::string& part, uint16_t category);

// Whether any map entity of the street records `selection` names (parts
// joined by ";", its marker left on) carries house numbers, as the wizard's
// house-number callback answers; false without callback.
bool streetHasHouseNumbers(SearchWizard& wizard, const std::string& selection);

// Sorts rows by text in the locale's order.
void sortByText(std::vector<SearchRow>& rows);

// Joins `source` into `target`, a row of the same text: unless the source's
// key already is one of the target's parts, the key is appended after ";",
// `selectable` becomes the OR of both, and the source's first idList number
// is appended when the target lacks it.
void mergeRowInto(SearchRow& target, const SearchRow& source);
// mergeRowInto for a source whose key is known not to be one of the
// target's parts: nothing is looked up in the target's key.
void appendRowInto(SearchRow& target, const SearchRow& source);

// The index range [first, end) of page `page` of `count` rows, `size` rows
// a page.
std::pair<size_t, size_t> pageRange(size_t count, int32_t page, int32_t size);

// The rows of that page.
std::vector<SearchRow> pageOf(const std::vector<SearchRow>& rows, int32_t page, int32_t size);

// The key of the row at the top of the page, empty when the page is past
// the end.
std::string firstKeyOfPage(const std::vector<SearchRow>& rows, int32_t page, int32_t size);

// Whether a page follows page `page`.
bool canPageDown(size_t count, int32_t page, int32_t size);

}  // namespace search

#endif  // AMBREL_SEARCH_SEARCHROW_H_
