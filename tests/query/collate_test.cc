#include "query_core/collate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "query_core/tie_error.h"
#include "support/test_support.h"

namespace {

using testsupport::runCommand;
using testsupport::shellQuote;

std::string fold(const std::string& arguments) {
  testsupport::CommandResult r = runCommand(std::string(AMBREL_DEV_TOOL) + " fold " + arguments);
  EXPECT_EQ(r.exitCode, 0) << arguments;
  return r.output;
}

std::string script(const char* name) {
  return testsupport::readFile(std::string(AMBREL_TEST_DATA_DIR) + "/" + name);
}

TEST(CollateTest, KeysOfTheToolFromUtf8) {
  EXPECT_EQ(fold("key Straße Ålesund Øresund Köln Ђорђе Щука Θεσσαλονίκη A-B"),
            "STRASSE\nAALESUND\nOERESUND\nKOELN\nDORDE\nSCUKA\nTHESSALONIKI\nA B\n");
  // Đ and ĺ fold to I, φ to P unlike Φ; × and ɐ are spaces.
  EXPECT_EQ(fold("key Đ ĺ φ Φ × ɐ"), "I\nI\nP\nF\n \n \n");
}

TEST(CollateTest, WideTableEqualsSecondTranscription) {
  std::string expected = testsupport::runPython(script("collate_table.py"));
  EXPECT_EQ(fold("table"), expected);
}

TEST(CollateTest, EightBitTablesEqualPythonCodecs) {
  std::string expected = testsupport::runPython(script("fold8.py"), AMBREL_DEV_TOOL);
  ASSERT_EQ(std::count(expected.begin(), expected.end(), '\n'), 7 * 256);
  EXPECT_EQ(fold("table8"), expected);
}

TEST(CollateTest, CodecNamesChooseTablePairs) {
  EXPECT_EQ(fold("bytes --codec ISO-8859-2 A9"), "S\n");
  EXPECT_EQ(fold("bytes --codec Iso-8859-2 A9"), " \n");  // pair 0: the byte is ©
  EXPECT_EQ(fold("bytes --codec ISO-8859-1 D7"), ".\n");
  EXPECT_EQ(fold("bytes --codec CP1250 FF41"), " SA\n");

  const std::vector<std::pair<std::string, int>> names = {
      {"iso_latin1", 0}, {"ISO_LATIN2", 1}, {"iso-8859-2", 1}, {"cp1250", 2}, {"Cp1250", 0},
      {"ISO-8859-7", 3}, {"iso-8859-5", 4}, {"ISO-8859-9", 5}, {"iso-8859-4", 6}, {"", 0},
  };
  for (const auto& [name, pair] : names) EXPECT_EQ(tie::charsetIndexByName(name), pair) << name;
}

TEST(CollateTest, RangesAndNextLettersThroughTheTool) {
  struct Case {
    std::string arguments;
    std::string output;
  };
  const std::vector<Case> cases = {
      {"ranges " + shellQuote("Nová Ves") + " ves", "5 8\n"},
      {"ranges " + shellQuote("Nová Ves") + " ova", ""},
      {"ranges " + shellQuote("Nová Ves") + " ''", "0 8\n"},
      {"ranges Bär bae", "0 2\n"},
      {"ranges '' ''", "0 0\n"},
      // Occurrences may overlap; only those at a word start count.
      {"ranges " + shellQuote("aa aaa") + " aa", "0 2\n3 5\n"},
      {"next " + shellQuote("NOVA VES") + " V", "E\n"},
      {"next " + shellQuote("NOVA VES") + " NOVA", " \n"},
      {"next " + shellQuote("NOVA VES") + " VES", "\n"},
      {"next " + shellQuote("NOVA VES") + " ''", "N V\n"},
      // Duplicates stay, in key order; a key shorter than the prefix gives nothing.
      {"next " + shellQuote("AB AC AB") + " A", "B C B\n"},
      {"next AB ABC", "\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(fold(c.arguments), c.output) << c.arguments;
}

TEST(CollateTest, CodesBeyondTheTable) {
  tie::Collate collate;
  // U+0531 (Armenian) lies beyond the five pages: a word separator in keys and
  // in match ranges, the end of a prefix key.
  std::u16string text = u"ab\u0531cd";
  EXPECT_EQ(collate.wideToKey(text), "AB CD");
  EXPECT_EQ(collate.wideToKeyPrefix(text), "AB");
  EXPECT_EQ(collate.wideToKeyPrefix(std::u16string{0xD83D, 0xDE00, u'x'}), "");
  EXPECT_EQ(collate.matchRanges(text, u"cd"), (std::vector<std::pair<int, int>>{{3, 5}}));
  EXPECT_THROW(collate.setFold(0x0500, 'A'), tie::tieError);
}

TEST(CollateTest, KeyPrefixCoversTheBytesAskedFor) {
  tie::Collate collate;
  collate.setFold(u'\u00DE', 't', 'h');
  // Keys "TH" "O" "R" "TH": the shortest beginning whose key reaches the
  // bytes asked for; a two-byte fold is taken whole.
  struct Case {
    std::size_t bytes;
    const char* key;
  };
  const Case cases[] = {{0, ""}, {1, "TH"}, {2, "TH"}, {3, "THO"}, {4, "THOR"}, {5, "THORTH"},
                        {6, "THORTH"}, {7, "THORTH"}, {std::string::npos, "THORTH"}};
  for (const Case& c : cases) {
    std::string key = "k";
    collate.appendKeyPrefix(u"\u00DEor\u00DE", c.bytes, key);
    EXPECT_EQ(key, std::string("k") + c.key) << c.bytes;
  }
}

TEST(CollateTest, EachOwnerHoldsItsOwnPages) {
  tie::Collate first;
  first.setFold(u'\u00DE', 't', 'h');
  EXPECT_EQ(first.wideToKey(u"\u00DEor"), "THOR");
  tie::Collate second;
  EXPECT_EQ(second.wideToKey(u"\u00DEor"), " OR");
}

}  // namespace
