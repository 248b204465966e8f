// The navigation data reader over "nav.bin" files written by
// tools/fixtures/mknav.py, each map of the atlas one case.
#include <gtest/gtest.h>

#include "routing/NavigationData.h"
#include "routing/provider_fixture.h"
#include "support/test_support.h"

namespace {

using provider_fixture::parseKey;

constexpr uint32_t kWithClass = 3 << 11;  // an attribute word with function class 3

std::string map(const std::string& folder, const std::string& name, const std::string& nav) {
  return R"({"folder": ")" + folder + R"(", "name": ")" + name + "\"" + (nav.empty() ? "" : ", \"nav\": " + nav) + "}";
}

// One map per case: the two versions and the malformed files.
std::string atlasDescription() {
  return R"({"maps": [)" +
         map("v1", "germany_ta", R"({"version": 1, "parcels": [
             {"parcel": 3, "values": [2, 4]},
             {"parcel": 7, "offset": 100, "values": [1, 14, 6]}]})") + ", " +
         map("v2", "britain_ta", R"({"version": 2, "parcels": [{"parcel": 0, "values": [1, 0, 2, 3, 0, 3, 1]}]})") +
         ", " + map("magic", "france_ta", R"({"magic": "NDX", "parcels": [{"parcel": 0, "values": [14]}]})") + ", " +
         map("short", "germany_ta_north", R"({"parcels": [], "size": 10})") + ", " +
         map("table", "germany_ta_south", R"({"count": 5, "parcels": [{"parcel": 0, "values": [14]}]})") + ", " +
         map("past", "germany_ta_west", R"({"parcels": [{"parcel": 0, "edges": 4, "offset": 1000}]})") + ", " +
         map("v3", "germany_ta_east", R"({"version": 3, "parcels": [{"parcel": 0, "values": [14]}]})") + ", " +
         map("none", "britain_ta_north", "") + R"(], "document": {}})";
}

TEST(NavigationDataTest, ValuesFlagsAndClasses) {
  testsupport::TempDir dir;
  std::unique_ptr<AtlasTree> atlas = provider_fixture::makeAtlas(dir.file("atlas"), atlasDescription());
  // The version-1 file's bytes 100 and 101 as the format places them.
  std::string v1 = testsupport::readFile(dir.file("atlas/v1/nav.bin"));
  ASSERT_GE(v1.size(), 102u);
  EXPECT_EQ(uint8_t(v1[100]), 0xE1);
  EXPECT_EQ(uint8_t(v1[101]), 0x06);

  NavigationData nav(*atlas, nullptr);
  struct Case {
    const char* key;
    int32_t value;
    int flag;
    int classWith;     // with function class 3 in the attribute word
    int classWithout;  // with function class 0
  };
  const Case cases[] = {
      {"20:7:0:0", 0x1, 1, 1, 2},  // low nibble of byte 100: no class in the file
      {"20:7:1:1", 0xE, 0, 7, 7},  // its high nibble
      {"20:7:2:0", 0x6, 0, 3, 3},  // the low nibble of byte 101
      {"20:7:3:0", -1, 1, 1, 2},   // past the parcel's edge count
      {"20:3:1:0", 0x4, 0, 2, 2},
      {"20:4:0:0", -1, 1, 1, 2},   // no such parcel
      {"10:0:0:0", 1, 1, 1, 1},
      {"10:0:2:0", 2, 0, 2, 2},
      {"10:0:5:0", 3, 1, 2, 2},    // bits 2-3 of the area's second byte
      {"10:0:6:0", 1, 1, 1, 1},
      {"10:0:4:0", 0, 0, 1, 1},
      {"30:0:0:0", -1, 1, 1, 2},   // bad magic
      {"21:0:0:0", -1, 1, 1, 2},   // shorter than 11 bytes
      {"22:0:0:0", -1, 1, 1, 2},   // a parcel table longer than the file
      {"23:0:0:0", -1, 1, 1, 2},   // a value area past the end of the file
      {"24:0:0:0", -1, 1, 1, 2},   // version 3
      {"11:0:0:0", -1, 1, 1, 2},   // no nav.bin
      {"99:0:0:0", -1, 1, 1, 2},   // no data set of that id
  };
  // Twice, so that every case also comes after a switch from another map.
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      MapEdgeKey key = parseKey(c.key);
      EXPECT_EQ(nav.edgeValue(key), c.value) << c.key;
      EXPECT_EQ(nav.edgeFlag(key), c.flag) << c.key;
      EXPECT_EQ(nav.edgeClass(key, kWithClass), c.classWith) << c.key;
      EXPECT_EQ(nav.edgeClass(key, 0x20000), c.classWithout) << c.key;
    }
  }
}

TEST(NavigationDataTest, AFailedMapIsNotRetriedWhileCurrent) {
  testsupport::TempDir dir;
  std::unique_ptr<AtlasTree> atlas = provider_fixture::makeAtlas(dir.file("atlas"), atlasDescription());
  NavigationData nav(*atlas, nullptr);
  MapEdgeKey key = parseKey("30:0:0:0");
  EXPECT_FALSE(nav.open(30));
  EXPECT_EQ(nav.edgeValue(key), -1);
  // Mended while current: still nothing; after another map, the new file.
  std::string good = testsupport::readFile(dir.file("atlas/v3/nav.bin"));
  good[3] = 1;  // version 1
  testsupport::writeFile(dir.file("atlas/magic/nav.bin"), good);
  EXPECT_TRUE(nav.open(30));
  EXPECT_EQ(nav.edgeValue(key), -1);
  EXPECT_EQ(nav.edgeValue(parseKey("20:7:1:0")), 0xE);
  EXPECT_EQ(nav.edgeValue(key), 0xE);
  EXPECT_EQ(nav.version(), 1);
}

}  // namespace
