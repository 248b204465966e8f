/*
 * Translates ids between map entities and database rows by looking them up in table files of the
 * sheet's folder, which open() collects from the atlas. The batch and single conversions choose a
 * route by category, flags and sheet: dense tables, tie_3 tables or tie_2 tables. Each table slot
 * remembers the sheet it serves, so runs of ids from one sheet reuse the open file, while ids that
 * alternate between sheets reopen it at each change. House numbers and their positions go through
 * two further caches of the same kind. Without a folder for the sheet, a lookup finds nothing and
 * does not fail.
 */
#include "mapdata/Convert.h"

#include <tuple>
#include <utility>

#include "foundation/exception.h"
#include "foundation/filedriver/file_operations.h"
#include "foundation/filedriver/file_path.h"
#include "foundation/map_data_sets.h"
#include "foundation/site_log.h"
#include "storage/atlas_services.h"
#include "storage/compress.h"
#include "storage/tth_files.h"
#include "storage/tth_offset.h"
#include "storage/tth_table.h"

namespace tie_deps {
namespace {

constexpr uint8_t kLinked = 0x08;
constexpr uint8_t kFinest = 0x10;
constexpr uint8_t kHouseNumbers = 0x04;

// File names of the open-table slots, in slot order.
constexpr const char16_t* kSlotFiles[] = {u"tie_3_m2d.tth",  u"tie_3_d2m.tth",  u"tie_2_d2m.tth",
                                          u"tie_3z_m2d.tth", u"tie_2_m2d.tth", u"tie_2z_m2d.tth"};
constexpr const char16_t* kHouseFile = u"tie_3_m2h.tth";
constexpr const char16_t* kHouseCodebook = u"house_number.tcb";
constexpr const char16_t* kHousePositionFile = u"tie_3_h2p.tth";
constexpr const char16_t* kTie3Offsets = u"tie3.ofs";
constexpr const char16_t* kTie3MapToDb = u"tie3md.tth";
constexpr const char16_t* kTie3DbToMap = u"tie3dm.tth";

// The answer of the single conversions when no row is found; they store it before doing anything
// else, so each early return leaves it in place.
const DbsIds kNoRow{0, 0xFFFF, 0};

}  // namespace

Convert::Convert() = default;

Convert::~Convert() { close(); }

// Resets the sheet numbers along with the files, so the next request opens them again from the
// folders, which are kept.
void Convert::close() {
  for (TableSlot& slot : slots_) {
    slot.file.reset();
    slot.sheet = kNoSheet;
  }
  // The file decodes with the codec: it goes first.
  house_.file.reset();
  house_.codec.reset();
  house_.sheet = kNoSheet;
  housePositions_ = HousePositions();
  tie3_ = Tie3Files();
}

void Convert::open(const AtlasComposer& atlas) {
  const auto* files = dynamic_cast<const AtlasCategoriser*>(&atlas);
  if (files == nullptr) NOLT_THROW(nolt::exception, "Convert::open the atlas offers no data files");
  // A negative highest id means no map sets: the folder list is then empty and isOpen() stays
  // false.
  int maxId = nolt::mapSetMaxId();
  size_t size = maxId < 0 ? 0 : static_cast<size_t>(maxId) + 1;
  folders_.resize(size);
  tie3Sheets_.resize(size, false);
  for (const AtlasFile& file : files->filesOfKind(AtlasCategoriser::kIdConversionTables,
                                                  AtlasCategoriser::kActiveSheets)) {
    if (file.mapId >= size) continue;
    std::u16string folder = filedriver::FilePath(file.path).directory();
    // The probe has to come before the folder is moved into the list on the next statement. File
    // names are appended to the folder as it is, here and wherever a table is opened.
    tie3Sheets_[file.mapId] = fileExists(folder + kTie3Offsets, false);
    folders_[file.mapId] = std::move(folder);
  }
  std::tie(importFirst_, importLast_) = files->nextImportMapId();
}

void Convert::tagIds(const std::vector<DbsIdsShort>& in, std::vector<DbsIds>& out) {
  out.reserve(in.size());
  out.clear();
  for (const DbsIdsShort& id : in) out.push_back(DbsIds{1, id.sheet, id.row});
}

void Convert::untagIds(const std::vector<DbsIds>& in, std::vector<DbsIdsShort>& out) {
  out.reserve(in.size());
  out.clear();
  for (const DbsIds& id : in) {
    if (id.category == 1) out.push_back(DbsIdsShort{id.sheet, id.row});
  }
}

// Inputs without a row are left out, so the output can be shorter than the input and positions in
// the two lists need not match. Category 1 tries the dense tables for finest entities, then tie_3;
// other categories use tie_2.
void Convert::mapToDb(const std::vector<MpvIdsEx>& in, std::vector<DbsIds>& out) {
  for (const MpvIdsEx& id : in) {
    if ((id.flags & kLinked) == 0) continue;
    uint32_t row = 0;
    if (id.category == 1) {
      DbsIds dense;
      // Only finest entities take the dense route; the others of a dense-table sheet still go
      // through the hashed z table.
      if ((id.flags & kFinest) != 0 && tie3MapToDb(id, dense)) {
        out.push_back(dense);
        continue;
      }
      if (!rowThroughTie3(id, row)) continue;
    } else if (!rowThroughTie2(id, row)) {
      continue;
    }
    out.push_back(DbsIds{id.category, id.sheet, row});
  }
}

void Convert::dbToMap(const std::vector<DbsIds>& in, std::vector<MpvIds>& out) {
  for (const DbsIds& id : in) {
    tie_engine::TthFileInt* file = nullptr;
    std::vector<uint32_t> key;
    if (id.category == 1) {
      // True means the sheet has dense tables and the request is settled, even if nothing was
      // appended.
      if (tie3DbToMap(id, out)) continue;
      file = openTableFile(id.sheet, kTie3D2m);
      key = {id.row};
    } else {
      file = openTableFile(id.sheet, kTie2D2m);
      // The row comes first in this key, whereas the map-to-database key of tie_2 starts with the
      // category.
      key = {id.row, tableCategory(id.category, id.sheet)};
    }
    if (file != nullptr) appendPairs(id, file->lookup(key), out);
  }
}

void Convert::mapToDbOne(const MpvIdsEx& id, DbsIds& out) {
  out = kNoRow;
  uint32_t row = 0;
  if ((id.flags & kLinked) != 0 && rowThroughTie2(id, row)) out = DbsIds{id.category, id.sheet, row};
}

void Convert::mapToDbOne3(const MpvIdsEx& id, DbsIds& out) {
  out = kNoRow;
  if ((id.flags & kLinked) == 0) return;
  DbsIds dense;
  if ((id.flags & kFinest) != 0 && tie3MapToDb(id, dense)) {
    out = dense;
    return;
  }
  uint32_t row = 0;
  if (rowThroughTie3(id, row)) out = DbsIds{id.category, id.sheet, row};
}

void Convert::mapToHouseNumber(const MpvIdsEx& id, std::vector<std::u16string>& out) {
  out.clear();
  constexpr uint8_t kAll = kLinked | kFinest | kHouseNumbers;
  // All three bits must be set; testing for a non-zero result would let an entity with just one of
  // them through.
  if ((id.flags & kAll) != kAll) return;
  const std::u16string& folder = folderOf(id.sheet);
  if (folder.empty()) return;
  if (house_.sheet != id.sheet) {
    // The new codec and file are made before the old ones go, so a failure
    // leaves the previous sheet's pair whole.
    auto codec = std::make_unique<tie_engine::CompressCanHuff>();
    codec->init(folder + kHouseCodebook, true);
    auto file = std::make_unique<tie_engine::TthFileWstringCompress>(folder + kHouseFile, *codec);
    // The old file is destroyed by this assignment while its codec still lives; swapping the two
    // assignments would leave it with a codec already gone.
    house_.file = std::move(file);
    house_.codec = std::move(codec);
    house_.sheet = id.sheet;
  }
  out = house_.file->lookup({id.plot, id.entity});
}

bool Convert::housePosition(const MpvIds& segment, uint32_t number, int32_t& x, int32_t& y) {
  const std::u16string& folder = folderOf(segment.sheet);
  if (folder.empty()) return false;
  if (housePositions_.sheet != segment.sheet) {
    std::unique_ptr<tie_engine::TthFileInt> file;
    // Atlases made without address points have no table: no position.
    if (fileExists(folder + kHousePositionFile, false)) {
      file = std::make_unique<tie_engine::TthFileInt>(folder + kHousePositionFile);
    }
    housePositions_.file = std::move(file);
    // The sheet is noted even when it has no table, so the folder is probed once and not for each
    // number. If opening throws, this is not reached and the next call tries again.
    housePositions_.sheet = segment.sheet;
  }
  if (!housePositions_.file) return false;
  // Entries of plot, entity, number, x, y; only the one of this key counts.
  constexpr size_t kEntry = 5;
  std::vector<uint32_t> values = housePositions_.file->lookup({segment.plot, segment.entity, number});
  // Steps by whole entries and ignores a short tail: seven values are read as one entry. The key
  // words are compared because the lookup may answer with another key's entry.
  for (size_t i = 0; i + kEntry <= values.size(); i += kEntry) {
    if (values[i] == segment.plot && values[i + 1] == segment.entity && values[i + 2] == number) {
      // The cast brings back the sign: a stored 0xFFFFFFFF is -1. On false, x and y keep what the
      // caller had in them.
      x = static_cast<int32_t>(values[i + 3]);
      y = static_cast<int32_t>(values[i + 4]);
      return true;
    }
  }
  return false;
}

bool Convert::houseTextPosition(const MpvIdsEx& segment, const std::u16string& text, int32_t& x, int32_t& y) {
  // The point of the text at place i is stored under the number
  // kHouseTextKey + i, above every plain number.
  constexpr uint32_t kHouseTextKey = 0x80000000u;
  std::vector<std::u16string> texts;
  mapToHouseNumber(segment, texts);
  for (size_t i = kHouseRangeTexts; i < texts.size(); ++i) {
    // The place counts the range texts too, so the first text after them, at index 4, has the key
    // 0x80000004. The first equal text decides, even if it has no point.
    if (texts[i] == text) return housePosition(segment, kHouseTextKey + static_cast<uint32_t>(i), x, y);
  }
  return false;
}

const std::u16string& Convert::folderOf(uint32_t sheet) const {
  // Static because the function returns a reference, which must outlive the call.
  static const std::u16string kNone;
  return sheet < folders_.size() ? folders_[sheet] : kNone;
}

// The pointer stays good until the same slot opens another sheet or close() runs, so callers use
// it at once and do not keep it.
tie_engine::TthFileInt* Convert::openTableFile(uint32_t sheet, Slot slot) {
  TableSlot& table = slots_[slot];
  if (table.sheet == sheet && table.file) return table.file.get();
  const std::u16string& folder = folderOf(sheet);
  if (folder.empty()) return nullptr;
  // If the constructor throws, neither the file nor the sheet has changed, so the two still belong
  // together.
  table.file = std::make_unique<tie_engine::TthFileInt>(folder + kSlotFiles[slot]);
  table.sheet = sheet;
  return table.file.get();
}

uint32_t Convert::tableCategory(uint16_t category, uint16_t sheet) const {
  static const uint16_t kImport0 = nolt::mapSetId("import_0");
  // Both ends belong to the range: with imports 300 to 310, sheet 310 uses the id of "import_0"
  // and sheet 311 its own category. Only the key changes; converted ids keep their category.
  return importFirst_ <= sheet && sheet <= importLast_ ? kImport0 : category;
}

bool Convert::firstValue(Slot slot, uint32_t sheet, const std::vector<uint32_t>& key, uint32_t& value) {
  tie_engine::TthFileInt* file = openTableFile(sheet, slot);
  if (file == nullptr) return false;
  std::vector<uint32_t> values = file->lookup(key);
  if (values.empty()) return false;
  value = values.front();
  return true;
}

bool Convert::rowThroughTie2(const MpvIdsEx& id, uint32_t& row) {
  Slot slot = (id.flags & kFinest) != 0 ? kTie2M2d : kTie2zM2d;
  return firstValue(slot, id.sheet, {tableCategory(id.category, id.sheet), id.plot, id.entity}, row);
}

bool Convert::rowThroughTie3(const MpvIdsEx& id, uint32_t& row) {
  Slot slot = (id.flags & kFinest) != 0 ? kTie3M2d : kTie3zM2d;
  return firstValue(slot, id.sheet, {id.plot, id.entity}, row);
}

void Convert::appendPairs(const DbsIds& id, const std::vector<uint32_t>& values, std::vector<MpvIds>& out) {
  // Written as i + 1 < size so that an empty list, whose size minus one would wrap around, ends
  // the loop at once. Five values give two pairs.
  for (size_t i = 0; i + 1 < values.size(); i += 2) {
    out.push_back(MpvIds{id.category, id.sheet, static_cast<uint16_t>(values[i]), static_cast<uint16_t>(values[i + 1])});
  }
}

bool Convert::isTie3Sheet(uint32_t sheet) const { return sheet < tie3Sheets_.size() && tie3Sheets_[sheet]; }

Convert::Tie3Files& Convert::tie3FilesFor(uint32_t sheet) {
  if (tie3_.sheet != sheet) {
    // All three tables go together, because a compact position has meaning only with the offsets
    // of its own sheet.
    tie3_ = Tie3Files();
    tie3_.sheet = sheet;
  }
  if (!tie3_.offsets) {
    auto offsets = std::make_unique<TthOffset>();
    offsets->init(folderOf(sheet) + kTie3Offsets);
    // Stored only after init succeeded; after a throw the member is still null, and the next call
    // for the sheet tries again.
    tie3_.offsets = std::move(offsets);
  }
  return tie3_;
}

bool Convert::tie3MapToDb(const MpvIdsEx& id, DbsIds& out) {
  if (!isTie3Sheet(id.sheet)) return false;
  Tie3Files& files = tie3FilesFor(id.sheet);
  if (!files.mapToDb) files.mapToDb = std::make_unique<TthTable>(folderOf(id.sheet) + kTie3MapToDb);
  // Two steps: the offsets number the (plot, entity) pair, and that number is the index of the row
  // in the table.
  uint32_t position = files.offsets->pair2Compact(id.plot, id.entity);
  out = DbsIds{id.category, id.sheet, files.mapToDb->valueAt(position)};
  return true;
}

bool Convert::tie3DbToMap(const DbsIds& id, std::vector<MpvIds>& out) {
  if (!isTie3Sheet(id.sheet)) return false;
  Tie3Files& files = tie3FilesFor(id.sheet);
  if (!files.dbToMap) files.dbToMap = std::make_unique<TthTable>(folderOf(id.sheet) + kTie3DbToMap);
  // One row can stand for several entities; each stored position is turned back into its pair
  // through the offsets.
  for (uint32_t position : files.dbToMap->valuesAt(id.row)) {
    auto [plot, entity] = files.offsets->compact2Pair(position);
    out.push_back(MpvIds{id.category, id.sheet, static_cast<uint16_t>(plot), static_cast<uint16_t>(entity)});
  }
  return true;
}

}  // namespace tie_deps
