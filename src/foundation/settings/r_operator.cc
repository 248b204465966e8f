/*
 * Turns a path into a selection of nodes and the first selected node into a typed value or a new
 * cursor position. Reads go through resolvePath and valueAt, and then readOr or readRequired
 * decides what an empty value means, so each getter only picks its parser. Moves share node_,
 * valid_ and star_: selecting a path sets star_, and step later reads it to choose which siblings
 * count. Reads do not consult valid_, so a cursor that is not valid still reads from whatever node
 * it stands on.
 */
#include "foundation/settings/r_operator.h"

#include <vector>

#include "foundation/exception.h"
#include "foundation/number_text.h"
#include "foundation/settings/doc.h"
#include "foundation/site_log.h"

namespace beacon {

ROperator::ROperator(const Doc& doc, std::u16string_view path, std::u16string_view matchPath,
                     std::u16string_view matchValue)
    : node_(doc.tree()) {
  const XmlNode top = node_;
  std::vector<XmlNode> selected = node_.select(resolvePathNotingStar(path));
  if (selected.empty()) return;
  // A match needs both arguments. With either one empty the first selected element is taken, so an
  // empty match value cannot be used to find an element without text.
  if (matchPath.empty() || matchValue.empty()) {
    node_ = selected.front();
    valid_ = true;
    return;
  }
  for (const XmlNode& candidate : selected) {
    for (const XmlNode& key : candidate.select(matchPath)) {
      // One equal key among several is enough: a candidate with the ids 7 and 42 matches the value
      // 42. Candidates are tried in selection order and the first match ends the search.
      if (key.text() == matchValue) {
        node_ = candidate;
        valid_ = true;
        return;
      }
    }
  }
  node_ = top;
}

ROperator::ROperator(const ROperator& other) : node_(other.node_), valid_(other.valid_) {}

ROperator& ROperator::operator=(const ROperator& other) {
  node_ = other.node_;
  valid_ = other.valid_;
  return *this;
}

ROperator::~ROperator() = default;

// Moving a copy leaves `other` where it is. When the path selects nothing, the result stands on
// other's node with the valid flag off and nothing is thrown, so callers have to ask isValid().
ROperator ROperator::atRelativePath(const ROperator& other, std::u16string_view path) {
  ROperator cursor(other);
  cursor.setPath(path, std::nothrow);
  return cursor;
}

// With a root element named "config", "/APP/zoom" becomes "/config/APP/zoom", while "zoom" and
// "../zoom" pass through unchanged. The root element is looked up from the current node on each
// call, so absolute paths work from any depth of the tree.
std::u16string ROperator::resolvePath(std::u16string_view path) const {
  if (node_.isEmpty()) return std::u16string();
  if (path.empty() || path.front() != u'/') return std::u16string(path);
  const XmlNode rootElement = node_.root().childAt(0);
  if (rootElement.isEmpty()) return std::u16string();
  std::u16string resolved = u"/";
  resolved.append(rootElement.nameText());
  resolved.append(path);
  return resolved;
}

std::u16string ROperator::resolvePathNotingStar(std::u16string_view path) {
  std::u16string resolved = resolvePath(path);
  // Set on each call, before it is known whether the path selects anything. A failed setPath
  // therefore still changes how next() and previous() step from the old node.
  star_ = !resolved.empty() && resolved.back() == u'*';
  return resolved;
}

std::u16string ROperator::valueAt(std::u16string_view path) const {
  std::vector<XmlNode> selected = node_.select(resolvePath(path));
  // Only the first selected node counts. If the first of two "zoom" elements has no text and the
  // second holds 5, the value is empty and a getter with a default returns that default.
  return selected.empty() ? std::u16string() : selected.front().text();
}

template <typename T, typename Parse>
T ROperator::readOr(std::u16string_view path, T defaultValue, Parse parse) const {
  const std::u16string value = valueAt(path);
  // The default replaces an empty value only, not a text that fails to parse: with a default of 5,
  // the text "abc" reads as 0 through getInt.
  return value.empty() ? defaultValue : static_cast<T>(parse(value));
}

// The result type is the parser's, which the calling getter converts to its own return type if
// they differ. An element that is present but has no text throws just as a missing one does.
template <typename Parse>
auto ROperator::readRequired(std::u16string_view path, Parse parse) const {
  const std::u16string value = valueAt(path);
  if (value.empty()) NOLT_THROW_STDERR(nolt::exception, "Can't read.");
  return parse(value);
}

namespace {

std::u16string asText(std::u16string_view value) { return std::u16string(value); }
// Larger numbers wrap instead of being clamped: 65537 reads as 1.
uint16_t lowUShort(std::u16string_view value) {
  return static_cast<uint16_t>(nolt::parseWideUInt(value));
}
// The low 16 bits are reinterpreted as signed, so 40000 reads as -25536 and 65535 as -1.
int16_t lowShort(std::u16string_view value) {
  return static_cast<int16_t>(static_cast<uint16_t>(nolt::parseWideInt(value)));
}

}  // namespace

std::u16string ROperator::getString(std::u16string_view path, const std::nothrow_t&) const {
  return valueAt(path);
}
std::u16string ROperator::getStringRequired(std::u16string_view path) const {
  return readRequired(path, asText);
}
// The path "." selects the cursor's own node, so this shares the lookup of the getters that take a
// path.
std::u16string ROperator::text(const std::nothrow_t&) const { return valueAt(u"."); }
std::u16string ROperator::textRequired() const { return readRequired(u".", asText); }

uint64_t ROperator::getUInt64Required(std::u16string_view path, uint64_t) const {
  return readRequired(path, nolt::parseWideUInt64);
}
int64_t ROperator::getInt64Required(std::u16string_view path, int64_t) const {
  return readRequired(path, nolt::parseWideInt64);
}
std::u16string ROperator::getStringStrict(std::u16string_view path, std::u16string_view) const {
  return readRequired(path, asText);
}
float ROperator::getFloatRequired(std::u16string_view path, float) const {
  return readRequired(path, nolt::parseWideFloat);
}
double ROperator::getDoubleRequired(std::u16string_view path, double) const {
  return readRequired(path, nolt::parseWideDouble);
}
uint32_t ROperator::getULongRequired(std::u16string_view path, uint32_t) const {
  return readRequired(path, nolt::parseWideUInt);
}
int32_t ROperator::getLongRequired(std::u16string_view path, int32_t) const {
  return readRequired(path, nolt::parseWideInt);
}
// Uses a different parser from getULongRequired although both return uint32_t, so the two are not
// interchangeable without comparing those parsers. getUInt and getULong differ in the same way.
uint32_t ROperator::getUIntRequired(std::u16string_view path, uint32_t) const {
  return readRequired(path, nolt::parseWideUIntScanf);
}
int32_t ROperator::getIntRequired(std::u16string_view path, int32_t) const {
  return readRequired(path, nolt::parseWideInt);
}
uint16_t ROperator::getUShortRequired(std::u16string_view path, uint16_t) const {
  return readRequired(path, lowUShort);
}
int16_t ROperator::getShortRequired(std::u16string_view path, int16_t) const {
  return readRequired(path, lowShort);
}

uint64_t ROperator::getUInt64(std::u16string_view path, uint64_t defaultValue,
                              const std::nothrow_t&) const {
  return readOr(path, defaultValue, nolt::parseWideUInt64);
}
int64_t ROperator::getInt64(std::u16string_view path, int64_t defaultValue,
                            const std::nothrow_t&) const {
  return readOr(path, defaultValue, nolt::parseWideInt64);
}
std::u16string ROperator::getStringOr(std::u16string_view path, std::u16string_view defaultValue,
                                      const std::nothrow_t&) const {
  // Does not go through readOr, which returns the type of its default: here that would be a view
  // into a local string that is gone after the return.
  std::u16string value = valueAt(path);
  return value.empty() ? std::u16string(defaultValue) : value;
}
float ROperator::getFloat(std::u16string_view path, float defaultValue,
                          const std::nothrow_t&) const {
  return readOr(path, defaultValue, nolt::parseWideFloat);
}
double ROperator::getDouble(std::u16string_view path, double defaultValue,
                            const std::nothrow_t&) const {
  return readOr(path, defaultValue, nolt::parseWideDouble);
}
uint32_t ROperator::getULong(std::u16string_view path, uint32_t defaultValue,
                             const std::nothrow_t&) const {
  return readOr(path, defaultValue, nolt::parseWideUInt);
}
int32_t ROperator::getLong(std::u16string_view path, int32_t defaultValue,
                           const std::nothrow_t&) const {
  return readOr(path, defaultValue, nolt::parseWideInt);
}
uint32_t ROperator::getUInt(std::u16string_view path, uint32_t defaultValue,
                            const std::nothrow_t&) const {
  return readOr(path, defaultValue, nolt::parseWideUIntScanf);
}
int32_t ROperator::getInt(std::u16string_view path, int32_t defaultValue,
                          const std::nothrow_t&) const {
  return readOr(path, defaultValue, nolt::parseWideInt);
}
uint16_t ROperator::getUShort(std::u16string_view path, uint16_t defaultValue,
                              const std::nothrow_t&) const {
  return readOr(path, defaultValue, lowUShort);
}
int16_t ROperator::getShort(std::u16string_view path, int16_t defaultValue,
                            const std::nothrow_t&) const {
  return readOr(path, defaultValue, lowShort);
}

std::u16string ROperator::name() const { return std::u16string(node_.nameText()); }

// Text is not looked at, so this can be true for an element on which getStringRequired throws.
bool ROperator::exists(std::u16string_view path) const {
  return !node_.select(resolvePath(path)).empty();
}

bool ROperator::isFirst() const { return node_.previousSibling().isEmpty(); }

bool ROperator::isLast() const { return node_.nextSibling().isEmpty(); }

// Neither names nor star_ play a part here, so the cursor can land on an element of another name.
// A following next() then looks for siblings of that new name.
void ROperator::toFirstSibling() {
  const XmlNode parent = node_.parent();
  if (parent.isValid()) node_ = parent.childAt(0);
}

void ROperator::toLastSibling() {
  const XmlNode parent = node_.parent();
  if (parent.isValid()) node_ = parent.childAt(parent.childCount() - 1);
}

// From the first of the siblings a, b, a, a step forward skips b and stops on the second a, while
// with star_ set it stops on b. One more step from the last a finds nothing and moves to the top
// node, so code that loops until false must set its path again before it reads relative paths.
bool ROperator::step(bool forward) {
  const std::u16string name(node_.nameText());
  XmlNode top = node_.root();
  XmlNode sibling = forward ? node_.nextSibling() : node_.previousSibling();
  // Exact comparison, although paths ignore case: the path "item" selects both "Item" and "item",
  // but a cursor on "Item" steps past "item".
  while (sibling.isValid() && !star_ && sibling.nameText() != name) {
    sibling = forward ? sibling.nextSibling() : sibling.previousSibling();
  }
  valid_ = sibling.isValid();
  node_ = valid_ ? std::move(sibling) : std::move(top);
  return valid_;
}

bool ROperator::next() { return step(true); }
bool ROperator::previous() { return step(false); }
// Unlike a C++ postfix increment, these two answer with the state after the move, as next() and
// previous() do.
bool ROperator::nextPostfix(int) { return step(true); }
bool ROperator::previousPostfix(int) { return step(false); }

bool ROperator::setPath(std::u16string_view path, const std::nothrow_t&) {
  std::vector<XmlNode> selected = node_.select(resolvePathNotingStar(path));
  valid_ = !selected.empty();
  // On failure the node stays, so a caller can try another relative path from the same place.
  if (valid_) node_ = selected.front();
  return valid_;
}

void ROperator::setPathOrThrow(std::u16string_view path) {
  if (!setPath(path, std::nothrow)) NOLT_THROW_STDERR(nolt::exception, "Can't set path.");
}

// The node is taken over first because the path is resolved against node_.
bool ROperator::selectFrom(const ROperator& other, std::u16string_view path) {
  node_ = other.node_;
  valid_ = other.valid_;
  std::vector<XmlNode> selected = node_.select(resolvePathNotingStar(path));
  valid_ = !selected.empty();
  // Unlike setPath, a failure gives up the position. From the empty node every path resolves to
  // nothing, so later reads find empty values until the cursor is assigned or selected from
  // another one.
  node_ = valid_ ? selected.front() : XmlNode();
  return valid_;
}

}  // namespace beacon
