// A small map with its database beside it, for the suites that read entity
// information: one sheet "britain_ta" (map id 10) with block files written
// by make_map.py, conversion tables by make_tie.py and relation files by
// mkttr.py side by side, an atlas that tells them apart by name, and a
// search configuration with lookup definitions of the prefix "L".
//
// Tables: STREETS (key 1; row 5 "High Street", "12", "Kent", "Hove",
// "Surrey", "Leeds"), PLACES (the icons' category 10; row 0 "All places",
// "-", row 3 "Museum", "Open") and AREAS (34; row 7 "Camden"). Icons of
// category 10: 0 inside the category-34 square around London (area 0, row
// 7) without a database row, 1 far outside it with row 3.
#ifndef AMBREL_TESTS_SUPPORT_MAPDATA_MAP_DB_FIXTURE_H_
#define AMBREL_TESTS_SUPPORT_MAPDATA_MAP_DB_FIXTURE_H_

#include <cstdint>
#include <memory>
#include <string>

#include "mapdata/AtlasTree.h"
#include "mapdata/CategorySet.h"
#include "mapdata/DataProvider.h"
#include "mapdata/DbsConfig.h"
#include "mapdata/FindProcessor.h"
#include "mapdata/MpvData.h"
#include "query_core/base.h"
#include "storage/driver_ttr.h"

namespace map_db_fixture {

constexpr uint16_t kSheet = 10;  // "britain_ta"
const magma::MpvIds kIconInside{10, kSheet, 0, 0};
const magma::MpvIds kIconOutside{10, kSheet, 0, 1};

// The map folder, written once per test program.
const std::string& mapFolder();

// The map of mapFolder() after the start-up selection, its relation files
// in a base, its entity finder and its search configuration.
struct MapDb {
  MapDb();

  // The driver outlives the base, which closes it.
  AtlasTree atlas;
  tie_engine::driverTtr files;
  tie::base base;
  magma::CategorySet categories;
  magma::DataProvider provider;
  magma::FindProcessor finder;
  std::unique_ptr<tie_deps::DbsConfig> config;
};

}  // namespace map_db_fixture

#endif  // AMBREL_TESTS_SUPPORT_MAPDATA_MAP_DB_FIXTURE_H_
