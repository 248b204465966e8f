#include "platform/text_codec.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

// The conversion before zero into storage of just the room it is promised,
// so that a write beyond that shows under the address checker.
std::u16string utf8ToUtf16BeforeZero(std::string_view text) {
  std::vector<char16_t> out(text.size());
  const size_t size = platform::utf8ToUtf16BeforeZero(text, out.data());
  return std::u16string(out.data(), size);
}

std::string hexUnits(const std::u16string& text) {
  std::ostringstream out;
  for (char16_t c : text) out << std::hex << static_cast<unsigned>(c) << ' ';
  return out.str();
}

TEST(AnsiCodePageTest, AllBytesMatchCp1252AndRoundTrip) {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  std::u16string wide = platform::ansiToWide(bytes);
  std::string expected = testsupport::runPython(
      "s = ''.join(chr(b) if b in (0x81,0x8D,0x8F,0x90,0x9D) else bytes([b]).decode('cp1252')"
      " for b in range(256))\n"
      "print(' '.join('%x' % ord(c) for c in s) + ' ')\n");
  EXPECT_EQ(hexUnits(wide) + "\n", expected);
  EXPECT_EQ(platform::wideToAnsi(wide), bytes);
}

TEST(AnsiCodePageTest, MissingCharactersBecomeQuestionMarks) {
  EXPECT_EQ(platform::wideToAnsi(u"\u20AC"), "\x80");
  EXPECT_EQ(platform::wideToAnsi(u"\u4E00a\U0001F600"), "?a??");
  EXPECT_EQ(platform::ansiToWide(""), u"");
}

TEST(Utf8Test, RandomTextsMatchPythonAndRoundTrip) {
  std::mt19937 random(42);
  std::uniform_int_distribution<int> length(0, 12);
  std::uniform_int_distribution<uint32_t> bmp(1, 0xFFFF);
  std::uniform_int_distribution<uint32_t> astral(0x10000, 0x10FFFF);
  std::string input, expectedHex;
  std::vector<std::u16string> texts;
  for (int i = 0; i < 2000; ++i) {
    std::u16string text;
    std::ostringstream codes;
    int n = length(random);
    for (int k = 0; k < n; ++k) {
      uint32_t cp = (random() % 4 == 0) ? astral(random) : bmp(random);
      if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0x41;
      codes << cp << ' ';
      if (cp >= 0x10000) {
        text.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
        text.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
      } else {
        text.push_back(static_cast<char16_t>(cp));
      }
    }
    texts.push_back(text);
    input += codes.str() + "\n";
  }
  std::string oracle = testsupport::runPython(
      "import sys\n"
      "for line in sys.stdin.read().split('\\n')[:-1]:\n"
      "    s = ''.join(chr(int(c)) for c in line.split())\n"
      "    print(s.encode('utf-8').hex())\n",
      input);
  std::istringstream expected(oracle);
  for (const std::u16string& text : texts) {
    std::string utf8 = platform::utf16ToUtf8(text);
    std::ostringstream hex;
    for (unsigned char b : utf8) hex << std::hex << (b >> 4) << (b & 15);
    std::string line;
    std::getline(expected, line);
    ASSERT_EQ(hex.str(), line);
    ASSERT_EQ(platform::utf8ToUtf16(utf8), text);
  }
}

TEST(Utf8Test, AsciiRunsOfAnyLengthBesideOtherCharacters) {
  // ASCII runs shorter and longer than the sixteen bytes read at a time,
  // ending inside a block of sixteen and at its edge.
  struct Case {
    std::string input;
    std::u16string expected;
  } cases[] = {
      {"abc\xC3\xA9", u"abc\u00E9"},
      {"0123456789abcde\xC3\xA9z", u"0123456789abcde\u00E9z"},
      {"0123456789abcdef\xE2\x82\xAC", u"0123456789abcdef\u20AC"},
      {"Montr\xC3\xA9" "al &amp; Qu\xC3\xA9" "bec \xE2\x80\x94 \xC3\x85lesund &lt;7&gt; Troms\xC3\xB8",
       u"Montr\u00E9al &amp; Qu\u00E9bec \u2014 \u00C5lesund &lt;7&gt; Troms\u00F8"},
      {"a long run of plain text before one \xF0\x9F\x98\x80 and after it",
       u"a long run of plain text before one \U0001F600 and after it"},
      {"0123456789abcdefghij\x80", u"0123456789abcdefghij\uFFFD"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::utf8ToUtf16(c.input), c.expected) << c.input;
}

TEST(Utf8Test, EverySequenceConvertsAtEveryBlockEdge) {
  // A line of 1- to 4-byte characters, malformed bytes and a run of ASCII,
  // repeated with one more ASCII byte each time, so that every kind of
  // sequence meets every position of the sixteen bytes read at a time.
  const std::string line = "Z\xC3\xBCrich \xE2\x82\xAC\xF0\x9F\x98\x80 \xC3" "A\xFF" "0123456789abcdefghij";
  const std::u16string wide = u"Z\u00FCrich \u20AC\U0001F600 \uFFFDA\uFFFD0123456789abcdefghij";
  std::string input;
  std::u16string expected;
  for (int i = 0; input.size() < 4000; ++i) {
    input += line + std::string(static_cast<size_t>(i % 37), 'x');
    expected += wide + std::u16string(static_cast<size_t>(i % 37), u'x');
  }
  EXPECT_EQ(platform::utf8ToUtf16(input), expected);
  input += "\xE2\x82";  // cut short at the very end
  EXPECT_EQ(platform::utf8ToUtf16(input), expected + u"\uFFFD");
}

TEST(Utf8Test, LongTextsConvertWholeWhereverTheirSequencesFall) {
  // Units are gathered a few thousand at a time before they join the
  // result: texts of every length around the first such edge, a character
  // of each length and a malformed byte lying across it in turn, convert as
  // any text does.
  const std::string tail = "\xF0\x9F\x98\x80\xC3\xA9\xE2\x82\xAC\xC3" "ab\xC3\xA9";
  const std::u16string wideTail = u"\U0001F600\u00E9\u20AC\uFFFDab\u00E9";
  for (size_t plain = 2000; plain < 2100; ++plain) {
    const std::string input = std::string(plain, 'x') + tail + std::string(plain % 19, 'y');
    const std::u16string expected = std::u16string(plain, u'x') + wideTail + std::u16string(plain % 19, u'y');
    ASSERT_EQ(platform::utf8ToUtf16(input), expected) << plain;
  }
}

// The text before the first zero byte converts as a text of its own, the
// zero falling anywhere: in a run of ASCII, either side of the edges of the
// sixteen bytes read at a time and of the few thousand units gathered at a
// time, or where a sequence wants its next byte.
TEST(Utf8Test, ConversionBeforeZeroEndsAtTheFirstZeroByte) {
  std::string input;
  for (int i = 0; input.size() < 2100; ++i) input += i % 3 == 0 ? "abcdefghijklm" : "Z\xC3\xBCrich \xE2\x82\xAC\xF0\x9F\x98\x80 ";
  for (size_t at : {0, 1, 15, 16, 17, 31, 32, 33, 2047, 2048, 2049, 2050, 2051, 2052}) {
    std::string zeroed = input;
    zeroed.insert(at, std::string(1, '\0') + "<b/>" + std::string(1, '\0'));
    ASSERT_EQ(utf8ToUtf16BeforeZero(zeroed), platform::utf8ToUtf16(input.substr(0, at))) << at;
  }
  struct Case {
    std::string input;
    std::u16string expected;
  } cases[] = {
      {"", u""},
      {"abc", u"abc"},
      {std::string("\0abc", 4), u""},
      {std::string("a\xC3\0b", 4), u"a\uFFFD"},           // a two-byte lead cut short by the zero
      {std::string("a\xF0\x9F\x98\0b", 6), u"a\uFFFD"},   // a four-byte lead likewise
      {std::string("\xC3\xA9\0\xC3\xA9", 5), u"\u00E9"},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8ToUtf16BeforeZero(c.input), c.expected) << hexUnits(c.expected);
  EXPECT_EQ(platform::utf8ToUtf16(std::string("a\0b", 3)), std::u16string(u"a\0b", 3));  // the plain one keeps it
}

TEST(Utf8Test, MalformedInputBecomesReplacementCharacters) {
  struct Case {
    std::string input;
    std::u16string expected;
  } cases[] = {
      {"a\x80z", u"a\uFFFDz"},
      {"\xC3", u"\uFFFD"},
      {"ab\xC3" "A", u"ab\uFFFDA"},           // a two-byte lead without its second byte
      {"\xC0\xAF", u"\uFFFD\uFFFD"},            // overlong
      {"\xED\xA0\x80", u"\uFFFD"},              // encoded surrogate
      {"\xE2\x82" "A", u"\uFFFDA"},             // cut short
      {"\xF4\x90\x80\x80", u"\uFFFD"},          // beyond U+10FFFF
  };
  for (const Case& c : cases) EXPECT_EQ(platform::utf8ToUtf16(c.input), c.expected) << c.input;
  EXPECT_EQ(platform::utf16ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");
}

}  // namespace
