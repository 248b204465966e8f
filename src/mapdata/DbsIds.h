// Database ids: the rows of the search database that map entities stand
// for. The sheet is the map data-set id, the same number as in MpvIds.
#ifndef AMBREL_MAPDATA_DBSIDS_H_
#define AMBREL_MAPDATA_DBSIDS_H_

#include <cstdint>

namespace magma {

struct DbsIds {
  std::uint16_t category = 0;
  // 0xFFFF: no row.
  std::uint16_t sheet = 0xFFFF;
  std::uint32_t row = 0;

  // Equal when row, category and sheet are.
  friend bool operator==(const DbsIds&, const DbsIds&) = default;
};

// A DbsIds of category 1 without its category word.
struct DbsIdsShort {
  std::uint16_t sheet = 0xFFFF;
  std::uint32_t row = 0;

  friend bool operator==(const DbsIdsShort&, const DbsIdsShort&) = default;
};

}  // namespace magma

#endif  // AMBREL_MAPDATA_DBSIDS_H_
