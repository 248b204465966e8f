/*
 * Checks that a damaged file is renamed next to its old place without overwriting an earlier copy.
 * moveDamagedAside returns the new path, or nothing if there was no file to move. The tests work
 * on real files in a temporary directory and compare both names and contents.
 */
#include "foundation/filedriver/damaged_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_support.h"

namespace {

using testsupport::readFile;
using testsupport::wide;
using testsupport::writeFile;

// The first copy has no number and the next one starts at 2, so there is no ".damaged.1".
TEST(DamagedFileTest, EveryDamageKeepsItsOwnNumberedCopy) {
  testsupport::TempDir dir;
  const std::string path = dir.file("last_pts.nn2.xml");
  const char* damages[] = {"first", "second", "third"};
  const char* names[] = {".damaged", ".damaged.2", ".damaged.3"};
  for (int i = 0; i < 3; ++i) {
    writeFile(path, damages[i]);
    const std::optional<std::u16string> aside = moveDamagedAside(wide(path));
    ASSERT_TRUE(aside.has_value()) << i;
    EXPECT_EQ(*aside, wide(path + names[i]));
    // The original name has to be free again, because the next round writes a new file there.
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  // Contents are read only after the last move, which would show a later move overwriting an
  // earlier copy.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(readFile(path + names[i]), damages[i]);
}

TEST(DamagedFileTest, AGapInTheNumbersIsFilledFirst) {
  testsupport::TempDir dir;
  const std::string path = dir.file("odometer.xml");
  writeFile(path + ".damaged", "old");
  writeFile(path + ".damaged.3", "older");
  writeFile(path, "new");
  // The plain name and number 3 are taken, so 2 is the first free one.
  EXPECT_EQ(moveDamagedAside(wide(path)), wide(path + ".damaged.2"));
  EXPECT_EQ(readFile(path + ".damaged"), "old");
  EXPECT_EQ(readFile(path + ".damaged.2"), "new");
  EXPECT_EQ(readFile(path + ".damaged.3"), "older");
}

TEST(DamagedFileTest, AMissingFileIsNotMoved) {
  testsupport::TempDir dir;
  EXPECT_EQ(moveDamagedAside(wide(dir.file("none.xml"))), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(dir.file("none.xml.damaged")));
}

}  // namespace
