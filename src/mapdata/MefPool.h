// The store of plot data for decoding passes: one sheet file open at a time,
// one shared read buffer, and per category an entry whose fixed-size cache
// slots keep recently used plots across passes.
//
// A pass over one category:
//   entry.beginPass();
//   for each plot: if (!entry.find(sheet, plot) && !entry.load(...)) skip it;
//                  decode at entry.cursor() within the plot's data;
//   entry.endPass();
// Single-threaded (GUI thread), one pass at a time.
#ifndef AMBREL_MAPDATA_MEFPOOL_H_
#define AMBREL_MAPDATA_MEFPOOL_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mapdata/PlotInfoEx.h"
#include "mapdata/PointCodings.h"

namespace filedriver {
class FileDriver;
}

class MefPool;

class MefPoolEntry {
 public:
  // Slot count and size come from the category's "cache" setting; either
  // one not above 0 gives no slots.
  MefPoolEntry(MefPool& pool, int32_t slotCount, int32_t slotSize);
  ~MefPoolEntry();
  MefPoolEntry(const MefPoolEntry&) = delete;
  MefPoolEntry& operator=(const MefPoolEntry&) = delete;

  // Starts a pass: the pool keeps its file open, the slots are allocated on
  // first use, and every slot ages by one pass (in use -> used in the
  // previous pass -> free).
  void beginPass();
  // Ends a pass: the pool's file is closed and the current plot forgotten.
  void endPass();

  // Makes a cached plot current with the cursor on its first entity: the
  // current plot itself (while its bytes are still held), else the first
  // slot holding it, in any state, which is then in use. False when the
  // plot is not cached.
  bool find(int32_t sheet, int32_t plot);
  // Reads `length` bytes at `offset` of the file at `path` into the first
  // free slot (when the slot size is at least `length`) or else into the
  // pool's shared buffer, parses the plot-info header and makes the plot
  // current. False when the file cannot be opened or read whole, or the
  // header does not parse; the slot is then free again and nothing is
  // current.
  bool load(int32_t sheet, int32_t plot, uint32_t offset, uint32_t length, const std::u16string& path);

  // The current plot's header and the decoding state at its entities; the
  // cursor's end is the end of the plot's data.
  const magma::PlotInfoEx& plotInfo() const { return plotInfo_; }
  magma::PairCursor& cursor() { return cursor_; }
  int32_t currentSheet() const { return sheet_; }
  int32_t currentPlot() const { return plot_; }

  int32_t slotCount() const { return slotCount_; }
  int32_t slotSize() const { return slotSize_; }

  enum SlotState : int32_t { kInUse = 0, kUsedBefore = 1, kFree = 2 };
  struct Slot {
    int32_t sheet = -1;
    int32_t plot = 0;
    SlotState state = kFree;
    uint8_t* bytes = nullptr;
    // The bytes of plot data the slot holds.
    uint32_t length = 0;
  };
  // Empty until the first pass.
  const std::vector<Slot>& slots() const { return slots_; }

 private:
  // Parses the header of `length` bytes at `data` and makes them current.
  bool makeCurrent(const uint8_t* data, uint32_t length);
  void forgetCurrent();
  bool currentStillHeld() const;

  MefPool& pool_;
  int32_t slotCount_;
  int32_t slotSize_;
  std::unique_ptr<uint8_t[]> slotMemory_;
  std::vector<Slot> slots_;

  int32_t sheet_ = -1;
  int32_t plot_ = 0;
  // The current plot's bytes: a slot (index) or the shared buffer (-1, valid
  // while the pool's shared reads still stand at sharedStamp_).
  int32_t currentSlot_ = -1;
  uint64_t sharedStamp_ = 0;
  const uint8_t* entityStart_ = nullptr;
  magma::PlotInfoEx plotInfo_;
  magma::PairCursor cursor_;
};

class MefPool {
 public:
  // Reads plot data through a plain file driver.
  MefPool();
  // Reads plot data through `driver` (tests pass one that counts).
  explicit MefPool(std::unique_ptr<filedriver::FileDriver> driver);
  ~MefPool();
  MefPool(const MefPool&) = delete;
  MefPool& operator=(const MefPool&) = delete;

  // Creates (or replaces) the entry of a category.
  MefPoolEntry& addEntry(uint16_t category, int32_t slotCount, int32_t slotSize);
  // The category's entry, or the default entry, which has no slots.
  MefPoolEntry& entryFor(uint16_t category);

  // The shared buffer, first replaced by a fresh one of `length` rounded up
  // to whole 4096 bytes when it is smaller; its content is not kept.
  uint8_t* sharedBuffer(uint32_t length);
  // Counts the reads into the shared buffer; an entry's bytes there are
  // valid while the count is the one it read at.
  uint64_t sharedReads() const { return sharedReads_; }

  // Clearing the flag closes the file.
  void setKeepOpen(bool keepOpen);
  bool keepOpen() const { return keepOpen_; }

  // Reads `length` bytes at `offset` of the file at `path` into `target`,
  // reusing the open file when the path is the same. False when the file
  // cannot be opened (logged at the catch site) or fewer bytes are read.
  // Without keep-open the file is closed again afterwards.
  bool openFile(uint8_t* target, uint32_t offset, uint32_t length, const std::u16string& path);

 private:
  friend class MefPoolEntry;
  // Notes a read into the shared buffer and answers its stamp.
  uint64_t noteSharedRead() { return ++sharedReads_; }

  std::map<uint16_t, std::unique_ptr<MefPoolEntry>> entries_;
  std::unique_ptr<MefPoolEntry> defaultEntry_;
  std::unique_ptr<filedriver::FileDriver> driver_;
  std::unique_ptr<uint8_t[]> shared_;
  uint32_t sharedSize_ = 0;
  uint64_t sharedReads_ = 0;
  bool keepOpen_ = false;
  std::u16string openPath_;
};

#endif  // AMBREL_MAPDATA_MEFPOOL_H_
