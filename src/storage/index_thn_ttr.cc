/*
 * Opens an existing hash index and answers queries with it. The constructor checks the header and
 * loads the key items; lookups then search the conjuncts of a query for an equality with a
 * constant on every key column. When all are found, the constants go into a position list, which
 * loads itself from this index. Entry widths 2 and 4 each have their own list class, chosen by the
 * magic number, and other widths give no list. The data file handle is shared and counted by
 * setPersistent.
 */
#include "storage/index_thn_ttr.h"

#include <algorithm>

#include "foundation/site_log.h"
#include "foundation/text_conversion.h"
#include "platform/format.h"
#include "query_core/attr_info.h"
#include "query_core/attr_name.h"
#include "query_core/node.h"
#include "query_core/node_compare.h"
#include "query_core/node_operand.h"
#include "query_core/tie_error.h"
#include "storage/pos_thn_ttr.h"

namespace tie_engine {
namespace {

constexpr int kComparison = 12;
constexpr int kIntegerEquality = 13;

}  // namespace

// Reads only the header and the key items, through a local file object; file_ is not opened here.
// The key items follow the header directly, so reading on in sequence reaches them without a seek.
indexThnTtr::indexThnTtr(const std::string& name, const std::u16string& path, std::uint32_t instance)
    : name_(name), path_(path) {
  filedriver::FileRandom file;
  file.open(path, filedriver::kModeRead);
  std::uint8_t bytes[thn::kHeaderSize];
  if (file.read(bytes, thn::kHeaderSize) != thn::kHeaderSize) {
    NOLT_THROW(tie::tieError, "indexThnTtr::indexThnTtr cannot read header block from file '%ls'", path.c_str());
  }
  header_ = thn::parseHeader(bytes);
  if (thn::entryWidth(header_.magicNumber) == 0) {
    NOLT_THROW(tie::tieError, "indexThnTtr::indexThnTtr wrong magic number (file '%ls' format not recognised)",
               path.c_str());
  }
  // An instance of 0 skips the comparison. Any other value must equal the one stored at the build,
  // which catches an index file that belongs to another build of the relation.
  if (instance != 0 && instance != header_.magicInstance) {
    NOLT_THROW(tie::tieError, "indexThnTtr::indexThnTtr wrong magic instance (file '%ls') ... indices mixing",
               path.c_str());
  }
  // Key items are read one by one, so a corrupt count costs no allocation.
  for (std::uint32_t i = 0; i < header_.numKeyItems; ++i) {
    std::uint8_t item[thn::kKeyItemSize];
    if (file.read(item, thn::kKeyItemSize) != thn::kKeyItemSize) {
      NOLT_THROW(tie::tieError, "indexThnTtr::indexThnTtr cannot read header block from file '%ls'", path.c_str());
    }
    keyItems_.push_back(thn::parseKeyItem(item));
  }
}

indexThnTtr::~indexThnTtr() = default;

// Returns the constant operand when the conjunct equates the column with a constant, whichever
// side each is on, and null otherwise. For a conjunct between two columns there is no constant to
// return, so it never fixes a key.
tie::node* indexThnTtr::constantFixing(tie::node* conjunct, const std::string& column) {
  // Every node of the comparison kind is a compareNode.
  if (!conjunct->isKindOf(kIntegerEquality) || !conjunct->isKindOf(kComparison)) return nullptr;
  const auto* comparison = static_cast<const tie::compareNode*>(conjunct);
  // The present operands, left first.
  tie::node* operands[2];
  // Present operands are packed to the front, so a lone right operand lands in slot 0 and the
  // tests below need only the count.
  std::size_t count = 0;
  if (comparison->left() != nullptr) operands[count++] = comparison->left();
  if (comparison->right() != nullptr) operands[count++] = comparison->right();
  tie::node* argument = nullptr;
  if (count > 0 && operands[0]->isKindOf(tie::argNode::kTypeCode)) {
    argument = operands[0];
  } else if (count > 1 && operands[1]->isKindOf(tie::argNode::kTypeCode)) {
    argument = operands[1];
  }
  // A reference matches the bare column name when the attribute names are
  // equal, whatever its relation.
  if (argument == nullptr || static_cast<tie::argNode*>(argument)->reference().attribute != column) return nullptr;
  for (std::size_t i = 0; i < count; ++i) {
    if (operands[i]->isKindOf(tie::constNode::kTypeCode)) return operands[i];
  }
  return nullptr;
}

// Collects one constant per key item, in key item order, so that constants and shifts pair up by
// index. The first matching conjunct wins. On false the vector may hold the constants of the
// leading keys and must not be used.
bool indexThnTtr::fixingConstants(const PredicateList& conjuncts, const AttrInfoList& attributes,
                                  std::vector<const tie::constNode*>& constants) const {
  constants.clear();
  for (const thn::KeyItem& item : keyItems_) {
    // The column number comes from the file, so it is checked against the relation at hand before
    // it is used as an index.
    if (item.column >= attributes.size()) return false;
    tie::node* constant = nullptr;
    for (tie::node* conjunct : conjuncts) {
      if ((constant = constantFixing(conjunct, attributes[item.column].name)) != nullptr) break;
    }
    if (constant == nullptr) return false;
    constants.push_back(static_cast<const tie::constNode*>(constant));
  }
  return true;
}

// A first lookup is a relookup with no earlier list to reuse.
std::unique_ptr<positionTtr> indexThnTtr::lookup(const PredicateList& conjuncts, const AttrInfoList& attributes) {
  return relookup(nullptr, conjuncts, attributes, false);
}

std::unique_ptr<positionTtr> indexThnTtr::relookup(std::unique_ptr<positionTtr> earlier,
                                                   const PredicateList& conjuncts, const AttrInfoList& attributes,
                                                   bool sameNodes) {
  // The entry width, which the magic number tells, decides the class of the
  // lists this index makes, `earlier` among them.
  switch (header_.magicNumber) {
    case thn::kMagic32:
      return answer<posThnTtr>(std::move(earlier), conjuncts, attributes, sameNodes);
    case thn::kMagic16:
      return answer<PositionNumShort>(std::move(earlier), conjuncts, attributes, sameNodes);
    default:
      // The compact kind ends here too, so callers have to expect null for it as well as for
      // conjuncts that do not fix the whole key.
      return nullptr;
  }
}

void indexThnTtr::prefetch(const positionTtr& earlier) const {
  // `earlier` is of the class that relookup makes for the entry width.
  switch (header_.magicNumber) {
    case thn::kMagic32:
      static_cast<const posThnTtr&>(earlier).prefetch(*this);
      return;
    case thn::kMagic16:
      static_cast<const PositionNumShort&>(earlier).prefetch(*this);
      return;
    default:
      return;
  }
}

template <class List>
std::unique_ptr<positionTtr> indexThnTtr::answer(std::unique_ptr<positionTtr> earlier,
                                                 const PredicateList& conjuncts, const AttrInfoList& attributes,
                                                 bool sameNodes) {
  // Nodes that stay and change only in their values keep fixing the key
  // through the same constants.
  if (!earlier || !sameNodes) {
    // On failure the earlier list, owned by this call, is destroyed with it, and the caller gets
    // null rather than a list for an old key.
    if (!fixingConstants(conjuncts, attributes, keyConstants_)) return nullptr;
    if (!earlier) earlier = std::make_unique<List>();
    static_cast<List&>(*earlier).keyConstants = keyConstants_;
  }
  // The load runs even when the nodes are the same, since their values may have changed since the
  // last one.
  static_cast<List&>(*earlier).load(*this);
  return earlier;
}

// Removes the conjuncts that the index already answers and returns true, or returns false and
// leaves the list as it was. Only one conjunct goes per key column: of a = 1 and a = 2, the first
// is removed, the same one whose constant fixingConstants takes, and the second stays to be
// tested.
bool indexThnTtr::covers(PredicateList& conjuncts, const AttrInfoList& attributes) {
  if (keyItems_.size() == 1) {
    // One key: the list changes only when a conjunct fixes it.
    const thn::KeyItem& item = keyItems_.front();
    if (item.column >= attributes.size()) return false;
    auto fixing = std::find_if(conjuncts.begin(), conjuncts.end(), [&](tie::node* conjunct) {
      return constantFixing(conjunct, attributes[item.column].name) != nullptr;
    });
    if (fixing == conjuncts.end()) return false;
    conjuncts.erase(fixing);
    return true;
  }
  // With several keys a later one may fail after earlier ones matched, so the work is done on a
  // copy that replaces the list only at the end.
  PredicateList rest = conjuncts;
  for (const thn::KeyItem& item : keyItems_) {
    if (item.column >= attributes.size()) return false;
    auto fixing = std::find_if(rest.begin(), rest.end(), [&](tie::node* conjunct) {
      return constantFixing(conjunct, attributes[item.column].name) != nullptr;
    });
    if (fixing == rest.end()) return false;
    rest.erase(fixing);
  }
  conjuncts = std::move(rest);
  return true;
}

// Calls nest: the first open opens the file, and the close that matches it closes the file. A
// close without an open is ignored, so the count cannot drop below zero.
void indexThnTtr::setPersistent(bool open) {
  if (open) {
    // The count rises only after the open, so an open that throws leaves it at 0 and a later call
    // tries again.
    if (useCount_ == 0) file_.open(path_, filedriver::kModeRead);
    ++useCount_;
    return;
  }
  if (useCount_ == 0) return;
  if (--useCount_ == 0) file_.close();
}

std::string indexThnTtr::infoText() const {
  const thn::Header& h = header_;
  return platform::formatNarrow(
      "THN specific info for name=%s\n filename=%s\n magic_instance=%u\n num_hash_items=%u\n hash_offset=%u\n"
      " overflow_offset=%u\n max_chain_len=%u\n strength=%u\n num_key_items=%u\n magic_number=%u\n",
      name_.c_str(), nolt::toNarrow(path_).c_str(), h.magicInstance, h.numHashItems, h.hashOffset,
      h.overflowOffset, h.maxChainLen, keyCount(), h.numKeyItems, h.magicNumber);
}

}  // namespace tie_engine
