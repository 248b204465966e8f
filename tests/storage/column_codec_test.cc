/*
 * Checks how column codecs turn atoms into record bytes and back, with the expected bytes computed
 * by Python. Writing goes through bindInput, getValue and pack, and reading through bindOutput,
 * unpack and setValue, so errors about a value appear in getValue, before a record is touched.
 * Fixed columns live wholly in the record; variable strings go to a file, and the record keeps six
 * bytes that say where and how long. The fixtures share a cursor standing on row 3, which implicit
 * row numbers are compared with, and a running size of the variable area that must carry over from
 * one value to the next.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <typeinfo>
#include <string>
#include <vector>

#include "fake_cursor.h"
#include "fixtures.h"
#include "foundation/filedriver/file_random.h"
#include "query_core/atom.h"
#include "query_core/tie_error.h"
#include "storage/helpers_ttr.h"
#include "support/test_support.h"

namespace {

using tie_engine::colTTR;
using tie_engine::ColumnHeader;
using Bytes = std::vector<std::uint8_t>;

// Mind the argument order: flags come before the offset, although the offset is what most round
// trips set. The offset is the position of the field inside the record.
ColumnHeader header(std::uint32_t type, std::uint32_t width, std::uint32_t flags = 0, std::uint32_t offset = 0) {
  ColumnHeader h;
  h.storedType = type;
  h.width = width;
  h.offset = offset;
  h.flags = flags;
  h.name = "c";
  return h;
}

std::string hex(const std::uint8_t* bytes, std::size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < size; ++i) {
    // The high half comes first, so 0xA5 gives "a5", the same form as Python's bytes.hex(), and
    // both sides can be compared as text.
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

// Python expressions of the expected bytes, evaluated in one run (oracle).
std::vector<std::string> pythonBytes(const std::vector<std::string>& expressions) {
  std::string script = "import struct\n";
  // Each expression prints exactly one line, even for empty bytes, so line i belongs to expression
  // i. An expression that fails ends the script early, which callers notice by the number of
  // lines.
  for (const std::string& e : expressions) script += "print((" + e + ").hex())\n";
  std::string out = testsupport::runPython(script);
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t end; (end = out.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(out.substr(at, end - at));
  }
  return lines;
}

// Runs only the getValue step and answers the message of a tieError, or an empty text when the
// value was accepted. Other exceptions pass through.
std::string errorOf(colTTR& codec, filedriver::FileDriver& file, std::uint32_t& running) {
  try {
    codec.getValue(file, running);
  } catch (const tie::tieError& e) {
    return e.what();
  }
  return "";
}

class ColumnCodecTest : public ::testing::Test {
 protected:
  // Not opened in this fixture: fixed and implicit columns are handed a file by the interface but
  // have to work without one.
  filedriver::FileRandom unused_;
  std::uint32_t running_ = 0;
  // The row number 3 is what an implicit column compares with on writing and returns on reading.
  storagetest::RowCursor rows_{3};

  // Writes `input` into a record through a new codec and answers the bytes;
  // `read` receives the value read back from those bytes.
  Bytes roundTrip(const ColumnHeader& h, const tie::atom& input, tie::atom& read) {
    std::unique_ptr<colTTR> codec = colTTR::create(h, &rows_, nullptr);
    EXPECT_NE(codec, nullptr);
    // Two bytes more than the field needs, after whatever offset the header gives.
    Bytes record(h.offset + h.width + 2, 0);
    codec->bindInput(&input);
    codec->bindOutput(&read);
    codec->getValue(unused_, running_);
    codec->pack(record.data());
    // A second codec does the reading, so the value can come only from the record bytes and not
    // from something the writing codec still holds.
    std::unique_ptr<colTTR> reader = colTTR::create(h, &rows_, nullptr);
    reader->bindOutput(&read);
    reader->unpack(record.data());
    reader->setValue(unused_, 0);
    return Bytes(record.begin() + h.offset, record.begin() + h.offset + h.width);
  }
};

TEST_F(ColumnCodecTest, NumbersMatchPythonStructLayouts) {
  struct Case {
    std::uint32_t type, width;
    std::int32_t lo, hi;
    const char* python;
    std::int32_t readType, readLo;
  };
  // lo and hi are the two halves of a 64-bit value: 3 and 256 make 256 * 2^32 + 3, which is 2^40 +
  // 3. Values too large for a field keep their low bytes, so 300 in one byte gives 300 - 256 = 44.
  // The sign follows the type: 0x18000 in two bytes leaves 0x8000, read as -32768 by type 7 and as
  // 32768 by type 8. The three-byte types 15 and 16 come back as the four-byte types 11 and 12,
  // and 0x800000 in type 15 is sign-extended to -8388608.
  const std::vector<Case> cases = {
      {15, 3, -1, 0, "b'\\xff\\xff\\xff'", 11, -1},
      {16, 3, -1, 0, "b'\\xff\\xff\\xff'", 12, 16777215},
      {15, 3, 0x800000, 0, "(0x800000).to_bytes(3, 'little')", 11, -8388608},
      {16, 3, 0x7234567, 0, "(0x234567).to_bytes(3, 'little')", 12, 0x234567},
      {9, 1, 0x80, 0, "b'\\x80'", 9, -128},
      {10, 1, 0x80, 0, "b'\\x80'", 10, 128},
      {10, 1, 300, 0, "struct.pack('<B', 300 & 0xFF)", 10, 44},
      {9, 1, 300, 0, "struct.pack('<B', 300 & 0xFF)", 9, 44},
      {7, 2, -2, 0, "struct.pack('<h', -2)", 7, -2},
      {7, 2, 0x18000, 0, "struct.pack('<h', -32768)", 7, -32768},
      {8, 2, 0x18000, 0, "struct.pack('<H', 0x8000)", 8, 32768},
      {1, 4, -7, 0, "struct.pack('<i', -7)", 1, -7},
      {6, 4, 123456789, 0, "struct.pack('<i', 123456789)", 6, 123456789},
      {11, 4, -70000, 0, "struct.pack('<i', -70000)", 11, -70000},
      {12, 4, 70000, 0, "struct.pack('<i', 70000)", 12, 70000},
      {2, 8, -5, -1, "struct.pack('<q', -5)", 2, -5},
      {13, 8, 3, 256, "struct.pack('<q', 2**40 + 3)", 13, 3},
  };
  std::vector<std::string> expressions;
  for (const Case& c : cases) expressions.push_back(c.python);
  // The doubles follow the integer cases, so their expected bytes start at index cases.size().
  expressions.push_back("struct.pack('<d', 2.5)");
  expressions.push_back("struct.pack('<d', -1e300)");
  std::vector<std::string> expected = pythonBytes(expressions);
  ASSERT_EQ(expected.size(), cases.size() + 2);

  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    tie::atom input;
    input.setPair(c.lo, c.hi, tie::_notype);  // codecs ignore the input's type
    tie::atom read;
    Bytes bytes = roundTrip(header(c.type, c.width, 0, 4), input, read);
    EXPECT_EQ(hex(bytes.data(), bytes.size()), expected[i]) << "type " << c.type << " value " << c.lo;
    EXPECT_EQ(read.type, c.readType) << "type " << c.type;
    EXPECT_FALSE(read.isNull);
    EXPECT_EQ(read.lo, c.readLo) << "type " << c.type;
    // Only the eight-byte types fill the upper half from the record, so hi is compared for them
    // alone.
    if (c.width == 8) {
      EXPECT_EQ(read.hi, c.hi);
    }
  }
  const double doubles[] = {2.5, -1e300};
  for (std::size_t i = 0; i < 2; ++i) {
    tie::atom input;
    input.setDouble(doubles[i]);
    tie::atom read;
    // Offset 1 places the double at an odd position in the record, so the codec may not count on
    // alignment.
    Bytes bytes = roundTrip(header(3, 8, 0, 1), input, read);
    EXPECT_EQ(hex(bytes.data(), bytes.size()), expected[cases.size() + i]);
    EXPECT_EQ(read.type, tie::_double);
    EXPECT_EQ(read.asDouble(), doubles[i]);
  }
}

TEST_F(ColumnCodecTest, FixedStringsAreScrambledAndBounded) {
  struct Case {
    std::uint32_t type, width;
    std::string text;  // UTF-8
    const char* python;  // expected field bytes, or null when refused
    const char* error;
  };
  // The width is in bytes, so 16 holds eight wide units. Types 4 and 5 may fill the field
  // completely and refuse the ninth character, while type 14 keeps room for a closing zero: seven
  // units pass and eight are refused. Padding is scrambled like the text, so a zero byte is stored
  // as 0xA5.
  const std::vector<Case> cases = {
      {4, 8, "abcdefgh", "bytes(c ^ 0xA5 for c in b'abcdefgh')", ""},
      {4, 8, "ab", "bytes(c ^ 0xA5 for c in b'ab'.ljust(8, b'\\0'))", ""},
      {4, 8, "", "bytes(c ^ 0xA5 for c in bytes(8))", ""},
      {4, 8, "abcdefghi", nullptr, "colTTRstring::getValue value exceeding (9 >= 9)"},
      {14, 16, "Žluťouč", "b''.join(struct.pack('<H', ord(c) ^ 0xA5A5) for c in 'Žluťouč'.ljust(8, '\\0'))", ""},
      {14, 16, "abcdefgh", nullptr, "colTTRwstringInd::getValue value exceeding (8 >= 8)"},
      {5, 16, "abcdefgh", "b''.join(struct.pack('<H', ord(c) ^ 0xA5A5) for c in 'abcdefgh')", ""},
      {5, 16, "Ωx", "b''.join(struct.pack('<H', ord(c) ^ 0xA5A5) for c in 'Ωx'.ljust(8, '\\0'))", ""},
      {5, 16, "abcdefghi", nullptr, "colTTRwstring::getValue value exceeding (9 >= 9)"},
  };
  std::vector<std::string> expressions;
  // Refused cases contribute an empty expression, which keeps expected[i] in step with cases[i].
  for (const Case& c : cases) expressions.push_back(c.python ? c.python : "b''");
  std::vector<std::string> expected = pythonBytes(expressions);
  ASSERT_EQ(expected.size(), cases.size());

  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    tie::atom input;
    if (c.type == 4) {
      input.setString(c.text);
    } else {
      input.setWstring(storagetest::wide(c.text));
    }
    if (c.python == nullptr) {
      // A refused value is tried through getValue alone, since no record bytes come out of it.
      std::unique_ptr<colTTR> codec = colTTR::create(header(c.type, c.width), &rows_, nullptr);
      codec->bindInput(&input);
      EXPECT_EQ(errorOf(*codec, unused_, running_), c.error) << c.text;
      continue;
    }
    tie::atom read;
    Bytes bytes = roundTrip(header(c.type, c.width, 0, 2), input, read);
    EXPECT_EQ(hex(bytes.data(), bytes.size()), expected[i]) << c.text;
    if (c.type == 4) {
      EXPECT_EQ(read.type, tie::_string);
      // The text read back stops at the padding: "ab" returns with two characters, not with the
      // eight of the field.
      EXPECT_EQ(read.str, c.text);
    } else {
      EXPECT_EQ(read.type, tie::_wstring);
      EXPECT_EQ(read.wstr, storagetest::wide(c.text)) << c.text;
    }
  }
}

TEST_F(ColumnCodecTest, WideFieldWithoutZeroUnitEndsAtTheField) {
  Bytes record(16);
  for (int i = 0; i < 8; ++i) {
    // The low byte of each unit is 0x78 ^ 0xA5 = 0xDD and the high byte 0xA5, which unscrambles to
    // 0x0078, the letter x. The record is made by hand because type 14 refuses to write eight
    // units, yet reading such a field must stop at its end instead of looking further for a zero.
    record[2 * i] = 'x' ^ 0xA5;
    record[2 * i + 1] = 0xA5;
  }
  std::unique_ptr<colTTR> codec = colTTR::create(header(14, 16), &rows_, nullptr);
  tie::atom read;
  codec->bindOutput(&read);
  codec->unpack(record.data());
  codec->setValue(unused_, 0);
  EXPECT_EQ(read.wstr, u"xxxxxxxx");
}

TEST_F(ColumnCodecTest, ImplicitRowNumberMustMatchTheRowAndTakesNoBytes) {
  std::unique_ptr<colTTR> codec = colTTR::create(header(6, 0, tie_engine::kColumnImplicit), &rows_, nullptr);
  tie::atom input(5, tie::_int);
  codec->bindInput(&input);
  EXPECT_EQ(errorOf(*codec, unused_, running_),
            "colTTRuniq::getValue supported input value (5) differs from implicit row number (3)");
  // The codec holds a pointer to the atom, so changing the atom is enough and no second bindInput
  // is needed.
  input.setTyped(3, tie::_int);
  EXPECT_EQ(errorOf(*codec, unused_, running_), "");
  // The filler 0x11 must survive pack, because an implicit column has no bytes in the record.
  Bytes record(4, 0x11);
  codec->pack(record.data());
  EXPECT_EQ(record, Bytes(4, 0x11));

  struct Case {
    std::uint32_t type;
    std::int32_t readType;
  };
  // No unpack is needed, as the value 3 comes from the row cursor. Types 6, 8, 10 and 12 keep
  // their type, 16 is read as 12, and types 1 and 3 give type 0.
  for (Case c : {Case{6, 6}, Case{8, 8}, Case{10, 10}, Case{12, 12}, Case{16, 12}, Case{1, 0}, Case{3, 0}}) {
    std::unique_ptr<colTTR> reader = colTTR::create(header(c.type, 0, tie_engine::kColumnImplicit), &rows_, nullptr);
    tie::atom read;
    reader->bindOutput(&read);
    reader->setValue(unused_, 0);
    EXPECT_EQ(read.type, c.readType) << c.type;
    EXPECT_EQ(read.lo, 3);
  }
}

TEST_F(ColumnCodecTest, FactoryFollowsFlagsBeforeTypes) {
  tie_engine::colTTRCommonVar none;
  struct Case {
    std::uint32_t type, flags;
    bool (*is)(colTTR*);
  };
  // Flag 4 is looked at before the type: type 0 alone yields no codec, but with the flag it yields
  // the row number codec. Flag 1 selects the variable form of a string, and flag 8 leaves type 5
  // in its fixed form.
  const Case cases[] = {
      {0, 0, [](colTTR* c) { return c == nullptr; }},
      {17, 0, [](colTTR* c) { return c == nullptr; }},
      {3, 4, [](colTTR* c) { return dynamic_cast<tie_engine::colTTRuniq*>(c) != nullptr; }},
      {0, 4, [](colTTR* c) { return dynamic_cast<tie_engine::colTTRuniq*>(c) != nullptr; }},
      {4, 1, [](colTTR* c) { return dynamic_cast<tie_engine::colTTRstringVar*>(c) != nullptr; }},
      {4, 0, [](colTTR* c) { return dynamic_cast<tie_engine::colTTRstring*>(c) != nullptr; }},
      {5, 1, [](colTTR* c) { return typeid(*c) == typeid(tie_engine::colTTRwstringVar); }},
      {5, 8, [](colTTR* c) { return typeid(*c) == typeid(tie_engine::colTTRwstring); }},
      {14, 1, [](colTTR* c) { return typeid(*c) == typeid(tie_engine::colTTRwstringVarInd); }},
      {14, 0, [](colTTR* c) { return typeid(*c) == typeid(tie_engine::colTTRwstringInd); }},
      {11, 0, [](colTTR* c) { return typeid(*c) == typeid(tie_engine::colTTRint); }},
      {15, 0, [](colTTR* c) { return typeid(*c) == typeid(tie_engine::colTTRcompressed3byte); }},
  };
  for (const Case& c : cases) {
    std::unique_ptr<colTTR> codec = colTTR::create(header(c.type, 8, c.flags), &rows_, &none);
    EXPECT_TRUE(c.is(codec.get())) << "type " << c.type << " flags " << c.flags;
  }
}

class VariableStringTest : public ColumnCodecTest {
 protected:
  // Declared before the file, so the file object is destroyed before the directory object.
  testsupport::TempDir dir_;
  filedriver::FileRandom file_;

  void SetUp() override { file_.open(storagetest::wide(dir_.file("var.bin")), 7); }

  // Appends each value through one codec, answering the six record bytes of
  // each.
  std::vector<Bytes> append(std::uint32_t type, const std::vector<tie::atom>& values) {
    // One codec serves all values, and running_ is passed along by reference, so each string gets
    // the offset where the previous one ended.
    std::unique_ptr<colTTR> codec = colTTR::create(header(type, 6, tie_engine::kColumnVariable), &rows_, nullptr);
    std::vector<Bytes> records;
    for (const tie::atom& value : values) {
      codec->bindInput(&value);
      codec->getValue(file_, running_);
      Bytes record(6);
      codec->pack(record.data());
      records.push_back(record);
    }
    return records;
  }

  tie::atom read(std::uint32_t type, const Bytes& record, std::uint32_t variableStart = 0) {
    std::unique_ptr<colTTR> codec = colTTR::create(header(type, 6, tie_engine::kColumnVariable), &rows_, nullptr);
    tie::atom value;
    codec->bindOutput(&value);
    codec->unpack(record.data());
    // The record holds an offset relative to the variable area; variableStart says where that area
    // begins in the file.
    codec->setValue(file_, variableStart);
    return value;
  }
};

TEST_F(VariableStringTest, NarrowStringsFollowOneAnotherAndEmptyOnesTakeNoBytes) {
  std::vector<tie::atom> values(4);
  values[0].setString("");
  values[1].setString("abc");
  values[2].setString("");
  values[3].setString("d\xE9");
  std::vector<Bytes> records = append(4, values);
  EXPECT_EQ(running_, 5u);
  // The area grows only with "abc" and the two-byte last string: the offsets are 0, 0, 3, 3 and
  // the total is 5. An empty string still records the current end, with length 0.
  const std::uint32_t offsets[] = {0, 0, 3, 3};
  const std::uint16_t lengths[] = {0, 3, 0, 2};
  for (int i = 0; i < 4; ++i) {
    // The first four bytes are the offset and the last two the length, both with the lowest byte
    // first.
    EXPECT_EQ(records[i][0] | (records[i][1] << 8) | (records[i][2] << 16) | (records[i][3] << 24),
              static_cast<int>(offsets[i]));
    EXPECT_EQ(records[i][4] | (records[i][5] << 8), lengths[i]);
  }
  // Closed before the contents are read through another path, so that everything written is in the
  // file; it is opened again below for reading back.
  file_.close();
  std::string stored = testsupport::readFile(dir_.file("var.bin"));
  EXPECT_EQ(hex(reinterpret_cast<const std::uint8_t*>(stored.data()), stored.size()),
            pythonBytes({"bytes(c ^ 0xA5 for c in b'abcd\\xe9')"})[0]);

  file_.open(storagetest::wide(dir_.file("var.bin")), 1);
  for (int i = 0; i < 4; ++i) {
    tie::atom value = read(4, records[i]);
    EXPECT_EQ(value.type, tie::_string);
    EXPECT_EQ(value.str, values[i].str);
  }
}

TEST_F(VariableStringTest, WideStringsRoundTripAtAVariableAreaOffset) {
  // Three bytes of something else come before the variable area.
  ASSERT_EQ(file_.write("xyz", 3), 3u);
  for (std::uint32_t type : {5u, 14u}) {
    std::vector<tie::atom> values(2);
    values[0].setWstring(u"Ωmega");
    values[1].setWstring(u"");
    // running_ is not reset between the two types, so the strings of type 14 follow those of type
    // 5 in the same area.
    std::vector<Bytes> records = append(type, values);
    for (int i = 0; i < 2; ++i) {
      tie::atom value = read(type, records[i], 3);
      EXPECT_EQ(value.type, tie::_wstring);
      EXPECT_EQ(value.wstr, values[i].wstr);
    }
  }
}

TEST_F(VariableStringTest, LengthsBeyondSixteenBitsAreRefused) {
  struct Case {
    std::uint32_t type;
    std::size_t units;
    const char* error;
  };
  // The length is kept in 16 bits and counts bytes, not characters. Narrow strings may therefore
  // have 65535 characters, but wide ones only 32767: 32767 * 2 = 65534 fits, while 32768 * 2 =
  // 65536 does not.
  const Case cases[] = {
      {4, 65535, ""},
      {4, 65536, "colTTRstringVar::getValue length of variable string exceeds 'unsigned short' limit"},
      {5, 32767, ""},
      {5, 32768, "colTTRwstringVar::getValue length of variable string exceeds 'unsigned short' limit"},
      {14, 32768, "colTTRwstringVarInd::getValue length of variable string exceeds 'unsigned short' limit"},
  };
  for (const Case& c : cases) {
    tie::atom value;
    if (c.type == 4) {
      value.setString(std::string(c.units, 'n'));
    } else {
      value.setWstring(std::u16string(c.units, u'w'));
    }
    std::unique_ptr<colTTR> codec = colTTR::create(header(c.type, 6, tie_engine::kColumnVariable), &rows_, nullptr);
    codec->bindInput(&value);
    EXPECT_EQ(errorOf(*codec, file_, running_), c.error) << c.type << " " << c.units;
  }
}

TEST_F(VariableStringTest, ReadingPastTheFileFails) {
  Bytes record{10, 0, 0, 0, 4, 0};  // four bytes at offset 10 of an empty area
  std::unique_ptr<colTTR> codec = colTTR::create(header(4, 6, tie_engine::kColumnVariable), &rows_, nullptr);
  tie::atom value;
  codec->bindOutput(&value);
  // Taking over the six bytes does not touch the file, so the bad position shows only when
  // setValue tries to read there.
  codec->unpack(record.data());
  try {
    codec->setValue(file_, 0);
    FAIL() << "no exception";
  } catch (const tie::tieError& e) {
    EXPECT_STREQ(e.what(), "colTTRstringVar::setValue cannot parse");
  }
}

}  // namespace
