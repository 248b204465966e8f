// The 38 typed comparisons against python's results (cmp_cases.py).
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "query_core/node_compare.h"
#include "query_core/node_operand.h"
#include "support/test_support.h"

namespace {

std::vector<std::string> splitFields(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, separator)) fields.push_back(field);
  // getline reports nothing after a final separator: "a,b," would give two fields, so the empty
  // third one is added here.
  if (!line.empty() && line.back() == separator) fields.push_back("");
  return fields;
}

uint64_t hexNumber(const std::string& hex) { return std::stoull(hex, nullptr, 16); }

tie::atom operand(const std::string& family, bool isNull, const std::string& hex) {
  tie::atom a;
  if (family == "int") {
    // Going through uint32_t keeps the bit pattern: ffffffff becomes -1.
    a.setTyped(static_cast<int32_t>(static_cast<uint32_t>(hexNumber(hex))), tie::_int);
  } else if (family == "long" || family == "double") {
    uint64_t bits = hexNumber(hex);
    // The 64 bits are split low half first: 0000000100000002 passes 2, then 1. A double travels as
    // its bits, so no decimal rounding can change it.
    a.setPair(static_cast<int32_t>(static_cast<uint32_t>(bits)), static_cast<int32_t>(bits >> 32),
              family == "long" ? tie::_longlong : tie::_double);
  } else if (family == "bytes") {
    std::string bytes;
    for (size_t i = 0; i < hex.size(); i += 2) bytes.push_back(static_cast<char>(hexNumber(hex.substr(i, 2))));
    a.setString(bytes);
  } else {
    std::u16string units;
    // Four hex digits make one UTF-16 code unit, so a character outside the basic plane takes two
    // groups.
    for (size_t i = 0; i < hex.size(); i += 4) units.push_back(static_cast<char16_t>(hexNumber(hex.substr(i, 4))));
    a.setWstring(units);
  }
  // A null operand is given its payload first and the null mark after it, so rows can pair a null
  // with different values.
  if (isNull) a.setNull(0);
  return a;
}

TEST(CmpOracle, AllMembersAgreeWithPython) {
  // Position matters: character m of a row's sixth field is the expected result of the m-th code
  // in its family's list.
  const std::map<std::string, std::vector<int>> codes = {
      {"int", {13, 14, 15, 16, 17, 18}},
      {"long", {19, 20, 21, 22, 23, 24}},
      {"double", {25, 26, 27, 28, 29, 30}},
      {"bytes", {31, 32, 33, 34, 35, 36, 43, 44, 45, 46}},
      {"wide", {37, 38, 39, 40, 41, 42, 47, 48, 49, 50}},
  };
  testsupport::TempDir dir;
  std::string path = dir.file("cases.csv");
  testsupport::runPython(testsupport::readFile(std::string(AMBREL_TEST_DATA_DIR) + "/cmp_cases.py"), path);
  std::istringstream lines(testsupport::readFile(path));
  std::string line;
  int rows = 0, mismatches = 0;
  while (std::getline(lines, line)) {
    std::vector<std::string> f = splitFields(line, ',');
    ASSERT_EQ(f.size(), 6u) << line;
    tie::constNode left(operand(f[0], f[1] == "1", f[2]));
    tie::constNode right(operand(f[0], f[3] == "1", f[4]));
    const std::vector<int>& members = codes.at(f[0]);
    ASSERT_EQ(f[5].size(), members.size()) << line;
    for (size_t m = 0; m < members.size(); ++m) {
      tie::cmpNode comparison(members[m], left, right);
      if (comparison.eval() != (f[5][m] == '1')) {
        // The first 20 mismatches are printed; the count goes on for the final check.
        if (++mismatches <= 20) ADD_FAILURE() << "member " << members[m] << ": " << line;
      }
    }
    ++rows;
  }
  // Without the row count, an empty or cut-off script output would pass with no mismatches.
  EXPECT_EQ(rows, 25000);
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
