/*
 * Writes a new relation file in one pass. The constructor binds codecs to default and input atoms
 * and opens both files. Each appendRecord runs the codecs in order over the one record_ buffer,
 * then adds the finished record to the main file. runningPosition_ and the relation's coded-value
 * manager carry state from one record to the next, so the calls must run as construction, appends,
 * then a single lastRecord, which joins the two files.
 */
#include "storage/cursor_ttr2c.h"

#include "foundation/site_log.h"
#include "query_core/atom.h"
#include "query_core/tie_error.h"
#include "storage/cur_info_ttr.h"
#include "storage/helpers_ttr.h"
#include "storage/relation_ttr2.h"

namespace tie_engine {
namespace {

// The bytes each of the two files collects before a write-out: records and
// their codes then cost no system call each.
constexpr std::uint32_t kHeldBytes = 64 * 1024;

}  // namespace

cursorTtr2c::cursorTtr2c(curInfoTtr& info, const AtomList& inputs) : info_(info), table_(info.table()) {
  variableFile_.openTemporary();
  variableFile_.holdWrites(kHeldBytes);
  colTTRCommonVar& codedValues = table_.codedValues();
  // The manager belongs to the relation and outlives this cursor, so the position is set back to 0
  // before the first record.
  codedValues.setBitPosition(0);
  record_.assign(table_.header().recordSize, 0);

  const AttrInfoList& attributes = table_.attributes();
  const std::vector<ColumnHeader>& columns = table_.columns();
  for (std::size_t i = 0; i < attributes.size(); ++i) {
    const tie::attrInfo& attribute = attributes[i];
    // An attribute passed over here gets a codec only if it is assigned below.
    if (attribute.value.isNull || attribute.implicit) continue;
    std::unique_ptr<colTTR> codec = colTTR::create(columns[i], this, &codedValues);
    if (!codec) continue;
    // The codec holds the address of its atom, so each default is allocated on its own: when
    // defaults_ grows, the pointers move but the atoms do not.
    defaults_.push_back(std::make_unique<tie::atom>(attribute.value));
    codec->bindInput(defaults_.back().get());
    codecs_.push_back(std::move(codec));
  }

  const AttrNameList& assignments = info.assignments();
  for (std::size_t i = 0; i < assignments.size(); ++i) {
    // i counts the pairs of all relations, and inputs is indexed the same way: with pairs a.x,
    // b.y, a.z, a cursor over a takes inputs[0] and inputs[2].
    if (assignments[i].relation != info.relationName()) continue;
    std::size_t column = table_.attrIdx(assignments[i].attribute);
    if (i >= inputs.size() || inputs[i] == nullptr) {
      NOLT_THROW(tie::tieError, "cursorTtr2c::cursorTtr2c no input value for attribute '%s'",
                 assignments[i].attribute.c_str());
    }
    std::unique_ptr<colTTR> codec = colTTR::create(columns[column], this, &codedValues);
    if (!codec) continue;
    codec->bindInput(inputs[i]);
    codecs_.push_back(std::move(codec));
  }

  mainFile_.open(table_.insertPath(), filedriver::kModeRead | filedriver::kModeWrite);
  if (mainFile_.seek(0, filedriver::kFromEnd) == filedriver::kFailed) {
    NOLT_THROW(tie::tieError, "cursorTtr2r::firstRecord  cannot seek a record from file '%ls'", table_.path().c_str());
  }
  mainFile_.holdWrites(kHeldBytes);
}

cursorTtr2c::~cursorTtr2c() = default;

tie_engine::relation* cursorTtr2c::relation() const { return info_.relation(); }

RowNumber cursorTtr2c::recordNumber() const { return table_.recordCount(); }

void cursorTtr2c::firstRecord(const PredicateList&) {
  NOLT_THROW(tie::tieError, "cursorTtr2c::firstRecord cannot use this call");
}

void cursorTtr2c::appendRecord() {
  for (auto& codec : codecs_) {
    codec->getValue(variableFile_, runningPosition_);
    codec->pack(record_.data());
  }
  // Has to follow the last codec and precede the write, as it works on the packed record that the
  // main file then receives.
  std::uint32_t variableBytes = table_.codedValues().compose(record_.data(), variableFile_, runningPosition_);
  std::uint32_t size = static_cast<std::uint32_t>(record_.size());
  if (mainFile_.write(record_.data(), size) != size) {
    NOLT_THROW(tie::tieError, "cursorTtr2c::appendRecord cannot write to file %ls", table_.path().c_str());
  }
  // Counted only after a complete write, so a throw above leaves recordNumber unchanged.
  table_.noteAppended(variableBytes);
}

void cursorTtr2c::lastRecord() {
  const char16_t* path = table_.path().c_str();
  // The variable area starts where the records end: if they end at byte 5000, the offset is 5000.
  // It must be taken before copyFrom moves the file position and before the header that carries it
  // is encoded.
  table_.setVariableOffset(mainFile_.tell());
  // A short copy (a full disk) must not pass for a complete file.
  std::uint32_t expected = variableFile_.size();
  if (expected == filedriver::kFailed || mainFile_.copyFrom(variableFile_) != expected || !mainFile_.flush()) {
    NOLT_THROW(tie::tieError, "cursorTtr2r::lastRecord cannot append the variable area to a file '%ls'", path);
  }
  variableFile_.close();
  // The header goes in last, over the start of the file, because its counts and offset are final
  // only now.
  if (mainFile_.seek(0, filedriver::kFromBeginning) == filedriver::kFailed) {
    NOLT_THROW(tie::tieError, "cursorTtr2r::lastRecord cannot seek a main file '%ls'", path);
  }
  std::uint8_t block[RelationHeader::kBlockSize];
  encodeHeaderBlock(table_.header(), block);
  if (mainFile_.write(block, sizeof block) != sizeof block) {
    NOLT_THROW(tie::tieError, "cursorTtr2r::lastRecord cannot append 1 to a file '%ls'", path);
  }
  // Lands directly behind the header block, where the write above left the file position.
  if (mainFile_.writeU32(table_.maxVarItemSize()) != RelationHeader::kVarItemFieldSize) {
    NOLT_THROW(tie::tieError, "cursorTtr2r::lastRecord cannot append 2 to a file '%ls'", path);
  }
  // The file is complete only once every held byte is in it: only then may
  // it replace the relation's file.
  if (!mainFile_.close()) {
    NOLT_THROW(tie::tieError, "cursorTtr2c::lastRecord cannot write out a file '%ls'", path);
  }
  table_.finishCreation();
}

}  // namespace tie_engine
