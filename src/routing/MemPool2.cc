/*
 * Serves small reads from registered files out of a shared ring of cached 4096-byte pages. A read
 * goes to accessPage, which looks the page up in the file's page table; on a miss it takes the
 * slot under cursor_, unhooks the page that slot held and fills it through the file's loader. Page
 * tables and slots refer to each other and must change together: a table entry names a slot, and
 * that slot names its file and page. Chunk memory appears on demand through ensureChunk, and clear
 * drops it all while file numbers stay valid.
 */
#include "routing/MemPool2.h"

#include <cstring>
#include <new>

#include "foundation/site_log.h"
#include "routing/FrameLoader.h"

namespace {

// One hook for all pools, as it belongs to the file and not to a pool object.
PoolAllocationHook allocationHook = nullptr;

void beforeAllocation(PoolAllocation what) {
  if (allocationHook != nullptr) allocationHook(what);
}

constexpr char kMachineName[] = "ambrel";

}  // namespace

void setPoolAllocationHook(PoolAllocationHook hook) { allocationHook = hook; }

// Shift and mask replace division and remainder by the chunk size, which is why it must be a power
// of two: 16384 gives shift 14 and mask 0x3FFF. The shift is tested in 64 bits so that the loop
// also ends for sizes above 2^31.
MemPool2::MemPool2(uint32_t chunkSize, uint32_t chunkCount)
    : chunkCount_(chunkCount), chunkSize_(chunkSize), chunkShift_(0), chunkMask_(chunkSize - 1) {
  while ((uint64_t{1} << chunkShift_) < chunkSize_) ++chunkShift_;
  beforeAllocation(PoolAllocation::kChunkTable);
  chunks_ = std::make_unique<std::unique_ptr<unsigned char[]>[]>(chunkCount_);
  // At most 65535 slots: slot numbers are 16 bits with kNoSlot reserved.
  uint64_t slots = uint64_t{chunkSize_} * chunkCount_ / kPageSize;
  // Eight chunks of 16384 bytes give 32 slots. At the cap of 65535 the highest slot number is
  // 65534, so no slot can be mistaken for kNoSlot.
  slotCount_ = static_cast<uint32_t>(slots < kNoSlot ? slots : kNoSlot);
  try {
    beforeAllocation(PoolAllocation::kSlots);
    slots_ = std::make_unique<Slot[]>(slotCount_);
  } catch (const std::bad_alloc&) {
    chunks_.reset();
    nolt::logThrowSite(__FILE__, __LINE__);
    throw nolt::exception("nolt::bad_alloc2 (problem on %hs)", kMachineName);
  }
}

MemPool2::~MemPool2() = default;

int32_t MemPool2::registerFile(const std::u16string& path, int32_t baseOffset,
                               std::unique_ptr<AFrameLoader> loader) {
  if (!loader) loader = std::make_unique<FrameLoader>(path, baseOffset);
  loaders_.push_back(std::move(loader));
  // Added in step with loaders_, so one file number indexes both. The empty table means that the
  // file's size has not been asked for yet.
  pageTables_.emplace_back();
  return static_cast<int32_t>(loaders_.size() - 1);
}

bool MemPool2::read(int32_t fileNumber, uint32_t offset, void* destination, uint32_t length) {
  if (length == 0) return true;
  auto* out = static_cast<unsigned char*>(destination);
  // Summed in 64 bits: offset 0xFFFFFFFF with length 2 must give 0x100000000 and not wrap to page
  // 0.
  uint64_t last = uint64_t{offset} + length - 1;
  if ((offset >> 12) == (last >> 12)) return accessPage(fileNumber, offset, out, length);
  // With at most 4096 bytes a read touches two pages at the most. Offset 4090 and length 10 take 6
  // bytes from page 0 and 4 from page 1. If the second part fails, the first has already been
  // written to the destination.
  uint32_t first = kPageSize - (offset & (kPageSize - 1));
  if (!accessPage(fileNumber, offset, out, first)) return false;
  if (last > UINT32_MAX) return false;
  return accessPage(fileNumber, offset + first, out + first, length - first);
}

bool MemPool2::accessPage(int32_t fileNumber, uint32_t offset, unsigned char* destination, uint32_t length) {
  if (fileNumber < 0 || static_cast<size_t>(fileNumber) >= loaders_.size()) return false;
  std::vector<uint16_t>& table = pageTables_[fileNumber];
  // Sized once, at the file's first access: 10000 bytes give 2 + 1 = 3 entries, pages 0 to 2.
  if (table.empty()) table.assign((static_cast<uint32_t>(loaders_[fileNumber]->size()) >> 12) + 1, kNoSlot);
  uint32_t page = offset >> 12;
  // A page the file did not have at its first read (a header counting more
  // records than the file holds) is refused.
  if (page >= table.size()) return false;
  uint16_t slot = table[page];
  if (slot == kNoSlot) {
    slot = static_cast<uint16_t>(cursor_);
    // With chunks of one page the cursor's look-ahead below never covers
    // the slot itself, so the slot's own chunk is made sure of first.
    if (!ensureChunk((slot * kPageSize) >> chunkShift_)) {
      cursor_ = 0;
      return false;
    }
    Slot& s = slots_[slot];
    // The evicted page has to lose its table entry, or a later hit on it would return the bytes of
    // the page loaded now.
    if (s.file >= 0) pageTables_[s.file][s.page] = kNoSlot;
    s.file = fileNumber;
    s.page = page;
    table[page] = slot;
    // The look-ahead makes the next slot's chunk before it is needed. With two slots per chunk,
    // filling slot 1 moves the cursor to slot 2 and asks for chunk 1; if that fails, the ring goes
    // on at slot 0.
    if (++cursor_ == slotCount_) cursor_ = 0;
    // The ring keeps to the chunks that exist.
    if (!ensureChunk((cursor_ * kPageSize) >> chunkShift_)) cursor_ = 0;
    // A short last page leaves the rest of the slot as it was.
    loaders_[fileNumber]->readBlock(offset & ~(kPageSize - 1), slotMemory(slot), kPageSize);
    ++loadCount_;
  }
  std::memcpy(destination, slotMemory(slot) + (offset & (kPageSize - 1)), length);
  return true;
}

// Both ways of failing, the hook's exception and a null from the non-throwing new, end as false.
// Nothing is recorded about a failure, so the next call tries again.
bool MemPool2::ensureChunk(uint32_t index) {
  if (chunks_[index]) return true;
  try {
    beforeAllocation(PoolAllocation::kChunk);
  } catch (const std::bad_alloc&) {
    return false;
  }
  chunks_[index].reset(new (std::nothrow) unsigned char[chunkSize_]);
  return chunks_[index] != nullptr;
}

// Needs the slot's chunk to exist. With 16384-byte chunks, slot 5 starts at 20480, which is chunk
// 1, byte 4096.
unsigned char* MemPool2::slotMemory(uint32_t slot) const {
  uint64_t start = uint64_t{slot} * kPageSize;
  return chunks_[start >> chunkShift_].get() + (start & chunkMask_);
}

int32_t MemPool2::memoryUsage() const {
  int64_t total = sizeof(*this);
  for (size_t i = 0; i < loaders_.size(); ++i) {
    total += 4 + 16 + loaders_[i]->memoryUsage() + 2 * int64_t(pageTables_[i].size());
  }
  total += int64_t{chunkSize_} * chunkCount_ + 8 * int64_t{slotCount_};
  return static_cast<int32_t>(total);
}

void MemPool2::clear() {
  // Tables are refilled and not emptied: an empty table would make accessPage ask the loader for
  // the size again.
  for (auto& table : pageTables_) std::fill(table.begin(), table.end(), kNoSlot);
  for (uint32_t i = 0; i < slotCount_; ++i) slots_[i] = Slot{};
  for (uint32_t i = 0; i < chunkCount_; ++i) chunks_[i].reset();
  cursor_ = 0;
}

// Only looks and never loads; a file not read yet has an empty table, so each of its pages answers
// kNoSlot.
uint16_t MemPool2::slotOf(int32_t fileNumber, uint32_t page) const {
  if (fileNumber < 0 || static_cast<size_t>(fileNumber) >= pageTables_.size()) return kNoSlot;
  const std::vector<uint16_t>& table = pageTables_[fileNumber];
  return page < table.size() ? table[page] : kNoSlot;
}
