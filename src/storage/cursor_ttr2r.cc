#include "storage/cursor_ttr2r.h"

#include <algorithm>
#include <cstring>

#include "foundation/site_log.h"
#include "platform/file_io.h"
#include "query_core/attr_name.h"
#include "query_core/node_bool.h"
#include "query_core/node_operand.h"
#include "query_core/tie_error.h"
#include "storage/cur_info_ttr.h"
#include "storage/driver_ttr.h"
#include "storage/helpers_ttr.h"
#include "storage/little_endian.h"
#include "storage/relation_ttr2.h"

namespace tie_engine {
namespace {

// Bytes of records read ahead at once during a sequential run: the first
// block of a run is small, each further one twice as large up to the most,
// so a short run of candidates copies little and a scan copies in large
// blocks.
constexpr std::uint32_t kFirstReadAheadBytes = 4 * 1024;
constexpr std::uint32_t kMostReadAheadBytes = 64 * 1024;

}  // namespace

cursorTtr2r::cursorTtr2r(curInfoTtr& info, const AtomList& outputs)
    : info_(info), table_(info.table()), conjunction_(std::make_unique<tie::andNode>()) {
  record_.assign(table_.header().recordSize, 0);
  if (filedriver::FileRandom* kept = table_.keptFile()) {
    file_ = kept;
  } else {
    ownFile_.open(table_.path(), filedriver::kModeRead);
    file_ = &ownFile_;
  }
  const AttrNameList& projection = info.projection();
  for (std::size_t i = 0; i < projection.size(); ++i) {
    if (projection[i].relation != info.relationName()) continue;
    std::size_t column = table_.attrIdx(projection[i].attribute);
    if (i >= outputs.size() || outputs[i] == nullptr) {
      NOLT_THROW(tie::tieError, "cursorTtr2r::cursorTtr2r no output value for attribute '%s'",
                 projection[i].attribute.c_str());
    }
    std::unique_ptr<colTTR> codec = colTTR::create(table_.columns()[column], this, &table_.codedValues());
    if (!codec) continue;
    codec->bindOutput(outputs[i]);
    projection_.push_back(std::move(codec));
    if (table_.columns()[column].flags & kColumnCoded) codedProjection_ = true;
  }
}

cursorTtr2r::~cursorTtr2r() = default;

tie_engine::relation* cursorTtr2r::relation() const { return info_.relation(); }

void cursorTtr2r::setRecord() { NOLT_THROW(tie::tieError, "cursorTtr2r::setRecord  cannot call modifying methods"); }

void cursorTtr2r::deleteRecord() {
  NOLT_THROW(tie::tieError, "cursorTtr2r::deleteRecord  cannot call modifying methods");
}

void cursorTtr2r::appendRecord() {
  NOLT_THROW(tie::tieError, "cursorTtr2r::appendRecord  cannot call modifying methods");
}

bool cursorTtr2r::isValid() { return current_ < table_.recordCount(); }

void cursorTtr2r::firstRecord(const PredicateList& predicates) {
  // A restart reads the file afresh.
  blockRows_ = 0;
  lastRead_ = kNoRow;
  recordLoaded_ = false;
  if (!conjunctionBuilt_ || !refreshConjunction(predicates)) buildConjunction(predicates);
  // The indexes will read their lists again from the constants that fixed
  // them: asked for now, the bytes they read arrive while the choice is
  // gone through.
  if (nodesKept_ && choiceKept()) {
    for (std::size_t i = 0; i < answered_.size(); ++i) {
      if (answered_[i]) serving_[i]->prefetch(*answered_[i]);
    }
  }
  current_ = choosePositions(*conjunction_);
  prefetchCandidates();
  settle();
}

void cursorTtr2r::buildConjunction(const PredicateList& predicates) {
  nodesKept_ = false;
  servingKept_ = false;
  leavesKept_ = false;
  leaves_.clear();
  conjunction_ = std::make_unique<tie::andNode>();
  const auto& stored = info_.predicates();
  if (stored.empty() && predicates.empty()) {
    conjunction_->addChild(std::make_unique<tie::trueNode>());
  } else {
    for (const auto& predicate : stored) conjunction_->addChild(tie::deepCopyNode(*predicate));
    for (const tie::node* predicate : predicates) conjunction_->addChild(tie::deepCopyNode(*predicate));
  }
  // A driver that no base registered (the location tables') binds nothing.
  if (tie::base* base = table_.fileDriver().base()) conjunction_->bind(*base);
  bindColumns();
  conjunctionBuilt_ = true;
}

bool cursorTtr2r::takeValues(const tie::node& source, tie::node& kept, std::vector<ValueLeaf>& leaves) {
  const int code = source.typeCode();
  ValueLeaf leaf{&source, &kept, ValueLeaf::Take::kConstant};
  if (code == tie::argNode::kTypeCode) {
    const auto& argument = static_cast<const tie::argNode&>(source);
    if (argument.hasValue()) {
      // Binding folds a parameter with a value into a constant.
      if (kept.typeCode() != tie::constNode::kTypeCode) return false;
      leaf.take = ValueLeaf::Take::kParameter;
    } else {
      if (kept.typeCode() != tie::argNode::kTypeCode) return false;
      if (!(static_cast<tie::argNode&>(kept).reference() == argument.reference())) return false;
      leaf.take = ValueLeaf::Take::kReference;
    }
  } else {
    if (kept.typeCode() != code) return false;
    if (code != tie::constNode::kTypeCode) {
      if (source.isLeaf()) return false;
      const std::size_t count = source.childCount();
      if (kept.childCount() != count) return false;
      for (std::size_t i = 0; i < count; ++i) {
        if (!takeValues(*source.child(i), *kept.child(i), leaves)) return false;
      }
      return true;
    }
  }
  leaves.push_back(leaf);
  return takeLeaf(leaf);
}

bool cursorTtr2r::takeLeaf(const ValueLeaf& leaf) {
  switch (leaf.take) {
    case ValueLeaf::Take::kParameter: {
      const auto& argument = static_cast<const tie::argNode&>(*leaf.source);
      if (!argument.hasValue()) return false;
      // The constant that binding folds a parameter into has no label.
      leaf.kept->label = 0;
      static_cast<tie::constNode*>(leaf.kept)->setValue(argument.value());
      return true;
    }
    case ValueLeaf::Take::kReference:
      if (static_cast<const tie::argNode&>(*leaf.source).hasValue()) return false;
      static_cast<tie::argNode*>(leaf.kept)->setValue(tie::atom());
      return true;
    case ValueLeaf::Take::kConstant:
      leaf.kept->copy(*leaf.source);
      return true;
  }
  return false;
}

bool cursorTtr2r::refreshConjunction(const PredicateList& predicates) {
  tie::base* base = table_.fileDriver().base();
  const auto& stored = info_.predicates();
  const std::size_t kept = conjunction_->childCount();
  if (stored.empty() && predicates.empty()) {
    return kept == 1 && conjunction_->child(0)->typeCode() == tie::trueNode::kTypeCode;
  }
  if (base == nullptr || kept != stored.size() + predicates.size()) return false;
  const bool byLeaves = leavesKept_ && predicates.empty() &&
                        std::all_of(leaves_.begin(), leaves_.end(), &cursorTtr2r::takeLeaf);
  if (!byLeaves) {
    leavesKept_ = false;
    leaves_.clear();
    for (std::size_t i = 0; i < kept; ++i) {
      const tie::node& source = i < stored.size() ? *stored[i] : *predicates[i - stored.size()];
      if (!takeValues(source, *conjunction_->child(i), leaves_)) return false;
    }
    leavesKept_ = predicates.empty();
  }
  // Bound again as a fresh copy would be: what binding derives from the
  // values (collation keys of constants) follows them. A node it replaces
  // may have been a leaf. Taken leaf by leaf, the values came to nodes that
  // the last binding kept, into leaves of the same kinds (constants stay
  // constants, references stay without a value), so binding would fold
  // nothing again: it is skipped unless it derives from values.
  if (byLeaves && !bindDerivesFromValues_) return true;
  nodesKept_ = !conjunction_->bind(*base);
  if (!nodesKept_) leavesKept_ = false;
  bindDerivesFromValues_ = conjunction_->bindDerivesFromValues();
  return true;
}

void cursorTtr2r::prefetchCandidates() {
  variableAskedThrough_ = kNoRow;
  heldCount_ = 0;
  heldNext_ = 0;
  if (!singleList_) return;
  const RelationHeader& header = table_.header();
  RowNumber rows[kPrefetchedRows];
  std::size_t count = 0;
  while (count < kPrefetchedRows && (rows[count] = positions_.front()->ahead(count)) != kNoRow) ++count;
  // A lone candidate's record is read at once (by eval, or below): asking
  // for it ahead would gain nothing.
  if (count > 1) {
    for (std::size_t i = 0; i < count; ++i) {
      file_->prefetch(header.dataOffset + std::uint64_t{rows[i]} * header.recordSize, header.recordSize);
    }
  }
  // The first record's arrival is waited for here instead of in eval; the
  // others arrive meanwhile. Each is read whole, for eval to take as read,
  // and its variable area asked for, so that those arrive together too. A
  // lone candidate's record is read straight into the record buffer.
  if (count == 0 || !(codedBindings_ || codedProjection_) || header.recordSize < 4) return;
  heldInRecord_ = count == 1;
  std::uint8_t* storage = record_.data();
  if (!heldInRecord_) {
    held_.resize(std::size_t{count} * header.recordSize);
    storage = held_.data();
  }
  const RowNumber records = table_.recordCount();
  // The records that the mapping holds whole and sure are copied from it in
  // place, under one guard; the rest, or all of them after a fault, are read.
  std::uint64_t size = 0;
  if (const unsigned char* mapping = file_->mappedBytes(size)) {
    std::size_t held = 0;
    auto hold = [&] {
      for (; held < count; ++held) {
        const std::uint64_t at = header.dataOffset + std::uint64_t{rows[held]} * header.recordSize;
        if (rows[held] >= records || at > 0x7FFFFFFF || at + header.recordSize > size ||
            !platform::mappedRangeSure(mapping, size, at, header.recordSize)) {
          return;
        }
        std::uint8_t* record = storage + held * header.recordSize;
        std::memcpy(record, mapping + at, header.recordSize);
        heldRows_[held] = rows[held];
        file_->prefetch(std::uint64_t{header.variableOffset} + le::load32(record) / 8, table_.maxVarItemSize());
      }
    };
    if (platform::runGuarded(hold)) heldCount_ = held;
  }
  for (std::size_t i = heldCount_; i < count; ++i) {
    // A row that cannot be read now is read again, and fails, when it is
    // checked; one past the records is never checked.
    const std::uint64_t at = header.dataOffset + std::uint64_t{rows[i]} * header.recordSize;
    if (rows[i] >= records || at > 0x7FFFFFFF) break;
    std::uint8_t* record = storage + heldCount_ * header.recordSize;
    if (file_->seek(static_cast<std::int32_t>(at), filedriver::kFromBeginning) == filedriver::kFailed ||
        file_->read(record, header.recordSize) != header.recordSize) {
      break;
    }
    heldRows_[heldCount_++] = rows[i];
    file_->prefetch(std::uint64_t{header.variableOffset} + le::load32(record) / 8, table_.maxVarItemSize());
  }
  variableAskedThrough_ = rows[count - 1];
}

void cursorTtr2r::bindColumns() {
  bindings_.clear();
  codedBindings_ = false;
  const AttrInfoList& attributes = table_.attributes();
  bindings_.reserve(2 * attributes.size());
  for (std::size_t i = 0; i < attributes.size(); ++i) {
    std::vector<tie::argNode*> references;
    conjunction_->collectIfReferenced(attrName(info_.relationName(), attributes[i].name), references);
    for (tie::argNode* reference : references) {
      std::unique_ptr<colTTR> codec = colTTR::create(table_.columns()[i], this, &table_.codedValues());
      if (!codec) continue;
      auto binding = std::make_unique<Binding>();
      codec->bindOutput(&binding->value);
      binding->codec = std::move(codec);
      binding->reference = reference;
      bindings_.push_back(std::move(binding));
      if (table_.columns()[i].flags & kColumnCoded) codedBindings_ = true;
    }
  }
}

void cursorTtr2r::readRecord() {
  const RelationHeader& header = table_.header();
  while (heldNext_ < heldCount_ && heldRows_[heldNext_] < current_) ++heldNext_;
  if (heldNext_ < heldCount_ && heldRows_[heldNext_] == current_) {
    if (!heldInRecord_) {
      std::copy_n(held_.begin() + std::size_t{heldNext_} * header.recordSize, header.recordSize, record_.begin());
    }
    ++heldNext_;
    lastRead_ = current_;
    return;
  }
  // The read below replaces a record held in the buffer.
  if (heldInRecord_) heldCount_ = 0;
  const std::uint32_t size = header.recordSize;
  auto seekTo = [&](RowNumber row) {
    std::uint64_t at = header.dataOffset + std::uint64_t{row} * size;
    if (at > 0x7FFFFFFF ||
        file_->seek(static_cast<std::int32_t>(at), filedriver::kFromBeginning) == filedriver::kFailed) {
      NOLT_THROW(tie::tieError, "cursorTtr2r::eval  cannot seek a record from file '%ls'", table_.path().c_str());
    }
  };
  auto failedRead = [&]() {
    NOLT_THROW(tie::tieError, "cursorTtr2r::eval  cannot read a record from file '%ls'", table_.path().c_str());
  };
  bool inBlock = blockRows_ != 0 && current_ >= blockFirst_ && current_ - blockFirst_ < blockRows_;
  bool sequential = lastRead_ != kNoRow && current_ == lastRead_ + 1;
  if (!inBlock && sequential && size != 0) {
    // A block that the run has just left makes the next one larger.
    readAheadBytes_ = blockRows_ != 0 && current_ == blockFirst_ + blockRows_
                          ? std::min(2 * readAheadBytes_, kMostReadAheadBytes)
                          : kFirstReadAheadBytes;
    std::uint32_t rows = std::min<std::uint32_t>(readAheadBytes_ / size + 1, table_.recordCount() - current_);
    block_.resize(std::size_t{rows} * size);
    seekTo(current_);
    std::uint32_t read = file_->read(block_.data(), static_cast<std::uint32_t>(block_.size()));
    blockFirst_ = current_;
    blockRows_ = read / size;
    if (blockRows_ == 0) failedRead();
    inBlock = true;
  }
  if (inBlock) {
    std::copy_n(block_.begin() + std::size_t{current_ - blockFirst_} * size, size, record_.begin());
  } else {
    blockRows_ = 0;
    seekTo(current_);
    if (file_->read(record_.data(), size) != size) failedRead();
  }
  lastRead_ = current_;
}

void cursorTtr2r::parseCodedValues() {
  const RelationHeader& header = table_.header();
  bitPosition_ = table_.codedValues().parse(record_.data(), *file_, header.variableOffset, table_.maxVarItemSize());
  parsed_ = true;
}

void cursorTtr2r::prefetchNextVariableArea() {
  const RowNumber next = positions_.front()->ahead(1);
  if (next == kNoRow || (variableAskedThrough_ != kNoRow && next <= variableAskedThrough_)) return;
  prefetchVariableArea(next);
}

void cursorTtr2r::prefetchVariableArea(RowNumber row) {
  const RelationHeader& header = table_.header();
  const std::uint64_t at = header.dataOffset + std::uint64_t{row} * header.recordSize;
  std::uint8_t start[4];
  if (header.recordSize < sizeof start || at > 0x7FFFFFFF ||
      file_->seek(static_cast<std::int32_t>(at), filedriver::kFromBeginning) == filedriver::kFailed ||
      file_->read(start, sizeof start) != sizeof start) {
    return;  // a row that cannot be read now fails when it is checked
  }
  file_->prefetch(std::uint64_t{header.variableOffset} + le::load32(start) / 8, table_.maxVarItemSize());
}

bool cursorTtr2r::eval() {
  readRecord();
  recordLoaded_ = true;
  parsed_ = false;
  if ((codedBindings_ || codedProjection_) && singleList_) prefetchNextVariableArea();
  if (codedBindings_) parseCodedValues();
  const std::uint32_t variableOffset = table_.header().variableOffset;
  for (auto& binding : bindings_) {
    binding->codec->unpack(record_.data());
    binding->codec->setValue(*file_, variableOffset);
    binding->reference->setValue(binding->value);
  }
  return conjunction_->eval();
}

void cursorTtr2r::fetchColumns() {
  if (recordLoaded_ && !parsed_) {
    parseCodedValues();
  } else {
    table_.codedValues().setBitPosition(bitPosition_);
  }
  for (auto& codec : projection_) {
    codec->unpack(record_.data());
    codec->setValue(*file_, table_.header().variableOffset);
  }
}

RowNumber cursorTtr2r::choosePositions(tie::andNode& conjunction) {
  positions_.clear();
  singleList_ = false;
  if (table_.indexes().empty()) {
    answered_.clear();
    return 0;
  }
  const bool kept = &conjunction == conjunction_.get();
  // The kept conjunction's children stay while its nodes do.
  if (!kept || !nodesKept_ || !conjunctsOfKept_) {
    conjuncts_.clear();
    for (std::size_t i = 0; i < conjunction.childCount(); ++i) conjuncts_.push_back(conjunction.child(i));
  }
  conjunctsOfKept_ = kept;
  if (!kept || !choiceKept()) {
    // Lists of an earlier choice never outlive it, even when the indexes
    // that gave them are gone.
    answered_.clear();
    chooseIndexes();
    servingKept_ = kept;
    servingIndexChanges_ = table_.indexChanges();
    servingOwner_ = ownerTag();
  }
  answered_.resize(serving_.size());
  const AttrInfoList& attributes = table_.attributes();
  for (std::size_t i = 0; i < serving_.size(); ++i) {
    // An index may cover and still find no list (a compact hash index): it
    // is passed over as if it had not covered.
    answered_[i] = serving_[i]->relookup(std::move(answered_[i]), conjuncts_, attributes, kept && nodesKept_);
    if (answered_[i]) positions_.push_back(answered_[i].get());
  }
  if (positions_.empty()) return 0;
  singleList_ = positions_.size() == 1;
  RowNumber row = positions_.front()->current();
  return singleList_ ? row : intersect(row);
}

bool cursorTtr2r::choiceKept() const {
  return servingKept_ && servingIndexChanges_ == table_.indexChanges() && servingOwner_ == ownerTag();
}

void cursorTtr2r::chooseIndexes() {
  serving_.clear();
  offered_ = conjuncts_;
  const AttrInfoList& attributes = table_.attributes();
  for (std::size_t keys = attributes.size(); keys >= 1; --keys) {
    for (const auto& [indexName, index] : table_.indexes()) {
      if (index->keyCount() != keys) continue;
      if (!index->covers(offered_, attributes) && !index->acceptsCursor(ownerTag())) continue;
      serving_.push_back(index.get());
    }
  }
}

RowNumber cursorTtr2r::intersect(RowNumber row) {
  for (;;) {
    bool together = true;
    positionTtr* smallest = positions_.front();
    for (positionTtr* list : positions_) {
      RowNumber at = list->current();
      if (at == kNoRow) return kNoRow;
      if (at != row) together = false;
      if (at < smallest->current()) smallest = list;
    }
    if (together) return row;
    smallest->advance();
    row = smallest->current();
  }
}

RowNumber cursorTtr2r::step(RowNumber row) {
  if (positions_.empty()) return row + 1;
  if (singleList_) {
    positions_.front()->advance();
    return positions_.front()->current();
  }
  for (positionTtr* list : positions_) list->advance();
  return intersect(positions_.front()->current());
}

void cursorTtr2r::settle() {
  while (isValid() && !eval()) current_ = step(current_);
}

void cursorTtr2r::nextRecord() {
  current_ = step(current_);
  settle();
}

void cursorTtr2r::seekRecord(RowNumber row) {
  current_ = row;
  settle();
}

}  // namespace tie_engine
