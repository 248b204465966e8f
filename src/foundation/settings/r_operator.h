// The read cursor of settings documents. It stands on one element of a
// document (doc.h) and reads typed values at paths relative to it, or to the
// document's root element.
//
// Paths: a path beginning with "/" is absolute and reads below the root
// element whatever its name ("/APP/zoom" is zoom inside APP inside the root
// element); any other path ("zoom", "../ROUTING/other", "*") is relative to
// the cursor's element. Steps are "/", ".", "..", "*" and element names,
// matched in any letter case (XmlNode::select). A value is the first text of
// the first selected element; a missing element and one without text both
// read as the empty value.
//
// Getters with a default (taking std::nothrow) return the default for an
// empty value; the required getters throw nolt::exception "Can't read.".
// A value that is not a number is no error: the parser's result (0 for text
// without digits) comes back. The 16-bit getters keep the low 16 bits.
//
// Moves: after a path ending in "*" the cursor steps through siblings of any
// name, otherwise through siblings of its own name (exact comparison). After
// the last step it stands on the document's top node, not valid.
//
// Throw and catch sites of the settings cursors write their line to standard
// error and as an "ERR" log line.
#ifndef AMBREL_FOUNDATION_SETTINGS_R_OPERATOR_H_
#define AMBREL_FOUNDATION_SETTINGS_R_OPERATOR_H_

#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "foundation/xml/xml_node.h"

namespace beacon {

class Doc;

class ROperator {
 public:
  // Stands on the first element that `path` selects from the document's top
  // node (so a relative path's first step names the root element). With a
  // match path and value, on the first selected element below which the
  // match path (relative, used as it stands) leads to an element whose text
  // equals the value exactly, as in ("/vehicle", "id", "42"). Nothing found:
  // on the top node, not valid.
  ROperator(const Doc& doc, std::u16string_view path, std::u16string_view matchPath = {},
            std::u16string_view matchValue = {});
  // A copy stands where `other` stands, with its valid flag; it steps
  // through siblings of its own name until a path of its own ends in "*".
  ROperator(const ROperator& other);
  // Takes `other`'s node and valid flag; keeps this cursor's star flag.
  ROperator& operator=(const ROperator& other);
  virtual ~ROperator();

  // A cursor that starts where `other` stands and moves like setPath(path).
  static ROperator atRelativePath(const ROperator& other, std::u16string_view path);

  // --- Values ---
  std::u16string getString(std::u16string_view path, const std::nothrow_t&) const;
  std::u16string getStringRequired(std::u16string_view path) const;
  // The value of the cursor's own element.
  std::u16string text(const std::nothrow_t&) const;
  std::u16string textRequired() const;
  // The required getters ignore their default.
  uint64_t getUInt64Required(std::u16string_view path, uint64_t defaultValue) const;
  int64_t getInt64Required(std::u16string_view path, int64_t defaultValue) const;
  std::u16string getStringStrict(std::u16string_view path, std::u16string_view defaultValue) const;
  float getFloatRequired(std::u16string_view path, float defaultValue) const;
  double getDoubleRequired(std::u16string_view path, double defaultValue) const;
  uint32_t getULongRequired(std::u16string_view path, uint32_t defaultValue) const;
  int32_t getLongRequired(std::u16string_view path, int32_t defaultValue) const;
  uint32_t getUIntRequired(std::u16string_view path, uint32_t defaultValue) const;
  int32_t getIntRequired(std::u16string_view path, int32_t defaultValue) const;
  uint16_t getUShortRequired(std::u16string_view path, uint16_t defaultValue) const;
  int16_t getShortRequired(std::u16string_view path, int16_t defaultValue) const;
  uint64_t getUInt64(std::u16string_view path, uint64_t defaultValue, const std::nothrow_t&) const;
  int64_t getInt64(std::u16string_view path, int64_t defaultValue, const std::nothrow_t&) const;
  std::u16string getStringOr(std::u16string_view path, std::u16string_view defaultValue,
                             const std::nothrow_t&) const;
  float getFloat(std::u16string_view path, float defaultValue, const std::nothrow_t&) const;
  double getDouble(std::u16string_view path, double defaultValue, const std::nothrow_t&) const;
  uint32_t getULong(std::u16string_view path, uint32_t defaultValue, const std::nothrow_t&) const;
  int32_t getLong(std::u16string_view path, int32_t defaultValue, const std::nothrow_t&) const;
  uint32_t getUInt(std::u16string_view path, uint32_t defaultValue, const std::nothrow_t&) const;
  int32_t getInt(std::u16string_view path, int32_t defaultValue, const std::nothrow_t&) const;
  uint16_t getUShort(std::u16string_view path, uint16_t defaultValue, const std::nothrow_t&) const;
  int16_t getShort(std::u16string_view path, int16_t defaultValue, const std::nothrow_t&) const;

  // --- Position ---
  // The element's name; empty for an empty or nameless node.
  std::u16string name() const;
  bool isValid() const { return valid_; }
  // True when `path` selects at least one node.
  bool exists(std::u16string_view path) const;
  // Whether a sibling element (of any name) comes before / after this one.
  bool isFirst() const;
  bool isLast() const;
  // To the first / last child element of the parent; the valid flag stays,
  // and a node without parent stays where it is.
  void toFirstSibling();
  void toLastSibling();
  // To the next / previous sibling; answers the new valid flag.
  bool next();
  bool previous();
  // The same steps (the argument is ignored).
  bool nextPostfix(int);
  bool previousPostfix(int);

  // To the first node `path` selects: true and valid; otherwise false, not
  // valid, on the same node.
  bool setPath(std::u16string_view path, const std::nothrow_t&);
  // As setPath, but nothing found throws nolt::exception "Can't set path.".
  void setPathOrThrow(std::u16string_view path);
  // Takes `other`'s node and valid flag, then selects `path` from there:
  // the first node, valid; nothing found leaves the empty node, not valid.
  bool selectFrom(const ROperator& other, std::u16string_view path);

 protected:
  // The path as it is selected from the current node: absolute paths gain
  // the root element's name ("/" + name + path); the empty node resolves
  // every path to the empty path, which selects nothing.
  std::u16string resolvePath(std::u16string_view path) const;
  // resolvePath, noting whether the resolved path ends in "*" (the moves'
  // choice between siblings of any name and of the cursor's name).
  std::u16string resolvePathNotingStar(std::u16string_view path);
  // The first text of the first node the path selects, or the empty text.
  std::u16string valueAt(std::u16string_view path) const;

  XmlNode node_;
  bool valid_ = false;

 private:
  template <typename T, typename Parse>
  T readOr(std::u16string_view path, T defaultValue, Parse parse) const;
  template <typename Parse>
  auto readRequired(std::u16string_view path, Parse parse) const;
  bool step(bool forward);

  bool star_ = false;
};

}  // namespace beacon

#endif  // AMBREL_FOUNDATION_SETTINGS_R_OPERATOR_H_
