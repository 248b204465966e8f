/*
 * Builds, queries, edits and frees a tree of XML records that callers reach through counted
 * handles. A record lives while its parent's entry or some handle holds one of its references;
 * each handle is also counted in the document's memory, which may end the whole document at once
 * when the last one goes. Additions go first into the array of their kind and then through
 * noteContentAdded, which keeps the document order across kinds; removals take the array item
 * first and its order entry after. Freeing runs from a handle's release to releaseRecord, which
 * unlinks the record, and on to destroyRecord, which returns its storage.
 */
#include "foundation/xml/xml_node.h"

#include <algorithm>

#include "foundation/xml/xml_format.h"
#include "foundation/xml/xml_node_data.h"

namespace {

// Removes the order entry of the item `index` of `kind`; the entries of the
// later items of that kind move down by one. Content of one kind keeps no
// entries.
void removeOrderEntry(XmlNodeData& record, size_t index, XmlItemKind kind) {
  if (!record.ordersContent()) return;
  auto& order = record.extras->order;
  // The entry must be present, as it is for an item that was in its array when entries are kept.
  order.erase(static_cast<size_t>(std::find(order.begin(), order.end(), xmlOrderEntry(index, kind)) - order.begin()));
  // Order entries hold array positions, so they must follow the array's shift. With entries 0, 2,
  // 4, 8 (child 0, text 0, child 1, child 2), removing child 1 erases the 4 and turns the 8 into
  // 4, which gives 0, 2, 4. Subtracting 4 lowers the index by one and leaves the two kind bits
  // alone.
  for (uint32_t& entry : order) {
    if ((entry & 3) == kind && (entry >> 2) > index) entry -= 4;
  }
}

// Removes `record`'s entries from its parent: its child pointer and its order
// entry; the order entries of later children move down by one.
void detachFromParent(XmlNodeData* record) {
  XmlNodeData* parent = record->parent;
  record->parent = nullptr;
  record->heldByParent = false;
  if (parent == nullptr) return;
  auto& children = parent->children;
  // Searches from the back, so a child added recently is found soonest.
  auto found = std::find(std::make_reverse_iterator(children.end()), std::make_reverse_iterator(children.begin()),
                         record);
  // A failed search ends at the reverse end, whose base is begin(). A hit at position 2 has base
  // 3, hence the subtraction of one below.
  if (found.base() == children.begin()) return;
  const auto index = static_cast<size_t>(found.base() - children.begin()) - 1;
  children.erase(index);
  removeOrderEntry(*parent, index, kXmlChildItem);
}

void appendText(XmlNodeData& record, std::u16string_view value) {
  appendTextItem(record, XmlText{newWideText(record.memory, value)});
}

// Needed before an XmlText is dropped from its array: the struct holds a bare pointer, and ending
// the struct does not free the string. A text that is still a source span has no string and needs
// nothing.
void destroyWideText(XmlDocumentMemory& memory, XmlText& text) noexcept {
  if (text.wide == nullptr) return;
  std::destroy_at(text.wide);
  memory.deallocateBytes(text.wide, sizeof(std::pmr::u16string), alignof(std::pmr::u16string));
  text.wide = nullptr;
}

// The child elements of `record` whose name equals `name`, in order.
template <typename Visit>
void forEachChildNamed(const XmlNodeData& record, std::u16string_view name, Visit visit) {
  // A visitor that returns false ends the walk. Visitors must not add or remove children of
  // `record`, since that would move the array being walked.
  for (XmlNodeData* child : record.children) {
    if (xml_format::equalsIgnoringCase(child->name, name)) {
      if (!visit(child)) return;
    }
  }
}

[[gnu::hot]] XmlNodeData* newRecordWithName(XmlDocumentMemory& memory, std::u16string_view name,
                                           bool ownsName, bool declaration) {
  // Paired with the removeUser in destroyRecord. The record starts with no references; appendChild
  // or the first handle supplies one.
  memory.addUser();
  void* place = memory.allocateBytes(sizeof(XmlNodeData), alignof(XmlNodeData));
  auto* record = new (place) XmlNodeData(memory);
  record->name = name;
  record->ownsName = ownsName;
  record->declaration = declaration;
  return record;
}

// Ends a record whose references are gone, then lets go of its memory.
[[gnu::hot]] void destroyRecord(XmlNodeData* record) noexcept {
  // Taken out of the record because it is still needed once the record itself is gone. The
  // children must have been dealt with before this call: only the array of pointers to them is
  // freed here.
  XmlDocumentMemory& memory = record->memory;
  record->children.destroy(memory);
  for (XmlText& text : record->texts) destroyWideText(memory, text);
  record->texts.destroy(memory);
  // XmlArray does not free its storage in a destructor, so each array is destroyed by hand before
  // the extras that contain it.
  if (XmlNodeExtras* extras = record->extras) {
    extras->attributes.destroy(memory);
    extras->attributeText.destroy(memory);
    extras->clears.destroy(memory);
    extras->order.destroy(memory);
    memory.deallocateBytes(extras, sizeof(XmlNodeExtras), alignof(XmlNodeExtras));
  }
  // A shared name belongs to other elements too and must stay; only a copy made by newRecord is
  // returned.
  if (record->ownsName) {
    memory.deallocateBytes(const_cast<char16_t*>(record->name.data()), record->name.size() * sizeof(char16_t),
                           alignof(char16_t));
  }
  record->~XmlNodeData();
  memory.deallocateBytes(record, sizeof(XmlNodeData), alignof(XmlNodeData));
  // Comes last, after the final use of `memory`, because the record counted as a user until now.
  memory.removeUser();
}

// The child must be fresh: its count is set to one for the parent's entry, not raised, so earlier
// references would be lost.
[[gnu::hot]] XmlNodeData* appendChild(XmlNodeData& parent, XmlNodeData* child) {
  child->parent = &parent;
  child->heldByParent = true;
  child->references = 1;
  parent.children.push_back(parent.memory, child);
  noteContentAdded(parent, kXmlChildItem);
  return child;
}

}  // namespace

[[gnu::hot]] std::pmr::u16string* newWideText(XmlDocumentMemory& memory, std::u16string_view value) {
  void* place = memory.allocateBytes(sizeof(std::pmr::u16string), alignof(std::pmr::u16string));
  return new (place) std::pmr::u16string(value, &memory);
}

[[gnu::hot]] void appendTextItem(XmlNodeData& record, const XmlText& text) {
  record.texts.push_back(record.memory, text);
  noteContentAdded(record, kXmlTextItem);
}

// Call after the item is in its array, since its index is taken as the array's size less one. Two
// children followed by a first text give count 3 and index 0: entries 0 and 4 are written out for
// the children, then 2 for the text. Once begun, the entries are kept even if later removals leave
// a single kind.
[[gnu::hot]] void noteContentAdded(XmlNodeData& record, XmlItemKind kind) {
  const size_t count = record.contentCount();
  auto sizeOf = [&record](XmlItemKind k) -> size_t {
    return k == kXmlChildItem ? record.children.size() : k == kXmlTextItem ? record.texts.size() : record.clearCount();
  };
  const size_t index = sizeOf(kind) - 1;
  if (!record.ordersContent()) {
    // Content of one kind still: its order is its array's.
    if (index + 1 == count) return;
    // The first item of a second kind: the order of the items before it,
    // all of the other kind, is written out.
    XmlItemKind before = kind;
    // At most one other kind can have items here, for a second one would already have started the
    // order entries.
    for (XmlItemKind other : {kXmlChildItem, kXmlTextItem, kXmlClearItem}) {
      if (other != kind && sizeOf(other) > 0) before = other;
    }
    XmlNodeExtras& extras = record.extrasMade();
    extras.order.reserve(record.memory, 2 * count);
    for (size_t i = 0; i + 1 < count; ++i) extras.order.push_back(record.memory, xmlOrderEntry(i, before));
  }
  record.extras->order.push_back(record.memory, xmlOrderEntry(index, kind));
}

[[gnu::hot]] XmlNodeData* newRecord(XmlDocumentMemory& memory, std::u16string_view name, bool declaration) {
  // A nameless record owns no name storage, so destroyRecord has none to return.
  if (name.empty()) return newRecordWithName(memory, {}, false, declaration);
  auto* copy = static_cast<char16_t*>(memory.allocateBytes(name.size() * sizeof(char16_t), alignof(char16_t)));
  std::copy(name.begin(), name.end(), copy);
  return newRecordWithName(memory, std::u16string_view(copy, name.size()), true, declaration);
}

XmlNodeData* appendChildRecord(XmlNodeData& parent, std::u16string_view name, bool declaration) {
  return appendChild(parent, newRecord(parent.memory, name, declaration));
}

// Copies no name, and leaves `ownsName` false so that freeing one element does not take the name
// from the others.
[[gnu::hot]] XmlNodeData* appendChildRecordNamed(XmlNodeData& parent, std::u16string_view sharedName,
                                                bool declaration) {
  return appendChild(parent, newRecordWithName(parent.memory, sharedName, false, declaration));
}

[[gnu::hot]] void releaseRecord(XmlNodeData* record) noexcept {
  if (record == nullptr || --record->references > 0) return;
  // A child its parent still holds has a count of at least one, so a record that gets here with a
  // parent set was cleared earlier and its entry still stands in the parent's array. Without this
  // step that entry would point to freed memory.
  detachFromParent(record);
  // Freed without recursion, so that a deep document cannot exhaust the
  // stack; the list is made only when a child goes with the record.
  std::vector<XmlNodeData*> dying;
  for (XmlNodeData* current = record;;) {
    for (XmlNodeData* child : current->children) {
      // Done for cleared children as well: the parent is about to be freed, and root() or a later
      // detach would follow the stale link.
      child->parent = nullptr;
      // A cleared child gave up its parent's reference already; it lives on
      // as a detached top node of its remaining handles.
      if (!child->heldByParent) continue;
      child->heldByParent = false;
      if (--child->references == 0) dying.push_back(child);
    }
    // Only after the loop, as this frees the array being walked. If A has children B and C and a
    // handle holds C, then B goes on the list, C stays with count 1 as a top node, A is freed
    // here, and B is next.
    destroyRecord(current);
    if (dying.empty()) return;
    current = dying.back();
    dying.pop_back();
  }
}

// Raises two counts, the record's and the document's number of handles; release() lowers both.
[[gnu::hot]] XmlNode::XmlNode(XmlNodeData* data) noexcept : data_(data) {
  if (data_ == nullptr) return;
  ++data_->references;
  data_->memory.addHandle();
}

XmlNode::XmlNode(const XmlNode& other) noexcept : XmlNode(other.data_) {}

// The reference passes over with the pointer, so neither count changes.
XmlNode::XmlNode(XmlNode&& other) noexcept : data_(other.data_) { other.data_ = nullptr; }

[[gnu::hot]] XmlNode& XmlNode::operator=(const XmlNode& other) noexcept {
  if (other.data_ != data_) {
    XmlNode copy(other);
    // The record held before moves into `copy` and is released when that goes out of scope, after
    // the new reference has been taken.
    std::swap(data_, copy.data_);
  }
  return *this;
}

[[gnu::hot]] XmlNode& XmlNode::operator=(XmlNode&& other) noexcept {
  if (&other != this) {
    // `other` still holds its own reference during this release, so in `node = node.childAt(0)`
    // the child outlives its parent and becomes a top node. For the same handle on both sides this
    // would empty it, hence the test above.
    release();
    data_ = other.data_;
    other.data_ = nullptr;
  }
  return *this;
}

[[gnu::hot]] XmlNode::~XmlNode() { release(); }

[[gnu::hot]] void XmlNode::release() noexcept {
  XmlNodeData* data = data_;
  if (data == nullptr) return;
  data_ = nullptr;
  // With the document's last handle every record goes; when none of them
  // holds memory outside the blocks they go with the memory, unvisited.
  if (data->memory.removeHandle()) return;
  releaseRecord(data);
}

XmlNode XmlNode::createTop(std::u16string_view name, bool declaration) {
  // The new handle's reference is the only one, so the top record goes when its last handle does.
  return XmlNode(newRecord(*XmlDocumentMemory::createOnHeap(), name, declaration));
}

XmlNode XmlNode::addChildElement(std::u16string_view name, bool declaration) const {
  if (data_ == nullptr || name.empty()) return XmlNode();
  // The child ends up with two references: one for the parent's entry and one for the handle
  // returned.
  return XmlNode(appendChildRecord(*data_, name, declaration));
}

void XmlNode::addText(std::u16string_view value) const {
  if (data_ != nullptr) appendText(*data_, value);
}

// Names are not checked for duplicates; attribute() answers with the first. Positions are stored
// instead of pointers because `attributeText` moves when it grows. On a node without attributes,
// "id" with value "7" gives name start 0 and size 2, value start 2 and size 1, and the next name
// starts at 3. An empty value has size 0, which differs from kNoValue.
void XmlNode::addAttribute(std::u16string_view name,
                           std::optional<std::u16string_view> value) const {
  if (data_ == nullptr) return;
  XmlDocumentMemory& memory = data_->memory;
  XmlNodeExtras& extras = data_->extrasMade();
  XmlArray<char16_t>& text = extras.attributeText;
  XmlAttribute& attribute = extras.attributes.emplace_back(memory);
  attribute.nameStart = text.size();
  attribute.nameSize = static_cast<uint32_t>(name.size());
  std::copy(name.begin(), name.end(), text.grow(memory, name.size()));
  attribute.valueStart = text.size();
  attribute.valueSize = value ? static_cast<uint32_t>(value->size()) : XmlAttribute::kNoValue;
  if (value) std::copy(value->begin(), value->end(), text.grow(memory, value->size()));
}

void XmlNode::addClear(std::u16string_view content,
                       const xml_format::ClearSectionType& type) const {
  if (data_ == nullptr) return;
  XmlDocumentMemory& memory = data_->memory;
  // The content is copied, but `type` is kept by address and must outlive the record and any
  // copies made by addCopy.
  data_->extrasMade().clears.emplace_back(memory, XmlClearSection{std::pmr::u16string(content, &memory), &type});
  noteContentAdded(*data_, kXmlClearItem);
}

void XmlNode::deleteText(int i) const {
  if (data_ == nullptr || i < 0 || static_cast<size_t>(i) >= data_->texts.size()) return;
  auto index = static_cast<size_t>(i);
  // The string goes first, while its pointer is still in the array; the order entry goes last.
  destroyWideText(data_->memory, data_->texts[index]);
  data_->texts.erase(index);
  removeOrderEntry(*data_, index, kXmlTextItem);
}

int XmlNode::childCount() const {
  return data_ == nullptr ? 0 : static_cast<int>(data_->children.size());
}

[[gnu::hot]] XmlNode XmlNode::childAt(int i) const {
  if (data_ == nullptr || i < 0 || static_cast<size_t>(i) >= data_->children.size()) {
    return XmlNode();
  }
  return XmlNode(data_->children[static_cast<size_t>(i)]);
}

int XmlNode::childCountByName(std::u16string_view name) const {
  int count = 0;
  if (data_ != nullptr) {
    forEachChildNamed(*data_, name, [&count](XmlNodeData*) {
      ++count;
      return true;
    });
  }
  return count;
}

XmlNode XmlNode::childByName(std::u16string_view name, int j) const {
  XmlNodeData* found = nullptr;
  if (data_ != nullptr && j >= 0) {
    forEachChildNamed(*data_, name, [&found, &j](XmlNodeData* child) {
      // Counts down past earlier matches: with j = 1 the first match lowers it to 0 and the second
      // one is taken.
      if (j-- > 0) return true;
      found = child;
      return false;
    });
  }
  return XmlNode(found);
}

int XmlNode::textCount() const {
  return data_ == nullptr ? 0 : static_cast<int>(data_->texts.size());
}

const std::pmr::u16string* XmlNode::textAt(int i) const {
  if (data_ == nullptr || i < 0 || static_cast<size_t>(i) >= data_->texts.size()) return nullptr;
  XmlText& text = data_->texts[static_cast<size_t>(i)];
  // Widened once, where it then stays for as long as the text.
  if (text.wide == nullptr) {
    std::u16string scratch;
    // The string has an allocation of its own, so the pointer handed out stays good when the array
    // of texts grows or shifts.
    text.wide = newWideText(data_->memory, text.view(scratch));
  }
  return text.wide;
}

std::u16string_view XmlNode::nameText() const {
  return data_ == nullptr ? std::u16string_view() : data_->name;
}

std::optional<std::u16string> XmlNode::attribute(std::u16string_view name) const {
  if (data_ == nullptr) return std::nullopt;
  std::u16string scratch;
  for (const XmlAttribute* a = data_->attributesBegin(); a != data_->attributesEnd(); ++a) {
    if (data_->attributeName(*a, scratch) == name) {
      // `scratch` may be reused here because the name it held has already been compared. A first
      // match without value ends the search, even if a later attribute has the same name.
      std::optional<std::u16string_view> value = data_->attributeValue(*a, scratch);
      return value ? std::optional<std::u16string>(*value) : std::nullopt;
    }
  }
  return std::nullopt;
}

std::u16string XmlNode::text() const {
  if (data_ == nullptr || data_->texts.empty()) return std::u16string();
  std::u16string scratch;
  // Unlike textAt, this leaves a source span as it is and widens only into the returned copy.
  return std::u16string(data_->texts.front().view(scratch));
}

void XmlNode::setText(std::u16string_view value) const {
  if (data_ == nullptr) return;
  // Copied first: `value` may view the text that is about to go.
  std::u16string copy(value);
  if (data_->texts.size() == 1) deleteText(0);
  appendText(*data_, copy);
}

XmlNode XmlNode::addChild(std::u16string_view name) const { return addChildElement(name, false); }

XmlNode XmlNode::addCopy(const XmlNode& source) const {
  if (data_ == nullptr || source.data_ == nullptr) return XmlNode();
  const XmlNodeData& from = *source.data_;
  // Bypasses addChildElement, which refuses an empty name, so that a nameless top node can be
  // copied too.
  XmlNode copy(appendChildRecord(*data_, from.name, from.declaration));
  std::u16string name, value;
  for (const XmlAttribute* a = from.attributesBegin(); a != from.attributesEnd(); ++a) {
    // Name and value need separate scratch strings, as both views are in use during the one call.
    copy.addAttribute(from.attributeName(*a, name), from.attributeValue(*a, value));
  }
  for (size_t i = 0; i < from.contentCount(); ++i) {
    // Reading the source in document order and appending each item rebuilds the same order in the
    // copy. Entry 6, for example, is index 1 with kind 2: the second text.
    const uint32_t entry = from.orderEntry(i);
    const size_t index = entry >> 2;
    switch (static_cast<XmlItemKind>(entry & 3)) {
      case kXmlChildItem:
        copy.addCopy(XmlNode(from.children[index]));
        break;
      case kXmlTextItem:
        copy.addText(from.texts[index].view(value));
        break;
      case kXmlClearItem:
        copy.addClear(from.extras->clears[index].content, *from.extras->clears[index].type);
        break;
    }
  }
  return copy;
}

XmlNode XmlNode::parent() const { return XmlNode(data_ == nullptr ? nullptr : data_->parent); }

XmlNode XmlNode::root() const {
  XmlNodeData* record = data_;
  while (record != nullptr && record->parent != nullptr) record = record->parent;
  return XmlNode(record);
}

int XmlNode::indexInParent() const {
  if (data_ == nullptr || data_->parent == nullptr) return -1;
  const auto& siblings = data_->parent->children;
  // A cleared child that other handles keep in the array is still found and counted.
  for (size_t i = siblings.size(); i-- > 0;) {
    if (siblings[i] == data_) return static_cast<int>(i);
  }
  return -1;
}

XmlNode XmlNode::nextSibling() const {
  int index = indexInParent();
  // For the last child this asks for a position past the end, which childAt answers with the empty
  // handle. Each call searches the parent's array, so long lists are walked faster with childAt.
  return index < 0 ? XmlNode() : parent().childAt(index + 1);
}

XmlNode XmlNode::previousSibling() const {
  int index = indexInParent();
  // The first child asks for position -1, which childAt also refuses.
  return index < 0 ? XmlNode() : parent().childAt(index - 1);
}

// Takes one step and recurses for the rest. "/a/b" goes to the root with "a/b" left, then to each
// child "a" with "b" left, then collects the children "b". "a/" selects the same as "a", since
// nothing is left after the slash. In "a//b" the rest is "/b", so the search restarts at the root
// once for each "a" and can give the same node repeatedly.
void XmlNode::selectInto(XmlNodeData* record, std::u16string_view path,
                         std::vector<XmlNode>& out) {
  if (record == nullptr || path.empty()) return;
  std::u16string_view step;
  std::u16string_view rest;
  if (path.front() == u'/') {
    step = path.substr(0, 1);
    rest = path.substr(1);
  } else {
    size_t slash = path.find(u'/');
    step = path.substr(0, slash);
    if (slash != std::u16string_view::npos) rest = path.substr(slash + 1);
  }

  // Each node of the step is either a result or the start of the rest.
  auto take = [&out, rest](XmlNodeData* node) {
    if (rest.empty()) {
      out.push_back(XmlNode(node));
    } else {
      selectInto(node, rest, out);
    }
  };
  if (step == u"/") {
    XmlNodeData* top = record;
    while (top->parent != nullptr) top = top->parent;
    take(top);
  } else if (step == u".") {
    take(record);
  } else if (step == u"..") {
    // For a top node this passes null: as the last step it yields one empty handle, and with steps
    // left the recursion stops at once.
    take(record->parent);
  } else if (step == u"*") {
    for (XmlNodeData* child : record->children) take(child);
  } else {
    forEachChildNamed(*record, step, [&take](XmlNodeData* child) {
      take(child);
      return true;
    });
  }
}

std::vector<XmlNode> XmlNode::select(std::u16string_view path) const {
  std::vector<XmlNode> out;
  // The results are handles, so the nodes found stay alive even if the tree is changed afterwards.
  selectInto(data_, path, out);
  return out;
}

void XmlNode::clear() {
  if (data_ == nullptr) return;
  // The flag makes sure the parent's reference is given up only once, even if clear() is called
  // through several handles. With one handle the count goes from 2 to 1 here and to 0 in
  // release(), which detaches the node; with a second handle it stops at 1 and the node stays
  // listed.
  if (data_->parent != nullptr && data_->heldByParent) {
    // This handle's own reference keeps the count above zero here.
    data_->heldByParent = false;
    --data_->references;
  }
  release();
}
