#include "thf_fixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>

#include "platform/text_codec.h"
#include "query_core/attr_info.h"
#include "query_core/collate.h"
#include "query_core/node_collation.h"
#include "query_core/node_compare.h"
#include "query_core/node_operand.h"
#include "support/test_support.h"

namespace thftest {

using tie_engine::IndexFlexible;
using tie_engine::RowNumber;

std::vector<std::string> foldAll(const std::vector<std::string>& names) {
  tie::Collate collate;
  std::vector<std::string> folded;
  folded.reserve(names.size());
  for (const std::string& name : names) folded.push_back(collate.wideToKey(platform::utf8ToUtf16(name)));
  return folded;
}

std::unique_ptr<IndexFlexible> buildIndex(const std::string& path, const std::string& options,
                                          const std::vector<std::string>& folded) {
  tie_engine::ThfHeader header = IndexFlexible::parseOptions(options);
  header.magic_instance = kInstance;
  header._col_index = 0;
  header.root.b = static_cast<RowNumber>(folded.size() - 1);
  TextsPass pass(folded);
  return std::make_unique<IndexFlexible>("towns_name", platform::utf8ToUtf16(path), header, pass);
}

std::unique_ptr<IndexFlexible> openIndex(const std::string& path, std::uint32_t instance) {
  return std::make_unique<IndexFlexible>("towns_name", platform::utf8ToUtf16(path), instance, kRecordCount);
}

std::string existingFormatPart(const std::string& path) {
  std::string bytes = testsupport::readFile(path);
  if (bytes.size() < tie_engine::kThfExactTrailerSize) return bytes;
  tie_engine::ThfExactTrailer trailer = tie_engine::decodeThfExactTrailer(
      reinterpret_cast<const std::uint8_t*>(bytes.data() + bytes.size() - tie_engine::kThfExactTrailerSize));
  if (trailer.magic != tie_engine::kThfExactMagic || trailer.sectionOffset > bytes.size()) return bytes;
  return bytes.substr(0, trailer.sectionOffset);
}

std::map<std::uint32_t, std::vector<RowNumber>> exactSlots(const std::vector<std::string>& folded,
                                                           std::uint8_t chainType) {
  std::map<std::uint32_t, std::vector<RowNumber>> slots;
  for (RowNumber row = 0; row < folded.size(); ++row) {
    if (!folded[row].empty()) slots[tie_engine::thfExactTag(folded[row])].push_back(row);
  }
  if (chainType == tie_engine::kThfRangeNoExt) {
    for (auto& [tag, rows] : slots) {
      std::vector<RowNumber> covering;
      for (RowNumber row = rows.front(); row <= rows.back(); ++row) covering.push_back(row);
      rows = covering;
    }
  }
  return slots;
}

const tie_engine::AttrInfoList& nameAttributes() {
  static const tie_engine::AttrInfoList attributes{tie::attrInfo("name", tie::_wstring)};
  return attributes;
}

std::unique_ptr<tie::node> conjunct(int code, const tie::atom& constant, const std::string& column) {
  tie::argNode left(column);
  tie::constNode right(constant);
  switch (code) {
    case 63:
      return std::make_unique<tie::BeginLikeStringNode>(left, right);
    case 64:
      return std::make_unique<tie::BeginLikeWstringNode>(left, right);
    case 65:
      return std::make_unique<tie::MiddleLikeStringNode>(left, right);
    case 66:
      return std::make_unique<tie::MiddleLikeWstringNode>(left, right);
    case 67:
      return std::make_unique<tie::WordsBeginWstringNode>(left, right);
    default:
      return std::make_unique<tie::cmpNode>(code, left, right);
  }
}

std::unique_ptr<tie::node> conjunct(int code, const std::u16string& text) { return conjunct(code, tie::atom(text)); }

std::vector<RowNumber> drain(tie_engine::positionTtr& list, std::size_t limit) {
  // What the list says lies a few rows ahead, checked against the rows it
  // then reaches.
  constexpr std::size_t kLooks = 3;
  std::vector<std::array<RowNumber, kLooks>> foreseen;
  std::vector<RowNumber> rows;
  while (list.current() != tie_engine::kNoRow) {
    rows.push_back(list.current());
    std::array<RowNumber, kLooks>& looks = foreseen.emplace_back();
    for (std::size_t k = 0; k < kLooks; ++k) looks[k] = list.ahead(k);
    if (rows.size() > limit) {
      ADD_FAILURE() << "list does not end";
      break;
    }
    list.advance();
  }
  for (std::size_t i = 0; i < foreseen.size(); ++i) {
    for (std::size_t k = 0; k < kLooks; ++k) {
      if (foreseen[i][k] == tie_engine::kNoRow) continue;  // not known ahead, or past the end
      EXPECT_EQ(foreseen[i][k], i + k < rows.size() ? rows[i + k] : tie_engine::kNoRow) << "row " << i << " + " << k;
    }
  }
  return rows;
}

std::optional<std::vector<RowNumber>> search(IndexFlexible& index, const tie::node& c) {
  tie_engine::PredicateList conjuncts{const_cast<tie::node*>(&c)};
  std::unique_ptr<tie_engine::positionTtr> list = index.lookup(conjuncts, nameAttributes());
  if (!list) return std::nullopt;
  return drain(*list);
}

std::string runOracle(const std::vector<std::string>& args, const std::string& input) {
  std::string line = "/usr/bin/python3 " + testsupport::shellQuote(std::string(AMBREL_TEST_DATA_DIR) + "/thf_oracle.py");
  for (const std::string& arg : args) line += " " + testsupport::shellQuote(arg);
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("input"), input);
  testsupport::CommandResult result = testsupport::runCommand(line + " < " + testsupport::shellQuote(dir.file("input")));
  EXPECT_EQ(result.exitCode, 0) << line;
  return result.output;
}

Reference generate(const std::string& kind, int rows, int keys, int seed) {
  std::vector<std::string> lines =
      splitLines(runOracle({"gen", kind, std::to_string(rows), std::to_string(keys), std::to_string(seed)}));
  Reference ref;
  std::size_t at = 0;
  std::size_t n = std::stoul(lines.at(at++));
  ref.names.assign(lines.begin() + 1, lines.begin() + 1 + static_cast<std::ptrdiff_t>(n));
  at += n;
  std::size_t q = std::stoul(lines.at(at++));
  for (std::size_t i = 0; i < q; ++i, at += 2) {
    ref.queries.emplace_back(lines.at(at), parseRows(at + 1 < lines.size() ? lines[at + 1] : ""));
  }
  return ref;
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<RowNumber> parseRows(const std::string& line) {
  std::vector<RowNumber> rows;
  std::istringstream in(line);
  for (unsigned long row; in >> row;) rows.push_back(static_cast<RowNumber>(row));
  return rows;
}

}  // namespace thftest
