/*
 * Compares texts by their folded keys. The right operand is folded into pattern_ ahead of time,
 * the left one at each eval, and the subclasses differ in where the pattern must occur in the
 * row's key. bind supplies the collation and, for narrow strings, the charset, and must run before
 * eval. A change to the right operand must be followed by preparePattern, or pattern_ goes stale.
 * Each eval overwrites key_, so one node cannot serve two evaluations at the same time.
 */
#include "query_core/node_collation.h"

#include <set>

#include "foundation/site_log.h"
#include "query_core/attr_info.h"
#include "query_core/base.h"
#include "query_core/collate.h"
#include "query_core/node_operand.h"
#include "query_core/storage_engine.h"
#include "query_core/tie_error.h"

namespace tie {
namespace {

// Every key begins with an empty pattern, so such a match is true for every row.
bool keyBeginsWith(const std::string& key, const std::string& pattern) {
  return key.size() >= pattern.size() && key.compare(0, pattern.size(), pattern) == 0;
}

}  // namespace

CollationNode::CollationNode(const valueNode& left, const valueNode& right) : compareNode(left, right) {}

void CollationNode::copy(const node& other) {
  compareNode::copy(other);
  int code = other.typeCode();
  if (code >= 62 && code <= 67) pattern_ = static_cast<const CollationNode&>(other).pattern_;
}

bool CollationNode::bind(base& database) {
  bool changed = compareNode::bind(database);
  // collation_ must be set before preparePattern, which does nothing while it is null. A new
  // pattern alone is not reported as a change.
  collation_ = &database.collate;
  preparePattern();
  return changed;
}

void CollationNode::addChild(std::unique_ptr<node> child) {
  compareNode::addChild(std::move(child));
  preparePattern();
}

void CollationNode::substitute(const Bindings& bindings) {
  compareNode::substitute(bindings);
  preparePattern();
}

bool CollationNode::assignArgument(const attrName& reference, const atom& value) {
  // Both operands are offered the value, but only one taken on the right can alter the pattern.
  bool taken = left_ && left_->assignArgument(reference, value);
  if (right_ && right_->assignArgument(reference, value)) {
    preparePattern();
    return true;
  }
  return taken;
}

void CollationNode::preparePattern() {
  // When one of these conditions fails, the earlier pattern_ stays in place.
  if (!right_ || collation_ == nullptr || !right_->isConstant()) return;
  // The pattern ends before the first code beyond the collation table: "ab", U+4E2D, "c" gives
  // "AB".
  pattern_ = collation_->wideToKeyPrefix(right_->eval().wstr);
}

const atom& CollationNode::rowValue(atom& holder) {
  if (!left_) NOLT_THROW(tieError, "CollationNode::eval cannot evaluate without the left operand");
  if (left_->typeCode() == argNode::kTypeCode) {
    auto& argument = static_cast<argNode&>(*left_);
    // An argument's value is returned directly and `holder` stays unused. Otherwise the result
    // refers to `holder`, which the caller must keep alive while reading it.
    if (argument.hasValue()) return argument.value();
  }
  holder = left_->eval();
  return holder;
}

void CollationNode::throwUnbound(const char* className) {
  NOLT_THROW(tieError, "%s::eval cannot evaluate a node that was not bound to a base", className);
}

void CollationStringNode::copy(const node& other) {
  CollationNode::copy(other);
  int code = other.typeCode();
  if (code == 63 || code == 65) charset_ = static_cast<const CollationStringNode&>(other).charset_;
}

bool CollationStringNode::bind(base& database) {
  bool changed = CollationNode::bind(database);
  // The first reference of the left operand (smallest relation, then
  // attribute); an unknown relation or attribute reads as pair 0.
  std::set<attrName> references;
  if (left_) left_->collectArguments(references);
  std::string codec;
  if (!references.empty()) {
    const attrName& first = *references.begin();
    if (tie_engine::relation* r = database.findInRelations(first.relation)) {
      if (const attrInfo* attribute = r->attribute(first.attribute)) codec = attribute->codec;
    }
  }
  charset_ = charsetForCodec(codec);
  return changed;
}

const std::string& CollationStringNode::rowKey(const char* className) {
  if (charset_ == kNoCharset) throwUnbound(className);
  atom holder;
  const atom& value = rowValue(holder);
  // The fold appends, so the previous row's key has to go first.
  key_.clear();
  appendNarrowKey(charsetFoldTable(charset_), value.str, key_);
  return key_;
}

// Only pairs 0 and 1 are chosen here, whereas the middle match looks the codec up by name.
int BeginLikeStringNode::charsetForCodec(const std::string& codec) const { return codec == "ISO-8859-2" ? 1 : 0; }

bool BeginLikeStringNode::eval() { return keyBeginsWith(rowKey("BeginLikeStringNode"), pattern_); }

int MiddleLikeStringNode::charsetForCodec(const std::string& codec) const { return charsetIndexByName(codec); }

bool MiddleLikeStringNode::eval() { return rowKey("MiddleLikeStringNode").find(pattern_) != std::string::npos; }

const std::string& CollationWstringNode::rowKey(const char* className, std::size_t enough) {
  if (!isBound()) throwUnbound(className);
  atom holder;
  const atom& value = rowValue(holder);
  key_.clear();
  collation().appendKeyPrefix(value.wstr, enough, key_);
  return key_;
}

// Only as many key bytes as the pattern has decide.
bool BeginLikeWstringNode::eval() {
  // The key may be one byte longer than asked: "aß" with a two-byte pattern gives "ASS".
  // keyBeginsWith compares just the pattern's length, so the extra byte does no harm.
  return keyBeginsWith(rowKey("BeginLikeWstringNode", pattern_.size()), pattern_);
}

bool MiddleLikeWstringNode::eval() { return rowKey("MiddleLikeWstringNode").find(pattern_) != std::string::npos; }

bool WordsBeginWstringNode::eval() {
  const std::string& key = rowKey("WordsBeginWstringNode");
  if (pattern_.empty()) return true;
  // A hit inside a word is skipped and the search resumes one byte later. For pattern "AB" in "XAB
  // AB", the hit at 1 follows X and is passed over, and the hit at 4 follows a space and decides.
  for (size_t at = key.find(pattern_); at != std::string::npos; at = key.find(pattern_, at + 1)) {
    if (at == 0 || key[at - 1] == ' ') return true;
  }
  return false;
}

}  // namespace tie
