#include "foundation/xml/xml_document_memory.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace {

// The least size of a first block. A small document's block comes from the
// heap, where a program's start has pages made already: a block that malloc
// maps on its own (from 128 KiB at the start of a process) costs a system
// call and a fault for each of its pages, which for the program's few small
// documents read at its start weighs more than the tree.
constexpr std::size_t kLeastFirstBlockSize = 4 * 1024;
// The largest: a large document's blocks double from there, each one of a
// size that malloc takes back into its heap once freed and gives out again
// (it raises its threshold to the mappings given back), so that a program
// reading such documents again and again finds their pages made.
constexpr std::size_t kLargestFirstBlockSize = 1024 * 1024;

}  // namespace

// The functions a parse runs are [[gnu::hot]], kept together with the
// parser's (see xml_node_data.h).
[[gnu::hot]] XmlDocumentMemory* XmlDocumentMemory::createForParse(std::size_t firstBlockSize) {
  return new XmlDocumentMemory(true, std::clamp(firstBlockSize, kLeastFirstBlockSize, kLargestFirstBlockSize));
}

XmlDocumentMemory* XmlDocumentMemory::createOnHeap() { return new XmlDocumentMemory(false, 0); }

void XmlDocumentMemory::removeUser() noexcept {
  if (--users_ == 0) delete this;
}

[[gnu::hot]] bool XmlDocumentMemory::removeHandle() noexcept {
  if (--handles_ > 0 || parsing_ || heapAllocations_ > 0) return false;
  delete this;
  return true;
}

XmlDocumentMemory::~XmlDocumentMemory() {
  for (const Block& block : blocks_) ::operator delete(block.start);
}

[[gnu::hot]] void* XmlDocumentMemory::do_allocate(std::size_t bytes, std::size_t alignment) {
  return allocateBytes(bytes, alignment);
}

[[gnu::hot]] void* XmlDocumentMemory::allocateElsewhere(std::size_t bytes, std::size_t alignment) {
  if (!parsing_) {
    void* p = ::operator new(bytes, std::align_val_t(alignment));
    ++heapAllocations_;
    return p;
  }
  // The last block has no room: a new one, whose start is rounded up.
  const std::size_t last = blocks_.empty() ? firstBlockSize_ / 2 : blocks_.back().size;
  const std::size_t size = std::max(2 * last, bytes + alignment);
  blocks_.reserve(blocks_.size() + 1);
  const Block block{static_cast<std::byte*>(::operator new(size)), size};
  blocks_.push_back(block);
  end_ = block.start + size;
  const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(block.start) + alignment - 1) & ~(alignment - 1);
  next_ = reinterpret_cast<std::byte*>(start + bytes);
  return reinterpret_cast<void*>(start);
}

void XmlDocumentMemory::do_deallocate(void* p, std::size_t bytes, std::size_t alignment) {
  deallocateBytes(p, bytes, alignment);
}

// The unsized forms of operator delete: clang 14 declares the sized ones only
// with -fsized-deallocation.
void XmlDocumentMemory::deallocateBytes(void* p, std::size_t /*bytes*/, std::size_t alignment) noexcept {
  if (inBlock(p)) return;
  ::operator delete(p, std::align_val_t(alignment));
  --heapAllocations_;
}

bool XmlDocumentMemory::inBlock(const void* p) const noexcept {
  const auto address = reinterpret_cast<std::uintptr_t>(p);
  // The latest blocks are the largest: looked at first.
  for (auto block = blocks_.rbegin(); block != blocks_.rend(); ++block) {
    const auto start = reinterpret_cast<std::uintptr_t>(block->start);
    if (address >= start && address - start < block->size) return true;
  }
  return false;
}
