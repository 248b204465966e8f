// The page pool: ring-order replacement, page tables, the memory report and
// what happens when memory runs out.
#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "foundation/exception.h"
#include "routing/FrameLoader.h"
#include "routing/MemPool2.h"
#include "support/error_text.h"
#include "support/test_support.h"
#include "platform/text_codec.h"

namespace {

constexpr uint32_t kPage = 4096;

// A loader of `size` bytes whose every byte is its page number's low byte,
// and whose pages start with their page number as a 32-bit word; it counts
// the blocks read.
class StampingLoader : public AFrameLoader {
 public:
  StampingLoader(int32_t size, int* reads) : size_(size), reads_(reads) {}
  bool readBlock(uint32_t position, void* destination, uint32_t length) override {
    ++*reads_;
    uint32_t page = position / kPage;
    std::memset(destination, static_cast<int>(page & 0xFF), length);
    std::memcpy(destination, &page, 4);
    return true;
  }
  int32_t size() override { return size_; }
  int32_t memoryUsage() const override { return 100; }

 private:
  int32_t size_;
  int* reads_;
};

struct Rig {
  int reads = 0;
  MemPool2 pool;
  int32_t file;
  Rig(uint32_t chunkSize, uint32_t chunkCount, int32_t fileSize)
      : pool(chunkSize, chunkCount), file(pool.registerFile(u"", 0, std::make_unique<StampingLoader>(fileSize, &reads))) {}
  uint32_t pageWord(uint32_t page) {
    uint32_t word = 0;
    EXPECT_TRUE(pool.read(file, page * kPage, &word, 4));
    return word;
  }
};

TEST(MemPoolTest, ReplacesPagesInRingOrderWithoutRecency) {
  Rig rig(16384, 1, 10 * kPage);
  for (uint32_t page : {0u, 1u, 2u, 3u, 4u}) EXPECT_EQ(rig.pageWord(page), page);
  EXPECT_EQ(rig.reads, 5);
  EXPECT_EQ(rig.pool.slotOf(rig.file, 0), MemPool2::kNoSlot);
  EXPECT_EQ(rig.pool.slotOf(rig.file, 4), 0);
  // Page 1 was read before page 2 and 3 and is not refreshed by a hit.
  rig.pageWord(1);
  EXPECT_EQ(rig.reads, 5);
  rig.pageWord(0);
  EXPECT_EQ(rig.reads, 6);
  EXPECT_EQ(rig.pool.slotOf(rig.file, 1), MemPool2::kNoSlot);
  EXPECT_EQ(rig.pool.slotOf(rig.file, 0), 1);
  EXPECT_EQ(rig.pool.loadCount(), 6u);
}

TEST(MemPoolTest, ReadAcrossAPageBoundaryTakesOneByteFromEach) {
  Rig rig(16384, 1, 10 * kPage);
  unsigned char bytes[2] = {0xAA, 0xAA};
  ASSERT_TRUE(rig.pool.read(rig.file, 4095, bytes, 2));
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[1], 1);  // the first byte of page 1 is its page number
  EXPECT_EQ(rig.reads, 2);
}

TEST(MemPoolTest, FileNumbersAndPageTableBounds) {
  int reads = 0;
  MemPool2 pool(16384, 1);
  for (int32_t expected = 0; expected < 3; ++expected) {
    EXPECT_EQ(pool.registerFile(u"/no/such/file", 999, std::make_unique<StampingLoader>(kPage + 10, &reads)),
              expected);
  }
  unsigned char byte = 0;
  EXPECT_FALSE(pool.read(3, 0, &byte, 1));
  EXPECT_FALSE(pool.read(-1, 0, &byte, 1));
  // The last, short page reads; a page past the file's size at its first
  // read does not, and the table is left as it was.
  EXPECT_TRUE(pool.read(0, kPage + 9, &byte, 1));
  EXPECT_FALSE(pool.read(0, 2 * kPage, &byte, 1));
  EXPECT_FALSE(pool.read(0, 100 * kPage, &byte, 1));
  EXPECT_EQ(reads, 1);
}

TEST(MemPoolTest, MemoryUsageCountsEveryChunkAndPageTableEntry) {
  Rig rig(16384, 2, 10 * kPage + 1);
  int32_t before = rig.pool.memoryUsage();
  rig.pageWord(0);
  int32_t after = rig.pool.memoryUsage();
  EXPECT_EQ(after - before, int32_t{2 * ((10 * kPage + 1) >> 12) + 2});
  rig.pageWord(1);
  EXPECT_EQ(rig.pool.memoryUsage(), after);
  rig.pool.clear();
  EXPECT_EQ(rig.pool.memoryUsage(), after);
  EXPECT_GE(before, 2 * 16384 + 8 * 8 + 4 + 16 + 100);
}

TEST(MemPoolTest, ClearKeepsRegistrationsAndRefillsFromSlotZero) {
  Rig rig(16384, 1, 10 * kPage);
  rig.pageWord(5);
  rig.pageWord(6);
  rig.pool.clear();
  EXPECT_EQ(rig.pool.slotOf(rig.file, 5), MemPool2::kNoSlot);
  EXPECT_EQ(rig.pageWord(6), 6u);
  EXPECT_EQ(rig.pool.slotOf(rig.file, 6), 0);
  EXPECT_EQ(rig.pool.loadCount(), 3u);
}

// A file of more than 65535 pages: page numbers past 16 bits stay apart.
TEST(MemPoolTest, PagesBeyondSixteenBitsKeepTheirOwnBytes) {
  Rig rig(16384, 1, 300 << 20);
  for (uint32_t page : {65535u, 65536u, 0u, 1u, 2u, 3u}) EXPECT_EQ(rig.pageWord(page), page);
  EXPECT_EQ(rig.reads, 6);
  EXPECT_EQ(rig.pageWord(65535), 65535u);
  EXPECT_EQ(rig.pageWord(65536), 65536u);
  EXPECT_EQ(rig.reads, 8);
  // Page 0 was evicted by page 65535's return, page 1 by 65536's.
  EXPECT_EQ(rig.pool.slotOf(rig.file, 0), MemPool2::kNoSlot);
  EXPECT_EQ(rig.pool.slotOf(rig.file, 1), MemPool2::kNoSlot);
  EXPECT_EQ(rig.pageWord(2), 2u);
  EXPECT_EQ(rig.reads, 8);
}

// Allocation failures, played out through the pool's hook.
PoolAllocation failing;
int chunksLeft = 0;
void failOn(PoolAllocation what) {
  if (what == PoolAllocation::kChunk && chunksLeft-- > 0) return;
  if (what == failing) throw std::bad_alloc();
}

struct HookGuard {
  explicit HookGuard(PoolAllocation what, int chunks = 0) {
    failing = what;
    chunksLeft = chunks;
    setPoolAllocationHook(failOn);
  }
  ~HookGuard() { setPoolAllocationHook(nullptr); }
};

TEST(MemPoolTest, ConstructionFailures) {
  {
    HookGuard guard(PoolAllocation::kSlots);
    std::string text = testsupport::errorOf<nolt::exception>([] { MemPool2 pool(16384, 4); });
    EXPECT_EQ(text, "brastovel exception: nolt::bad_alloc2 (problem on ambrel)");
  }
  {
    HookGuard guard(PoolAllocation::kChunkTable);
    EXPECT_THROW(MemPool2(16384, 4), std::bad_alloc);
  }
}

TEST(MemPoolTest, OnePageChunksAndChunksThatCannotBeAllocated) {
  // Chunks of exactly one page: every slot is a chunk of its own.
  Rig whole(kPage, 4, 10 * kPage);
  for (uint32_t page = 0; page < 10; ++page) EXPECT_EQ(whole.pageWord(page), page);
  EXPECT_EQ(whole.pageWord(9), 9u);
  EXPECT_EQ(whole.reads, 10);

  // Two chunks can be had, then none: the ring shrinks to two slots and
  // every read still completes.
  HookGuard guard(PoolAllocation::kChunk, 2);
  Rig shrunk(kPage, 4, 10 * kPage);
  for (uint32_t page = 0; page < 5; ++page) EXPECT_EQ(shrunk.pageWord(page), page);
  EXPECT_EQ(shrunk.pool.slotOf(shrunk.file, 2), MemPool2::kNoSlot);
  EXPECT_EQ(shrunk.pool.slotOf(shrunk.file, 3), 1);
  EXPECT_EQ(shrunk.pool.slotOf(shrunk.file, 4), 0);

  // Not even the first chunk: the read answers false.
  chunksLeft = 0;
  Rig starved(kPage, 4, 10 * kPage);
  uint32_t word = 0;
  EXPECT_FALSE(starved.pool.read(starved.file, 0, &word, 4));
}

TEST(FrameLoaderTest, ReadsRelativeToItsBase) {
  testsupport::TempDir dir;
  std::string bytes;
  for (int i = 0; i < 100; ++i) bytes.push_back(static_cast<char>(i));
  testsupport::writeFile(dir.file("f"), bytes);
  std::u16string path = platform::utf8ToUtf16(dir.file("f"));

  FrameLoader loader(path, 10);
  EXPECT_EQ(loader.size(), 90);
  unsigned char block[8] = {};
  ASSERT_TRUE(loader.readBlock(5, block, 4));
  EXPECT_EQ(block[0], 15);
  EXPECT_EQ(block[3], 18);
  EXPECT_TRUE(loader.readBlock(86, block, 8));   // stops exactly at the end
  EXPECT_EQ(block[3], 99);
  EXPECT_FALSE(loader.readBlock(95, block, 8));  // starts past the end

  EXPECT_EQ(FrameLoader(path, 100).size(), 0);
  EXPECT_EQ(FrameLoader(path, 150).size(), 0);
  EXPECT_THROW(FrameLoader(platform::utf8ToUtf16(dir.file("missing")), 0), nolt::exception);
}

}  // namespace
