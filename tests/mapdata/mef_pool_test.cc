// The plot-data cache: slots across passes, the shared buffer, the one file
// driver, and failures.
#include <gtest/gtest.h>

#include <functional>

#include "foundation/filedriver/file_driver.h"
#include "foundation/filedriver/file_stream_reader.h"
#include "foundation/logger.h"
#include "mapdata/BlockFileEx.h"
#include "mapdata/BlockPlotEx.h"
#include "mapdata/MefPool.h"
#include "mapdata/mef_fixtures.h"
#include "platform/text_codec.h"
#include "support/test_support.h"

namespace {

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

using testsupport::wide;

// Counts the reads and opens of the pool's driver.
class CountingDriver : public filedriver::FileDriver {
 public:
  // Counted before the call, so a read that fails counts too.
  uint32_t read(void* buffer, uint32_t count) override {
    ++reads;
    return FileDriver::read(buffer, count);
  }
  int reads = 0;
  int opens = 0;

 protected:
  void onOpened(uint32_t mode) override {
    ++opens;
    FileDriver::onOpened(mode);
  }
};

// Plot data blocks of the given sizes back to back, each a plot-info header
// without groups (origin = the plot's number) padded to its size.
struct PlotFile {
  // Sizes 100, 8192, 300 give offsets 0, 100, 8292. Each size must be at least 1, since the plot's
  // number goes into its first byte.
  PlotFile(const TempDir& dir, const std::string& name, std::initializer_list<uint32_t> sizes) {
    path = wide(dir.file(name));
    std::string bytes;
    uint16_t n = 0;
    for (uint32_t size : sizes) {
      offsets.push_back(static_cast<uint32_t>(bytes.size()));
      lengths.push_back(size);
      std::string plot(size, '\0');
      plot[0] = static_cast<char>(n++);
      bytes += plot;
    }
    writeFile(dir.file(name), bytes);
  }
  std::u16string path;
  std::vector<uint32_t> offsets;
  std::vector<uint32_t> lengths;
};

class MefPoolTest : public ::testing::Test {
 protected:
  MefPoolTest() {
    // The raw pointer is taken before the driver moves into the pool, which owns it from then on;
    // driver_ is valid only as long as pool_ lives.
    auto counting = std::make_unique<CountingDriver>();
    driver_ = counting.get();
    pool_ = std::make_unique<MefPool>(std::move(counting));
  }

  // Makes plot p of `file` current in `entry`: found, or loaded.
  void use(MefPoolEntry& entry, const PlotFile& file, int sheet, int p) {
    // A plot that is found costs no read, so the driver's read count tells how many plots were
    // missing. A failed ASSERT leaves only this helper, not the calling test.
    if (entry.find(sheet, p)) return;
    ASSERT_TRUE(entry.load(sheet, p, file.offsets[p], file.lengths[p], file.path)) << "plot " << p;
  }
  int reads(const std::function<void()>& step) {
    int before = driver_->reads;
    step();
    return driver_->reads - before;
  }

  TempDir dir_;
  CountingDriver* driver_;
  std::unique_ptr<MefPool> pool_;
};

// Six plots compete for four slots of 8192 bytes, and plot 1 fills its slot exactly. The first
// pass reads all six and keeps plots 0 to 3; the second finds those and reads only 4 and 5 again.
TEST_F(MefPoolTest, SlotsKeepPlotsAcrossPasses) {
  PlotFile file(dir_, "a.mef", {100, 8192, 300, 4000, 5000, 600});
  MefPoolEntry& entry = pool_->addEntry(7, 4, 8192);
  EXPECT_EQ(&pool_->entryFor(7), &entry);
  // An id that was never added yields an entry without slots.
  EXPECT_EQ(pool_->entryFor(8).slotCount(), 0);
  // The slots do not exist yet; they are there once a pass has run.
  EXPECT_TRUE(entry.slots().empty());

  auto pass = [&] {
    entry.beginPass();
    for (int p = 0; p < 6; ++p) {
      use(entry, file, 1, p);
      // The header scales the stored origin by 32768, so plot 2 gives 65536. This shows that the
      // bytes current now belong to the plot asked for, whether found or loaded.
      EXPECT_EQ(entry.plotInfo().header.originX, p * 32768);
      EXPECT_EQ(entry.currentPlot(), p);
    }
    entry.endPass();
  };
  EXPECT_EQ(reads(pass), 6);
  ASSERT_EQ(entry.slots().size(), 4u);
  for (int s = 0; s < 4; ++s) EXPECT_EQ(entry.slots()[s].plot, s);
  EXPECT_EQ(reads(pass), 2);
  // Ending the pass drops the current plot and closes the file.
  EXPECT_EQ(entry.currentSheet(), -1);
  EXPECT_FALSE(driver_->isOpen());
}

// A slot ages as passes begin: in use, then used before, then free. Plot 3 is skipped in the
// second pass, so its slot is free in the third, yet its bytes are still there and finding it
// takes the slot back without a read.
TEST_F(MefPoolTest, AnUnusedSlotIsFreedButFoundUntilClaimed) {
  PlotFile file(dir_, "a.mef", {100, 200, 300, 400, 500});
  MefPoolEntry& entry = pool_->addEntry(1, 4, 1024);
  entry.beginPass();
  for (int p = 0; p < 4; ++p) use(entry, file, 1, p);
  entry.endPass();
  entry.beginPass();
  for (int p = 0; p < 3; ++p) EXPECT_EQ(reads([&] { use(entry, file, 1, p); }), 0);
  entry.endPass();

  entry.beginPass();
  EXPECT_EQ(entry.slots()[3].state, MefPoolEntry::kFree);
  EXPECT_EQ(entry.slots()[0].state, MefPoolEntry::kUsedBefore);
  EXPECT_EQ(reads([&] { EXPECT_TRUE(entry.find(1, 3)); }), 0);
  EXPECT_EQ(entry.slots()[3].state, MefPoolEntry::kInUse);
  entry.endPass();

  // Claimed by another plot, the old one is gone.
  entry.beginPass();
  // Two passes begin with no plot used between them, which ages all four slots to free. Plot 4
  // then claims slot 0 and plot 0 can no longer be found.
  entry.beginPass();
  EXPECT_EQ(reads([&] { use(entry, file, 1, 4); }), 1);
  EXPECT_EQ(entry.slots()[0].plot, 4);
  EXPECT_FALSE(entry.find(1, 0));
  entry.endPass();
}

// Plot 0 has 9000 bytes against slots of 8192, so each pass reads it anew although both slots stay
// empty (sheet -1).
TEST_F(MefPoolTest, LargePlotsAreNeverCached) {
  PlotFile file(dir_, "a.mef", {9000, 10});
  MefPoolEntry& entry = pool_->addEntry(1, 2, 8192);
  for (int pass = 0; pass < 2; ++pass) {
    entry.beginPass();
    EXPECT_EQ(reads([&] { use(entry, file, 1, 0); }), 1);
    entry.endPass();
  }
  for (const MefPoolEntry::Slot& slot : entry.slots()) EXPECT_EQ(slot.sheet, -1);
}

// Without slots every load goes through the driver. The uses a, a, b, a, b change the path four
// times, counting the first open; the second use of a keeps the file open.
TEST_F(MefPoolTest, OneDriverReopenedOnEveryChangeOfPath) {
  PlotFile a(dir_, "a.mef", {100, 100});
  PlotFile b(dir_, "b.mef", {100, 100});
  MefPoolEntry& first = pool_->addEntry(1, 0, 0);
  MefPoolEntry& second = pool_->addEntry(2, 0, 0);
  first.beginPass();
  second.beginPass();
  use(first, a, 1, 0);
  use(first, a, 1, 1);
  EXPECT_EQ(driver_->opens, 1);
  use(second, b, 2, 0);
  use(first, a, 1, 0);
  use(second, b, 2, 1);
  EXPECT_EQ(driver_->opens, 4);
  first.endPass();
  second.endPass();
}

// Both entries have no slots and so share one buffer. The second entry's load overwrites the first
// one's plot, and the first must then report a miss rather than hand out the other entry's bytes.
TEST_F(MefPoolTest, SharedBufferBytesAreNotFoundAfterAnotherRead) {
  PlotFile a(dir_, "a.mef", {100, 100});
  MefPoolEntry& first = pool_->addEntry(1, 0, 0);
  MefPoolEntry& second = pool_->addEntry(2, 0, 0);
  first.beginPass();
  use(first, a, 1, 0);
  EXPECT_TRUE(first.find(1, 0));
  use(second, a, 1, 1);
  EXPECT_FALSE(first.find(1, 0));
  first.endPass();
}

TEST_F(MefPoolTest, UnreadableFilesFailTheLoad) {
  std::string log = dir_.file("log.txt");
  // The log goes to a file so that its text can be checked, and back to standard error before the
  // checks so that later tests do not write into this folder.
  ASSERT_TRUE(Logger::instance().openFile(wide(log)));
  MefPoolEntry& entry = pool_->addEntry(1, 2, 1024);
  entry.beginPass();
  EXPECT_FALSE(entry.load(1, 0, 0, 10, wide(dir_.file("missing.mef"))));
  Logger::instance().useStandardError();
  EXPECT_NE(readFile(log).find("MefPool"), std::string::npos) << readFile(log);
  EXPECT_NE(readFile(log).find("nolt::exception& e"), std::string::npos) << readFile(log);
  // The slot is free again and nothing is current.
  EXPECT_EQ(entry.slots()[0].sheet, -1);
  EXPECT_EQ(entry.slots()[0].state, MefPoolEntry::kFree);
  EXPECT_FALSE(entry.find(1, 0));

  // A short read: the data would run past the end of the file.
  PlotFile file(dir_, "a.mef", {100});
  // Bytes 50 to 150 are asked of a file of 100. The valid load that follows shows that the failure
  // leaves the entry usable.
  EXPECT_FALSE(entry.load(1, 0, 50, 100, file.path));
  EXPECT_FALSE(entry.find(1, 0));
  EXPECT_TRUE(entry.load(1, 0, 0, 100, file.path));
  entry.endPass();
}

// The plot data of a fixture file as the loader would ask for it.
struct FixturePlot {
  // Follows the file's directory to its PLOT block and takes the range of plot 0 from there. The
  // checks are EXPECT because ASSERT cannot return from a constructor.
  explicit FixturePlot(const std::string& name) : path(wide(mef_fixtures::path(name))) {
    filedriver::FileStreamReader in;
    in.open(path, 1);
    magma::BlockFileEx directory;
    EXPECT_TRUE(directory.read(in));
    in.seek(directory.find("PLOT").offset, 1);
    EXPECT_TRUE(plots.read(in));
    EXPECT_TRUE(plots.dataRange(0, offset, length));
  }
  std::u16string path;
  magma::BlockPlotEx plots;
  uint32_t offset = 0, length = 0;
};

// Both files have a readable directory and plot table, so it is the plot's own header that makes
// the load fail. The entry's single slot must still take the good plot afterwards.
TEST_F(MefPoolTest, MalformedPlotHeadersFailTheLoad) {
  MefPoolEntry& entry = pool_->addEntry(1, 1, 4096);
  entry.beginPass();
  for (const char* name : {"bad_groups", "bad_coding"}) {
    SCOPED_TRACE(name);
    FixturePlot plot(name);
    EXPECT_FALSE(entry.load(1, 0, plot.offset, plot.length, plot.path));
    EXPECT_FALSE(entry.find(1, 0));
  }
  FixturePlot good("lines");
  ASSERT_TRUE(entry.load(1, 0, good.offset, good.length, good.path));
  // Reads at the cursor stop at the end of the plot's data.
  magma::PairCursor& at = entry.cursor();
  while (!at.bad) at.readU16();
  // The loop ends only when a read is refused, and the cursor must then stand exactly at the end,
  // not beyond it.
  EXPECT_EQ(at.cursor, at.end);
  entry.endPass();
}

}  // namespace
