// The building side of IndexFlexible: parsing the options and writing a new
// ".thf" file top down. Every node scans the rows that carry its key,
// collects one entry per following byte, and becomes a parent when an entry
// holds more rows than the split threshold; children are written before their
// parents, so a parent's child references are known when it is written. The
// row lists of the chain kinds go to a temporary file that is appended to the
// index file at the end. A begin index ends in its exact-key section
// (thf_exact_build.h).
#include <algorithm>
#include <array>
#include <numeric>

#include "foundation/filedriver/file_operations.h"
#include "foundation/filedriver/file_path.h"
#include "foundation/filedriver/file_random.h"
#include "foundation/number_text.h"
#include "foundation/site_log.h"
#include "foundation/text_conversion.h"
#include "platform/atomic_file.h"
#include "platform/file_system.h"
#include "platform/text_codec.h"
#include "query_core/collate.h"
#include "query_core/tie_error.h"
#include "storage/index_flexible.h"
#include "storage/index_flexible_table_file.h"
#include "storage/little_endian.h"
#include "storage/relation_ttr2.h"
#include "storage/thf_exact_build.h"

namespace tie_engine {
namespace {

constexpr std::uint32_t kDefaultSplitThreshold = 16;
// The second option part: a label of this many characters, then the number.
constexpr std::size_t kThresholdLabelLength = 6;

bool stringBeginsWith(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// Whether `prefix` occurs at a word start of `text` (position 0 or after a
// space). The scan stops at the first word start that begins like the prefix
// but lies too close to the end to hold it, as wordPrefixNextChars does.
bool stringContainsWordBeginning(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  if (prefix.empty()) return true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i != 0 && text[i - 1] != ' ') continue;
    if (text[i] != prefix[0]) continue;
    if (text.size() - i < prefix.size()) return false;
    if (text.compare(i, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

void appendRow(std::vector<RowNumber>& rows, RowNumber row) {
  if (rows.empty() || rows.back() != row) rows.push_back(row);
}

}  // namespace

// Serves the passes of a build from the folded texts of all rows, read once
// from the source pass.
class IndexFlexible::TableAccessMemory : public TableAccess {
 public:
  TableAccessMemory(TableAccess& source, RowNumber rowCount) : source_(source), rowCount_(rowCount) {}

  void initTablePass(RowNumber startRow) override {
    if (position_ < 0) {
      texts_.reserve(rowCount_);
      source_.initTablePass(0);
      for (; source_.hasRow(); source_.next()) texts_.push_back(source_.currentText());
      source_.endPass();
    }
    position_ = startRow;
  }
  bool hasRow() override { return static_cast<std::size_t>(position_) < texts_.size(); }
  void next() override { ++position_; }
  std::string currentText() override { return texts_[static_cast<std::size_t>(position_)]; }
  void endPass() override {}

  // The folded text of a row of a pass already started, and all of them.
  const std::string& text(RowNumber row) const { return texts_[row]; }
  const std::vector<std::string>& texts() const { return texts_; }
  std::size_t rowCount() const { return texts_.size(); }

 private:
  TableAccess& source_;
  RowNumber rowCount_;
  std::vector<std::string> texts_;
  std::int64_t position_ = -1;
};

class IndexFlexible::Builder {
 public:
  Builder(const ThfHeader& header, TableAccessMemory& table, filedriver::FileRandom& file,
          filedriver::FileRandom* chains)
      : threshold_(header._split_threshold), table_(table), file_(file), chains_(chains) {}

  void buildRangeNode(const std::string& prefix, std::vector<ThfEntry>& entries, RowNumber first, RowNumber last);
  void buildChainNode(const std::string& prefix, std::vector<ThfEntry>& entries, const std::vector<RowNumber>& rows);
  void buildWordsNode(const std::string& prefix, std::vector<ThfEntry>& entries, const std::vector<RowNumber>& rows);
  void saveNode(std::vector<ThfEntry>& entries);

  std::uint32_t nodeCounter() const { return nodeCounter_; }
  std::uint32_t chainsCounter() const { return chainsCounter_; }

 private:
  // Builds and saves the child node of `entry`, the entry's key being
  // prefix + entry.byte, and sets the entry's child reference.
  template <typename BuildChild>
  void split(ThfEntry& entry, BuildChild buildChild) {
    std::vector<ThfEntry> child;
    buildChild(child);
    entry.childOffset = nodeCounter_;
    entry.childCount = static_cast<std::uint8_t>(child.size());
    saveNode(child);
  }
  std::uint32_t saveChain(const std::vector<RowNumber>& rows);
  std::uint32_t saveChainOfRanges(const std::vector<RowNumber>& rows, std::uint32_t& total);

  std::uint32_t threshold_;
  TableAccessMemory& table_;
  filedriver::FileRandom& file_;
  filedriver::FileRandom* chains_;
  std::uint32_t nodeCounter_ = 0;
  std::uint32_t chainsCounter_ = 0;
};

// The entries of a node in the order their bytes were first met, with the
// rows each byte collects.
struct NodeRows {
  std::array<std::int16_t, 256> slot;
  std::vector<std::vector<RowNumber>> rows;

  NodeRows() { slot.fill(-1); }
  std::vector<RowNumber>& rowsOf(std::vector<ThfEntry>& entries, std::uint8_t byte) {
    if (slot[byte] < 0) {
      slot[byte] = static_cast<std::int16_t>(entries.size());
      ThfEntry entry;
      entry.byte = byte;
      entries.push_back(entry);
      rows.emplace_back();
    }
    return rows[static_cast<std::size_t>(slot[byte])];
  }
};

void IndexFlexible::Builder::buildRangeNode(const std::string& prefix, std::vector<ThfEntry>& entries,
                                            RowNumber first, RowNumber last) {
  entries.clear();
  std::array<std::int16_t, 256> slot;
  slot.fill(-1);
  table_.initTablePass(first);
  for (std::uint64_t row = first; table_.hasRow() && row <= last; table_.next(), ++row) {
    const std::string& text = table_.text(static_cast<RowNumber>(row));
    if (text.size() <= prefix.size() || !stringBeginsWith(text, prefix)) continue;
    auto byte = static_cast<std::uint8_t>(text[prefix.size()]);
    auto r = static_cast<RowNumber>(row);
    if (slot[byte] < 0) {
      slot[byte] = static_cast<std::int16_t>(entries.size());
      entries.push_back(ThfEntry{byte, 0, 0, r, r});
    } else {
      ThfEntry& entry = entries[static_cast<std::size_t>(slot[byte])];
      entry.a = std::min(entry.a, r);
      entry.b = std::max(entry.b, r);
    }
  }
  table_.endPass();
  // The rows that carry a longer key lie inside the entry's own range, so the
  // child scans that range: the same rows the parent's whole span would give.
  for (ThfEntry& entry : entries) {
    if (std::uint64_t{entry.b} - entry.a + 1 <= threshold_) continue;
    split(entry, [&](std::vector<ThfEntry>& child) {
      buildRangeNode(prefix + static_cast<char>(entry.byte), child, entry.a, entry.b);
    });
  }
}

void IndexFlexible::Builder::buildChainNode(const std::string& prefix, std::vector<ThfEntry>& entries,
                                            const std::vector<RowNumber>& rows) {
  entries.clear();
  NodeRows collected;
  for (RowNumber row : rows) {
    const std::string& text = table_.text(row);
    if (text.size() <= prefix.size() || !stringBeginsWith(text, prefix)) continue;
    collected.rowsOf(entries, static_cast<std::uint8_t>(text[prefix.size()])).push_back(row);
  }
  // The rows that carry a longer key are among the entry's own rows, so the
  // child scans those: the same rows the parent's whole span would give.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    ThfEntry& entry = entries[i];
    std::vector<RowNumber> own = std::move(collected.rows[i]);
    entry.a = chainsCounter_;
    entry.b = saveChain(own);
    if (entry.b <= threshold_) continue;
    split(entry, [&](std::vector<ThfEntry>& child) {
      buildChainNode(prefix + static_cast<char>(entry.byte), child, own);
    });
  }
}

void IndexFlexible::Builder::buildWordsNode(const std::string& prefix, std::vector<ThfEntry>& entries,
                                            const std::vector<RowNumber>& rows) {
  entries.clear();
  NodeRows collected;
  for (RowNumber row : rows) {
    const std::string& text = table_.text(row);
    if (text.size() <= prefix.size() || !stringContainsWordBeginning(text, prefix)) continue;
    for (char next : tie::wordPrefixNextChars(text, prefix)) {
      appendRow(collected.rowsOf(entries, static_cast<std::uint8_t>(next)), row);
    }
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    ThfEntry& entry = entries[i];
    std::vector<RowNumber> own = std::move(collected.rows[i]);
    std::uint32_t total = 0;
    entry.a = chainsCounter_;
    entry.b = saveChainOfRanges(own, total);
    if (total <= threshold_) continue;
    split(entry, [&](std::vector<ThfEntry>& child) {
      buildWordsNode(prefix + static_cast<char>(entry.byte), child, own);
    });
  }
}

void IndexFlexible::Builder::saveNode(std::vector<ThfEntry>& entries) {
  std::sort(entries.begin(), entries.end(), [](const ThfEntry& x, const ThfEntry& y) { return x.byte < y.byte; });
  if (entries.empty()) return;
  std::vector<std::uint8_t> bytes(entries.size() * kThfEntrySize);
  for (std::size_t i = 0; i < entries.size(); ++i) encodeThfEntry(entries[i], bytes.data() + i * kThfEntrySize);
  auto count = static_cast<std::uint32_t>(entries.size());
  if (file_.seek(0, filedriver::kFromEnd) == filedriver::kFailed ||
      file_.writeItems(bytes.data(), kThfEntrySize, count) != count) {
    NOLT_THROW(tie::tieError, "IndexFlexible::saveNode 2 cannot write to file");
  }
  nodeCounter_ += kThfEntrySize * count;
}

std::uint32_t IndexFlexible::Builder::saveChain(const std::vector<RowNumber>& rows) {
  std::vector<std::uint8_t> bytes(rows.size() * 4);
  std::uint8_t* out = bytes.data();
  for (auto row = rows.rbegin(); row != rows.rend(); ++row, out += 4) le::store32(out, *row);
  auto count = static_cast<std::uint32_t>(rows.size());
  if (count != 0 && chains_->writeItems(bytes.data(), 4, count) != count) {
    NOLT_THROW(tie::tieError, "IndexFlexible::saveChain cannot write to file");
  }
  chainsCounter_ += 4 * count;
  return count;
}

std::uint32_t IndexFlexible::Builder::saveChainOfRanges(const std::vector<RowNumber>& rows, std::uint32_t& total) {
  // `rows` ascends without repeats: records grow downwards from the largest row.
  std::vector<ThfRangeRecord> records;
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    if (!records.empty() && std::uint64_t{*row} + 1 == records.back().first && records.back().count < 255) {
      records.back().first = *row;
      ++records.back().count;
    } else {
      records.push_back({*row, 1});
    }
  }
  std::vector<std::uint8_t> bytes(records.size() * kThfRangeRecordSize);
  total = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    encodeThfRangeRecord(records[i], bytes.data() + i * kThfRangeRecordSize);
    total += records[i].count;
  }
  auto count = static_cast<std::uint32_t>(records.size());
  if (count != 0 && chains_->writeItems(bytes.data(), kThfRangeRecordSize, count) != count) {
    NOLT_THROW(tie::tieError, "IndexFlexible::saveChainOfRanges cannot write to file");
  }
  chainsCounter_ += kThfRangeRecordSize * count;
  return count;
}

ThfHeader IndexFlexible::parseOptions(const std::string& options) {
  std::vector<std::string> parts = nolt::splitNarrow(options, ",", false);
  bool sorted = !parts.empty() && parts[0] == "sorted=yes";
  bool words = parts.size() > 2 && parts[2] == "op=words";
  ThfHeader header;
  header._split_threshold = kDefaultSplitThreshold;
  if (parts.size() > 1) {
    if (parts[1].size() < kThresholdLabelLength) {
      NOLT_THROW(tie::tieError, "IndexFlexible::parseOptions bad option '%s'", parts[1].c_str());
    }
    header._split_threshold = nolt::parseUIntNarrow(std::string_view(parts[1]).substr(kThresholdLabelLength));
  }
  header._search_type = words ? kThfWords : kThfBegin;
  header._alloc_type = kThfBinarySearch;
  header._chain_type = words ? kThfRangeChain : (sorted ? kThfRangeNoExt : kThfChain);
  header._node_area_offset = kThfHeaderSize;
  header._chains_area_offset = 0;
  return header;
}

namespace {

// The header that the options and the relation decide, before the build.
ThfHeader preliminaryHeader(relationTtr2& relation, std::size_t column, const std::string& options) {
  ThfHeader header = IndexFlexible::parseOptions(options);
  header.magic_instance = relation.header().magicInstance;
  header._col_index = static_cast<std::uint16_t>(column);
  header.root.b = relation.recordCount() - 1;
  return header;
}

void saveHeader(filedriver::FileRandom& file, const ThfHeader& header) {
  std::uint8_t bytes[kThfHeaderSize];
  encodeThfHeader(header, bytes);
  if (file.seek(0, filedriver::kFromBeginning) == filedriver::kFailed) {
    NOLT_THROW(tie::tieError, "IndexFlexible::saveHeader cannot seek main file");
  }
  if (file.writeItems(bytes, kThfHeaderSize, 1) != 1) {
    NOLT_THROW(tie::tieError, "IndexFlexible::saveHeader cannot write to file");
  }
}

// Appends the exact-key section of the rows' folded texts `texts` to the
// end of `file`, whose header is `header`; the section as a reader finds it.
ThfExactKeys appendExactSection(filedriver::FileRandom& file, const ThfHeader& header,
                                const std::vector<std::string>& texts) {
  const std::uint32_t end = file.seek(0, filedriver::kFromEnd);
  if (end == filedriver::kFailed) NOLT_THROW(tie::tieError, "IndexFlexible::appendExactSection cannot seek file");
  std::vector<std::uint8_t> section = buildThfExactSection(texts, header, end);
  if (section.empty()) return {};
  auto size = static_cast<std::uint32_t>(section.size());
  if (file.write(section.data(), size) != size) {
    NOLT_THROW(tie::tieError, "IndexFlexible::appendExactSection cannot write to file");
  }
  return ThfExactKeys(header, decodeThfExactTrailer(section.data() + size - kThfExactTrailerSize),
                      std::uint64_t{end} + size);
}

}  // namespace

IndexFlexible::IndexFlexible(const std::string& column, std::string name, std::u16string path, relationTtr2& relation,
                             const std::string& options)
    : IndexFlexible(std::move(name), std::move(path), preliminaryHeader(relation, relation.attrIdx(column), options),
                    *std::make_unique<TableAccessFile>(relation, relation.attrIdx(column))) {}

IndexFlexible::IndexFlexible(std::string name, std::u16string path, const ThfHeader& preliminary, TableAccess& table)
    : IndexFlexible(std::move(name), std::move(path)) {
  filedriver::FilePath folder = filedriver::FilePath(path_).directory();
  if (!folder.empty() && !createDirectories(folder)) {
    NOLT_THROW(tie::tieError, "IndexAscii::writeHeader cannot create directory structure for file '%ls'",
               path_.c_str());
  }
  // Written beside the index file and renamed over it when complete, so that
  // a failed build never leaves a file that opens but finds nothing.
  platform::AtomicReplacement replacement(platform::toSystemPath(path_));
  if (!replacement.isReady()) {
    NOLT_THROW(tie::tieError, "IndexFlexible::IndexFlexible cannot create file '%ls'", path_.c_str());
  }
  ThfHeader header = preliminary;
  header.root.childOffset = 0;
  header.root.childCount = 0;
  header.root.a = 0;
  header._chains_area_offset = 0;
  {
    filedriver::FileRandom file;
    file.open(platform::utf8ToUtf16(replacement.temporaryPath()), filedriver::kModeRead | filedriver::kModeWrite |
                                                                       filedriver::kModeCreate);
    saveHeader(file, header);

    RowNumber rowCount = header.root.b + 1;  // 0 for the B of an empty relation
    TableAccessMemory memory(table, rowCount);
    memory.initTablePass(0);
    std::vector<ThfEntry> root;
    if (header._chain_type == kThfChain || header._chain_type == kThfRangeChain) {
      filedriver::FileRandom chains;
      chains.openTemporary();
      Builder builder(header, memory, file, &chains);
      std::vector<RowNumber> rows(memory.rowCount());
      std::iota(rows.begin(), rows.end(), RowNumber{0});
      if (header._chain_type == kThfChain) {
        builder.buildChainNode("", root, rows);
      } else {
        builder.buildWordsNode("", root, rows);
      }
      header.root.childOffset = builder.nodeCounter();
      header.root.childCount = static_cast<std::uint8_t>(root.size());
      builder.saveNode(root);
      header._chains_area_offset = header._node_area_offset + builder.nodeCounter();
      if (file.copyFrom(chains) != builder.chainsCounter()) {
        NOLT_THROW(tie::tieError, "IndexFlexible::IndexFlexible cannot append the chains to file '%ls'",
                   path_.c_str());
      }
    } else {
      Builder builder(header, memory, file, nullptr);
      RowNumber last = rowCount == 0 ? 0 : rowCount - 1;
      builder.buildRangeNode("", root, 0, last);
      header.root.childOffset = builder.nodeCounter();
      header.root.childCount = static_cast<std::uint8_t>(root.size());
      builder.saveNode(root);
    }
    if (thfTakesExactSection(header)) exactKeys_ = appendExactSection(file, header, memory.texts());
    saveHeader(file, header);
  }
  if (!replacement.commit()) {
    NOLT_THROW(tie::tieError, "IndexFlexible::IndexFlexible cannot replace file '%ls'", path_.c_str());
  }
  header_ = header;
}

}  // namespace tie_engine
