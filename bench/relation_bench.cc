// Relation files and TTH tables: the bulk insert of many rows, the opening of
// a wide relation, scans, seeks and fetches of the read cursor, and lookups in
// a packed table.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/filedriver/file_random.h"
#include "query_core/atom.h"
#include "query_core/attr_info.h"
#include "query_core/attr_name.h"
#include "query_core/node_compare.h"
#include "query_core/node_operand.h"
#include "scratch_folder.h"
#include "storage/cursor_ttr2r.h"
#include "storage/driver_ttr.h"
#include "storage/relation_ttr2.h"
#include "storage/tth_table.h"

namespace {

using benchsupport::ScratchFolder;

tie::attrInfo column(const std::string& name, int type) {
  tie::attrInfo a(name, type);
  a.notNull = true;
  return a;
}

// Fills a relation of (int, int, coded wide string) through the insert cursor.
void insertRows(tie_engine::relation& r, int rows) {
  // createCursorInfo delivers its result through this list, and the callers here work with its
  // first entry.
  std::vector<tie_engine::curInfo*> infos;
  tie_engine::AccessFlags insert;
  insert.insert = true;
  // The written columns are named in the same order as the atoms handed to createCursor below; the
  // two lists must be changed together, or values would land in the wrong columns.
  r.createCursorInfo(infos, r.name(), insert, {}, {}, {{r.name(), "lat"}, {r.name(), "lon"}, {r.name(), "name"}});
  tie::atom lat, lon, name;
  // The cursor receives the addresses of the three atoms, so the loop only refills them before
  // each appendRecord. They have to outlive the cursor.
  auto c = r.createCursor(*infos[0], {}, {&lat, &lon, &name});
  for (int i = 0; i < rows; ++i) {
    // Row i gets latitude 51000000 + i and longitude -i. The scan benchmark counts on this falling
    // longitude for its number of hits.
    lat.setTyped(51000000 + i, tie::_int);
    lon.setTyped(-i, tie::_int);
    // Only 26 different names occur, ending in A to Z in turn: i = 27 gives 27 % 26 = 1 and so the
    // ending B.
    name.setWstring(u"Favourite place " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)));
    c->appendRecord();
  }
  // The insertion ends with lastRecord, after the last append and before the cursor goes back.
  // BM_Open50ColumnRelation keeps this order even though it appends nothing.
  c->lastRecord();
  // The cursor was made from infos[0], so it is given back first and its info after it; the Reader
  // destructor does the same.
  r.releaseCursor(std::move(c));
  r.releaseCursorInfo(infos[0]);
}

void BM_BulkInsert100000Rows(benchmark::State& state) {
  ScratchFolder folder;
  tie_engine::driverTtr driver(folder.wide(), false, false);
  tie_engine::AttrInfoList attributes{column("lat", tie::_int), column("lon", tie::_int),
                                      column("name", tie::_wstring)};
  for (auto _ : state) {
    tie_engine::relation* r = driver.createRelation("bulk", attributes, nullptr);
    insertRows(*r, 100000);
    // Dropping the relation frees the name "bulk" for the next iteration. Creation and dropping
    // are inside the timed loop, so they count towards the insert time.
    driver.dropRelation("bulk");
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_BulkInsert100000Rows)->Unit(benchmark::kMillisecond);

void BM_Open50ColumnRelation(benchmark::State& state) {
  ScratchFolder folder;
  tie_engine::driverTtr driver(folder.wide(), false, false);
  tie_engine::AttrInfoList attributes;
  for (int i = 0; i < 50; ++i) {
    // Odd columns are integers and even ones wide strings, 25 of each.
    attributes.push_back(column("column_" + std::to_string(i), i % 2 ? tie::_int : tie::_wstring));
  }
  tie_engine::relation* r = driver.createRelation("wide", attributes, nullptr);
  std::vector<tie_engine::curInfo*> infos;
  tie_engine::AccessFlags insert;
  insert.insert = true;
  // An insert cursor is opened and finished without appending a row, so the timed loop opens a
  // relation that has columns but no records.
  r->createCursorInfo(infos, "wide", insert, {}, {}, {});
  auto c = r->createCursor(*infos[0], {}, {});
  c->lastRecord();
  r->releaseCursor(std::move(c));
  std::u16string path = static_cast<tie_engine::relationTtr2*>(r)->path();
  for (auto _ : state) {
    // Each iteration builds a separate relation object on the existing path and destroys it at the
    // end of the block, so both costs are measured.
    tie_engine::relationTtr2 opened(driver, "wide", path);
    benchmark::DoNotOptimize(opened.recordCount());
  }
}
BENCHMARK(BM_Open50ColumnRelation)->Unit(benchmark::kMicrosecond);

// A relation of a million rows (lat, lon, coded name), made once.
struct MillionRows {
  MillionRows() {
    tie_engine::AttrInfoList attributes{column("lat", tie::_int), column("lon", tie::_int),
                                        column("name", tie::_wstring)};
    relation = driver.createRelation("million", attributes, nullptr);
    insertRows(*relation, 1000000);
  }
  // The folder must stay declared before the driver: the driver's initialiser asks it for its
  // path, and destruction in reverse order takes the driver away while the folder still exists.
  ScratchFolder folder;
  tie_engine::driverTtr driver{folder.wide(), false, false};
  tie_engine::relation* relation = nullptr;
};

MillionRows& millionRows() {
  // The static is filled on the first call, which the benchmarks make before their timed loops,
  // and is then shared by all of them. They must therefore only read from it.
  static MillionRows rows;
  return rows;
}

// A read cursor over `r` projecting the name, with the given predicates.
struct Reader {
  Reader(tie_engine::relation& r, const tie_engine::PredicateList& predicates) : table(r) {
    tie_engine::AccessFlags read;
    read.read = true;
    r.createCursorInfo(infos, r.name(), read, predicates, {{r.name(), "name"}}, {});
    // The cursor is bound to the address of the member name, so a Reader has to stay where it was
    // built; its destructor and the unique_ptr rule out copies and moves. release() hands the
    // ownership over to the pointer of the concrete cursor type.
    cursor.reset(static_cast<tie_engine::cursorTtr2r*>(r.createCursor(*infos[0], {&name}, {}).release()));
  }
  ~Reader() {
    table.releaseCursor(std::move(cursor));
    table.releaseCursorInfo(infos[0]);
  }
  tie_engine::relation& table;
  std::vector<tie_engine::curInfo*> infos;
  tie::atom name;
  std::unique_ptr<tie_engine::cursorTtr2r> cursor;
};

// A full scan with one integer predicate (lon > -10: ten rows pass).
void BM_ScanMillionRowsWithIntegerPredicate(benchmark::State& state) {
  tie_engine::relation& r = *millionRows().relation;
  // Longitudes run 0, -1, -2 and so on, so rows 0 to 9 pass and row 10, with -10, does not. The
  // node is declared before the reader that uses its address and so outlives it.
  tie::cmpNode greater(16, tie::argNode("lon"), tie::constNode(tie::atom(-10, tie::_int)));
  Reader reader(r, {&greater});
  for (auto _ : state) {
    int found = 0;
    for (reader.cursor->firstRecord({}); reader.cursor->isValid(); reader.cursor->nextRecord()) ++found;
    benchmark::DoNotOptimize(found);
  }
  // Items are the rows of the relation, not the ten hits.
  state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_ScanMillionRowsWithIntegerPredicate)->Unit(benchmark::kMillisecond);

void BM_SeekRandomRows(benchmark::State& state) {
  Reader reader(*millionRows().relation, {});
  reader.cursor->firstRecord({});
  std::mt19937 random(3);
  // Both bounds are included, so 999999 is the last of the million rows. Drawing the number is
  // part of the measured time.
  std::uniform_int_distribution<std::uint32_t> row(0, 999999);
  for (auto _ : state) reader.cursor->seekRecord(row(random));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SeekRandomRows);

void BM_FetchCodedColumn(benchmark::State& state) {
  Reader reader(*millionRows().relation, {});
  reader.cursor->firstRecord({});
  // The seek stays outside the loop, so only the repeated fetch of one row's name is timed.
  reader.cursor->seekRecord(4242);
  for (auto _ : state) {
    reader.cursor->fetchColumns();
    benchmark::DoNotOptimize(reader.name.wstr.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FetchCodedColumn);

// A TTH table of 1,000,000 values of 12 bits, without chains: the 34-byte
// header, then pairs of 3 bytes (two low bytes, one byte of both top nibbles).
void BM_TthTableValueAtRandomIndexes(benchmark::State& state) {
  ScratchFolder folder;
  const std::uint32_t count = 1000000;
  std::u16string path = folder.wide() + u"table.tth";
  {
    // The size comes to 34 + 500000 * 3 = 1500034 bytes. Two values share a pair, so count has to
    // be even; header bytes not set below stay zero.
    std::vector<std::uint8_t> bytes(34 + count / 2 * 3, 0);
    // Writes the low byte first, one byte at a time, which also allows the unaligned offset 13
    // used below.
    auto put32 = [&](std::size_t at, std::uint32_t v) {
      for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put32(0, 0x4242ECD5);
    put32(8, count);
    bytes[12] = 12;
    put32(13, 34);
    for (std::uint32_t p = 0; p < count / 2; ++p) {
      // The remainders keep both values within 12 bits. For p = 1000, a is 1000 (0x3E8) and b is
      // 7000 % 4096 = 2904 (0xB58), so the pair becomes E8 58 B3.
      std::uint32_t a = p % 4096, b = (p * 7) % 4096;
      std::uint8_t* pair = bytes.data() + 34 + 3 * p;
      pair[0] = static_cast<std::uint8_t>(a);
      pair[1] = static_cast<std::uint8_t>(b);
      pair[2] = static_cast<std::uint8_t>((a >> 8) | ((b >> 8) << 4));
    }
    // The file object lives only in this block, so it is destroyed before TthTable opens the same
    // path.
    filedriver::FileRandom out;
    out.open(path, filedriver::kModeWrite | filedriver::kModeCreate);
    out.write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  }
  TthTable table(path);
  std::mt19937 random(5);
  std::uniform_int_distribution<std::uint32_t> index(0, count - 1);
  for (auto _ : state) benchmark::DoNotOptimize(table.valueAt(index(random)));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TthTableValueAtRandomIndexes);

}  // namespace
