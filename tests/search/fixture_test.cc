// The search database fixture's street segments reach the map readers: the
// converter finds each street row's segments, the block file carries their
// flags, the house-number table their numbers and texts.
#include <gtest/gtest.h>

#include "search_db.h"

namespace {

TEST(SearchDatabase, StreetSegmentsConvertWithTheirFlags) {
  const search_db::Database& db = search_db::standard();
  testsupport::writeFile(db.file("rows.txt"), "1 21 0\n1 21 1\n1 22 2\n1 21 999\n");
  EXPECT_EQ(search_db::devTool({"convert", "--atlas", db.atlasPath(), "d2m", db.file("rows.txt")}),
            "1 21 0 0\n1 21 0 1\n1 21 0 2\n1 21 0 3\n1 21 0 4\n1 22 0 2\n1 22 0 3\n");
  // Texts after the four ranges' come in further entries of four.
  testsupport::writeFile(db.file("segments.txt"), "1 21 0 0 0x1c\n1 21 0 1 0x18\n1 22 0 2 0x1c\n");
  EXPECT_EQ(search_db::devTool({"convert", "--atlas", db.atlasPath(), "house", db.file("segments.txt")}),
            "1|2|9|10\n\n1||9||3-7|12a||\n");
  std::string dump = search_db::devTool({"mef", "dump", db.file("germany_ta_north/cat001.mef")});
  // Flags 0x0C (row, house numbers) and 0x08 (row) in the class byte's bits 5-7.
  EXPECT_NE(dump.find("entity 0 class 1 flags 6 "), std::string::npos) << dump;
  EXPECT_NE(dump.find("entity 1 class 1 flags 4 "), std::string::npos) << dump;
  EXPECT_NE(dump.find("entity 2 class 1 flags 6 "), std::string::npos) << dump;
  EXPECT_NE(dump.find("plot 0 box"), std::string::npos) << dump;
  EXPECT_NE(dump.find("level 0 "), std::string::npos) << dump;
}

}  // namespace
