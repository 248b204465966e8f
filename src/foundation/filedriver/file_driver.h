// Binary file access: an unbuffered file over a system handle, and the base of
// the random-access, buffered-reader and buffered-writer files.
//
// Contract shared by the whole family:
//  - Positions and sizes are 32-bit (files up to 4 GiB - 1); values are
//    little-endian. 0xFFFFFFFF (kFailed) reports a failed seek, tell or size.
//  - open(path, mode) takes the modes 1 (read an existing file), 3 (read and
//    write an existing file), 6 (write a new file, truncating an existing
//    one), 7 (read and write a new file, truncating) and 14 (write a new
//    file: where anything has the name, it is left alone and the opening
//    fails). Any other mode throws
//    nolt::exception "unknown file opening mode"; a file that cannot be opened
//    throws "can't open file '<path>'". Nothing else throws: transfers answer
//    the bytes (or items) moved, 0 on failure.
//  - seek origins: 0 from the current position, 1 from the beginning, 2 from
//    the end (note: 0 is current, 1 is beginning).
//  - tell and size retry a failing system call: after each failure they
//    sleep 1000 ms (platform::sleepMilliseconds) and try again, and after the
//    tenth failure answer kFailed. This rides out removable media that are
//    briefly unavailable.
//  - A seek to an absolute position costs no system call: the position is
//    noted and the next read is a positional read from it, so the common
//    seek-then-read pair is one system call. A write first moves the
//    handle to the noted position; a seek from the end replaces it.
//  - A random-access file opened for reading only (mode 1) is read through a
//    read-only mapping of the file: a read within the mapping is a guarded
//    copy with no system call. The size is asked only when a read reaches
//    past the mapping or the copy finds the file may have been cut; the
//    mapping is then remade and the read answers as a positional read
//    would. While setFileCalls has replaced the system's calls, every read
//    goes through them instead.
//    Closing hands the descriptor and the mapping to the kept openings
//    (kept_openings.h), so that the next opening of the same path, while it
//    names the same file, costs one stat(2) and finds the pages mapped
//    still.
//  - Held writes (holdWrites): a random-access file open for writing may
//    collect its writes in memory, up to a capacity, instead of making
//    system calls for each. The driver then answers reads, seeks, tell and
//    size over the held bytes itself, as if they were in the file, and
//    writes them out (at their own position) when a write falls outside
//    them or would pass the capacity, when a read needs file bytes that they
//    overlap, on flush(), on close(), and before another driver of this
//    process opens the same file (whatever the path). Until then other
//    openers that are already open, other processes and a crash see the file
//    without them; a writer that depends on the order in which bytes reach
//    the file (a later rename or sync) calls flush() or close() first.
//    While holding, the driver must be the file's only writer: it keeps the
//    file's size itself. A failed write-out keeps the bytes held and is
//    reported: the write or read that needed it answers 0 and flush()
//    false; a write-out that fails at closing drops the bytes, logs an
//    error and makes close() answer false. The destructor closes the same
//    way, unheard, so a writer that must know calls close().
//  - Not thread-safe: one thread uses a driver at a time. An opening that
//    writes out another driver's held bytes does so in its own thread, so
//    the two drivers must not be in use at the same time.
#ifndef AMBREL_FOUNDATION_FILEDRIVER_FILE_DRIVER_H_
#define AMBREL_FOUNDATION_FILEDRIVER_FILE_DRIVER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_io.h"

namespace filedriver {

// The bits of an opening mode.
enum OpenMode : uint32_t {
  kModeRead = 1,
  kModeWrite = 2,
  kModeCreate = 4,
  kModeNew = 8,  // with kModeWrite | kModeCreate: never an existing file
};

// Seek origins.
enum SeekOrigin : int {
  kFromCurrent = 0,
  kFromBeginning = 1,
  kFromEnd = 2,
};

constexpr uint32_t kFailed = 0xFFFFFFFF;

class FileDriver {
 public:
  // Closed, with the random-access hint.
  FileDriver();
  // Closes an open file.
  virtual ~FileDriver();
  FileDriver(const FileDriver&) = delete;
  FileDriver& operator=(const FileDriver&) = delete;

  // Closes (through the virtual close), then opens `path` in `mode`, shared
  // with other openers, and calls onOpened(mode). "\" in the path counts as
  // "/" (see platform::toSystemPath). Throws nolt::exception as
  // described above.
  void open(const std::u16string& path, uint32_t mode);

  // Opens a new, empty temporary file for reading and writing that vanishes
  // when closed (see platform::openAnonymousTemporaryFile), then calls
  // onOpened(7). The driver must be closed. Throws nolt::exception
  // "can't make temporary file" on failure. The stream reader and writer
  // override this to do nothing.
  virtual void openTemporary();

  // Closes the handle if open. True unless buffered or held bytes could not
  // be written (or the system reports an error at closing); the file is
  // closed either way.
  virtual bool close();

  // From now until the file is closed (or this is called with 0), lets up to
  // `capacity` bytes of writes collect in memory: see "Held writes" above.
  // Held bytes are written out first when the capacity changes. False, and
  // nothing changed, when the file is not open for writing, is not a
  // random-access file, or its position or size cannot be had.
  bool holdWrites(uint32_t capacity);
  // Writes out the bytes this driver holds or buffers; true on success or
  // when there are none. On failure they stay held.
  virtual bool flush();
  // Writes out the bytes that the drivers of this process other than
  // `except` hold for the file open on `descriptor`, as an opening does
  // before it reads; false when one of them failed. For readers of whole
  // files that open the file without a driver.
  static bool writeOutHolders(int descriptor, const FileDriver* except = nullptr);

  // One transfer of `count` bytes at the file position; the bytes moved,
  // 0 on failure.
  virtual uint32_t read(void* buffer, uint32_t count);
  virtual uint32_t write(const void* buffer, uint32_t count);
  // One transfer of itemSize * count bytes; the base answers whole items
  // moved, the stream classes the bytes moved.
  virtual uint32_t readItems(void* buffer, uint32_t itemSize, uint32_t count);
  virtual uint32_t writeItems(const void* buffer, uint32_t itemSize, uint32_t count);

  // Moves the position; the new position, or kFailed (also for an unknown
  // origin or a position before the start).
  virtual uint32_t seek(int32_t offset, int origin);
  // The position and the file size, with retries; kFailed when they fail.
  virtual uint32_t tell();
  virtual uint32_t size();
  // Whether the file is at least `end` bytes long, for a reader that checks a
  // length read from the file before it allocates for it. A mapped file
  // answers from its mapping when that is long enough, with no system call;
  // a file cut short since then reads short, which the reader reports.
  bool reaches(uint64_t end);
  // Asks the processor to bring the mapped bytes [position, position +
  // count) into its cache ahead of a read of them, so that the waits for
  // several places overlap. Does nothing where the file is not mapped; never
  // touches a page itself, so a file cut short since costs nothing here.
  void prefetch(uint64_t position, uint32_t count) const;

  // For a reader of small records that reads them in place inside
  // platform::runGuarded, many in a row, instead of through read(): the
  // mapping that reads go through now, and its size in `size`; null when
  // reads do not go through a mapping now (the file not opened for reading
  // only, not mapped by a read yet, or the file calls replaced). A range may
  // be read in place when it lies within `size` and platform::mappedRangeSure
  // answers true for it; read() serves any other as it serves every read
  // (it follows the file's size where the file may have changed).
  const unsigned char* mappedBytes(uint64_t& size) const;
  // The common case of mappedBytes, one range: calls load(context, bytes)
  // with the `count` bytes (count > 0) at `at` read in place under
  // platform::runGuarded, when the mapping holds them whole and sure. False,
  // for the caller to read them through read(), when it does not or a page
  // faulted (load then did not run or was abandoned midway). `load` must
  // allocate nothing and throw nothing.
  bool loadInPlace(uint64_t at, uint64_t count, void (*load)(void* context, const unsigned char* bytes),
                   void* context) const;
  // The plain copy of mappedBytes: copies the `count` bytes at `at` to `to`
  // from the mapping (platform::copyFromMapping) when it holds them whole and
  // sure. False, for the caller to read them through read(), otherwise; `to`
  // may then hold anything.
  bool copyInPlace(uint64_t at, void* to, uint64_t count) const;

  bool isOpen() const { return handle_ >= 0; }

  // Unbuffered little-endian typed transfers through read and write. A read
  // that cannot get all its bytes answers 0; writes answer the bytes written.
  uint32_t readU32();
  uint16_t readU16();
  uint8_t readU8();
  uint32_t writeU32(uint32_t value);
  uint32_t writeU8(uint8_t value);

  // Appends the whole content of `source` (from its start) at the end of this
  // file, in blocks of 4096 bytes; answers the bytes written.
  uint32_t copyFrom(FileDriver& source);

 protected:
  enum class Hint : uint8_t { kRandom = 0, kSequential = 1 };
  explicit FileDriver(Hint hint);

  // Called after every successful open with its mode; nothing in the base.
  virtual void onOpened(uint32_t mode);

  // The base's own operations, for subclasses that build on them.
  bool closeHandle();
  uint32_t rawSeek(int64_t offset, int whence);
  uint32_t rawSize();

 private:
  // Moves the handle's own position to the noted one, if any; false when
  // that seek fails.
  bool applyNotedPosition();
  // Writes at the noted position into the held bytes, writing them out
  // first when the write does not continue or overlap them or would pass
  // the capacity; a write larger than the capacity goes straight to the
  // file. The bytes taken, 0 when a needed write-out failed.
  uint32_t holdWrite(const void* buffer, uint32_t count);
  // A read at the noted position while bytes are held: true when the held
  // bytes give the whole answer (`moved` the bytes copied). Else writes them
  // out first when the read's file bytes overlap them, and answers false,
  // with `failed` set when that write-out failed.
  bool readHeld(void* buffer, uint32_t count, uint32_t& moved, bool& failed);
  // Writes the held bytes out at their position; true when none are left.
  bool writeOutHeld();
  // Writes out and forgets the held bytes and leaves the registry of
  // holders; true when the write-out succeeded (or there was nothing).
  bool stopHolding();
  // The file's size with the held bytes counted.
  int64_t heldFileSize() const;
  // A read at the noted position through the mapping; false when the mapping
  // cannot serve (the caller then reads through the system), else `moved`
  // holds the bytes copied. The file's size is asked only when the read
  // reaches past the mapping or the copy shows that the file may have been
  // cut short, so most reads make no system call.
  bool readMapped(void* buffer, uint32_t count, uint32_t& moved);
  // Asks the file's size and maps the file anew when it changed; false when
  // the size cannot be had or the file cannot be mapped.
  bool followFileSize();
  // Maps the first `size` bytes of the file, dropping the previous mapping;
  // a kept mapping of the file at that size is taken first.
  void remap(uint64_t size);
  void unmap();
  // At closing: keeps the mapping for the next opening of the file.
  void keepOrUnmap();
  // At opening for reading only: takes a kept opening of the path (see
  // kept_openings.h) as this opening; false when there is none.
  bool takeKeptOpening(const std::string& systemPath);
  // At closing a read-only opening: hands the descriptor and the mapping to
  // the kept openings; false, nothing handed, when the file's identity
  // cannot be had.
  bool handOverOpening();

  Hint hint_;
  int handle_ = -1;
  // The position of the next transfer when the handle's own position is
  // stale (see the contract above); -1 when the handle's position is it.
  int64_t notedPosition_ = -1;
  // Whether this opening may be read through a mapping (and be kept at
  // closing), the path it was opened by, and the mapping: its address (null
  // when none) and its size.
  bool mappable_ = false;
  std::string openedPath_;
  const unsigned char* mapped_ = nullptr;
  uint64_t mappedSize_ = 0;
  // The open file's identity, asked at its first mapping.
  bool identified_ = false;
  platform::FileIdentity identity_;
  // Whether this opening may write.
  bool writable_ = false;
  // Held writes: the capacity (0: writes go straight to the file), the held
  // bytes (heldCount_ of them, belonging at heldStart_) and the file's size
  // as the system has it, kept up to date by this driver while it holds.
  uint32_t holdCapacity_ = 0;
  uint32_t heldCount_ = 0;
  int64_t heldStart_ = 0;
  int64_t systemSize_ = 0;
  std::vector<unsigned char> held_;
};

}  // namespace filedriver

#endif  // AMBREL_FOUNDATION_FILEDRIVER_FILE_DRIVER_H_
