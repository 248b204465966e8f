/*
 * Turns a location code into the road elements it covers, with one table's files open at a time.
 * selectTable() decides which files are open, lookup() sorts out reserved codes and asks the index
 * of the wanted direction for a first row, and walk() reads on from that row in the matching
 * relation. The four file objects are open together or not at all, so lookup() tests p1_ alone.
 * Without a successful selectTable() beforehand, lookup() answers with the no-table kind.
 */
#include "gps/TmcLocationDb.h"

#include <exception>
#include <vector>

#include "foundation/filedriver/file_operations.h"
#include "foundation/filedriver/file_path.h"
#include "foundation/site_log.h"
#include "foundation/text_conversion.h"
#include "query_core/atom.h"
#include "query_core/attr_name.h"
#include "storage/cur_info_ttr.h"
#include "storage/cursor_ttr2r.h"
#include "storage/driver_ttr.h"
#include "storage/relation_ttr2.h"
#include "storage/tth_files.h"

namespace rdstmc {

namespace {

// Bits of a row's FLAGS column.
constexpr unsigned kLastRow = 0x01;
constexpr unsigned kNextStep = 0x02;
constexpr unsigned kLocationEnd = 0x04;
constexpr unsigned kHasElement = 0x08;
constexpr unsigned kFirstElementFlag = 0x10;

}  // namespace

TmcLocationDb::TmcLocationDb(std::u16string dataPath)
    : dataPath_(std::move(dataPath)), driver_(std::make_unique<tie_engine::driverTtr>()) {}

// The relations were built on *driver_, and driver_ is declared after them, so plain member
// destruction would delete the driver first. Closing here makes the relations go before it.
TmcLocationDb::~TmcLocationDb() { closeAll(); }

void TmcLocationDb::closeAll() {
  p2_.reset();
  m2_.reset();
  p1_.reset();
  m1_.reset();
}

bool TmcLocationDb::selectTable(const std::string& id) {
  if (id == selectedId_) return true;
  selectedId_ = id;
  closeAll();
  std::u16string base = filedriver::FilePath(dataPath_).directory() + u"tmc" + nolt::toWide(id);
  // With id "D01" this looks for tmcD01p1.tth in the folder of dataPath_. A table without that
  // index ends here without a log line.
  if (!fileExists(base + u"p1.tth", false)) return false;
  try {
    p1_ = std::make_unique<tie_engine::TthFileInt>(base + u"p1.tth");
    p2_ = std::make_unique<tie_engine::relationTtr2>(*driver_, "p2", base + u"p2.ttr");
    m1_ = std::make_unique<tie_engine::TthFileInt>(base + u"m1.tth");
    m2_ = std::make_unique<tie_engine::relationTtr2>(*driver_, "m2", base + u"m2.ttr");
    // Lookups come one per message: keep the files open rather than reopen
    // them for every walk.
    p2_->setPersistent(true);
    m2_->setPersistent(true);
  } catch (const std::exception& e) {
    NOLT_LOG_CAUGHT("const std::exception& e", e.what());
    // An exception can leave the first few files open; dropping them keeps lookup()'s test of p1_
    // valid for all four.
    closeAll();
    return false;
  }
  return true;
}

TmcLocation TmcLocationDb::lookup(uint16_t code, int direction, uint16_t extent) {
  TmcLocation result;
  result.locationTableId = selectedId_;
  result.locationCode = code;
  result.direction = direction;
  result.extent = extent;
  if (!p1_) {
    result.kind = kTmcLocationNoTable;
    return result;
  }
  if (code >= 0xF800 && code <= 0xFBFF) {
    result.kind = kTmcLocationSpecialPurpose;
    return result;
  }
  if (code >= 0xFC00 && code <= 0xFFFC) {
    result.kind = kTmcLocationInterRoad;
    return result;
  }
  if (code == 0xFFFD || code == 0xFFFE || code == 0xFFFF) {
    // The three codes give consecutive kinds: 0xFFFF becomes kTmcLocationAllUsers + 2.
    result.kind = kTmcLocationAllUsers + (code - 0xFFFD);
    return result;
  }
  tie_engine::TthFileInt& index = direction != 0 ? *m1_ : *p1_;
  std::vector<uint32_t> rows = index.lookup({code});
  if (rows.size() != 1) {
    result.kind = kTmcLocationNotInTable;
    return result;
  }
  walk(direction != 0 ? *m2_ : *p2_, rows.front(), result);
  result.kind = kTmcLocationFound;
  return result;
}

void TmcLocationDb::walk(tie_engine::relationTtr2& relation, uint32_t firstRow, TmcLocation& result) {
  tie_engine::AttrNameList projection{
      attrName("reader", "IDX_MAP"), attrName("reader", "IDX_PLOT"),
      attrName("reader", "IDX_MEAT"), attrName("reader", "FLAGS")};
  tie_engine::curInfoTtr info(relation, "reader", projection, tie_engine::AttrNameList{},
                              tie_engine::PredicateList{});
  info.access.read = true;
  tie::atom mapId, plot, meat, flagsValue;
  tie_engine::cursorTtr2r cursor(info, tie_engine::AtomList{&mapId, &plot, &meat, &flagsValue});
  cursor.firstRecord(tie_engine::PredicateList{});
  cursor.seekRecord(firstRow);

  std::vector<RoadElementId>& elements = result.roadElements;
  uint16_t step = 0;
  unsigned flags = 0;
  size_t cut = 0;
  bool first = true;
  while (cursor.isValid()) {
    // Tests the flags and step left by the row before, so a row that carries kLastRow is still
    // collected. With extent 1 the loop stops once step reaches 3.
    if ((flags & kLastRow) != 0 || step > result.extent + 1) break;
    cursor.fetchColumns();
    flags = static_cast<unsigned>(flagsValue.lo) & 0xFF;
    if ((flags & kHasElement) != 0) {
      elements.push_back(RoadElementId{static_cast<uint16_t>(mapId.lo), static_cast<uint16_t>(plot.lo),
                                       static_cast<uint16_t>(meat.lo)});
      if (elements.size() == 1) result.firstElementFlag = (flags & kFirstElementFlag) != 0 ? 1 : 0;
      if (step == 0 && (flags & kLocationEnd) != 0) ++result.startCount;
    }
    if ((flags & kNextStep) != 0 && !first) ++step;
    // Remembers the list's size at the latest location end within the extent. If ends fall after
    // elements 3 and 5 and the walk goes on to 8, the list is cut back to 5.
    if (step <= result.extent && (flags & kLocationEnd) != 0) cut = elements.size();
    cursor.nextRecord();
    if (first) {
      flags = 0;  // the first row never ends the walk
      first = false;
    }
  }
  cursor.lastRecord();
  // Extent 0 without a location end still yields one entry: the first element, or the 0xFFFF
  // filler if no row had one. With a larger extent and no end the list comes out empty.
  if (result.extent == 0 && cut == 0) cut = 1;
  elements.resize(cut, RoadElementId{0xFFFF, 0, 0});
}

}  // namespace rdstmc
