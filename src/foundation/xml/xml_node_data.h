// The node record behind XmlNode handles; seen only by the XML module.
#ifndef AMBREL_FOUNDATION_XML_XML_NODE_DATA_H_
#define AMBREL_FOUNDATION_XML_XML_NODE_DATA_H_

#include <cstdint>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/xml/xml_document_memory.h"
#include "foundation/xml/xml_format.h"

// The allocator of a record's containers: its document's memory, called
// directly rather than as a memory resource.
template <typename T>
struct XmlAllocator {
  using value_type = T;

  // Implicit, as a memory resource's address converts to a pmr allocator.
  XmlAllocator(XmlDocumentMemory* memory) noexcept : memory(memory) {}  // NOLINT
  template <typename U>
  XmlAllocator(const XmlAllocator<U>& other) noexcept : memory(other.memory) {}

  T* allocate(std::size_t n) { return static_cast<T*>(memory->allocateBytes(n * sizeof(T), alignof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { memory->deallocateBytes(p, n * sizeof(T), alignof(T)); }
  template <typename U>
  bool operator==(const XmlAllocator<U>& other) const noexcept {
    return memory == other.memory;
  }

  XmlDocumentMemory* memory;
};

template <typename T>
using XmlVector = std::vector<T, XmlAllocator<T>>;
using XmlString = std::basic_string<char16_t, std::char_traits<char16_t>, XmlAllocator<char16_t>>;

struct XmlClearSection {
  XmlString content;
  const xml_format::ClearSectionType* type;
};

// An attribute's name and value, held as spans of its node's
// `attributeText` so that a node's attributes cost two allocations in all.
struct XmlAttribute {
  static constexpr uint32_t kNoValue = UINT32_MAX;

  uint32_t nameStart;
  uint32_t nameSize;
  uint32_t valueStart;
  uint32_t valueSize;  // kNoValue for an attribute without value
};

// Kinds of content items, the low two bits of an order entry; the entry's
// upper bits index the array of that kind.
enum XmlItemKind : uint32_t { kXmlChildItem = 0, kXmlTextItem = 2, kXmlClearItem = 3 };

inline uint32_t xmlOrderEntry(size_t index, XmlItemKind kind) {
  return static_cast<uint32_t>(index << 2) | kind;
}

// A record and everything it holds live in its document's memory, of which
// it is a user. Its texts are strings of that memory as a memory resource,
// the form in which XmlNode hands them out.
struct XmlNodeData {
  explicit XmlNodeData(XmlDocumentMemory& memory)
      : memory(memory), name(&memory), children(&memory), texts(&memory), clears(&memory), attributes(&memory),
        attributeText(&memory), order(&memory) {}

  XmlDocumentMemory& memory;
  XmlString name;  // empty for the nameless top node
  bool declaration = false;
  // Not counted; null for a top node or a detached one.
  XmlNodeData* parent = nullptr;
  // Whether the parent's entry still holds one of `references`. It stops
  // holding when the node is cleared: the entry then stays until the node's
  // last handle lets go, and is never released a second time.
  bool heldByParent = false;
  XmlVector<XmlNodeData*> children;
  XmlVector<std::pmr::u16string> texts;
  XmlVector<XmlClearSection> clears;
  XmlVector<XmlAttribute> attributes;
  // The names and values of `attributes`, one after another.
  XmlString attributeText;
  // One entry per child, text and clear section, in document order.
  XmlVector<uint32_t> order;
  uint32_t references = 0;

  size_t contentCount() const { return order.size(); }
  std::u16string_view attributeName(const XmlAttribute& a) const {
    return std::u16string_view(attributeText).substr(a.nameStart, a.nameSize);
  }
  std::optional<std::u16string_view> attributeValue(const XmlAttribute& a) const {
    if (a.valueSize == XmlAttribute::kNoValue) return std::nullopt;
    return std::u16string_view(attributeText).substr(a.valueStart, a.valueSize);
  }
};

// A new record without parent and without references, in `memory`.
XmlNodeData* newRecord(XmlDocumentMemory& memory, std::u16string_view name, bool declaration);

// Adds a child record held by `parent`'s entry (one reference) as the last
// content item, and returns it.
XmlNodeData* appendChildRecord(XmlNodeData& parent, std::u16string_view name, bool declaration);

// Subtracts one reference; at zero the record leaves its parent, its
// children are released (a cleared child is only detached) and it is freed.
void releaseRecord(XmlNodeData* record) noexcept;

#endif  // AMBREL_FOUNDATION_XML_XML_NODE_DATA_H_
