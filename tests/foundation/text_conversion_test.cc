/*
 * Checks the helpers that convert between narrow and wide text, split narrow text, fill fixed-size
 * wide fields and change letter case. Narrow text here has one byte per character, not UTF-8: byte
 * 0x80 is the euro sign, and a character the code page lacks becomes "?".
 */
#include "foundation/text_conversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using nolt::splitNarrow;
using Tokens = std::vector<std::string>;

TEST(TextConversionTest, WideAndNarrowGoThroughTheAnsiCodePage) {
  EXPECT_EQ(nolt::toWide("a\x80\xE9"), u"a\u20AC\u00E9");
  EXPECT_EQ(nolt::toNarrow(u"\u20AC"), "\x80");
  EXPECT_EQ(nolt::toNarrow(u"\u4E00"), "?");
  EXPECT_EQ(nolt::toWide(""), u"");
  EXPECT_EQ(nolt::toNarrow(u""), "");
  // Long texts convert whole, however the conversion is split inside.
  std::string bytes;
  // The bytes run from 0x20 to 0xFF, 224 values, so 1000 of them cover the range four times and
  // 104 values more. Each must survive both conversions.
  for (int i = 0; i < 1000; ++i) bytes.push_back(static_cast<char>(0x20 + i % 0xE0));
  EXPECT_EQ(nolt::toNarrow(nolt::toWide(bytes)), bytes);
}

TEST(TextConversionTest, SplitNarrow) {
  // Every character of separators separates by itself, so ",;" in a row encloses an empty token.
  // Blanks stay unless they are listed.
  struct Case {
    const char* text;
    const char* separators;
    bool keepEmpty;
    Tokens expected;
  } cases[] = {
      {";;a;b;;", ";", false, {"a", "b"}},
      {";;a;b;;", ";", true, {"", "", "a", "b", "", ""}},
      {"a,,b", ",", true, {"a", "", "b"}},
      {"a,;b c", ",; ", false, {"a", "b", "c"}},
      {"a,", ",", true, {"a", ""}},
      {"", ",", false, {}},
      {",,,", ",", false, {}},
      {"", ",", true, {""}},
      {" a b ", ",", false, {" a b "}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(splitNarrow(c.text, c.separators, c.keepEmpty), c.expected)
        << '"' << c.text << "\" keepEmpty " << c.keepEmpty;
  }
}

TEST(TextConversionTest, FixedWideFieldsBehaveLikeWcsncpy) {
  char16_t field[6];
  nolt::wideToBuffer(u"abc", field, 6);
  EXPECT_EQ(std::u16string(field, 6), std::u16string(u"abc\0\0\0", 6));
  EXPECT_EQ(nolt::wideFromBuffer(field), u"abc");

  // A text that fills the field leaves no terminator and nothing beyond n.
  std::u16string name(128, u'n');
  char16_t big[130];
  // A guard just behind the 128 characters, which a terminator written past n would overwrite.
  big[128] = u'#';
  big[129] = u'\0';
  nolt::wideToBuffer(name, big, 128);
  EXPECT_EQ(std::u16string(big, 129), name + u"#");

  nolt::wideToBuffer(u"too long", field, 3);
  // Only three characters are written. The null at index 3 is left over from the padding after
  // "abc" above.
  EXPECT_EQ(std::u16string(field, 4), std::u16string(u"too\0", 4));
  EXPECT_EQ(nolt::wideFromBuffer(nullptr), u"");
}

TEST(TextConversionTest, CaseChangesOnlyAsciiLetters) {
  std::string text = "aZ\xE9\xC9 1-z";
  EXPECT_EQ(nolt::upperCopy(text), "AZ\xE9\xC9 1-Z");
  EXPECT_EQ(nolt::lowerCopy(text), "az\xE9\xC9 1-z");
  nolt::upperInPlace(text);
  EXPECT_EQ(text, "AZ\xE9\xC9 1-Z");
  nolt::lowerInPlace(text);
  EXPECT_EQ(text, "az\xE9\xC9 1-z");
}

}  // namespace
