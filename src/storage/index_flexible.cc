#include "storage/index_flexible.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>

#include "foundation/filedriver/file_random.h"
#include "foundation/site_log.h"
#include "foundation/text_conversion.h"
#include "platform/file_io.h"
#include "query_core/atom.h"
#include "query_core/attr_info.h"
#include "query_core/collate.h"
#include "query_core/node.h"
#include "query_core/node_operand.h"
#include "query_core/tie_error.h"
#include "storage/position_flexible.h"

namespace tie_engine {
namespace {

// The node kinds (query engine type codes) each search type serves.
constexpr int kBeginKinds[] = {63, 64, 43, 47, 31, 37};
constexpr int kMiddleKinds[] = {65, 66, 45, 49};
constexpr int kWordsKinds[] = {67};

// The '=' kinds among kBeginKinds, each with the type of text it compares.
// Such a conjunct accepts a row only when the row's text equals the
// constant's unit for unit (fncmpEqualString, fncmpEqualWstring; a null on
// either side accepts nothing), reading the atoms' members of its own type
// whatever their type codes say. On a column of that type, with a constant of
// that type, the builder folded each row's text as keyOf folds the constant's
// (TableAccessFile::currentText): every row accepted has the key as its
// folded text, unless the key stopped before a character beyond the folding
// table, where the row's folded text goes on. Then, and only then, the rows
// of the key's exact-key slot include every row the conjunct accepts.
struct EqualityKind {
  int kind;
  std::int32_t type;
};
constexpr EqualityKind kEqualityKinds[] = {{31, tie::_string}, {37, tie::_wstring}};

// The type of text that `conjunct` compares with '=' on a column of
// `columnType`; _notype when it is no such equality.
std::int32_t equalityType(const tie::node& conjunct, std::int32_t columnType) {
  for (const EqualityKind& equality : kEqualityKinds) {
    if (conjunct.isKindOf(equality.kind) && columnType == equality.type) return equality.type;
  }
  return tie::_notype;
}

// What the root table holds for a byte that no root entry carries.
constexpr ThfEntry kEmptyPayload{0, 0, 0, 1, 0};

bool isEmptyPayload(const ThfEntry& e) {
  return e.childOffset == kEmptyPayload.childOffset && e.childCount == kEmptyPayload.childCount &&
         e.a == kEmptyPayload.a && e.b == kEmptyPayload.b;
}

// The first of the conjunct's operands that is of `kind`, or null.
tie::node* operandOfKind(int kind, const tie::node& conjunct) {
  const std::size_t count = conjunct.childCount();
  for (std::size_t i = 0; i < count; ++i) {
    tie::node* operand = conjunct.child(i);
    if (operand->isKindOf(kind)) return operand;
  }
  return nullptr;
}

// The place of the entry for `byte` among the `count` entries of a node
// laid out in `entries`, found as the node's allocation type says; `count`
// when there is none.
std::uint32_t entryFor(const std::uint8_t* entries, std::uint32_t count, std::uint8_t allocType, std::uint8_t byte) {
  auto byteAt = [&](std::uint32_t i) { return entries[i * kThfEntrySize]; };
  if (allocType == kThfLinearScan) {
    for (std::uint32_t i = 0; i < count; ++i) {
      if (byteAt(i) == byte) return i;
    }
  } else if (allocType == kThfBinarySearch) {
    std::uint32_t low = 0;
    std::uint32_t high = count;
    while (low < high) {
      std::uint32_t middle = low + (high - low) / 2;
      if (byteAt(middle) < byte) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    if (low < count && byteAt(low) == byte) return low;
  }
  return count;
}

}  // namespace

IndexFlexible::IndexFlexible(std::string name, std::u16string path)
    : name_(std::move(name)),
      path_(std::move(path)),
      persistentFile_(std::make_unique<filedriver::FileRandom>()),
      nodeBuffer_(256 * kThfEntrySize),
      collate_(std::make_unique<tie::Collate>()) {}

IndexFlexible::IndexFlexible(std::string name, std::u16string path, std::uint32_t instance,
                             std::uint64_t recordCount)
    : IndexFlexible(std::move(name), std::move(path)) {
  FileUse use(*this);
  std::uint8_t bytes[kThfHeaderSize];
  if (use.file().readItems(bytes, kThfHeaderSize, 1) != 1) {
    NOLT_THROW(tie::tieError, "IndexFlexible::IndexFlexible cannot read header block from file '%ls'", path_.c_str());
  }
  ThfHeader header = decodeThfHeader(bytes);
  if (header.magic != kThfMagic) {
    NOLT_THROW(tie::tieError, "IndexFlexible::IndexFlexible wrong magic number (file '%ls' format not recognised)",
               path_.c_str());
  }
  if (header.magic_instance != instance) {
    NOLT_THROW(tie::tieError, "IndexFlexible::IndexFlexible wrong magic instance (file '%ls') ... indices mixing",
               path_.c_str());
  }
  // The root's last row is the record count - 1 (kNoRow for none); the
  // lists for an empty key materialise every row it claims.
  if (header.root.b != kNoRow && header.root.b >= recordCount) {
    NOLT_THROW(tie::tieError, "IndexFlexible::IndexFlexible root's last row %u beyond the %llu records (file '%ls')",
               header.root.b, static_cast<unsigned long long>(recordCount), path_.c_str());
  }
  header_ = header;
  exactKeys_ = ThfExactKeys::read(use.file(), header_);
}

IndexFlexible::~IndexFlexible() = default;

const std::string& IndexFlexible::indexedColumn(const AttrInfoList& attributes) const {
  if (header_._col_index >= attributes.size()) {
    NOLT_THROW(tie::tieError, "IndexFlexible::findCol column %u beyond the relation's attributes in index '%ls'",
               unsigned{header_._col_index}, path_.c_str());
  }
  return attributes[header_._col_index].name;
}

std::unique_ptr<positionTtr> IndexFlexible::lookup(const PredicateList& conjuncts, const AttrInfoList& attributes) {
  return relookup(nullptr, conjuncts, attributes, false);
}

std::unique_ptr<positionTtr> IndexFlexible::relookup(std::unique_ptr<positionTtr> earlier,
                                                     const PredicateList& conjuncts, const AttrInfoList& attributes,
                                                     bool sameNodes) {
  // Every list this index answers is a PositionFlexible of the kind that the
  // chain type, which stays, decides; nodes that stay and change only in
  // their values keep the same conjunct served through the same constant.
  if (!earlier || !sameNodes) {
    std::size_t served = firstServed(conjuncts, indexedColumn(attributes));
    if (served == conjuncts.size()) return nullptr;
    if (!earlier) earlier = makeList();
    if (!earlier) return nullptr;
    auto& list = static_cast<PositionFlexible&>(*earlier);
    // Every node of the constant kind is a constNode.
    list.constant = static_cast<const tie::constNode*>(operandOfKind(tie::constNode::kTypeCode, *conjuncts[served]));
    list.equalType = equalityType(*conjuncts[served], attributes[header_._col_index].type());
  }
  auto& list = static_cast<PositionFlexible&>(*earlier);
  const tie::atom& value = list.constant->value();
  const bool whole = keyOf(value, list.key);
  list.refill(list.key, whole && !list.key.empty() && list.equalType != tie::_notype && value.type == list.equalType);
  return earlier;
}

std::unique_ptr<PositionFlexible> IndexFlexible::makeList() {
  switch (header_._chain_type) {
    case kThfRange:
      return std::make_unique<PositionFlexibleRange>(*this, true);
    case kThfChain:
      return std::make_unique<PositionFlexibleChain>(*this);
    case kThfRangeNoExt:
      return std::make_unique<PositionFlexibleRange>(*this, false);
    case kThfRangeChain:
      return std::make_unique<PositionFlexibleChainOfRanges>(*this);
    default:
      return nullptr;
  }
}

bool IndexFlexible::covers(PredicateList& conjuncts, const AttrInfoList& attributes) {
  return matchesPredicates(conjuncts, indexedColumn(attributes));
}

bool IndexFlexible::rejectsPredicate(const tie::node& conjunct) const {
  std::span<const int> kinds;
  switch (header_._search_type) {
    case kThfBegin:
      kinds = kBeginKinds;
      break;
    case kThfMiddle:
      kinds = kMiddleKinds;
      break;
    case kThfWords:
      kinds = kWordsKinds;
      break;
    default:
      return true;
  }
  return std::none_of(kinds.begin(), kinds.end(), [&](int kind) { return conjunct.isKindOf(kind); });
}

std::size_t IndexFlexible::firstServed(const PredicateList& conjuncts, const std::string& column) const {
  if (header_._search_type > kThfWords) {
    NOLT_THROW(tie::tieError, "IndexFlexible::findCol _search_type not supported in index '%ls'", path_.c_str());
  }
  const attrName indexed(column);
  for (std::size_t i = 0; i < conjuncts.size(); ++i) {
    const tie::node& conjunct = *conjuncts[i];
    if (rejectsPredicate(conjunct)) continue;
    // Every node of the argument kind is an argNode.
    const auto* columnOperand =
        static_cast<const tie::argNode*>(operandOfKind(tie::argNode::kTypeCode, conjunct));
    if (columnOperand == nullptr || !columnOperand->reference().matches(indexed)) continue;
    if (operandOfKind(tie::constNode::kTypeCode, conjunct) == nullptr) continue;
    return i;
  }
  return conjuncts.size();
}

bool IndexFlexible::keyOf(const tie::atom& value, std::string& key) const {
  key.clear();
  bool whole = true;
  if (value.type == tie::_string) {
    whole = collate_->appendKeyBeforeBeyond(nolt::toWide(value.str), key);
  } else if (value.type == tie::_wstring) {
    whole = collate_->appendKeyBeforeBeyond(value.wstr, key);
  }
  // No word of a words index starts with a blank, so the tree holds no key
  // that does; the rows where the key follows a blank are among those where
  // its remainder begins a word, which the cursor's re-check narrows.
  if (header_._search_type == kThfWords) {
    std::size_t firstByte = key.find_first_not_of(' ');
    key.erase(0, firstByte == std::string::npos ? key.size() : firstByte);
  }
  return whole;
}

bool IndexFlexible::matchesPredicates(PredicateList& conjuncts, const std::string& column) {
  std::size_t served = firstServed(conjuncts, column);
  if (served == conjuncts.size()) return false;
  conjuncts.erase(conjuncts.begin() + static_cast<std::ptrdiff_t>(served));
  return true;
}

IndexFlexible::FileUse::FileUse(IndexFlexible& index) : file_(index.persistentFile_.get()) {
  if (file_->isOpen()) return;
  own_ = std::make_unique<filedriver::FileRandom>();
  own_->open(index.path_, filedriver::kModeRead);
  file_ = own_.get();
}

IndexFlexible::FileUse::~FileUse() = default;

void IndexFlexible::setPersistent(bool open) {
  if (open) {
    if (persistentCount_ == 0) persistentFile_->open(path_, filedriver::kModeRead);
    ++persistentCount_;
  } else {
    if (persistentCount_ == 0) return;
    if (--persistentCount_ == 0) persistentFile_->close();
  }
}

std::uint32_t IndexFlexible::readNode(filedriver::FileRandom& file, const ThfEntry& parent) {
  std::uint64_t at = std::uint64_t{header_._node_area_offset} + parent.childOffset;
  if (at > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) ||
      file.seek(static_cast<std::int32_t>(at), filedriver::kFromBeginning) == filedriver::kFailed) {
    NOLT_THROW(tie::tieError, "IndexFlexible::IndexFlexible (1) cannot seek main file");
  }
  if (file.readItems(nodeBuffer_.data(), kThfEntrySize, parent.childCount) != parent.childCount) {
    NOLT_THROW(tie::tieError, "IndexFlexible::IndexFlexible cannot read node block from file '%ls'", path_.c_str());
  }
  return parent.childCount;
}

std::optional<ThfEntry> IndexFlexible::lookupChild(filedriver::FileRandom& file, const ThfEntry& parent,
                                                   std::uint8_t byte) {
  if (parent.childOffset == header_.root.childOffset) return lookupRoot(file, byte);
  std::uint32_t count = readNode(file, parent);
  const std::uint8_t* entries = nodeBuffer_.data();
  std::uint32_t found = entryFor(entries, count, header_._alloc_type, byte);
  if (found == count) return std::nullopt;
  return decodeThfEntry(entries + found * kThfEntrySize);
}

bool IndexFlexible::descendInPlace(filedriver::FileRandom& file, std::string_view key, ThfEntry& current,
                                   std::size_t& level) {
  std::uint64_t size = 0;
  const unsigned char* mapping = file.mappedBytes(size);
  if (mapping == nullptr) return true;
  ThfEntry at = current;
  std::size_t depth = level;
  bool absent = false;
  auto walk = [&] {
    while (depth < key.size() && at.childCount != 0) {
      ThfEntry child;
      switch (childInPlace(mapping, size, at, static_cast<std::uint8_t>(key[depth]), child)) {
        case InPlace::kUnsure:
          return;
        case InPlace::kAbsent:
          absent = true;
          return;
        case InPlace::kFound:
          at = child;
          ++depth;
          break;
      }
    }
  };
  if (!platform::runGuarded(walk)) return true;
  if (absent) return false;
  current = at;
  level = depth;
  return true;
}

IndexFlexible::InPlace IndexFlexible::childInPlace(const unsigned char* mapping, std::uint64_t size,
                                                   const ThfEntry& parent, std::uint8_t byte, ThfEntry& child) const {
  if (parent.childOffset == header_.root.childOffset) {
    if (!rootLoaded_) return InPlace::kUnsure;
    const ThfEntry& slot = rootTable_[byte];
    if (isEmptyPayload(slot)) return InPlace::kAbsent;
    child = slot;
    return InPlace::kFound;
  }
  // Where readNode would seek and read; a node it would refuse, or one that
  // the mapping does not hold whole and sure, is left to it.
  const std::uint64_t at = std::uint64_t{header_._node_area_offset} + parent.childOffset;
  const std::uint64_t bytes = std::uint64_t{parent.childCount} * kThfEntrySize;
  if (at > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) || at + bytes > size ||
      !platform::mappedRangeSure(mapping, size, at, bytes)) {
    return InPlace::kUnsure;
  }
  const std::uint8_t* entries = mapping + at;
  std::uint32_t found = entryFor(entries, parent.childCount, header_._alloc_type, byte);
  if (found == parent.childCount) return InPlace::kAbsent;
  child = decodeThfEntry(entries + found * kThfEntrySize);
  return InPlace::kFound;
}

std::optional<ThfEntry> IndexFlexible::lookupRoot(filedriver::FileRandom& file, std::uint8_t byte) {
  if (!rootLoaded_) {
    std::uint32_t count = readNode(file, header_.root);
    rootTable_.fill(kEmptyPayload);
    for (std::uint32_t i = 0; i < count; ++i) {
      ThfEntry entry = decodeThfEntry(nodeBuffer_.data() + i * kThfEntrySize);
      rootTable_[entry.byte] = entry;
    }
    rootLoaded_ = true;
  }
  const ThfEntry& slot = rootTable_[byte];
  if (isEmptyPayload(slot)) return std::nullopt;
  return slot;
}

std::string IndexFlexible::infoText() const {
  std::string text = "THF specific info for name=" + name_;
  text += "\n filename=" + nolt::toNarrow(path_);
  text += "\n magic_instance=" + std::to_string(header_.magic_instance);
  text += "\n _col_index=" + std::to_string(header_._col_index);
  text += "\n _chain_type [range(0)/chain(1)/rangenoext(2)/rangechain(3)] =" + std::to_string(header_._chain_type);
  text += "\n _search_type [begin(0)/middle(1)/words(2)] =" + std::to_string(header_._search_type);
  text += "\n _split_threshold=" + std::to_string(header_._split_threshold);
  text += "\n _alloc_type [find_if(0)/lower_bound(1)] =" + std::to_string(header_._alloc_type);
  text += "\n _node_area_offset=" + std::to_string(header_._node_area_offset);
  text += "\n _chains_area_offset=" + std::to_string(header_._chains_area_offset);
  text += "\n";
  return text;
}

}  // namespace tie_engine
