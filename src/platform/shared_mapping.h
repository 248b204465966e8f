// Read-only mappings of whole files, shared by every reader in the process
// and safe against files cut short under them.
//
// Readers that read records in place, step after step (the route searches'
// graph records), open a SharedMapping over the file. An opening of a file
// the process has mapped already (same device, inode, size and modification
// time, as the status of its name shows) shares that mapping, with the pages
// it has faulted in, without opening the file again; the mapping is
// unmapped when its last holder releases it.
//
// A mapping shows the file as it is now. When another process cuts the file
// short, a read of a page the file no longer holds raises SIGBUS; the
// process's handler (catchBusErrors) maps a page of zeros over that page, so
// the read returns zeros, and marks the mapping damaged. A reader checks
// damaged() after reading and treats what it read then as unreadable. A
// damaged mapping is never shared with a later opening. SIGBUS anywhere else
// keeps its previous handling.
//
// Nothing is mapped while setFileCalls has replaced the system's calls:
// replaced calls must see every read, so the reader then reads through them.
// Openings and releases are thread-safe; one SharedMapping object is used by
// one thread at a time.
#ifndef AMBREL_PLATFORM_SHARED_MAPPING_H_
#define AMBREL_PLATFORM_SHARED_MAPPING_H_

#include <atomic>
#include <cstdint>
#include <string>

namespace platform {

// Distinct files the process can hold mapped at once; openings beyond fail.
// Room for two routing providers of 128 maps with two graph files each,
// and more: a slot costs a few words, and only a SIGBUS scans them.
constexpr int kSharedMappingSlots = 1024;

class SharedMapping {
 public:
  SharedMapping() = default;
  ~SharedMapping() { release(); }
  SharedMapping(const SharedMapping&) = delete;
  SharedMapping& operator=(const SharedMapping&) = delete;

  // Maps the file at `path` (UTF-8), or shares the process's mapping of it,
  // releasing what this object held before. False, nothing held, while the
  // file calls are replaced, or when a file not mapped already cannot be
  // opened, is empty or not a regular file, cannot be mapped, or every slot
  // is taken.
  bool open(const std::string& path);
  // Gives up this holder's share; the last one unmaps the file.
  void release();

  bool isOpen() const { return slot_ >= 0; }
  // The file's bytes as mapped (null when not open) and their count: the
  // file's size at the mapping.
  const unsigned char* bytes() const { return bytes_; }
  uint64_t size() const { return size_; }
  // True once a read found a page the file had lost (it then read zeros);
  // reads made before this call are seen by it. Inline: readers ask after
  // every record.
  bool damaged() const {
    // The reads before this call are not moved past it: their fault,
    // handled in this thread, is seen here.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    return damaged_ != nullptr && damaged_->load(std::memory_order_relaxed);
  }

 private:
  // Takes a share of the slot's mapping of `size` bytes; under the holders' lock.
  void hold(int slot, uint64_t size);

  int slot_ = -1;
  const std::atomic<bool>* damaged_ = nullptr;  // the slot's mark, null when not open
  const unsigned char* bytes_ = nullptr;
  uint64_t size_ = 0;
};

// For the SIGBUS handler: when `address` lies in a shared mapping, maps a
// page of zeros over its page, marks the mapping damaged and answers true.
// Async-signal-safe.
bool zeroFillSharedMappingFault(const void* address);

}  // namespace platform

#endif  // AMBREL_PLATFORM_SHARED_MAPPING_H_
