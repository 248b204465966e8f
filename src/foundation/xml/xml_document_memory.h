// The memory of one document's node records and their names, texts and
// attributes.
//
// While a document is parsed its records and their contents are carved one
// after another out of a few large blocks, so that parsing makes a handful of
// allocations instead of several per element, and freeing the document gives
// the blocks back at once. Once the parse is done (or for a document built
// by calls), memory comes from the heap one allocation at a time, so that a
// document edited for long does not grow its blocks: space freed inside a
// block is not reused, space freed outside one goes back to the heap.
//
// Every record that allocates here is a user; the memory frees itself with
// its last user, so that a record that outlives its document (held by a
// handle) keeps what it uses. Records are reached only from handles and
// from their parents, which share their memory, so with the last handle to
// any of its records every record of the memory goes: when nothing of them
// is on the heap then, the memory goes at once, without a visit to each.
//
// Why the two counts are kept by hand, and the memory deletes itself, rather
// than held by a std::shared_ptr in every record: a record keeps a plain
// reference to its memory (8 bytes; a shared_ptr is 16 and a parse makes a
// record per element), adding a user is a plain increment where a
// shared_ptr's count is atomic on every record made, and the last handle
// frees every record with the memory at once, which owners held by each
// record cannot do: each would go on its own, visited one by one. The
// counts are touched only where records and handles are made and let go
// (xml_node.cc), never by a caller of the tree.
#ifndef AMBREL_FOUNDATION_XML_XML_DOCUMENT_MEMORY_H_
#define AMBREL_FOUNDATION_XML_XML_DOCUMENT_MEMORY_H_

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class XmlDocumentMemory final : public std::pmr::memory_resource {
 public:
  // A memory without users for a parse, which carves blocks: the first of
  // `firstBlockSize` bytes (what the parse expects its tree to take, so that
  // one block serves; pages of it never written cost nothing), but of
  // 4 KiB at least and 1 MiB at most, the next ones each twice the size of
  // the last.
  static XmlDocumentMemory* createForParse(std::size_t firstBlockSize);
  // A memory without users that uses the heap.
  static XmlDocumentMemory* createOnHeap();

  void addUser() noexcept { ++users_; }
  // Frees the memory when the last user goes.
  void removeUser() noexcept;
  // Counts the handles to the records.
  void addHandle() noexcept { ++handles_; }
  // True when that was the last handle and the memory has freed itself with
  // all its records; false when the records are to be released one by one.
  bool removeHandle() noexcept;
  // From now on allocations come from the heap.
  void endParsing() noexcept { parsing_ = false; }

  // Keeps the UTF-8 text a parse reads for as long as the memory lives, and
  // gives it: the records keep names, values and texts of it as spans,
  // widened to UTF-16 when read (see XmlNodeData).
  std::string_view keepSource(std::string&& bytes) noexcept {
    source_ = std::move(bytes);
    return source_;
  }
  std::string_view source() const noexcept { return source_; }

  // The allocations of the records' containers (XmlAllocator), without the
  // virtual call of a memory resource; while parsing, one that fits the
  // last block is carved here.
  void* allocateBytes(std::size_t bytes, std::size_t alignment) {
    if (parsing_) {
      // Addresses as numbers: the free end of the last block, rounded up
      // (an alignment is a power of two, so a mask rounds it).
      const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(next_) + alignment - 1) & ~(alignment - 1);
      const auto end = reinterpret_cast<std::uintptr_t>(end_);
      if (start <= end && bytes <= end - start) {
        next_ = reinterpret_cast<std::byte*>(start + bytes);
        return reinterpret_cast<void*>(start);
      }
    }
    return allocateElsewhere(bytes, alignment);
  }
  void deallocateBytes(void* p, std::size_t bytes, std::size_t alignment) noexcept;

 private:
  struct Block {
    std::byte* start;
    std::size_t size;
  };

  XmlDocumentMemory(bool parsing, std::size_t firstBlockSize)
      : parsing_(parsing), firstBlockSize_(firstBlockSize) {}
  ~XmlDocumentMemory() override;

  void* do_allocate(std::size_t bytes, std::size_t alignment) override;
  void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override;
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

  bool inBlock(const void* p) const noexcept;
  // From a new block, or from the heap after the parse.
  void* allocateElsewhere(std::size_t bytes, std::size_t alignment);

  bool parsing_;
  std::size_t firstBlockSize_;
  std::size_t users_ = 0;
  std::size_t handles_ = 0;
  std::size_t heapAllocations_ = 0;  // live ones, made after the parse
  std::vector<Block> blocks_;
  std::byte* next_ = nullptr;  // the free end of the last block
  std::byte* end_ = nullptr;
  std::string source_;
};

#endif  // AMBREL_FOUNDATION_XML_XML_DOCUMENT_MEMORY_H_
