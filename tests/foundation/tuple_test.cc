/*
 * Checks the lookups in tables of word and value pairs that end with a null word. The first row is
 * a header: its value is the answer for an unknown word, and its word names the table in warnings.
 * Looking up a word takes the first match, looking up a value the last.
 */
#include "foundation/tuple.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/logger.h"
#include "support/test_support.h"

namespace {

using nolt::Tuple;

// TTA stands twice, as the header and as an ordinary row.
const Tuple kInfoPane[] = {
    {u"TTA", 0},  {u"TTA", 0},  {u"ETA", 1}, {u"TTM", 2}, {u"DST", 3},  {u"ALT", 4},
    {u"SPD", 5},  {u"SAT", 6},  {u"AZI", 7}, {u"LAT", 8}, {u"LON", 9},  {u"TIME", 10},
    {nullptr, 0},
};

// A word listed twice with different values, and a value listed twice.
const Tuple kMode[] = {
    {u"manual", 6}, {u"auto", 1}, {u"manual", 6}, {u"auto", 2}, {u"automatic", 1}, {nullptr, 0},
};

TEST(TupleTest, FieldIndexTakesTheFirstMatchAfterTheHeader) {
  EXPECT_EQ(Tuple::fieldIndex(kInfoPane, u"TIME"), 10);
  EXPECT_EQ(Tuple::fieldIndex(kInfoPane, u"time"), 0);  // case matters
  EXPECT_EQ(Tuple::fieldIndex(kInfoPane, u""), 0);
  EXPECT_EQ(Tuple::fieldIndex(kMode, u"auto"), 1);
  EXPECT_EQ(Tuple::fieldIndex(kMode, u"manual"), 6);
  // An unknown word gives the header's 6, the same result as "manual".
  EXPECT_EQ(Tuple::fieldIndex(kMode, u"none"), 6);
}

TEST(TupleTest, PrintValueTakesTheLastMatch) {
  EXPECT_EQ(Tuple::PrintValue(kInfoPane, 3), u"DST");
  // Both "auto" and "automatic" have the value 1, and the later row wins.
  EXPECT_EQ(Tuple::PrintValue(kMode, 1), u"automatic");
  EXPECT_EQ(Tuple::printValueNarrow(kInfoPane, 10), "TIME");
}

TEST(TupleTest, PrintValueWithoutARowLogsAWarning) {
  testsupport::TempDir dir;
  std::string path = dir.file("log.txt");
  ASSERT_TRUE(Logger::instance().openFile(std::u16string(path.begin(), path.end())));
  std::u16string text = Tuple::PrintValue(kInfoPane, 11);
  // Takes the logger off the file before it is read and its directory goes away.
  Logger::instance().useStandardError();
  std::string log = testsupport::readFile(path);
  EXPECT_EQ(text, u"");
  EXPECT_EQ(log.substr(0, 4), "WRN ") << log;
  EXPECT_NE(log.find(" Tuple::PrintValue - printing value from 'TTA' weren't successful\n"),
            std::string::npos)
      << log;
}

}  // namespace
