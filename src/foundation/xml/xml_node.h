// XML documents in memory: a tree of node records reached through
// reference-counted handles.
//
// A record is owned by its parent's entry and by every handle that refers to
// it; parent links are not references. Releasing the last reference of a
// record detaches it from its parent and releases its children, so a handle
// to an inner node keeps that node (and its subtree) alive as a detached top
// node when the rest of the document goes.
//
// Every operation accepts the empty handle and then answers its empty result
// (empty name, empty text, count 0, empty handle, index -1, nothing selected)
// or does nothing. Nothing here throws except for lack of memory. Documents
// are used on one thread: reference counts are plain integers.
//
// A record's content (child elements, texts and clear sections) keeps its
// document order; every addition lands after all existing content.
#ifndef AMBREL_FOUNDATION_XML_XML_NODE_H_
#define AMBREL_FOUNDATION_XML_XML_NODE_H_

#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xml_format {
struct ClearSectionType;
}

struct XmlNodeData;
struct XmlParseResult;

// Why a document could not be loaded. kMissingEndTag (an element left open)
// still gives the tree from XmlNode::parseText; every other failure gives
// the empty handle.
enum class XmlLoadFailure {
  kNone,
  kCannotOpen,
  kEmptyFile,
  kMissingTagName,
  kBadEndTag,
  kUnmatchedEndTag,  // an end tag that closes no open element
  kUnterminatedSection,
  kUnexpectedToken,
  kBadEntity,
  kBadName,  // an element or attribute name that is not an XML name
  kNestedDeclaration,  // a declaration inside an element or another declaration
  kMissingEndTag,
};

enum class XmlSaveResult {
  kSaved,
  kNothingToSave,  // the empty handle: no file is written
  kCannotCreate,
  kWriteFailure,
  kUnreadable,  // the text written would not read back: no file is written
};

class XmlNode {
 public:
  // The empty handle.
  XmlNode() noexcept = default;
  // Copies refer to the same record and add one reference to it.
  XmlNode(const XmlNode& other) noexcept;
  XmlNode(XmlNode&& other) noexcept;
  // Releases the record held before; assigning a handle to itself does nothing.
  XmlNode& operator=(const XmlNode& other) noexcept;
  XmlNode& operator=(XmlNode&& other) noexcept;
  ~XmlNode();

  // Gives up this handle's reference; the handle becomes empty.
  void release() noexcept;

  // --- Building and querying ---

  // A new record without parent. An empty name makes the nameless top node
  // that holds a parsed document's content.
  static XmlNode createTop(std::u16string_view name, bool declaration);
  // Appends a child element as the node's last content item. An empty name
  // (or an empty handle) gives the empty handle.
  XmlNode addChildElement(std::u16string_view name, bool declaration) const;
  // Appends a text as the last content item.
  void addText(std::u16string_view value) const;
  // Appends an attribute; a value of nullopt makes an attribute without value.
  void addAttribute(std::u16string_view name, std::optional<std::u16string_view> value) const;
  // Appends a section kept as it stands, with the type's tags.
  void addClear(std::u16string_view content, const xml_format::ClearSectionType& type) const;
  // Removes the i-th text; an index outside the range does nothing.
  void deleteText(int i) const;

  int childCount() const;
  // The i-th child element, or the empty handle.
  XmlNode childAt(int i) const;
  // Child elements whose name equals `name` (letters A to Z in any case).
  int childCountByName(std::u16string_view name) const;
  // The j-th of them (from 0) in document order, or the empty handle.
  XmlNode childByName(std::u16string_view name, int j) const;
  // The value of the first attribute of that name (exact case); nullopt when
  // there is none or it has no value.
  std::optional<std::u16string> attribute(std::u16string_view name) const;
  int textCount() const;
  // The i-th text, or null; valid while the node keeps the text.
  const std::pmr::u16string* textAt(int i) const;
  bool isEmpty() const { return data_ == nullptr; }

  // --- Handle operations ---

  bool isValid() const { return data_ != nullptr; }
  // The node's name; empty for the empty handle and the nameless top node.
  // Valid while the record lives.
  std::u16string_view nameText() const;
  // The first text, or the empty string.
  std::u16string text() const;
  // A node with exactly one text loses it; then `value` is appended as a new
  // text after all content. A node with several texts keeps them, so text()
  // is unchanged.
  void setText(std::u16string_view value) const;
  // addChildElement without the declaration flag.
  XmlNode addChild(std::u16string_view name) const;
  // Appends a copy of the element `source` as the last content item: its
  // attributes, and its child elements, texts and clear sections in their
  // document order. `source` may belong to another document but must not be
  // this node or one of its ancestors. Gives the copy, or the empty handle
  // when either handle is empty.
  XmlNode addCopy(const XmlNode& source) const;
  XmlNode parent() const;
  // The topmost ancestor; the node itself when it has no parent.
  XmlNode root() const;
  // Position among the parent's child elements, or -1 without parent.
  int indexInParent() const;
  // The parent's child element after (before) this one, of any name.
  XmlNode nextSibling() const;
  XmlNode previousSibling() const;

  // The nodes a path selects. The path splits at its first "/": a leading
  // "/" is the step to the root, otherwise the part before the "/" is the
  // step and the part after it is selected from each node the step gives.
  // Steps: "/" the root, "." the node, ".." the parent (for a top node one
  // empty handle), "*" every child element, a name every child element of
  // that name (letters A to Z in any case). Results join in order; an empty
  // path selects nothing.
  std::vector<XmlNode> select(std::u16string_view path) const;

  // Removes the node from its document and empties this handle: the handle
  // gives up its own reference and the one its parent holds. While another
  // handle still holds the node it stays in its parent (selected and
  // written); it leaves when the last handle lets go, or lives on as a
  // detached top node when the parent goes first.
  void clear();

  // --- Reading and writing (xml_reader.cc, xml_writer.cc) ---

  // create: a new document, the declaration "xml" (version "1.0", encoding
  // "utf-8") holding one element named `text`; the handle is the declaration.
  // Otherwise `text` is a file path: the loaded top node, or the empty handle
  // after any failure, a missing end tag included.
  static XmlNode newDocument(std::u16string_view text, bool create);
  // Reads a file (UTF-16 when the platform's text test says so, else UTF-8
  // with or without byte-order mark) and parses it.
  static XmlParseResult parseFile(std::u16string_view path);
  // Parses wide text, which ends at its first zero character. The result is
  // the top node: the declaration when the text begins with one, the root
  // element when it is the only content, else a nameless node holding all.
  static XmlParseResult parseText(std::u16string_view text);
  // parseText of UTF-8 text (without byte-order mark), which ends at its
  // first zero byte.
  static XmlParseResult parseUtf8(std::string_view bytes);

  // Appends the text of the node and its content to `out`. `level` is the
  // indentation depth (one space per level), or -1 for output without
  // indentation and line feeds.
  void writeText(std::u16string& out, int level) const;
  // Writes the node at level 0 as UTF-8 with a byte-order mark, replacing the
  // file atomically: on failure the previous file is left as it was, and
  // after kCannotCreate and kWriteFailure errno holds the system's reason.
  // The text is read back first, and a text the reader refuses (a name that
  // is not an XML name, a declaration inside an element) is not written.
  // `mode`: the file's permission bits, or -1 to keep those of the file
  // replaced.
  XmlSaveResult writeFile(std::u16string_view path, int mode = -1) const;
  // Why writeFile failed, for messages: the system's reason (from errno)
  // after kCannotCreate and kWriteFailure, the result's own otherwise.
  static const char* saveFailureText(XmlSaveResult result);
  // writeFile, true when saved.
  bool saveToFile(std::u16string_view path, int mode = -1) const;

 private:
  template <typename CharT>
  friend class XmlParser;
  // Takes one more reference to `data` (null gives the empty handle).
  explicit XmlNode(XmlNodeData* data) noexcept;
  static void selectInto(XmlNodeData* record, std::u16string_view path, std::vector<XmlNode>& out);

  XmlNodeData* data_ = nullptr;
};

struct XmlParseResult {
  XmlNode tree;
  XmlLoadFailure failure = XmlLoadFailure::kNone;
  // The line (from 1, counting line feeds) where the parser met the
  // failure: for a missing end tag the first end tag that did not match, or
  // the end of the text; for an unterminated section its opening. 0 without
  // a failure, and when the file could not be read (cannot open, empty).
  int line = 0;
};

#endif  // AMBREL_FOUNDATION_XML_XML_NODE_H_
