// Street-word abbreviations and the two-line split of label texts.
#include <gtest/gtest.h>

#include <string>

#include "platform/text_codec.h"
#include "render/paver.h"
#include "render/street_words.h"
#include "support/test_support.h"

namespace {

using laytext_engine::dictionary;

// Checks how label texts are shortened and broken into two lines. The dictionary replaces one
// known word per text and leaves the rest of the text as it was; the label language decides which
// word lists it holds. The split cuts at one separator and reports through its return value
// whether the two lines are usable. The last test runs the command-line tool on the same two
// operations and checks its output and exit codes.
TEST(StreetWordsTest, AbbreviatesTheRightmostKnownWord) {
  const dictionary words;
  struct Case {
    std::u16string text;
    std::u16string abbreviated;
  };
  // Only one word changes per text: "High Street North" shortens North and leaves Street, although
  // "Church Street" shows that Street is known. In "Park  Road  x" the last word is unknown, so
  // the search goes on to the left.
  const Case cases[] = {
      {u"Church Street", u"Church St"},
      {u"High Street North", u"High Street N"},
      {u"Main street", u"Main street"},  // units compare exactly
      {u"MAIN Street", u"MAIN St"},
      {u"MAIN STREET", u"MAIN ST"},
      {u"Saint-Martin Rue", u"Saint-Martin R"},
      {u"Rue-Haute", u"Rue-Haute"},  // a hyphen belongs to the word
      {u"Calle Mayor", u"c/ Mayor"},
      {u"Straße", u"Str."},
      {u"Bahnhofstraße", u"Bahnhofstr."},
      {u"Schlossstrasse", u"Schlossstr."},
      {u"Neustraße", u"Neustraße"},
      {u"náměstí Míru", u"nám. Míru"},
      {u"Broadway", u"B'way"},
      {u"Park  Road  x", u"Park  Rd  x"},  // repeated spaces stay
      {u"", u""},
      {u"   ", u"   "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(words.abbreviate(c.text), c.abbreviated) << platform::utf16ToUtf8(c.text);
  }
  // lookup() takes a single word and compares it exactly; an empty result means that the word is
  // not in the vocabulary.
  EXPECT_EQ(words.lookup(u"Avenue"), u"Av");
  EXPECT_EQ(words.lookup(u"avenue"), u"");
}

// The Swedish words are kept without a label language and for Swedish, and
// left out for any other: a German "Sankt" stays whole.
TEST(StreetWordsTest, TheLabelLanguageLeavesOutTheSwedishList) {
  // The sizes differ by 15, the number of words that only the Swedish list brings in.
  const struct Case {
    std::u16string_view language;
    std::u16string_view abbreviated;
    std::size_t size;
  } cases[] = {{u"", u"S:t Markusgasse", 269u}, {u"sv", u"S:t Markusgasse", 269u}, {u"de", u"Sankt Markusgasse", 254u}};
  for (const Case& c : cases) {
    const dictionary words(c.language);
    EXPECT_EQ(words.abbreviate(u"Sankt Markusgasse"), c.abbreviated) << platform::utf16ToUtf8(c.language);
    EXPECT_EQ(words.words().size(), c.size) << platform::utf16ToUtf8(c.language);
  }
}

TEST(StreetWordsTest, VocabularySizes) {
  const dictionary words;
  // 270 entries, "Bahnhof" in both German lists.
  EXPECT_EQ(words.words().size(), 269u);
  // The length test has to come first: for a shorter word the unsigned subtraction would wrap and
  // compare() would throw.
  auto endsWith = [](const std::u16string& text, std::u16string_view end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
  };
  int sharpS = 0;
  int doubleS = 0;
  for (const auto& [word, abbreviation] : words.words()) {
    // The suffix starts at the "t" so that "Straße" and the compounds in "straße" both match.
    // Cutting its 5 units from "Bahnhofstraße" leaves "Bahnhofs", which gives "Bahnhofstr.".
    if (endsWith(word, u"traße")) {
      ++sharpS;
      EXPECT_EQ(abbreviation, word.substr(0, word.size() - 5) + u"tr.");
    }
    // The same rule with 6 units: "Schlossstrasse" keeps "Schlosss" and becomes "Schlossstr.".
    if (endsWith(word, u"trasse")) {
      ++doubleS;
      EXPECT_EQ(abbreviation, word.substr(0, word.size() - 6) + u"tr.");
      EXPECT_EQ(abbreviation.find(u'ß'), std::u16string::npos);
    }
  }
  // Each German list: "Straße", 39 compounds and "Bahnhof".
  EXPECT_EQ(sharpS + 1, 41);
  // The added one stands for "Bahnhof", which has neither ending and so is counted in neither loop
  // branch.
  EXPECT_EQ(doubleS + 1, 41);
  EXPECT_EQ(words.lookup(u"Bahnhof"), u"Bhf");
}

TEST(TwoLineSplitTest, CutsAtTheSeparatorNearestTheMiddle) {
  struct Case {
    std::u16string text;
    bool split;
    std::u16string first;
    std::u16string second;
  };
  // The separator itself is dropped from both lines. In "Main Street West" either space would
  // leave lines of 4 and 11 units; the later one is taken, so the longer line comes first.
  const Case cases[] = {
      {u"Main Street West", true, u"Main Street", u"West"},
      {u"Abc-De", true, u"Abc", u"De"},
      {u"Ab Cd Ef", true, u"Ab Cd", u"Ef"},  // the later of two equally near
      {u"A Bcd", false, u"A", u"Bcd"},       // a first line of one unit
      {u"Abcd E", false, u"Abcd", u"E"},
      {u"Abcdef", false, u"keep", u"keep"},  // no separator at all
      {u"", false, u"keep", u"keep"},
  };
  for (const Case& c : cases) {
    // The preset value tells the two kinds of failure apart: without a separator the outputs stay
    // untouched, but when a line has just one unit they are written although the result is false.
    std::u16string first = u"keep";
    std::u16string second = u"keep";
    EXPECT_EQ(laytext::paver::splitInTwoLines(c.text, first, second), c.split) << platform::utf16ToUtf8(c.text);
    EXPECT_EQ(first, c.first) << platform::utf16ToUtf8(c.text);
    EXPECT_EQ(second, c.second) << platform::utf16ToUtf8(c.text);
  }
}

TEST(LabelTextCommandTest, AbbrevAndSplitPrintTheirResults) {
  testsupport::CommandResult abbrev =
      testsupport::runCommand(std::string(AMBREL_DEV_TOOL) + " label abbrev 'Bahnhofstraße'");
  EXPECT_EQ(abbrev.exitCode, 0);
  EXPECT_EQ(abbrev.output, "Bahnhofstr.\n");
  testsupport::CommandResult split =
      testsupport::runCommand(std::string(AMBREL_DEV_TOOL) + " label split 'Main Street West'");
  EXPECT_EQ(split.exitCode, 0);
  EXPECT_EQ(split.output, "split: yes\nfirst: Main Street\nsecond: West\n");
  // A missing text argument ends the tool with exit code 2.
  EXPECT_EQ(testsupport::runCommand(std::string(AMBREL_DEV_TOOL) + " label split").exitCode, 2);
}

}  // namespace
