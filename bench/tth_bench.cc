// Hashed TTH file lookups and in-memory relation scans.
// Targets: TthFileInt::lookup of random keys on a file in the page cache
// >= 300k/s; a scan of 100,000 memory rows with one integer predicate
// >= 5 M rows/s.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/filedriver/file_random.h"
#include "platform/file_io.h"
#include "platform/text_codec.h"
#include "query_core/atom.h"
#include "query_core/attr_info.h"
#include "query_core/attr_name.h"
#include "query_core/base.h"
#include "query_core/node_compare.h"
#include "query_core/node_operand.h"
#include "storage/driver_mem1.h"
#include "storage/tth_files.h"

namespace {

using tie_engine::TthColumn;
using tie_engine::TthColumns;
using tie_engine::TthFileInt;

// 200,000 keys over 65,537 slots leave a remainder of 3,389, so slots 0 to 3388 get four keys and
// the others three.
constexpr std::uint32_t kKeys = 200000;
constexpr std::uint32_t kSlots = 65537;

// Writes the low byte first whatever the host's byte order; 0x01020304 becomes 04 03 02 01.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int b = 0; b < 4; ++b) out.push_back(static_cast<std::uint8_t>(v >> (8 * b)));
}

// Appends exactly 65 bytes, the type and a zero-padded name field of 64. The slot offset in
// writeIntFile relies on that size; a longer name would be cut.
void putColumn(std::vector<std::uint8_t>& out, std::uint8_t type, const char* name) {
  out.push_back(type);
  std::string padded(name);
  padded.resize(64, '\0');
  out.insert(out.end(), padded.begin(), padded.end());
}

// One tth_uint key column and two tth_uint data columns; keys 0 .. kKeys - 1
// spread over kSlots slots, the slots of several keys chained by check value.
std::string writeIntFile() {
  std::string path = platform::temporaryFolder() + "/ambrel-bench-" + std::to_string(getpid()) + "-ints.tth";
  TthColumns data = {TthColumn{"X", 8}, TthColumn{"Y", 8}};
  constexpr std::uint32_t kEntry = 9;
  std::map<std::uint32_t, std::multimap<std::uint32_t, std::uint32_t>> bySlot;  // slot -> check -> key
  // The multimap sorts a slot's keys by check value, which need not be key order: slot 127 holds
  // 127, 65664, 131201 and 196738 with checks 127, 0, 1 and 2, so key 127 comes last.
  for (std::uint32_t k = 0; k < kKeys; ++k) bySlot[k % kSlots].emplace(k % 128, k);
  std::uint32_t longest = 0;
  for (auto& [slot, keys] : bySlot) longest = std::max<std::uint32_t>(longest, keys.size());

  std::vector<std::uint8_t> head;
  put32(head, tie_engine::kTthMagic);
  put32(head, 0);
  put32(head, 0);  // payload sizes of wide-string files
  head.push_back(1);
  head.push_back(2);
  head.push_back(0);
  head.push_back(128);
  // The fixed part is 12 + 4 + 32 = 48 bytes and the three columns add 195, so slots start at 243
  // and chain items at 243 + 65537 * 9 = 590076. Any field added to the header has to be counted
  // here, or the first slots overwrite it.
  std::uint32_t slotOffset = 48 + 3 * 65;
  std::uint32_t chainOffset = slotOffset + kSlots * kEntry;
  for (std::uint32_t v : {kSlots, kEntry, kEntry, longest, 0u, slotOffset, chainOffset, 0u}) put32(head, v);
  putColumn(head, 8, "K");
  putColumn(head, 8, "X");
  putColumn(head, 8, "Y");

  filedriver::FileRandom file;
  file.open(platform::utf8ToUtf16(path), 7);
  file.write(head.data(), static_cast<std::uint32_t>(head.size()));
  tie_engine::TthParserInt parser;
  std::uint32_t chainItem = 0;
  for (std::uint32_t s = 0; s < kSlots; ++s) {
    TthFileInt::SlotItem slot;
    auto found = bySlot.find(s);
    if (found == bySlot.end()) {
      slot.link = tie_engine::kTthEmptySlot;
    } else if (found->second.size() == 1) {
      slot.link = 0;
      slot.flags = static_cast<std::uint8_t>(found->second.begin()->first);
      std::uint32_t k = found->second.begin()->second;
      slot.values = {k, ~k};
    } else {
      // Takes the index of the slot's first chain item before the loop below advances it, and the
      // slot's items then follow one another without a gap. Slot 0 links to item 0, slot 1 to item
      // 4.
      slot.link = tie_engine::kTthChainLink | chainItem;
      bool first = true;
      for (auto [check, k] : found->second) {
        TthFileInt::ChainItem item;
        item.flags = static_cast<std::uint8_t>(check | (first ? tie_engine::kTthFirstFlag : 0));
        item.values = {k, ~k};
        // The offset is widened to 64 bits before the multiplication. Items and slots are written
        // at explicit positions, so the two regions can be filled in turn.
        item.writeAt(data, kEntry, file, std::uint64_t{chainOffset} + std::uint64_t{chainItem} * kEntry, parser);
        ++chainItem;
        first = false;
      }
    }
    slot.writeAt(data, kEntry, file, std::uint64_t{slotOffset} + std::uint64_t{s} * kEntry, parser);
  }
  // Closed before the path is handed back, since the caller opens the file again through
  // TthFileInt.
  file.close();
  return path;
}

void BM_TthFileIntLookup(benchmark::State& state) {
  std::string path = writeIntFile();
  TthFileInt file(platform::utf8ToUtf16(path));
  std::mt19937 random(1);
  std::vector<std::vector<std::uint32_t>> keys;
  // Keys are drawn from 0 to 249,999 while the file holds those below 200,000, so about one lookup
  // in five asks for an absent key. Drawing them here keeps the generator out of the timing.
  for (int i = 0; i < 4096; ++i) keys.push_back({static_cast<std::uint32_t>(random() % (kKeys + kKeys / 4))});
  std::size_t i = 0;
  std::size_t found = 0;
  for (auto _ : state) {
    // The mask wraps the index over the 4096 prepared keys and works only while their number is a
    // power of two.
    std::vector<std::uint32_t> values = file.lookup(keys[i++ & 4095]);
    // Adds up the values returned, not the lookups that succeeded, and the total grows with the
    // iteration count.
    found += values.size();
    benchmark::DoNotOptimize(values);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["found"] = static_cast<double>(found);
  std::remove(path.c_str());
}
BENCHMARK(BM_TthFileIntLookup);

void BM_MemoryScanIntegerPredicate(benchmark::State& state) {
  tie_engine::driverMem1 driver;
  tie::base database;
  database.registerDriver(driver);
  tie_engine::relation* towns = driver.createRelation(
      "towns", {tie::attrInfo("UNID", tie::_uchar), tie::attrInfo("NAME", tie::_wstring)}, nullptr);
  tie_engine::AttrNameList both = {attrName("towns", "UNID"), attrName("towns", "NAME")};
  std::vector<tie_engine::curInfo*> list;
  towns->createCursorInfo(list, "towns", tie_engine::AccessFlags{true, false, true, false}, {}, both, both);
  tie::atom unid, name;
  // The cursor is bound to the addresses of these two atoms, and the fill loop passes each row
  // through them. They are declared before the cursor and so outlive it.
  std::unique_ptr<tie_engine::cursor> c = towns->createCursor(*list[0], {&unid, &name}, {&unid, &name});
  std::mt19937 random(2);
  for (int i = 0; i < 100000; ++i) {
    unid.setTyped(static_cast<std::int32_t>(random() % 10), tie::_uchar);
    name.setWstring(u"Town " + platform::utf8ToUtf16(std::to_string(i)));
    c->appendRecord();
  }
  tie::cmpNode five(13, tie::argNode(attrName("UNID")), tie::constNode(tie::atom(5, tie::_uchar)));
  std::size_t matches = 0;
  for (auto _ : state) {
    // The predicate is given by address at firstRecord alone, so it has to stay alive for the
    // whole scan.
    for (c->firstRecord({&five}); c->isValid(); c->nextRecord()) ++matches;
  }
  // Counts rows scanned rather than rows matched; the figure has to agree with the number of rows
  // appended above.
  state.SetItemsProcessed(state.iterations() * 100000);
  state.counters["matches"] = static_cast<double>(matches);
  towns->releaseCursor(std::move(c));
}
BENCHMARK(BM_MemoryScanIntegerPredicate);

}  // namespace
