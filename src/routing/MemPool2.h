// The page pool shared by every routing file that is read on demand.
//
// Pages are exactly 4096 bytes. They are cached in chunk-count chunks of
// chunk-size bytes (a power of two, at least 4096), cut into slots of one
// page each. Slots are filled strictly in ring order, first in first out:
// a hit costs no bookkeeping, a miss takes the slot under the cursor,
// evicting the page it held. Chunks are allocated as the ring first enters
// them; a chunk that cannot be allocated shrinks the ring to the chunks that
// exist.
//
// Memory is bounded by the chunks plus two bytes per page of every
// registered file. GUI thread only; a read copies out of its slot before any
// other page access can reuse it.
#ifndef AMBREL_ROUTING_MEMPOOL2_H_
#define AMBREL_ROUTING_MEMPOOL2_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "routing/FrameLoader.h"

class AMemPool {
 public:
  virtual ~AMemPool() = default;
  // Registers a file and answers its file number (0, 1, 2, ... in order).
  // Without a loader a FrameLoader is opened over `path` from `baseOffset`
  // (which may throw "can't open file"); with one, the pool takes it and
  // ignores path and offset.
  virtual int32_t registerFile(const std::u16string& path, int32_t baseOffset,
                               std::unique_ptr<AFrameLoader> loader) = 0;
  // Copies `length` bytes (at most 4096) from the file at `offset` into
  // `destination`; false when the file number is not registered, the bytes
  // lie beyond the file as it was at its first read, or no slot can be had.
  virtual bool read(int32_t fileNumber, uint32_t offset, void* destination, uint32_t length) = 0;
  // Bytes held, for the provider's memory report.
  virtual int32_t memoryUsage() const = 0;
  // Drops every cached page and frees the chunks; registrations stay.
  virtual void clear() = 0;
};

// The pool's allocations, so that tests can play out memory exhaustion.
enum class PoolAllocation { kChunkTable, kSlots, kChunk };
// Called before each allocation of a pool; a hook that throws
// std::bad_alloc makes that allocation fail. None by default.
using PoolAllocationHook = void (*)(PoolAllocation what);
void setPoolAllocationHook(PoolAllocationHook hook);

class MemPool2 : public AMemPool {
 public:
  static constexpr uint32_t kPageSize = 4096;
  static constexpr uint16_t kNoSlot = 0xFFFF;

  // No chunk is allocated yet. A chunk table that cannot be allocated lets
  // the allocator's exception through; a slot list that cannot be built
  // throws nolt::exception "nolt::bad_alloc2 (problem on <machine>)".
  MemPool2(uint32_t chunkSize, uint32_t chunkCount);
  ~MemPool2() override;
  MemPool2(const MemPool2&) = delete;
  MemPool2& operator=(const MemPool2&) = delete;

  int32_t registerFile(const std::u16string& path, int32_t baseOffset,
                       std::unique_ptr<AFrameLoader> loader) override;
  bool read(int32_t fileNumber, uint32_t offset, void* destination, uint32_t length) override;
  // The pool object, 4 + 16 bytes and the loader's own usage per file, two
  // bytes per page-table entry, every chunk (allocated or not) and 8 bytes
  // per slot.
  int32_t memoryUsage() const override;
  void clear() override;

  // Pages read from files since construction (clear keeps counting).
  uint32_t loadCount() const { return loadCount_; }
  // The slot holding a page of a file, kNoSlot when it is not cached.
  uint16_t slotOf(int32_t fileNumber, uint32_t page) const;

 private:
  struct Slot {
    int32_t file = -1;  // -1: free
    uint32_t page = 0;
  };

  bool accessPage(int32_t fileNumber, uint32_t offset, unsigned char* destination, uint32_t length);
  // Makes sure chunk `index` exists; false when it cannot be allocated.
  bool ensureChunk(uint32_t index);
  unsigned char* slotMemory(uint32_t slot) const;

  uint32_t chunkCount_;
  uint32_t chunkSize_;
  uint32_t chunkShift_;
  uint32_t chunkMask_;
  std::unique_ptr<std::unique_ptr<unsigned char[]>[]> chunks_;
  std::vector<std::unique_ptr<AFrameLoader>> loaders_;
  std::vector<std::vector<uint16_t>> pageTables_;
  std::unique_ptr<Slot[]> slots_;
  uint32_t slotCount_ = 0;
  uint32_t cursor_ = 0;
  uint32_t loadCount_ = 0;
};

#endif  // AMBREL_ROUTING_MEMPOOL2_H_
