// The relation file's life: opening and creating, the column layout, cursor
// descriptors and the index registry.
#include "storage/relation_ttr2.h"

#include <algorithm>
#include <typeinfo>
#include <vector>

#include "foundation/filedriver/file_operations.h"
#include "foundation/filedriver/file_path.h"
#include "foundation/site_log.h"
#include "foundation/text_conversion.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/text_codec.h"
#include "query_core/tie_error.h"
#include "storage/cur_info_ttr.h"
#include "storage/cursor_ttr2c.h"
#include "storage/cursor_ttr2r.h"
#include "storage/driver_ttr.h"
#include "storage/index_flexible.h"
#include "storage/index_thn_ttr.h"
#include "storage/index_uniq.h"
#include "storage/little_endian.h"

namespace tie_engine {
namespace {

constexpr std::size_t kMaxUserNameLength = RelationHeader::kUserNameUnits - 1;

// The number a new relation file and all its index files carry: one draw of
// the classic linear congruential generator (multiplier 214013, increment
// 2531011, bits 16..30 of the state) seeded with the tick count, so two files
// created in the same millisecond get the same number, 0 to 32767.
std::uint32_t drawMagicInstance() {
  std::uint32_t state = platform::tickCount();
  state = state * 214013u + 2531011u;
  return (state >> 16) & 0x7FFFu;
}

std::uint32_t storedTypeOf(std::int32_t declared) {
  switch (declared) {
    case tie::_wstring:
      return kStoredWstring;
    case tie::_int24:
      return kStoredInt24;
    case tie::_uint24:
      return kStoredUint24;
    default:
      return static_cast<std::uint32_t>(declared);
  }
}

std::int32_t declaredTypeOf(std::uint32_t stored) {
  switch (stored) {
    case kStoredWstring:
      return tie::_wstring;
    case kStoredInt24:
      return tie::_int24;
    case kStoredUint24:
      return tie::_uint24;
    default:
      return static_cast<std::int32_t>(stored);
  }
}

// Bytes a column takes in the record, by the layout rule: a string without a
// length is coded (6 bytes); an implicit row number and an unknown type take
// nothing; otherwise the stored type decides.
std::uint32_t widthOf(const tie::attrInfo& attribute, std::uint32_t stored) {
  if (attribute.isUnboundedString()) return 6;
  if (attribute.implicit) return 0;
  switch (stored) {
    case kStoredInt:
    case kStoredInt32:
      return 4;
    case kStoredLongLong:
    case kStoredDouble:
    case kStoredInt64:
      return 8;
    case kStoredString:
      return static_cast<std::uint32_t>(attribute.length());
    case kStoredWstring:
      return 2 * static_cast<std::uint32_t>(attribute.length());
    case kStoredShort:
    case kStoredUshort:
      return 2;
    case kStoredChar:
    case kStoredUchar:
      return 1;
    case kStoredInt24:
    case kStoredUint24:
      return 3;
    default:
      return 0;  // 5, 11, 12 are never stored by a declared type; others are unknown
  }
}

bool isKnownStoredType(std::uint32_t stored) { return stored >= kStoredInt && stored <= kStoredUint24; }

// Whether the column's flags are ones its type can carry, as the codec
// factory reads them: the coded flag only on the string types whose values
// can be coded (4 and 14), the variable flag only on string types, and no
// flag outside the known four. Any other flag would leave a number's codec
// reading the record at an offset the layout check took for a reference
// into the variable area.
bool flagsFitType(const ColumnHeader& column) {
  constexpr std::uint32_t kKnownFlags = kColumnVariable | kColumnDeclared | kColumnImplicit | kColumnCoded;
  if ((column.flags & ~kKnownFlags) != 0) return false;
  const std::uint32_t type = column.storedType;
  const bool codable = type == kStoredString || type == kStoredWstring;
  if ((column.flags & kColumnCoded) != 0 && !codable) return false;
  if ((column.flags & kColumnVariable) != 0 && !codable && type != kStoredWstringOld) return false;
  return true;
}

// Bytes the column's codec reads from the record at the column's offset: the
// coded and implicit kinds read none there, a variable string its offset and
// length, a fixed string its width, a number its size whatever the width says.
std::uint64_t bytesReadAt(const ColumnHeader& column) {
  if (column.flags & (kColumnImplicit | kColumnCoded)) return 0;
  if (column.flags & kColumnVariable) return 6;
  switch (column.storedType) {
    case kStoredChar:
    case kStoredUchar:
      return 1;
    case kStoredShort:
    case kStoredUshort:
      return 2;
    case kStoredInt24:
    case kStoredUint24:
      return 3;
    case kStoredLongLong:
    case kStoredDouble:
    case kStoredInt64:
      return 8;
    case kStoredString:
    case kStoredWstringOld:
    case kStoredWstring:
      return column.width;
    default:
      return 4;
  }
}

// The relation name up to and including its first "/", or empty.
std::string namePrefix(const std::string& name) {
  std::size_t slash = name.find('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

std::string extensionOf(const std::u16string& path) {
  std::size_t dot = path.rfind(u'.');
  return dot == std::u16string::npos ? std::string() : nolt::toNarrow(path.substr(dot + 1));
}

}  // namespace

relationTtr2::relationTtr2(driverTtr& driver, std::string name, std::u16string path)
    : driver_(&driver), name_(std::move(name)), path_(std::move(path)), state_(State::kFilled) {
  filedriver::FileRandom file;
  file.open(path_, filedriver::kModeRead);
  readHeaders(file);
  file.close();
  buildAttributes();
  setUpCodedValues();
}

relationTtr2::relationTtr2(driverTtr& driver, std::string name, std::u16string path, const AttrInfoList& attributes)
    : driver_(&driver),
      name_(std::move(name)),
      attributes_(attributes),
      path_(std::move(path)),
      state_(State::kCreated) {}

std::unique_ptr<relationTtr2> relationTtr2::createNew(driverTtr& driver, const AttrInfoList& attributes,
                                                      std::string name, std::u16string path,
                                                      const std::u16string* userName) {
  std::unique_ptr<relationTtr2> created(new relationTtr2(driver, std::move(name), std::move(path), attributes));
  RelationHeader& header = created->header_;
  header.magic = kRelationMagic;
  header.magicInstance = drawMagicInstance();
  header.recordCount = 0;
  header.columnCount = static_cast<std::uint32_t>(attributes.size());
  header.dataOffset = createdDataOffset(header.columnCount);
  header.variableOffset = header.dataOffset;
  if (userName != nullptr) {
    if (userName->size() > kMaxUserNameLength) {
      NOLT_THROW(tie::tieError, "relationTtr2::relationTtr2 userName length exceeded '%ls'", userName->c_str());
    }
    header.userName = *userName;
  }
  header.recordSize = created->createColHeaders(attributes);
  created->writeNewFile();
  return created;
}

relationTtr2::~relationTtr2() {
  infos_.clear();
  indexes_.clear();
  persistentFile_.close();
  writtenFile_.close();
}

tie_engine::driver* relationTtr2::driver() const { return driver_; }

void relationTtr2::readHeaders(filedriver::FileRandom& file) {
  std::uint8_t block[RelationHeader::kBlockSize];
  if (file.read(block, sizeof block) != sizeof block) {
    NOLT_THROW(tie::tieError, "relationTtr2::relationTtr2 cannot read header block from file '%ls'", path_.c_str());
  }
  header_ = decodeHeaderBlock(block);
  if (header_.magic == kRelationMagic) {
    std::uint8_t field[RelationHeader::kVarItemFieldSize];
    if (file.read(field, sizeof field) != sizeof field) {
      NOLT_THROW(tie::tieError, "relationTtr2::relationTtr2 cannot read compression header block from file '%ls'",
                 path_.c_str());
    }
    maxVarItemSize_ = le::load32(field);
  } else if (header_.magic == kRelationMagicOld) {
    maxVarItemSize_ = RelationHeader::kOldMaxVarItemSize;
  } else {
    NOLT_THROW(tie::tieError, "relationTtr2::relationTtr2 wrong magic number (file '%ls' format not recognised)",
               path_.c_str());
  }
  if (header_.columnCount == 0) {
    NOLT_THROW(tie::tieError, "relationTtr2::relationTtr2 no columns in file '%ls'", path_.c_str());
  }
  // The headers must lie in the file before anything is allocated for them.
  std::uint64_t needed = std::uint64_t{header_.columnCount} * ColumnHeader::kSize;
  std::uint32_t size = file.size();
  std::uint32_t at = columnHeadersOffset(header_.magic);
  if (size == filedriver::kFailed || size < at || size - at < needed) {
    NOLT_THROW(tie::tieError, "relationTtr2::relationTtr2 cannot read header block from file '%ls'", path_.c_str());
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(needed));
  if (file.read(bytes.data(), static_cast<std::uint32_t>(needed)) != needed) {
    NOLT_THROW(tie::tieError, "relationTtr2::relationTtr2 cannot read header block from file '%ls'", path_.c_str());
  }
  columns_.clear();
  for (std::uint32_t i = 0; i < header_.columnCount; ++i) {
    columns_.push_back(decodeColumnHeader(bytes.data() + std::size_t{i} * ColumnHeader::kSize));
  }
  checkLayout(size);
}

// Every count, offset and size the cursors trust, checked in 64 bits against
// the file's size and each other before anything is allocated for them.
void relationTtr2::checkLayout(std::uint32_t fileSize) const {
  auto refuse = [&](const char* what) {
    NOLT_THROW(tie::tieError, "relationTtr2::relationTtr2 %s in file '%ls'", what, path_.c_str());
  };
  const RelationHeader& h = header_;
  if (h.recordSize > fileSize) refuse("record size larger than the file");
  // Records of no bytes would let a count that no file could hold drive
  // every scan; one such row is all a file of that size can claim.
  if (h.recordSize == 0 && h.recordCount > 1) refuse("records of 0 bytes");
  if (std::uint64_t{h.dataOffset} + std::uint64_t{h.recordCount} * h.recordSize > fileSize) {
    refuse("records reach past the end");
  }
  if (h.variableOffset > fileSize) refuse("variable area begins past the end");
  if (h.magic == kRelationMagic && maxVarItemSize_ > fileSize - h.variableOffset) {
    refuse("max_varitem_size larger than the variable area");
  }
  bool coded = false;
  for (const ColumnHeader& column : columns_) {
    if (!flagsFitType(column)) refuse("column flags do not fit its type");
    coded = coded || (column.flags & kColumnCoded) != 0;
    std::uint64_t reach = std::max<std::uint64_t>(bytesReadAt(column), column.width);
    if ((column.flags & (kColumnImplicit | kColumnCoded)) == 0 && column.offset + reach > h.recordSize) {
      refuse("column reaches past the record");
    }
  }
  if (coded && h.recordSize < kRecordPrefixSize) refuse("record shorter than its coded prefix");
}

void relationTtr2::buildAttributes() {
  attributes_.clear();
  for (const ColumnHeader& column : columns_) {
    // A column no codec can read would make every cursor skip it silently.
    if ((column.flags & kColumnImplicit) == 0 && !isKnownStoredType(column.storedType)) {
      NOLT_THROW(tie::tieError, "relationTtr2::relationTtr2 unsupported column type %u in file '%ls'",
                 column.storedType, path_.c_str());
    }
    tie::attrInfo attribute(column.name, declaredTypeOf(column.storedType));
    attribute.notNull = true;
    attribute.declared = (column.flags & kColumnDeclared) != 0;
    if (column.flags & kColumnImplicit) {
      attribute.implicit = true;
      std::string indexName = "_implicit_" + column.name;
      indexes_[indexName] = std::make_unique<IndexUniq>(column.name, indexName);
    }
    bool inRecord = (column.flags & (kColumnVariable | kColumnCoded)) == 0;
    if (inRecord && column.storedType == kStoredString) attribute.setLength(static_cast<std::int32_t>(column.width));
    if (inRecord && (column.storedType == kStoredWstringOld || column.storedType == kStoredWstring)) {
      attribute.setLength(static_cast<std::int32_t>(column.width / 2));
    }
    if (!column.codecName.empty()) attribute.codec = column.codecName;
    if (!column.userName.empty()) attribute.userName = column.userName;
    attributes_.push_back(std::move(attribute));
  }
}

void relationTtr2::setUpCodedValues() {
  auto coded = std::count_if(columns_.begin(), columns_.end(),
                             [](const ColumnHeader& column) { return (column.flags & kColumnCoded) != 0; });
  codedValues_.init(static_cast<std::uint32_t>(coded), *driver_, namePrefix(name_), columns_);
}

// Layout rule: a record begins with a 4-byte prefix (its start in the coded bit
// stream) when any attribute is a string without a length; the columns follow
// in attribute order, packed, each as wide as widthOf says; the record size is
// the final running offset.
std::uint32_t relationTtr2::createColHeaders(const AttrInfoList& attributes) {
  if (attributes.empty()) {
    NOLT_THROW(tie::tieError, "relationTtr2::createColHeaders cannot create relation '%s' with no attributes",
               name_.c_str());
  }
  columns_.clear();
  bool prefixed = std::any_of(attributes.begin(), attributes.end(),
                              [](const tie::attrInfo& attribute) { return attribute.isUnboundedString(); });
  std::uint32_t offset = prefixed ? kRecordPrefixSize : 0;
  for (const tie::attrInfo& attribute : attributes) {
    const char* attributeName = attribute.name.c_str();
    if (!attribute.notNull) {
      NOLT_THROW(tie::tieError, "relationTtr2::createColHeaders all attributes must be notNull in relation %s",
                 name_.c_str());
    }
    ColumnHeader column;
    column.storedType = storedTypeOf(attribute.type());
    column.width = widthOf(attribute, column.storedType);
    column.offset = offset;
    if (attribute.declared) column.flags |= kColumnDeclared;
    if (attribute.isUnboundedString()) column.flags |= kColumnCoded;
    if (attribute.implicit) column.flags |= kColumnImplicit;
    if (attribute.name.size() >= ColumnHeader::kNameCapacity) {
      NOLT_THROW(tie::tieError,
                 "relationTtr2::createColHeaders name of the attribute '%s' exceeds allowed size in relation %s",
                 attributeName, name_.c_str());
    }
    column.name = attribute.name;
    if (attribute.codec.size() >= ColumnHeader::kCodecCapacity) {
      NOLT_THROW(tie::tieError,
                 "relationTtr2::createColHeaders name of the codec of the attribute '%s' exceeds allowed size in "
                 "relation %s",
                 attributeName, name_.c_str());
    }
    column.codecName = attribute.codec;
    if (attribute.userName.size() >= ColumnHeader::kUserNameUnits) {
      NOLT_THROW(tie::tieError,
                 "relationTtr2::createColHeaders user name of the attribute '%s' exceeds allowed size in relation %s",
                 attributeName, name_.c_str());
    }
    column.userName = attribute.userName;
    offset += column.width;
    columns_.push_back(std::move(column));
  }
  setUpCodedValues();
  return offset;
}

void relationTtr2::writeNewFile() {
  filedriver::FilePath folder = filedriver::FilePath(path_).directory();
  if (!createDirectories(folder)) {
    NOLT_THROW(tie::tieError, "relationTtr2::relationTtr2 cannot create directory structure for file '%ls'",
               path_.c_str());
  }
  pendingFile_ = std::make_unique<platform::AtomicReplacement>(platform::toSystemPath(path_));
  if (!pendingFile_->isReady()) {
    pendingFile_.reset();
    NOLT_THROW(tie::tieError, "relationTtr2::relationTtr2 cannot create file '%ls'", path_.c_str());
  }
  filedriver::FileRandom file;
  file.open(insertPath(), filedriver::kModeWrite | filedriver::kModeCreate);

  std::uint8_t block[RelationHeader::kBlockSize];
  encodeHeaderBlock(header_, block);
  if (file.write(block, sizeof block) != sizeof block) {
    NOLT_THROW(tie::tieError, "relationTtr2::relationTtr2 cannot write 1 to file '%ls'", path_.c_str());
  }
  if (file.writeU32(maxVarItemSize_) != RelationHeader::kVarItemFieldSize) {
    NOLT_THROW(tie::tieError, "relationTtr2::relationTtr2 cannot write 2 to file '%ls'", path_.c_str());
  }
  std::vector<std::uint8_t> bytes(columns_.size() * ColumnHeader::kSize);
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    encodeColumnHeader(columns_[i], bytes.data() + i * ColumnHeader::kSize);
  }
  std::uint32_t size = static_cast<std::uint32_t>(bytes.size());
  if (file.write(bytes.data(), size) != size) {
    NOLT_THROW(tie::tieError, "relationTtr2::relationTtr2 cannot write 3 to file '%ls'", path_.c_str());
  }
  file.close();
}

std::u16string relationTtr2::insertPath() const {
  return pendingFile_ ? platform::utf8ToUtf16(pendingFile_->temporaryPath()) : path_;
}

void relationTtr2::noteAppended(std::uint32_t variableBytes) {
  ++header_.recordCount;
  maxVarItemSize_ = std::max(maxVarItemSize_, variableBytes);
}

void relationTtr2::finishCreation() {
  if (pendingFile_) {
    // Opened before the rename, so that it is the file written here. Without
    // it the relation reads the file at its path, as one it opened would.
    try {
      writtenFile_.open(insertPath(), filedriver::kModeRead);
    } catch (const nolt::exception& e) {
      NOLT_LOG_CAUGHT("const nolt::exception& e", e.what());
    }
    if (!pendingFile_->commit()) {
      writtenFile_.close();
      pendingFile_.reset();
      NOLT_THROW(tie::tieError, "cursorTtr2r::lastRecord cannot replace file '%ls'", path_.c_str());
    }
  }
  pendingFile_.reset();
  state_ = State::kFilled;
}

const tie::attrInfo* relationTtr2::attribute(const std::string& attributeName) const {
  auto found = std::find_if(attributes_.begin(), attributes_.end(),
                            [&](const tie::attrInfo& attribute) { return attribute.name == attributeName; });
  return found == attributes_.end() ? nullptr : &*found;
}

std::size_t relationTtr2::attrIdx(const std::string& attributeName) const {
  const tie::attrInfo* found = attribute(attributeName);
  if (found == nullptr) {
    NOLT_THROW(tie::tieError, "relationTtr2::attrIdx cannot find attribute name '%s' (relation '%s')",
               attributeName.c_str(), name_.c_str());
  }
  return static_cast<std::size_t>(found - attributes_.data());
}

std::unique_ptr<cursor> relationTtr2::createCursor(curInfo& info, const AtomList& outputs, const AtomList& inputs) {
  auto* own = dynamic_cast<curInfoTtr*>(&info);
  if (own == nullptr) return nullptr;
  if (own->kind() == kCurInfoTtrInsert) return std::make_unique<cursorTtr2c>(*own, inputs);
  if (own->kind() == kCurInfoTtrRead) return std::make_unique<cursorTtr2r>(*own, outputs);
  return nullptr;
}

void relationTtr2::releaseCursor(std::unique_ptr<cursor> finished) {
  if (!finished) return;
  OwnerTag owner = finished->ownerTag();
  finished.reset();
  std::vector<std::string> transient;
  for (const auto& [indexName, index] : indexes_) {
    if (index->isTransient() && index->acceptsCursor(owner)) transient.push_back(indexName);
  }
  for (const std::string& indexName : transient) dropIndex(indexName);
}

filedriver::FileRandom* relationTtr2::keptFile() {
  if (persistentFile_.isOpen()) return &persistentFile_;
  return writtenFile_.isOpen() ? &writtenFile_ : nullptr;
}

bool relationTtr2::restartsCursor(const cursor& reader) const {
  // The read cursor's class is final: its type alone tells it, with no
  // search of the class tree.
  if (typeid(reader) != typeid(cursorTtr2r)) return false;
  const auto* read = static_cast<const cursorTtr2r*>(&reader);
  const bool kept = (persistentFile_.isOpen() && read->readsThrough(persistentFile_)) ||
                    (writtenFile_.isOpen() && read->readsThrough(writtenFile_));
  if (!kept) return false;
  if (transientCheckedAt_ != indexChanges_) {
    anyTransient_ = std::any_of(indexes_.begin(), indexes_.end(),
                                [](const auto& named) { return named.second->isTransient(); });
    transientCheckedAt_ = indexChanges_;
  }
  return !anyTransient_ || std::none_of(indexes_.begin(), indexes_.end(), [&](const auto& named) {
    return named.second->isTransient() && named.second->acceptsCursor(reader.ownerTag());
  });
}

std::vector<curInfo*>& relationTtr2::createCursorInfo(std::vector<curInfo*>& list, const std::string& relationName,
                                                      const AccessFlags& access, const PredicateList& predicates,
                                                      const AttrNameList& projection, const AttrNameList& assignments) {
  if (access.update || access.remove) {
    NOLT_THROW(tie::tieError, "relationTtr2::createCursorInfo  update or delete cursors are not supported");
  }
  if (access.read && access.insert) {
    NOLT_THROW(tie::tieError, "relationTtr2::createCursorInfo  insert and select cursor is not supported");
  }
  std::unique_ptr<curInfoTtr> info;
  if (state_ == State::kCreated) {
    if (access.read) {
      NOLT_THROW(tie::tieError,
                 "relationTtr2::createCursorInfo cannot read from the table which was not previously initialised");
    }
    info = std::make_unique<curInfoTtrC>(*this, relationName, projection, assignments, predicates);
  } else {
    if (access.insert) {
      NOLT_THROW(tie::tieError,
                 "relationTtr2::createCursorInfo cannot insert into the table which was already initialised");
    }
    info = std::make_unique<curInfoTtr>(*this, relationName, projection, assignments, predicates);
  }
  info->access = access;
  list.push_back(info.get());
  infos_.push_back(std::move(info));
  return list;
}

void relationTtr2::releaseCursorInfo(curInfo* info) {
  auto found = std::find_if(infos_.begin(), infos_.end(),
                            [&](const std::unique_ptr<curInfoTtr>& own) { return own.get() == info; });
  // Only pointers are compared: a descriptor of another relation (or one
  // released already) is never dereferenced.
  if (found == infos_.end()) {
    NOLT_THROW(tie::tieError, "relationTtr2::releaseCursorInfo curInfo not found");
  }
  infos_.erase(found);
}

void relationTtr2::createIndex(const std::string& indexName, const std::vector<std::string>& keys,
                               const std::string& options) {
  if (keys.empty()) NOLT_THROW(tie::tieError, "relationTtr2::createIndex attrs is empty");
  filedriver::FilePath relationFile(path_);
  std::u16string indexPath = relationFile.directory() + relationFile.fileName(true);
  for (const std::string& key : keys) {
    indexPath += u'_';
    indexPath += nolt::toWide(key);
  }
  bool stringKey = false;
  if (keys.size() == 1) {
    std::int32_t type = attributes_[attrIdx(keys.front())].type();
    stringKey = type == tie::_string || type == tie::_wstring;
  }
  // A name already registered is replaced: its index object (and any file it
  // holds open) goes with the map entry. A failed build throws before
  // anything is registered.
  std::unique_ptr<indexTtr> built;
  if (stringKey) {
    indexPath += u".thf";
    built = std::make_unique<IndexFlexible>(keys.front(), indexName, indexPath, *this, options);
  } else {
    indexPath += options.find("compact") != std::string::npos ? u".thd" : u".thn";
    built = std::make_unique<indexThnTtr>(keys, indexName, indexPath, *this, recordCount(), header_.magicInstance,
                                          options);
  }
  // Built from the rows of the file this relation wrote, the index is read
  // as long as that file is: its file stays open with the relation.
  if (writtenFile_.isOpen()) built->setPersistent(true);
  indexes_[indexName] = std::move(built);
  ++indexChanges_;
}

void relationTtr2::loadIndex(const std::string& indexName, const std::u16string& indexPath) {
  if (hasIndex(indexName)) {
    NOLT_THROW(tie::tieError, "relationTtr2::loadIndex index %s already exists", indexName.c_str());
  }
  std::string extension = extensionOf(indexPath);
  ++indexChanges_;
  if (extension == "thn" || extension == "THN" || extension == "Thn") {
    indexes_[indexName] = std::make_unique<indexThnTtr>(indexName, indexPath, header_.magicInstance);
    return;
  }
  if (extension == "thf" || extension == "THF" || extension == "Thf") {
    indexes_[indexName] = std::make_unique<IndexFlexible>(indexName, indexPath, header_.magicInstance, header_.recordCount);
    return;
  }
  NOLT_THROW(tie::tieError, "relationTtr2::loadIndex unsupported file extension file=%ls", indexPath.c_str());
}

void relationTtr2::takeIndex(const std::string& indexName, std::unique_ptr<indexTtr> index) {
  if (hasIndex(indexName)) {
    NOLT_THROW(tie::tieError, "relationTtr2::takeIndex index %s already exists", indexName.c_str());
  }
  indexes_[indexName] = std::move(index);
  ++indexChanges_;
}

void relationTtr2::dropIndex(const std::string& indexName) {
  auto found = indexes_.find(indexName);
  if (found == indexes_.end()) {
    NOLT_THROW(tie::tieError, "relationTtr2::dropIndex index %s not found", indexName.c_str());
  }
  indexes_.erase(found);
  ++indexChanges_;
}

void relationTtr2::setPersistent(bool open) {
  if (open) {
    if (persistentCount_ == 0) persistentFile_.open(path_, filedriver::kModeRead);
    ++persistentCount_;
  } else {
    if (persistentCount_ == 0) return;
    if (--persistentCount_ == 0) persistentFile_.close();
  }
  for (auto& [indexName, index] : indexes_) index->setPersistent(open);
}

std::string relationTtr2::infoText() const {
  std::string text = "TTR specific info for name=" + name_;
  text += "\n filename=" + nolt::toNarrow(path_);
  text += "\n persistent_count=" + std::to_string(persistentCount_);
  text += "\n max_varitem_size=" + std::to_string(maxVarItemSize_);
  text += "\n";
  for (const auto& [indexName, index] : indexes_) text += index->infoText();
  for (const ColumnHeader& column : columns_) {
    text += " column=" + column.name + " type=" + std::to_string(column.storedType) + " \n";
  }
  return text;
}

}  // namespace tie_engine
