// The map data sets: the names behind the numeric map ids that map data,
// routing and search files carry (countries, regions and parts of them, and
// the thirty user-import slots import_0 to import_29).
#ifndef AMBREL_FOUNDATION_MAP_DATA_SETS_H_
#define AMBREL_FOUNDATION_MAP_DATA_SETS_H_

#include <cstdint>

namespace nolt {

// The id of no map data set.
constexpr uint16_t kNoMapSet = 0xFFFF;

// The largest id of the table (255); -1 for an empty table.
int mapSetMaxId();

// The name of the data set with `id`, or null.
const char* mapSetName(uint16_t id);

// The id of the data set whose name equals `name` exactly (case matters);
// kNoMapSet when none does or `name` is null.
uint16_t mapSetId(const char* name);

}  // namespace nolt

#endif  // AMBREL_FOUNDATION_MAP_DATA_SETS_H_
