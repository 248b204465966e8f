/*
 * Gives the two operand leaves their copying, parameter assignment, reference collection,
 * evaluation and text. An argument node's value comes from assignArgument, setValue or copy, and
 * eval throws as long as that value has no type. assignArgument and collectIfReferenced apply the
 * same reference test, so for one reference they pick the same nodes.
 */
#include "query_core/node_operand.h"

#include "foundation/site_log.h"
#include "platform/text_codec.h"
#include "query_core/tie_error.h"

namespace tie {
namespace {

// The class of a type code is the one class that answers it.
template <typename T>
const T& sameClass(const node& other, int code, const char* what) {
  // static_cast checks nothing itself, so the codes are compared first: a constNode (58) given to
  // argNode::copy (59) ends here, before any member of the target is written.
  if (other.typeCode() != code) NOLT_THROW(tieError, "%s -- the source is of another class (%d)", what, other.typeCode());
  return static_cast<const T&>(other);
}

}  // namespace

void argNode::copy(const node& other) {
  const argNode& source = sameClass<argNode>(other, 59, "argNode::copy");
  valueNode::copy(source);
  reference_ = source.reference_;
  value_ = source.value_;
}

bool argNode::assignArgument(const attrName& reference, const atom& value) {
  if (!reference_.matches(reference)) return false;
  value_ = value;
  return true;
}

void argNode::collectArguments(std::set<attrName>& references) const {
  if (!reference_.attribute.empty()) references.insert(reference_);
}

void argNode::collectIfReferenced(const attrName& reference, std::vector<argNode*>& found) {
  // The pointer is not owning and holds only while this node lives.
  if (reference_.matches(reference)) found.push_back(this);
}

atom argNode::eval() {
  if (!hasValue()) {
    std::u16string name = text();
    NOLT_THROW(tieError, "argNode::eval cannot evaluate undefined reference '%ls' (missing attribute from relation?)",
               name.c_str());
  }
  return value_;
}

std::u16string argNode::text() const {
  if (reference_.attribute.empty()) return u"[arg]";
  if (reference_.relation.empty()) return platform::widenAscii(reference_.attribute);
  std::u16string out = platform::widenAscii(reference_.relation);
  out += u'.';
  out += platform::widenAscii(reference_.attribute);
  return out;
}

void constNode::copy(const node& other) {
  const constNode& source = sameClass<constNode>(other, 58, "constNode::copy");
  valueNode::copy(source);
  value_ = source.value_;
}

}  // namespace tie
