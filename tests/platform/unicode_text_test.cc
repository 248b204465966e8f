#include "platform/unicode_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(UnicodeTextTest, TellsUtf16FromNarrowText) {
  struct Case {
    std::string bytes;
    bool utf16;
  } cases[] = {
      {"\xFF\xFE", true},
      {"\xFF\xFE<\0a\0>"s, true},
      {"<\0a\0/\0>\0"s, true},  // UTF-16LE without byte-order mark
      {"<\0\xE9\0\x3A\x04\x3B\x04/\0>\0"s, true},
      {"\xEF\xBB\xBF<a>\xC3\xA9</a>", false},  // UTF-8 with byte-order mark
      {"<ab/>", false},
      {"<a/>", false},  // even length, but no zero byte
      {"<\0a\0/\0>"s, false},  // odd length
      {"\0<\0a\0/\0>"s, false},  // UTF-16BE: the zero bytes are the even ones
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::looksLikeUtf16(c.bytes), c.utf16) << c.bytes.size();
  }
}

}  // namespace
