// tie_deps::Convert: translates map entity ids into search-database ids and
// back, and gives the house-number texts of address entities, through the
// conversion tables that lie in each map sheet's folder.
//
// Tables of a sheet's folder (hashed TTH files of 32-bit values; keys are the
// id words zero-extended to 32 bits, in the order given):
//   "tie_3_m2d.tth" / "tie_3z_m2d.tth"  (plot, entity) -> row, category 1
//   "tie_2_m2d.tth" / "tie_2z_m2d.tth"  (tableCategory, plot, entity) -> row
//   "tie_3_d2m.tth"                     (row) -> plot, entity, plot, ...
//   "tie_2_d2m.tth"                     (row, tableCategory) -> plot, entity, ...
//   "tie_3_m2h.tth"                     (plot, entity) -> house-number texts,
//                                       coded with "house_number.tcb"
//   "tie_3_h2p.tth"                     (plot, entity, number) -> plot,
//                                       entity, number, x, y: the address
//                                       point of that number on the segment
//                                       (signed ms of arc) after its own key,
//                                       as a key the file lacks may answer
//                                       another key's entry; optional
// The plain tables serve entities of the finest plots (flag 0x10), the z
// tables the others. Sheets whose folder holds "tie3.ofs" answer category 1
// through dense tables instead ("tie3md.tth" by compact position,
// "tie3dm.tth" by row, "tie3.ofs" numbering the (plot, entity) pairs).
//
// Map id flags read here: 0x08 the entity has a row (nothing is converted
// without it), 0x10 the plain tables, 0x04 with both: house numbers.
//
// Files open on first use and stay open for the sheet they last served, one
// per table. A file that cannot be opened or read raises nolt::exception to
// the caller; outputs appended before stay. GUI thread only; each caller
// keeps its own converter.
#ifndef AMBREL_MAPDATA_CONVERT_H_
#define AMBREL_MAPDATA_CONVERT_H_

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mapdata/DbsIds.h"
#include "mapdata/MpvData.h"

class AtlasComposer;
class TthOffset;
class TthTable;

namespace tie_engine {
class CompressCanHuff;
class TthFileInt;
class TthFileWstringCompress;
}  // namespace tie_engine

namespace tie_deps {

using magma::DbsIds;
using magma::DbsIdsShort;
using magma::MpvIds;
using magma::MpvIdsEx;

class AbstractConvertCore {
 public:
  virtual ~AbstractConvertCore() = default;

  // Drops every open file; the binding to the atlas stays.
  virtual void close() = 0;
  // True once bound to an atlas.
  virtual bool isOpen() const = 0;
  // Binds to the atlas, which must also be an AtlasCategoriser: the sheet
  // folders of the active sheets' conversion tables, the dense-table sheets
  // and the import range. Open files stay open.
  virtual void open(const AtlasComposer& atlas) = 0;
  // out := {1, sheet, row} for each input.
  virtual void tagIds(const std::vector<DbsIdsShort>& in, std::vector<DbsIds>& out) = 0;
  // Appends the database id of each linked input, in input order.
  virtual void mapToDb(const std::vector<MpvIdsEx>& in, std::vector<DbsIds>& out) = 0;
  // Appends every map entity of each input row, in storage order.
  virtual void dbToMap(const std::vector<DbsIds>& in, std::vector<MpvIds>& out) = 0;
  // out := {sheet, row} for each input of category 1; the others are skipped.
  virtual void untagIds(const std::vector<DbsIds>& in, std::vector<DbsIdsShort>& out) = 0;
  // The database id through the tie_2 tables, whatever the category;
  // {0, 0xFFFF, 0} when there is none.
  virtual void mapToDbOne(const MpvIdsEx& id, DbsIds& out) = 0;
  // out := the entity's house-number texts; empty unless flags 0x08, 0x04
  // and 0x10 are all set.
  virtual void mapToHouseNumber(const MpvIdsEx& id, std::vector<std::u16string>& out) = 0;
  // The database id through the tie_3 tables (or the dense tables),
  // whatever the category; {0, 0xFFFF, 0} when there is none.
  virtual void mapToDbOne3(const MpvIdsEx& id, DbsIds& out) = 0;
};

class Convert : public AbstractConvertCore {
 public:
  // Unbound: no folders, nothing open, import range (0, 0).
  Convert();
  ~Convert() override;
  Convert(const Convert&) = delete;
  Convert& operator=(const Convert&) = delete;

  void close() override;
  bool isOpen() const override { return !folders_.empty(); }
  // Throws nolt::exception when the atlas is not an AtlasCategoriser.
  void open(const AtlasComposer& atlas) override;
  void tagIds(const std::vector<DbsIdsShort>& in, std::vector<DbsIds>& out) override;
  void mapToDb(const std::vector<MpvIdsEx>& in, std::vector<DbsIds>& out) override;
  void dbToMap(const std::vector<DbsIds>& in, std::vector<MpvIds>& out) override;
  void untagIds(const std::vector<DbsIds>& in, std::vector<DbsIdsShort>& out) override;
  void mapToDbOne(const MpvIdsEx& id, DbsIds& out) override;
  void mapToHouseNumber(const MpvIdsEx& id, std::vector<std::u16string>& out) override;
  void mapToDbOne3(const MpvIdsEx& id, DbsIds& out) override;

  // The texts of a segment's house numbers after its four range texts
  // (mapToHouseNumber): numbers that are no plain number, such as "12a" or
  // "3-7".
  static constexpr size_t kHouseRangeTexts = 4;

  // The position of the address point of house number `number` that the
  // atlas attached to `segment` (a street segment, category 1); false when
  // there is none, also when the sheet has no such table.
  bool housePosition(const MpvIds& segment, uint32_t number, int32_t& x, int32_t& y);
  // The position of the address point of one of the segment's house texts
  // after its range texts; false when the segment has no such text or the
  // text no point.
  bool houseTextPosition(const MpvIdsEx& segment, const std::u16string& text, int32_t& x, int32_t& y);

 private:
  // The open-table slots, in this order.
  enum Slot { kTie3M2d, kTie3D2m, kTie2D2m, kTie3zM2d, kTie2M2d, kTie2zM2d, kSlotCount };
  static constexpr uint32_t kNoSheet = 0xFFFF;

  // A table file and the sheet it serves (kNoSheet: none open).
  struct TableSlot {
    uint32_t sheet = kNoSheet;
    std::unique_ptr<tie_engine::TthFileInt> file;
  };
  // The house-number file and the codec that decodes it, of one sheet.
  struct HouseNumbers {
    uint32_t sheet = kNoSheet;
    std::unique_ptr<tie_engine::CompressCanHuff> codec;
    std::unique_ptr<tie_engine::TthFileWstringCompress> file;
  };
  // The optional house-position table of one sheet: no file when the sheet
  // has none.
  struct HousePositions {
    uint32_t sheet = kNoSheet;
    std::unique_ptr<tie_engine::TthFileInt> file;
  };
  // The dense tables of one sheet, each opened on first use.
  struct Tie3Files {
    uint32_t sheet = kNoSheet;
    std::unique_ptr<TthTable> dbToMap;
    std::unique_ptr<TthTable> mapToDb;
    std::unique_ptr<TthOffset> offsets;
  };

  // The folder of the sheet's conversion files; empty for a sheet without
  // one, including ids beyond the folder list.
  const std::u16string& folderOf(uint32_t sheet) const;
  // The slot's file for the sheet, opened when the slot serves another
  // sheet; null when the sheet has no folder. A failed open throws and
  // leaves the slot as it was.
  tie_engine::TthFileInt* openTableFile(uint32_t sheet, Slot slot);
  // The first key word of the tie_2 tables: the id of "import_0" for the
  // sheets of the import range, else the category.
  uint32_t tableCategory(uint16_t category, uint16_t sheet) const;
  // The first value stored under the key in the slot's file of the sheet;
  // false when the sheet has no folder or the key no value.
  bool firstValue(Slot slot, uint32_t sheet, const std::vector<uint32_t>& key, uint32_t& value);
  // The row of `id` through the tie_2 or tie_3 hashed tables.
  bool rowThroughTie2(const MpvIdsEx& id, uint32_t& row);
  bool rowThroughTie3(const MpvIdsEx& id, uint32_t& row);
  // Appends the (plot, entity) pairs of the values; an odd last value is
  // ignored.
  static void appendPairs(const DbsIds& id, const std::vector<uint32_t>& values, std::vector<MpvIds>& out);

  // The dense route: answers every request of a dense-table sheet (true),
  // also when it finds nothing; false for other sheets.
  bool isTie3Sheet(uint32_t sheet) const;
  // The dense tables of the sheet, all three dropped when they served
  // another sheet; the offsets opened.
  Tie3Files& tie3FilesFor(uint32_t sheet);
  bool tie3MapToDb(const MpvIdsEx& id, DbsIds& out);
  bool tie3DbToMap(const DbsIds& id, std::vector<MpvIds>& out);

  std::vector<std::u16string> folders_;
  std::array<TableSlot, kSlotCount> slots_;
  HouseNumbers house_;
  HousePositions housePositions_;
  std::vector<bool> tie3Sheets_;
  Tie3Files tie3_;
  uint16_t importFirst_ = 0;
  uint16_t importLast_ = 0;
};

}  // namespace tie_deps

#endif  // AMBREL_MAPDATA_CONVERT_H_
