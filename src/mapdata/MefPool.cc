/*
 * Feeds plot data to decoding passes, keeping bytes in per-category slots or in one buffer that
 * all entries share. An entry's find looks at its current plot and then its slots; on a miss, load
 * picks the destination, has the pool read the file into it and parses the header. Bytes in the
 * shared buffer last only until the next load into it by any entry, which a read counter detects.
 * beginPass comes first, since it allocates and ages the slots and holds the file open between
 * reads.
 */
#include "mapdata/MefPool.h"

#include "foundation/exception.h"
#include "foundation/filedriver/file_driver.h"
#include "foundation/site_log.h"

namespace {

constexpr uint32_t kSharedStep = 4096;

}  // namespace

// A count or size not above 0 zeroes both, so the product in beginPass is never negative.
MefPoolEntry::MefPoolEntry(MefPool& pool, int32_t slotCount, int32_t slotSize)
    : pool_(pool),
      slotCount_(slotCount > 0 && slotSize > 0 ? slotCount : 0),
      slotSize_(slotCount > 0 && slotSize > 0 ? slotSize : 0) {}

MefPoolEntry::~MefPoolEntry() = default;

void MefPoolEntry::beginPass() {
  pool_.setKeepOpen(true);
  if (slots_.empty() && slotCount_ > 0) {
    size_t size = static_cast<size_t>(slotCount_) * static_cast<size_t>(slotSize_);
    slotMemory_.reset(new uint8_t[size]);
    slots_.resize(static_cast<size_t>(slotCount_));
    for (size_t i = 0; i < slots_.size(); ++i) slots_[i].bytes = slotMemory_.get() + i * slotSize_;
  }
  // A slot filled in pass 1 is used-before in pass 2 and free in pass 3 unless found again in pass
  // 2. A free slot keeps its bytes, so find can still take it back into use until load overwrites
  // it.
  for (Slot& slot : slots_) {
    if (slot.state == kInUse) {
      slot.state = kUsedBefore;
    } else if (slot.state == kUsedBefore) {
      slot.state = kFree;
    }
  }
}

void MefPoolEntry::endPass() {
  pool_.setKeepOpen(false);
  forgetCurrent();
}

bool MefPoolEntry::currentStillHeld() const {
  if (currentSlot_ >= 0) {
    const Slot& slot = slots_[currentSlot_];
    return slot.sheet == sheet_ && slot.plot == plot_;
  }
  return sharedStamp_ == pool_.sharedReads();
}

bool MefPoolEntry::find(int32_t sheet, int32_t plot) {
  if (sheet_ >= 0 && sheet == sheet_ && plot == plot_ && currentStillHeld()) {
    // Decoding the same plot again only rewinds; its header is already parsed.
    cursor_.cursor = entityStart_;
    cursor_.bad = false;
    return true;
  }
  for (size_t i = 0; i < slots_.size(); ++i) {
    Slot& slot = slots_[i];
    if (slot.sheet != sheet || slot.plot != plot) continue;
    if (!makeCurrent(slot.bytes, slot.length)) return false;
    slot.state = kInUse;
    sheet_ = sheet;
    plot_ = plot;
    currentSlot_ = static_cast<int32_t>(i);
    return true;
  }
  return false;
}

bool MefPoolEntry::load(int32_t sheet, int32_t plot, uint32_t offset, uint32_t length,
                        const std::u16string& path) {
  Slot* target = nullptr;
  if (!slots_.empty() && static_cast<uint32_t>(slotSize_) >= length) {
    for (Slot& slot : slots_) {
      if (slot.state == kFree) {
        target = &slot;
        break;
      }
    }
  }
  uint8_t* bytes;
  if (target != nullptr) {
    target->sheet = sheet;
    target->plot = plot;
    target->state = kInUse;
    target->length = length;
    bytes = target->bytes;
    currentSlot_ = static_cast<int32_t>(target - slots_.data());
  } else {
    bytes = pool_.sharedBuffer(length);
    // The new stamp invalidates whatever another entry still holds in this buffer, even when the
    // pointer is unchanged.
    sharedStamp_ = pool_.noteSharedRead();
    currentSlot_ = -1;
  }
  sheet_ = sheet;
  plot_ = plot;
  if (!pool_.openFile(bytes, offset, length, path) || !makeCurrent(bytes, length)) {
    // The bytes may be partly overwritten, so the slot loses its ids, else find could offer them;
    // it keeps its piece of slotMemory_.
    if (target != nullptr) *target = Slot{-1, 0, kFree, target->bytes, 0};
    forgetCurrent();
    return false;
  }
  return true;
}

bool MefPoolEntry::makeCurrent(const uint8_t* data, uint32_t length) {
  uint32_t first = plotInfo_.parseRecord(data, length);
  if (first == 0) return false;
  entityStart_ = data + first;
  cursor_.cursor = entityStart_;
  cursor_.end = data + length;
  cursor_.x = cursor_.y = 0x7FFFFFFF;
  cursor_.bad = false;
  return true;
}

void MefPoolEntry::forgetCurrent() {
  sheet_ = -1;
  plot_ = 0;
  currentSlot_ = -1;
  entityStart_ = nullptr;
  cursor_ = magma::PairCursor{};
}

MefPool::MefPool() : MefPool(std::make_unique<filedriver::FileDriver>()) {}

// The default entry only stores the reference, so it can be built before driver_ is.
MefPool::MefPool(std::unique_ptr<filedriver::FileDriver> driver)
    : defaultEntry_(std::make_unique<MefPoolEntry>(*this, 0, 0)), driver_(std::move(driver)) {}

MefPool::~MefPool() = default;

MefPoolEntry& MefPool::addEntry(uint16_t category, int32_t slotCount, int32_t slotSize) {
  auto& entry = entries_[category];
  entry = std::make_unique<MefPoolEntry>(*this, slotCount, slotSize);
  return *entry;
}

MefPoolEntry& MefPool::entryFor(uint16_t category) {
  auto found = entries_.find(category);
  return found != entries_.end() ? *found->second : *defaultEntry_;
}

uint8_t* MefPool::sharedBuffer(uint32_t length) {
  if (sharedSize_ < length) {
    // A length of 5000 gives 8192, and 4096 stays 4096.
    uint64_t rounded = (uint64_t{length} + kSharedStep - 1) / kSharedStep * kSharedStep;
    shared_.reset(new uint8_t[rounded]);
    sharedSize_ = static_cast<uint32_t>(rounded);
  }
  return shared_.get();
}

void MefPool::setKeepOpen(bool keepOpen) {
  keepOpen_ = keepOpen;
  if (!keepOpen) {
    driver_->close();
    openPath_.clear();
  }
}

bool MefPool::openFile(uint8_t* target, uint32_t offset, uint32_t length, const std::u16string& path) {
  if (!driver_->isOpen() || openPath_ != path) {
    driver_->close();
    // Cleared before the attempt, so that a failed open leaves no path for a later call to match.
    openPath_.clear();
    try {
      driver_->open(path, 1);
    } catch (const nolt::exception& e) {
      NOLT_LOG_CAUGHT("nolt::exception& e", e.what());
      return false;
    }
    openPath_ = path;
  }
  bool complete = driver_->seek(static_cast<int32_t>(offset), 1) == offset &&
                  driver_->read(target, length) == length;
  if (!keepOpen_) setKeepOpen(false);
  return complete;
}
