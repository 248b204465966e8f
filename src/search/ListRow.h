// Rows of the narrowing lists built from query result tuples.
//
// Columns are read by their output name: "NAME" gives the row text; wide
// columns other than the text become the details; unsigned integer columns
// make up the key ("POITYPE" gives the POI type instead, "PACK2" and
// "PACK3" a packed coordinate); narrow columns other than "NAME" hold a
// packed coordinate of five bytes.
#ifndef AMBREL_SEARCH_LISTROW_H_
#define AMBREL_SEARCH_LISTROW_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "search/SearchRow.h"

namespace tie {
class atom;
}

namespace search {

// The map point of a packed coordinate: bytes b0..b4 of which only those
// present are read (the missing ones count as 0). The stored no-position
// point gives (INT_MAX, INT_MAX).
std::pair<int32_t, int32_t> unpackCoordinate(std::string_view bytes);

// What a list row is built with besides the tuple.
struct ListRowContext {
  std::string table;
  uint16_t mapId = 0xFFFF;
  // Postcodes: the details join the text after ", ".
  bool postcodeMode = false;
  // POI rows keep their details apart.
  bool isPoi = false;
};

// The row of one tuple; `columns` are the output names of its values. Its
// key is "table,mapid," and the key fields joined by ", "; idList holds the
// sum of the details' UTF-16 units. A row whose text is empty is for the
// caller to drop.
SearchRow buildListRow(const std::vector<std::string>& columns, const std::vector<tie::atom>& tuple,
                       const ListRowContext& context);
// The same row written over `row`, every field replaced, reusing its
// strings' storage: a list reading many tuples allocates once.
void buildListRow(const std::vector<std::string>& columns, const std::vector<tie::atom>& tuple,
                  const ListRowContext& context, SearchRow& row);

}  // namespace search

#endif  // AMBREL_SEARCH_LISTROW_H_
