/*
 * Checks a fixed table that links map set names to numeric ids, in both directions. One test walks
 * all 16-bit ids and requires each named id to be found again by its name; the other checks chosen
 * entries and failed lookups.
 */
#include "foundation/map_data_sets.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(MapDataSetsTest, TableHas179UniqueRows) {
  std::set<std::string> names;
  int rows = 0;
  // id is an int because a uint16_t would wrap from 0xFFFF to 0 and the loop would never end.
  for (int id = 0; id <= 0xFFFF; ++id) {
    const char* name = nolt::mapSetName(static_cast<uint16_t>(id));
    if (name == nullptr) continue;
    ++rows;
    names.insert(name);
    EXPECT_EQ(nolt::mapSetId(name), id) << name;
    EXPECT_TRUE(id >= 1 && id <= 255) << id;
    EXPECT_FALSE(id >= 208 && id <= 225) << id;
  }
  EXPECT_EQ(rows, 179);
  EXPECT_EQ(names.size(), 179u);
}

TEST(MapDataSetsTest, LooksUpByNameAndId) {
  struct Case {
    const char* name;
    uint16_t id;
  } cases[] = {
      {"user", 1},          {"britain_ta", 10}, {"britain_ta_pcd_detailed", 15},
      {"europe_em", 114},   {"america_ta", 128}, {"ow_america_ta", 207},
      {"import_29", 226},   {"import_0", 255},  {"import_14", 241},
      {"Britain_ta", 0xFFFF}, {"britain", 0xFFFF}, {"", 0xFFFF},
  };
  for (const Case& c : cases) EXPECT_EQ(nolt::mapSetId(c.name), c.id) << c.name;
  EXPECT_EQ(nolt::mapSetId(nullptr), 0xFFFF);
  EXPECT_STREQ(nolt::mapSetName(10), "britain_ta");
  EXPECT_STREQ(nolt::mapSetName(255), "import_0");
  EXPECT_EQ(nolt::mapSetName(4), nullptr);
  EXPECT_EQ(nolt::mapSetName(0), nullptr);
  EXPECT_EQ(nolt::mapSetMaxId(), 255);
}

}  // namespace
