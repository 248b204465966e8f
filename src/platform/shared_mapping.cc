#include "platform/shared_mapping.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <type_traits>

#include "platform/file_io.h"

namespace platform {
namespace {

// What the SIGBUS handler reads: lock-free, so that it never waits on an
// opening. A free slot has begin 0.
struct Region {
  std::atomic<uintptr_t> begin{0};
  std::atomic<uintptr_t> end{0};
  std::atomic<bool> damaged{false};
};
Region g_regions[kSharedMappingSlots];
const uintptr_t g_pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));

// Which file a mapping shows, as it was when mapped.
struct FileKey {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t modifiedSeconds = 0;
  int64_t modifiedNanoseconds = 0;
  bool operator==(const FileKey&) const = default;
};

// The holders of each slot, under the lock. Constant-initialised, with
// nothing to destroy: holders that static objects release at exit still
// find them. Its pages are zero until written, so a process pays only for
// the pages of the slots it uses, not for clearing them all in its first
// opening (a route search's).
struct Holders {
  std::mutex mutex;
  FileKey files[kSharedMappingSlots];
  int counts[kSharedMappingSlots] = {};
};
static_assert(std::is_trivially_destructible_v<Holders>);
constinit Holders g_holders;
Holders& holders() { return g_holders; }

FileKey keyOf(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), st.st_size, st.st_mtim.tv_sec,
          st.st_mtim.tv_nsec};
}

// The slot that maps the file and may be shared, -1 when none. Under the
// lock.
int sharedSlot(const Holders& all, const FileKey& file) {
  for (int i = 0; i < kSharedMappingSlots; ++i) {
    if (all.counts[i] != 0 && all.files[i] == file && !g_regions[i].damaged.load(std::memory_order_relaxed)) {
      return i;
    }
  }
  return -1;
}

}  // namespace

bool SharedMapping::open(const std::string& path) {
  release();
  if (!systemFileCallsInForce()) return false;
  // A file the process maps already is shared on the word of its name's
  // status alone, one system call where opening and mapping take five: a
  // routing provider opened beside another opens its graphs this way, in
  // its first search.
  struct stat named;
  if (::stat(path.c_str(), &named) == 0 && S_ISREG(named.st_mode) && named.st_size > 0) {
    Holders& all = holders();
    std::lock_guard<std::mutex> lock(all.mutex);
    const int shared = sharedSlot(all, keyOf(named));
    if (shared >= 0) {
      hold(shared, static_cast<uint64_t>(named.st_size));
      return true;
    }
  }
  OpenOptions options;
  options.read = true;
  const int descriptor = openFile(path, options);
  if (descriptor < 0) return false;
  struct stat st;
  if (fstat(descriptor, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
    closeFile(descriptor);
    return false;
  }
  const FileKey file = keyOf(st);
  catchBusErrors();

  Holders& all = holders();
  std::lock_guard<std::mutex> lock(all.mutex);
  // The file may have been mapped, or replaced, since its name was looked at.
  int free = sharedSlot(all, file);
  for (int i = 0; i < kSharedMappingSlots && free < 0; ++i) {
    if (all.counts[i] == 0) free = i;
  }
  if (free >= 0 && all.counts[free] == 0) {
    const void* address = mapFileForReading(descriptor, static_cast<size_t>(st.st_size));
    if (address == nullptr) {
      free = -1;
    } else {
      Region& region = g_regions[free];
      region.damaged.store(false, std::memory_order_relaxed);
      region.end.store(reinterpret_cast<uintptr_t>(address) + static_cast<uintptr_t>(st.st_size),
                       std::memory_order_relaxed);
      region.begin.store(reinterpret_cast<uintptr_t>(address), std::memory_order_release);
      all.files[free] = file;
    }
  }
  // The mapping keeps the file; the descriptor is not needed.
  closeFile(descriptor);
  if (free < 0) return false;
  hold(free, static_cast<uint64_t>(st.st_size));
  return true;
}

void SharedMapping::hold(int slot, uint64_t size) {
  ++holders().counts[slot];
  slot_ = slot;
  bytes_ = reinterpret_cast<const unsigned char*>(g_regions[slot].begin.load(std::memory_order_relaxed));
  size_ = size;
  damaged_ = &g_regions[slot].damaged;
}

void SharedMapping::release() {
  if (slot_ < 0) return;
  Holders& all = holders();
  std::lock_guard<std::mutex> lock(all.mutex);
  if (--all.counts[slot_] == 0) {
    Region& region = g_regions[slot_];
    region.begin.store(0, std::memory_order_release);
    region.end.store(0, std::memory_order_relaxed);
    unmapFile(bytes_, static_cast<size_t>(size_));
  }
  slot_ = -1;
  bytes_ = nullptr;
  size_ = 0;
  damaged_ = nullptr;
}

bool zeroFillSharedMappingFault(const void* address) {
  const auto at = reinterpret_cast<uintptr_t>(address);
  for (Region& region : g_regions) {
    const uintptr_t begin = region.begin.load(std::memory_order_acquire);
    if (begin == 0 || at < begin || at >= region.end.load(std::memory_order_relaxed)) continue;
    const uintptr_t page = at & ~(g_pageSize - 1);
    void* zeros = ::mmap(reinterpret_cast<void*>(page), g_pageSize, PROT_READ,
                         MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (zeros == MAP_FAILED) return false;
    region.damaged.store(true, std::memory_order_relaxed);
    return true;
  }
  return false;
}

}  // namespace platform
