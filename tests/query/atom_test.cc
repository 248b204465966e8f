/*
 * Exercises the value type atom, the error type tieError and the attribute descriptor attrInfo. An
 * atom keeps its number words lo and hi, its two strings, a type code and a null flag side by
 * side, and the type code decides which of them count. Most of the checks follow from that: what
 * text() prints, when two atoms are equal, and which fields survive a setter, a copy or an
 * assignment. Number formatting is also compared in bulk with cases that a Python script generates
 * while the test runs.
 */
#include "query_core/atom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text_codec.h"
#include "query_core/attr_info.h"
#include "query_core/tie_error.h"
#include "support/test_support.h"

namespace {

using tie::atom;

// Lets expected texts be plain narrow literals.
std::string narrow(const std::u16string& text) { return platform::utf16ToUtf8(text); }

TEST(AtomValues, TextsAndEquality) {
  atom byteE9;
  byteE9.setString("\xE9");
  // The byte is widened with its sign: 0xE9 as a signed char is -23, which in 16 bits is 0xFFE9,
  // not U+00E9. Text set through setString therefore prints correctly only for ASCII bytes.
  EXPECT_EQ(byteE9.text(), u"'\uFFE9'");

  struct Case {
    const char* what;
    std::function<atom()> make;
    const char* text;
  };
  // setPair takes the low word first, so (0, 1) is 1 * 2^32 and (0, INT32_MIN) is -2^63. Type 0
  // and the unknown code 14 both print as notype, whatever lo holds. A large double is written out
  // in full with a trailing ".0", without an exponent.
  const std::vector<Case> texts = {
      {"default", [] { return atom(); }, "null"},
      {"setTyped", [] { atom a; a.setTyped(7, 1); return a; }, "7"},
      {"setPair", [] { atom a; a.setPair(0, 1, 2); return a; }, "4294967296"},  // 1 << 32
      {"setDouble", [] { atom a; a.setDouble(2.5); return a; }, "2.5"},
      {"string", [] { atom a; a.setString("ab"); return a; }, "'ab'"},
      {"empty wstring", [] { return atom(std::u16string()); }, "''"},
      {"notype", [] { atom a; a.setTyped(3, 0); return a; }, "notype"},
      {"unknown code", [] { return atom(3, 14); }, "notype"},
      {"int64 minimum", [] { atom a; a.setPair(0, INT32_MIN, 13); return a; }, "-9223372036854775808"},
      {"large double", [] { atom a; a.setDouble(1e20); return a; }, "100000000000000000000.0"},
  };
  for (const Case& c : texts) EXPECT_EQ(narrow(c.make().text()), c.text) << c.what;

  atom int5(5, tie::_int), short5(5, tie::_short), int6(6, tie::_int);
  atom nullInt, nullWstring, nan, notype1(1, tie::_notype), notype2(1, tie::_notype);
  nullInt.setNull(tie::_int);
  nullWstring.setNull(tie::_wstring);
  nan.setDouble(std::nan(""));
  // Integer types of different width compare by value. Two nulls are equal even when their types
  // differ, but a null never equals a value. NaN differs from itself, as in IEEE arithmetic, and
  // two _notype atoms are unequal although both hold 1.
  EXPECT_TRUE(int5.equals(short5));
  EXPECT_TRUE(short5.equals(int5));
  EXPECT_FALSE(int5.equals(int6));
  EXPECT_TRUE(nullInt.equals(nullWstring));
  EXPECT_FALSE(nullInt.equals(int5));
  EXPECT_FALSE(int5.equals(nullInt));
  EXPECT_FALSE(nan.equals(nan));
  EXPECT_FALSE(notype1.equals(notype2));
  // hi is not part of a 32-bit value.
  atom withHi;
  withHi.setPair(5, 99, tie::_int);
  EXPECT_TRUE(withHi.equals(int5));
}

TEST(AtomValues, FieldsSurviveOtherTypesAndNullCopies) {
  atom a;
  a.setString("old");
  a.setTyped(7, tie::_int);
  // A setter writes only the fields of its own type, so the earlier string is still there after
  // the atom has become an int.
  EXPECT_EQ(a.asString(), "old");

  atom d;
  d.setDouble(1.5);
  // Passing type 0 marks the atom null and leaves its type alone; a nonzero code, as for nullInt
  // above, also sets the type.
  d.setNull(0);
  EXPECT_EQ(d.type, tie::_double);
  EXPECT_TRUE(d.isNull);

  atom target(9, tie::_int);
  target = d;
  // Assigning a null takes over the type and the null flag but no value, so lo keeps the 9 it had
  // before. The copy constructor below starts from fresh fields instead and ends with 0.
  EXPECT_EQ(target.lo, 9);
  EXPECT_EQ(target.type, tie::_double);
  EXPECT_TRUE(target.isNull);

  // A copied null atom does not carry the source's stale words.
  atom copy(d);
  EXPECT_EQ(copy.lo, 0);
  EXPECT_EQ(copy.hi, 0);
  EXPECT_EQ(copy.type, tie::_double);

  atom s;
  s.setString("abc");
  atom fromString(s);
  EXPECT_EQ(fromString.str, "abc");
  atom w(u"x");
  fromString = w;  // a wide source leaves the narrow string
  EXPECT_EQ(fromString.str, "abc");
  EXPECT_EQ(fromString.wstr, u"x");
}

TEST(AtomValues, NumbersPrintAsPythonDoes) {
  testsupport::TempDir dir;
  std::string path = dir.file("cases.txt");
  // The script leaves one case per line in the file at path: a kind, a value and the expected
  // text. The fields are split at whitespace, so none of them may contain a space.
  testsupport::runPython(testsupport::readFile(std::string(AMBREL_TEST_DATA_DIR) + "/atom_text_cases.py"), path);
  std::istringstream lines(testsupport::readFile(path));
  std::string kind, value, expected;
  int count = 0, mismatches = 0;
  while (lines >> kind >> value >> expected) {
    atom a;
    if (kind == "d") {
      // Doubles arrive as the hex form of their 64 bits and are copied bit for bit, so no decimal
      // parsing can round the input before it is printed.
      uint64_t bits = std::stoull(value, nullptr, 16);
      double x;
      std::memcpy(&x, &bits, sizeof x);
      a.setDouble(x);
    } else {
      // The number is split into two 32-bit words through unsigned types: 4294967296 gives lo 0
      // and hi 1, and -1 gives -1 in both.
      uint64_t n = static_cast<uint64_t>(std::stoll(value));
      a.setPair(static_cast<int32_t>(static_cast<uint32_t>(n)), static_cast<int32_t>(n >> 32), tie::_longlong);
    }
    ++count;
    if (narrow(a.text()) != expected) {
      ++mismatches;
      ADD_FAILURE() << kind << " " << value << ": " << narrow(a.text()) << " != " << expected;
    }
  }
  // The read loop simply stops at missing or malformed output, so without this count an empty file
  // would pass with no mismatches.
  EXPECT_EQ(count, 2000);
  EXPECT_EQ(mismatches, 0);
}

TEST(TieError, KeepsAtMost1999BytesAndIsAFoundationException) {
  std::string message(3000, 'x');
  // A running alphabet instead of one repeated letter makes the comparison below notice text that
  // is shifted, not just text of the wrong length.
  for (size_t i = 0; i < message.size(); ++i) message[i] = static_cast<char>('a' + i % 26);
  try {
    // Catching by the base class is part of the test: if tieError did not derive from
    // nolt::exception, the throw would escape the handler and fail the test.
    throw tie::tieError("%hs", message.c_str());
  } catch (const nolt::exception& e) {
    ASSERT_EQ(std::strlen(e.what()), 1999u);
    EXPECT_EQ(std::string(e.what()), message.substr(0, 1999));
  }
  tie::tieError formatted("base::createIndex index name='%s' already exists", "i");
  tie::tieError copy(formatted);
  EXPECT_STREQ(copy.what(), "base::createIndex index name='i' already exists");
}

TEST(AttrInfo, LengthTypeAndEquality) {
  tie::attrInfo number("N", 6);
  try {
    number.length();
    // Reached only when length() does not throw; without it a missing exception would go
    // unnoticed.
    FAIL() << "length of a number";
  } catch (const tie::tieError& e) {
    EXPECT_STREQ(e.what(), "attrInfo::length can be called only for _string or _wstring types");
  }
  EXPECT_THROW(number.setLength(3), tie::tieError);

  tie::attrInfo text("T", 4);
  // For a string attribute, length 0 stands for "no limit", which is what isUnboundedString
  // reports.
  EXPECT_EQ(text.length(), 0);
  EXPECT_TRUE(text.isUnboundedString());
  text.setLength(30);
  EXPECT_EQ(text.length(), 30);
  EXPECT_FALSE(text.isUnboundedString());

  tie::attrInfo a("A", 1);
  a.value.setTyped(5, 1);
  // Setting the type the attribute already has keeps its value; changing it from 1 to 5 resets the
  // value to null.
  a.setType(1);
  EXPECT_FALSE(a.value.isNull);
  a.setType(5);
  EXPECT_TRUE(a.value.isNull);
  EXPECT_EQ(a.type(), 5);

  // Both values are null, so the type plays no part; every other field does.
  tie::attrInfo x("X", 1), y("X", 5);
  EXPECT_TRUE(x.equals(y));
  y.codec = "CP1250";
  EXPECT_FALSE(x.equals(y));
  // Lists are compared position by position, so the same attributes in another order, or a shorter
  // list, are not equal.
  EXPECT_TRUE(tie::equals({x, text}, {x, text}));
  EXPECT_FALSE(tie::equals({x, text}, {text, x}));
  EXPECT_FALSE(tie::equals({x}, {x, text}));
}

}  // namespace

// Assignment copies, per source type, exactly the fields that hold its value:
// lo for the one-word types, lo and hi for the two-word ones, the narrow or
// the wide string; nothing for _notype or an unknown code. A null source
// copies no field whatever its type. The target's other fields stay.
TEST(AtomValues, AssignmentCopiesTheFieldsOfTheSourceType) {
  // The flags say which fields an assignment must take from a non-null source of this type.
  struct Case {
    int32_t type;
    bool lo, hi, str, wstr;
  };
  const Case cases[] = {
      {tie::_notype, false, false, false, false}, {tie::_int, true, false, false, false},
      {tie::_longlong, true, true, false, false}, {tie::_double, true, true, false, false},
      {tie::_string, false, false, true, false},  {tie::_wstring, false, false, false, true},
      {tie::_int32, true, false, false, false},   {tie::_short, true, false, false, false},
      {tie::_ushort, true, false, false, false},  {tie::_char, true, false, false, false},
      {tie::_uchar, true, false, false, false},   {tie::_int24, true, false, false, false},
      {tie::_uint24, true, false, false, false},  {tie::_int64, true, true, false, false},
      {14, false, false, false, false},
  };
  for (const Case& c : cases) {
    for (bool null : {false, true}) {
      SCOPED_TRACE(testing::Message() << "type " << c.type << (null ? " null" : ""));
      atom source;
      // All four fields are filled directly, whatever the type, so that a field copied by mistake
      // shows up in the target.
      source.lo = 1;
      source.hi = 2;
      source.str = "source";
      source.wstr = u"source";
      source.type = c.type;
      source.isNull = null;
      atom target;
      target.setString("target");
      target.setWstring(u"target");
      // Each target field now differs from its source counterpart. For a non-null _int source the
      // result is lo 1, hi 20 and both strings "target"; for a null one lo stays 10 as well.
      target.setPair(10, 20, tie::_int64);
      target = source;
      EXPECT_EQ(target.type, c.type);
      EXPECT_EQ(target.isNull, null);
      EXPECT_EQ(target.lo, c.lo && !null ? 1 : 10);
      EXPECT_EQ(target.hi, c.hi && !null ? 2 : 20);
      EXPECT_EQ(target.str, c.str && !null ? "source" : "target");
      EXPECT_EQ(target.wstr, c.wstr && !null ? u"source" : u"target");
    }
  }
}
