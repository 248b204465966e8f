#include "storage/compress.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fixtures.h"
#include "query_core/tie_error.h"
#include "support/test_support.h"

namespace {

using storagetest::wide;
using storagetest::writeCodebook;
using tie_engine::CodeBuffer;
using tie_engine::CompressCanHuff;
using tie_engine::CompressNull;

// "a" and "ab" of length 2, in that order, and the end symbol of length 1:
// the codes are 00, 01 and 1.
constexpr char kExampleBook[] = R"({"symbols": [["a", 2], ["ab", 2], ["", 1]]})";

class CompressTest : public ::testing::Test {
 protected:
  testsupport::TempDir dir_;

  std::u16string book(const std::string& name, const std::string& json) {
    writeCodebook(dir_.file(name), json);
    return wide(dir_.file(name));
  }

  // What init throws, or "" when it loads.
  std::string initError(const std::string& json, bool decodeOnly) {
    CompressCanHuff codec;
    try {
      codec.init(book("b.tcb", json), decodeOnly);
    } catch (const tie::tieError& e) {
      return e.what();
    }
    return "";
  }
};

TEST_F(CompressTest, EncodesAndDecodesThePartsExample) {
  CompressCanHuff codec;
  codec.init(book("ex.tcb", kExampleBook), false);
  CodeBuffer buffer;
  std::uint32_t position = 0;
  codec.encode(buffer, u"aba", position);
  EXPECT_EQ(position, 5u);  // 01 00 1
  tie_engine::finishCodeBuffer(buffer, position);
  EXPECT_EQ(buffer, CodeBuffer{0x48});

  for (bool decodeOnly : {false, true}) {
    CompressCanHuff reader;
    reader.init(book("ex.tcb", kExampleBook), decodeOnly);
    CodeBuffer stream = buffer;
    tie_engine::prepareCodeBuffer(stream);
    std::uint32_t at = 0;
    EXPECT_EQ(reader.decode(stream, at), u"aba") << decodeOnly;
    EXPECT_EQ(at, 5u);
  }
}

TEST_F(CompressTest, DecodeStopsAtTheEndSymbolAndContinuesFromThere) {
  CompressCanHuff codec;
  codec.init(book("ex.tcb", kExampleBook), false);
  CodeBuffer buffer;
  std::uint32_t position = 0;
  for (const char16_t* text : {u"ab", u"", u"aab"}) codec.encode(buffer, text, position);
  tie_engine::finishCodeBuffer(buffer, position);
  tie_engine::prepareCodeBuffer(buffer);
  std::uint32_t at = 0;
  EXPECT_EQ(codec.decode(buffer, at), u"ab");
  EXPECT_EQ(at, 3u);
  EXPECT_EQ(codec.decode(buffer, at), u"");
  EXPECT_EQ(codec.decode(buffer, at), u"aab");
  EXPECT_EQ(at, position);
}

TEST_F(CompressTest, NullCodecStoresUnitsPaddedToWholeWords) {
  CompressNull codec;
  CodeBuffer buffer;
  std::uint32_t position = 0;
  codec.encode(buffer, u"AB", position);
  EXPECT_EQ(buffer, (CodeBuffer{0x41, 0, 0x42, 0, 0, 0, 0, 0}));
  EXPECT_EQ(position, 64u);
  std::uint32_t at = 0;
  EXPECT_EQ(codec.decode(buffer, at), u"AB");
  EXPECT_EQ(at, 64u);
}

TEST_F(CompressTest, NullCodecDecodesUpToTheZeroUnitOrTheBufferEnd) {
  struct Case {
    CodeBuffer buffer;
    std::uint32_t from;
    std::u16string text;
    std::uint32_t after;
  };
  const Case cases[] = {
      // No 0 unit: the string runs to the buffer's end.
      {{0x41, 0, 0x42, 0}, 0, u"AB", 32},
      // A last byte that makes no whole unit is not read.
      {{0x41, 0, 0x42, 0, 0x43}, 0, u"AB", 32},
      // The 0 unit counts; the position goes on to the next word.
      {{0x41, 0, 0, 0, 0x42, 0, 0, 0}, 0, u"A", 32},
      {{0x41, 0, 0, 0, 0x42, 0, 0, 0}, 32, u"B", 64},
      {{0, 0, 0, 0}, 0, u"", 32},
      // Longer strings, read four units at a time up to the four that hold
      // the 0 unit: units with a 0 byte or the top bit set are no 0 unit.
      {{0x41, 0, 0x42, 0, 0x43, 0, 0x44, 0, 0x45, 0, 0, 0}, 0, u"ABCDE", 96},
      {{0, 1, 0, 0x80, 0xFF, 0xFF, 0x41, 0, 0, 1, 0, 0}, 0, u"\u0100\u8000\uFFFFA\u0100", 96},
      {{0x41, 0, 0x42, 0, 0x43, 0, 0, 0, 0x44, 0, 0, 0}, 0, u"ABC", 64},
      {{0x41, 0, 0x42, 0, 0x43, 0, 0x44, 0, 0x45, 0, 0x46, 0, 0x47, 0, 0x48, 0}, 0, u"ABCDEFGH", 128},
      // A start inside a word is rounded up first.
      {{1, 2, 3, 4, 0x43, 0x01, 0, 0}, 1, u"\u0143", 64},
      // A start at or past the end reads nothing.
      {{0x41, 0, 0, 0}, 32, u"", 32},
      {{0x41, 0, 0, 0}, 40, u"", 64},
  };
  CompressNull codec;
  for (const Case& c : cases) {
    // A longer earlier value is replaced whole.
    std::u16string text = u"an earlier, longer value";
    std::uint32_t at = c.from;
    codec.decodeInto(c.buffer, at, text);
    EXPECT_EQ(text, c.text) << c.from;
    EXPECT_EQ(at, c.after) << c.from;
  }
}

TEST_F(CompressTest, NullCodecAfterACodebookCodeStartsAtTheNextWord) {
  CompressCanHuff huff;
  huff.init(book("ex.tcb", kExampleBook), false);
  CompressNull null;
  CodeBuffer buffer;
  std::uint32_t position = 0;
  huff.encode(buffer, u"ab", position);
  null.encode(buffer, u"xyz", position);
  huff.encode(buffer, u"a", position);
  tie_engine::finishCodeBuffer(buffer, position);
  tie_engine::prepareCodeBuffer(buffer);
  std::uint32_t at = 0;
  EXPECT_EQ(huff.decode(buffer, at), u"ab");
  EXPECT_EQ(null.decode(buffer, at), u"xyz");
  EXPECT_EQ(at, 96u);
  EXPECT_EQ(huff.decode(buffer, at), u"a");
  EXPECT_EQ(at, position);
}

TEST_F(CompressTest, InitRefusesMalformedCodebooks) {
  struct Case {
    const char* json;
    bool decodeOnly;
    const char* error;
  };
  const Case cases[] = {
      {R"({"symbols": [["a", 1], ["", 1]], "magic": 1111621836})", false,
       "CompressCanHuff::init version not supported"},
      {R"({"symbols": [["a", 1], ["", 1]], "length": 33})", false,
       "CompressCanHuff::init codetype bit length exceeded! (33>32)"},
      {R"({"symbols": [["a", 1], ["", 1]], "total": 3})", false,
       "CompressCanHuff::init _total_symbols checksum does not match with number of read symbols"},
      {R"({"symbols": [["a", 1], ["", 1]], "total": 1})", false,
       "CompressCanHuff::init _total_symbols checksum does not match with number of read symbols"},
      // The counts promise more symbols than the file holds.
      {R"({"symbols": [["a", 1], ["", 1]], "counts": {"1": 3}, "total": 3})", false,
       "CompressCanHuff::init _total_symbols checksum does not match with number of read symbols"},
      {R"({"symbols": [["a", 2], ["", 2], ["", 1]]})", false,
       "CompressCanHuff::init <separator/> tag twice in codebook"},
      {R"({"symbols": [["a", 2], ["", 2], ["", 1]]})", true, ""},
      {kExampleBook, false, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(initError(c.json, c.decodeOnly), c.error) << c.json;
  }
}

// Codes that overlap, and symbols longer than the encoder matches, would
// each fill decoding slots without bound; they are refused naming the file.
TEST_F(CompressTest, InitRefusesOverlappingCodesAndOverlongSymbols) {
  const std::string overlap = "CompressCanHuff::init overlapping codes in file '" + dir_.file("b.tcb") + "'";
  const std::string longSymbol =
      "CompressCanHuff::init symbol longer than 255 characters in file '" + dir_.file("b.tcb") + "'";
  const std::string longest(255, 'x');
  struct Case {
    std::string json;
    std::string error;
  };
  const Case cases[] = {
      // Three codes of one bit.
      {R"({"symbols": [["a", 1], ["b", 1], ["", 1]]})", overlap},
      // 00 and then 0: the one-bit code is the prefix of the two-bit one.
      {R"({"symbols": [["a", 2], ["", 1]]})", overlap},
      // 000 and 001, then nothing of two bits, then 0.
      {R"({"symbols": [["a", 3], ["b", 3], ["", 1]]})", overlap},
      {R"({"symbols": [["a", 3], ["b", 3], ["c", 2], ["", 1]]})", ""},
      {R"({"symbols": [[")" + longest + R"(", 1], ["", 1]]})", ""},
      {R"({"symbols": [[")" + longest + R"(y", 1], ["", 1]]})", longSymbol},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(initError(c.json, true), c.error) << c.json;
  }
}

TEST_F(CompressTest, MissingCodebookFailsWithTheFileLayersError) {
  CompressCanHuff codec;
  std::string path = dir_.file("missing.tcb");
  try {
    codec.init(wide(path), false);
    FAIL() << "no exception";
  } catch (const nolt::exception& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("can't open file '" + path + "'"));
  }
}

TEST_F(CompressTest, UnseenCharactersAreReportedAndSkipped) {
  CompressCanHuff codec;
  codec.init(book("ab.tcb", R"({"symbols": [["a", 2], ["b", 2], ["", 1]]})"), false);
  CodeBuffer buffer;
  std::uint32_t position = 0;
  ::testing::internal::CaptureStdout();
  codec.encode(buffer, u"a?b", position);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "unseen symbol '?' in input='a?b', skipped.\n");
  EXPECT_EQ(position, 5u);
  tie_engine::finishCodeBuffer(buffer, position);
  tie_engine::prepareCodeBuffer(buffer);
  std::uint32_t at = 0;
  EXPECT_EQ(codec.decode(buffer, at), u"ab");
}

TEST_F(CompressTest, EncodingWithoutEncodingTablesIsRefused) {
  CompressCanHuff decodeOnly;
  decodeOnly.init(book("ex.tcb", kExampleBook), true);
  CompressCanHuff empty;
  for (CompressCanHuff* codec : {&decodeOnly, &empty}) {
    CodeBuffer buffer;
    std::uint32_t position = 0;
    EXPECT_THROW(
        {
          try {
            codec->encode(buffer, u"a", position);
          } catch (const tie::tieError& e) {
            EXPECT_STREQ(e.what(), "CompressCanHuff::encode no encoding tables");
            throw;
          }
        },
        tie::tieError);
    EXPECT_EQ(position, 0u);
  }
}

TEST(CodeBufferTest, WordsLoadedFromBytesAreThePreparedBuffer) {
  // Bytes read in place are made into words as a buffer read from the file
  // is prepared, whatever part of a word they end in.
  for (std::size_t count = 0; count <= 9; ++count) {
    CodeBuffer bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(0x11 * (i + 1));
    CodeBuffer prepared = bytes;
    tie_engine::prepareCodeBuffer(prepared);
    CodeBuffer loaded(count - count % 4 + 12, 0xEE);
    tie_engine::loadCodeWords(loaded.data(), bytes.data(), count);
    EXPECT_EQ(loaded, prepared) << count;
  }
}

TEST_F(CompressTest, CorruptStreamsEndTheStringWithWhatWasDecoded) {
  // "a" is 00 and the end symbol 01; 10 and 11 lead nowhere.
  CompressCanHuff partial;
  partial.init(book("partial.tcb", R"({"symbols": [["a", 2], ["", 2]]})"), true);
  CodeBuffer stream{0x08};  // 00 00 10 00
  tie_engine::prepareCodeBuffer(stream);
  std::uint32_t at = 0;
  EXPECT_EQ(partial.decode(stream, at), u"aa");
  EXPECT_EQ(at, 4u);

  // Without an end symbol a string runs to the end of the buffer, no further.
  CompressCanHuff endless;
  endless.init(book("endless.tcb", R"({"symbols": [["a", 1], ["b", 1]]})"), true);
  CodeBuffer ab{0x55, 0x55, 0x55, 0x55};
  tie_engine::prepareCodeBuffer(ab);
  at = 0;
  std::u16string text = endless.decode(ab, at);
  EXPECT_EQ(text.substr(0, 8), u"abababab");
  EXPECT_EQ(at, ab.size() * 8);

  CodeBuffer none;
  at = 0;
  EXPECT_EQ(endless.decode(none, at), u"");
  EXPECT_EQ(at, 0u);

  // a 1, d 001, e 010, f 011, y 0000, z 0001: after "d", "z" and 23 "a" the
  // bits 01 would begin an "e" whose last bit lies past the buffer (one
  // prepared word, in host order).
  CompressCanHuff uneven;
  uneven.init(book("uneven.tcb", R"({"symbols": [["y", 4], ["z", 4], ["d", 3], ["e", 3], ["f", 3], ["a", 1]]})"),
              true);
  const std::uint32_t word = 0x23FFFFFD;
  CodeBuffer cut(4);
  std::memcpy(cut.data(), &word, 4);
  at = 0;
  EXPECT_EQ(uneven.decode(cut, at), u"dz" + std::u16string(23, u'a'));
  EXPECT_EQ(at, 30u);

  // Codes longer than the first level's 11 bits: "b" is 13 zero bits and the
  // end symbol 0...01; the 13 bits 0...010 share their first 11 bits with
  // them but are no code.
  CompressCanHuff deep;
  deep.init(book("deep.tcb", R"({"symbols": [["b", 13], ["", 13]]})"), true);
  const std::uint32_t gap = 0x00000002u << 6;  // "b" (13 zero bits), then 0...010
  CodeBuffer deepStream(4);
  std::memcpy(deepStream.data(), &gap, 4);
  at = 0;
  EXPECT_EQ(deep.decode(deepStream, at), u"b");
  EXPECT_EQ(at, 13u);
}

TEST_F(CompressTest, ThirtyTwoBitCodeLengthIsAccepted) {
  // No count exists for length 32: the longest codes here have 31 bits.
  std::string json = R"({"length": 32, "symbols": [)";
  for (int n = 1; n <= 30; ++n) {
    std::string symbol = std::string(1, static_cast<char>('a' + n % 26)) + std::to_string(n);
    json += "[\"" + symbol + "\", " + std::to_string(n) + "], ";
  }
  json += R"(["z", 31], ["", 31]]})";
  CompressCanHuff codec;
  codec.init(book("long.tcb", json), false);
  EXPECT_EQ(codec.codeLength(), 32);
  CodeBuffer buffer;
  std::uint32_t position = 0;
  codec.encode(buffer, u"zb1d3z", position);
  codec.encode(buffer, u"e4", position);
  EXPECT_EQ(position, 31u + 1 + 3 + 31 + 31 + 4 + 31);
  tie_engine::finishCodeBuffer(buffer, position);
  tie_engine::prepareCodeBuffer(buffer);
  std::uint32_t at = 0;
  EXPECT_EQ(codec.decode(buffer, at), u"zb1d3z");
  EXPECT_EQ(codec.decode(buffer, at), u"e4");
  EXPECT_EQ(at, position);
}

TEST_F(CompressTest, FailedInitLeavesAnEmptyCodec) {
  CompressCanHuff codec;
  codec.init(book("ex.tcb", kExampleBook), false);
  EXPECT_THROW(codec.init(book("bad.tcb", R"({"symbols": [["a", 2], ["", 2], ["", 1]]})"), false), tie::tieError);
  CodeBuffer buffer;
  std::uint32_t position = 0;
  EXPECT_THROW(codec.encode(buffer, u"a", position), tie::tieError);
  CodeBuffer stream{0, 0, 0, 0};
  EXPECT_EQ(codec.decode(stream, position), u"");
}

TEST_F(CompressTest, InitReplacesTheTables) {
  CompressCanHuff codec;
  codec.init(book("ex.tcb", kExampleBook), false);
  codec.init(book("other.tcb", R"({"symbols": [["x", 1], ["", 1]]})"), false);
  CodeBuffer buffer;
  std::uint32_t position = 0;
  ::testing::internal::CaptureStdout();
  codec.encode(buffer, u"xa", position);
  EXPECT_THAT(::testing::internal::GetCapturedStdout(), ::testing::HasSubstr("unseen symbol 'a'"));
  EXPECT_EQ(position, 2u);
}

}  // namespace
