// The node record behind XmlNode handles; seen only by the XML module.
//
// A record is kept small (80 bytes), for a document's memory is most of what
// reading it costs: every new page is a fault. Its arrays are a pointer and
// two 32-bit counts in its document's memory, which the record passes in (no
// allocator kept in each); what few elements have (attributes, clear
// sections, the order of content of more than one kind) hangs from one
// pointer, made on first use; its name is not copied per record while a
// document is parsed, but shared by the elements of that name.
//
// The functions a parse runs carry [[gnu::hot]], here and in the module's
// files: GCC keeps such functions together (.text.hot), so that the first
// parse of a process faults in a page or two of code, not one for each
// place the functions would otherwise lie. The program parses each of its
// documents once, and a page fault costs more than parsing a small one.
#ifndef AMBREL_FOUNDATION_XML_XML_NODE_DATA_H_
#define AMBREL_FOUNDATION_XML_XML_NODE_DATA_H_

#include <algorithm>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "foundation/xml/xml_document_memory.h"
#include "foundation/xml/xml_format.h"

// A growable array in a document's memory. Its storage grows by doubling;
// storage left behind inside the parse's blocks is not reused (see
// XmlDocumentMemory). Elements are moved when it grows, so T is moved
// without throwing.
template <typename T>
class XmlArray {
 public:
  XmlArray() = default;
  XmlArray(const XmlArray&) = delete;
  XmlArray& operator=(const XmlArray&) = delete;

  uint32_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* begin() const { return data_; }
  T* end() const { return data_ + size_; }
  T& operator[](size_t i) const { return data_[i]; }
  T& front() const { return data_[0]; }
  T& back() const { return data_[size_ - 1]; }

  // Room for `n` elements in all.
  void reserve(XmlDocumentMemory& memory, size_t n) {
    if (n <= capacity_) return;
    T* grown = static_cast<T*>(memory.allocateBytes(n * sizeof(T), alignof(T)));
    std::uninitialized_move(begin(), end(), grown);
    std::destroy(begin(), end());
    if (data_ != nullptr) memory.deallocateBytes(data_, capacity_ * sizeof(T), alignof(T));
    data_ = grown;
    capacity_ = static_cast<uint32_t>(n);
  }

  template <typename... Args>
  T& emplace_back(XmlDocumentMemory& memory, Args&&... args) {
    if (size_ == capacity_) reserve(memory, capacity_ == 0 ? 1 : 2 * size_t{capacity_});
    T* item = new (data_ + size_) T(std::forward<Args>(args)...);
    ++size_;
    return *item;
  }
  void push_back(XmlDocumentMemory& memory, const T& value) { emplace_back(memory, value); }

  // Trivial elements only (characters, attributes): appends `n` elements
  // left unset.
  T* grow(XmlDocumentMemory& memory, size_t n) {
    static_assert(std::is_trivial_v<T>);
    if (size_ + n > capacity_) reserve(memory, std::max(size_ + n, 2 * size_t{capacity_}));
    T* added = data_ + size_;
    size_ += static_cast<uint32_t>(n);
    return added;
  }
  // Characters only: keeps the first `n`.
  void shrink(size_t n) {
    static_assert(std::is_trivial_v<T>);
    size_ = static_cast<uint32_t>(n);
  }

  // Removes the i-th element; the later ones move down by one.
  void erase(size_t i) {
    std::move(begin() + i + 1, end(), begin() + i);
    std::destroy_at(data_ + --size_);
  }

  // Ends the elements and gives the storage back.
  void destroy(XmlDocumentMemory& memory) noexcept {
    std::destroy(begin(), end());
    if (data_ != nullptr) memory.deallocateBytes(data_, capacity_ * sizeof(T), alignof(T));
    data_ = nullptr;
    size_ = capacity_ = 0;
  }

 private:
  T* data_ = nullptr;
  uint32_t size_ = 0;
  uint32_t capacity_ = 0;
};

struct XmlClearSection {
  std::pmr::u16string content;
  const xml_format::ClearSectionType* type;
};

// Widens the UTF-8 span `in` to UTF-16 at `out`, which has room for
// `in.size()` units, and returns the end of what it wrote. The span begins
// and ends at ASCII characters (or its text's ends), so that it converts as
// it does within its whole text.
char16_t* widenUtf8Into(std::string_view in, char16_t* out);

// A name, value or text as a span of UTF-8 in its memory's source (see
// XmlDocumentMemory::keepSource), `scratch` holding it widened; valid until
// `scratch` changes.
inline std::u16string_view widenedSpan(std::string_view bytes, std::u16string& scratch) {
  scratch.resize(bytes.size());
  const char16_t* end = widenUtf8Into(bytes, scratch.data());
  return std::u16string_view(scratch.data(), static_cast<size_t>(end - scratch.data()));
}

// An attribute's name and value, held as spans of its node's
// `attributeText` so that a node's attributes cost two allocations in all;
// or, when the start carries kInSource, as spans of the UTF-8 in the memory's
// source: a name of ASCII name characters and a value without entities, as
// a parse of UTF-8 reads them, stay there until read.
struct XmlAttribute {
  static constexpr uint32_t kNoValue = UINT32_MAX;
  static constexpr uint32_t kInSource = 0x80000000u;

  uint32_t nameStart;
  uint32_t nameSize;
  uint32_t valueStart;
  uint32_t valueSize;  // kNoValue for an attribute without value
};

// A text: widened (UTF-16, made by the parse or on its first read through
// XmlNode::textAt), or still the span of UTF-8 in the memory's source that a
// parse of UTF-8 read it from, when it had no entity to decode.
struct XmlText {
  std::pmr::u16string* wide = nullptr;
  const char* bytes = nullptr;  // without `wide`
  uint32_t size = 0;

  // The text, `scratch` holding it when it is a span; valid until the text
  // or `scratch` changes.
  std::u16string_view view(std::u16string& scratch) const {
    return wide != nullptr ? std::u16string_view(*wide) : widenedSpan(std::string_view(bytes, size), scratch);
  }
};

// Kinds of content items, the low two bits of an order entry; the entry's
// upper bits index the array of that kind.
enum XmlItemKind : uint32_t { kXmlChildItem = 0, kXmlTextItem = 2, kXmlClearItem = 3 };

inline uint32_t xmlOrderEntry(size_t index, XmlItemKind kind) {
  return static_cast<uint32_t>(index << 2) | kind;
}

// What few elements have: attributes, clear sections, and the order of
// content of more than one kind.
struct XmlNodeExtras {
  XmlArray<XmlAttribute> attributes;
  // The names and values of `attributes`, one after another.
  XmlArray<char16_t> attributeText;
  XmlArray<XmlClearSection> clears;
  // One entry per child, text and clear section, in document order, once
  // the content has items of two kinds; empty while it has one kind only
  // (most elements: children alone, or one text), whose order is that of
  // its array.
  XmlArray<uint32_t> order;
};

// A record and everything it holds live in its document's memory, of which
// it is a user. Its widened texts are strings of that memory as a memory
// resource, the form in which XmlNode hands them out.
struct XmlNodeData {
  explicit XmlNodeData(XmlDocumentMemory& memory) : memory(memory) {}

  XmlDocumentMemory& memory;
  // Not counted; null for a top node or a detached one.
  XmlNodeData* parent = nullptr;
  // Empty for the nameless top node. In `memory`: the record's own
  // allocation (`ownsName`), or shared with the other elements of that name
  // read by the same parse.
  std::u16string_view name;
  uint32_t references = 0;
  bool declaration = false;
  bool ownsName = false;
  // Whether the parent's entry still holds one of `references`. It stops
  // holding when the node is cleared: the entry then stays until the node's
  // last handle lets go, and is never released a second time.
  bool heldByParent = false;
  XmlArray<XmlNodeData*> children;
  XmlArray<XmlText> texts;
  XmlNodeExtras* extras = nullptr;

  uint32_t clearCount() const { return extras == nullptr ? 0 : extras->clears.size(); }
  size_t contentCount() const { return children.size() + texts.size() + clearCount(); }
  // Whether the content's order is kept in `extras->order`.
  bool ordersContent() const { return extras != nullptr && !extras->order.empty(); }
  // The order entry of the i-th content item.
  uint32_t orderEntry(size_t i) const {
    if (ordersContent()) return extras->order[i];
    return xmlOrderEntry(i, !children.empty() ? kXmlChildItem : !texts.empty() ? kXmlTextItem : kXmlClearItem);
  }
  // The extras, made when first needed.
  XmlNodeExtras& extrasMade() {
    if (extras == nullptr) {
      extras = new (memory.allocateBytes(sizeof(XmlNodeExtras), alignof(XmlNodeExtras))) XmlNodeExtras();
    }
    return *extras;
  }
  // The attribute's name and value, `scratch` holding what is widened from
  // the source; valid until the record or `scratch` changes.
  std::u16string_view attributeName(const XmlAttribute& a, std::u16string& scratch) const {
    return spanOf(a.nameStart, a.nameSize, scratch);
  }
  std::optional<std::u16string_view> attributeValue(const XmlAttribute& a, std::u16string& scratch) const {
    if (a.valueSize == XmlAttribute::kNoValue) return std::nullopt;
    return spanOf(a.valueStart, a.valueSize, scratch);
  }
  std::u16string_view spanOf(uint32_t start, uint32_t size, std::u16string& scratch) const {
    if ((start & XmlAttribute::kInSource) != 0) {
      return widenedSpan(memory.source().substr(start & ~XmlAttribute::kInSource, size), scratch);
    }
    return std::u16string_view(extras->attributeText.begin() + start, size);
  }
  // The attributes, none when the record has no extras.
  const XmlAttribute* attributesBegin() const { return extras == nullptr ? nullptr : extras->attributes.begin(); }
  const XmlAttribute* attributesEnd() const { return extras == nullptr ? nullptr : extras->attributes.end(); }
};

// A new record without parent and without references, in `memory`, with a
// copy of `name`.
XmlNodeData* newRecord(XmlDocumentMemory& memory, std::u16string_view name, bool declaration);

// Adds a child record held by `parent`'s entry (one reference) as the last
// content item, and returns it. `sharedName` is kept as it stands: it lives
// in the parent's memory as long as the memory does.
XmlNodeData* appendChildRecord(XmlNodeData& parent, std::u16string_view name, bool declaration);
XmlNodeData* appendChildRecordNamed(XmlNodeData& parent, std::u16string_view sharedName, bool declaration);

// Appends `text` (its wide string, if any, in `record`'s memory) as the
// last content item.
void appendTextItem(XmlNodeData& record, const XmlText& text);
// A wide string of `value` in `memory`.
std::pmr::u16string* newWideText(XmlDocumentMemory& memory, std::u16string_view value);

// Notes the content item just appended to the array of `kind` in the order
// of `record`'s content.
void noteContentAdded(XmlNodeData& record, XmlItemKind kind);

// Subtracts one reference; at zero the record leaves its parent, its
// children are released (a cleared child is only detached) and it is freed.
void releaseRecord(XmlNodeData* record) noexcept;

#endif  // AMBREL_FOUNDATION_XML_XML_NODE_DATA_H_
