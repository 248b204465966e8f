/*
 * Evaluates typed comparisons of two operand values and does the tree work around them: copying,
 * binding, matching, substituting and printing. compareNode owns the operands and passes requests
 * on to them. cmpNode adds a type code that selects one row of kMembers, which supplies both the
 * comparison function and the operator text. To evaluate, cmpNode obtains two atoms, in place
 * where it can and through copies otherwise, answers false if either is null, and only then calls
 * the selected tie_engine function. Those functions do not test for null themselves, so a caller
 * has to do it first.
 */
#include "query_core/node_compare.h"

#include <cstring>
#include <iterator>

#include "foundation/site_log.h"
#include "query_core/node_operand.h"
#include "query_core/tie_error.h"

namespace tie {
namespace {

// Every class of kind 51 derives from valueNode.
std::unique_ptr<valueNode> asOperand(std::unique_ptr<node> n, const char* where) {
  // The static_cast below rests on this test. `n` keeps ownership until release(), so a rejected
  // node is freed when the exception unwinds. `n` must not be null, as it is dereferenced here.
  if (!n->isKindOf(51)) NOLT_THROW(tieError, "%s an operand must be a value node (type %d)", where, n->typeCode());
  return std::unique_ptr<valueNode>(static_cast<valueNode*>(n.release()));
}

// Two things can throw here: deepCopyNode for a type the factory cannot create, and asOperand for
// a copy that is no value node.
std::unique_ptr<valueNode> copyOperand(const node& n, const char* where) {
  return asOperand(deepCopyNode(n), where);
}

}  // namespace

compareNode::compareNode(const valueNode& left, const valueNode& right)
    : left_(copyOperand(left, "compareNode::compareNode")),
      right_(copyOperand(right, "compareNode::compareNode")) {}

void compareNode::addChild(std::unique_ptr<node> child) {
  if (left_ && right_) NOLT_THROW(tieError, "compareNode::addChild no more than 2 children");
  // Checked and converted before a slot is assigned, so a throw leaves both operands as they were.
  // The left slot is filled whenever it is empty, even if a right operand is already present.
  std::unique_ptr<valueNode> operand = asOperand(std::move(child), "compareNode::addChild");
  (left_ ? right_ : left_) = std::move(operand);
}

// Takes the operands of any comparison, whatever its code, and leaves this node's own code alone:
// a cmpNode of code 13 that copies one of code 15 gets its operands but still tests equality.
// deepCopyNode avoids the mixture by first creating a node of the source's code.
void compareNode::copy(const node& other) {
  // Every class of kind 12 derives from compareNode.
  if (!other.isKindOf(12)) {
    NOLT_THROW(tieError, "compareNode::copy -- the source is not a comparison (%d)", other.typeCode());
  }
  // Without this return a self-copy would reset the operands below and then find nothing left to
  // copy.
  if (&other == this) return;
  const auto* source = static_cast<const compareNode*>(&other);
  left_.reset();
  right_.reset();
  predicate::copy(other);
  if (source->left_) left_ = copyOperand(*source->left_, "compareNode::copy");
  if (source->right_) right_ = copyOperand(*source->right_, "compareNode::copy");
}

// The pointers do not own the operands, and bind, copy and substitute may replace an operand and
// free the old one. With only a right operand present, that one is at index 0.
std::vector<node*> compareNode::children() const {
  std::vector<node*> operands;
  if (left_) operands.push_back(left_.get());
  if (right_) operands.push_back(right_.get());
  return operands;
}

void compareNode::collectArguments(std::set<attrName>& references) const {
  if (left_) left_->collectArguments(references);
  if (right_) right_->collectArguments(references);
}

void compareNode::collectIfReferenced(const attrName& reference, std::vector<argNode*>& found) {
  if (left_) left_->collectIfReferenced(reference, found);
  if (right_) right_->collectIfReferenced(reference, found);
}

// The right operand is asked even after the left one took the value. When the same attribute
// stands on both sides, as in a.x == a.x, stopping early would leave the right side without it.
bool compareNode::assignArgument(const attrName& reference, const atom& value) {
  bool taken = left_ && left_->assignArgument(reference, value);
  if (right_ && right_->assignArgument(reference, value)) taken = true;
  return taken;
}

// A missing operand makes the node not constant. That keeps notNode::bind from evaluating an
// incomplete child, for which cmpNode::eval throws.
bool compareNode::isConstant() const { return left_ && right_ && left_->isConstant() && right_->isConstant(); }

// For a.x == b.y, asking with a.x gives b.y and asking with b.y gives a.x. With an operand missing
// the answer is an empty attrName.
attrName compareNode::joinPartner(const attrName& reference) const {
  if (!left_ || !right_) return {};
  const auto* leftArgument = dynamic_cast<const argNode*>(left_.get());
  const auto* rightArgument = dynamic_cast<const argNode*>(right_.get());
  if (leftArgument != nullptr && rightArgument != nullptr) {
    if (reference.matches(leftArgument->reference())) return rightArgument->reference();
    if (reference.matches(rightArgument->reference())) return leftArgument->reference();
  }
  // Reached when the operands are not both arguments or neither one matches. An empty relation
  // name counts as no answer from the left, and the right operand's answer is then returned
  // whether or not it is empty.
  attrName answer = left_->joinPartner(reference);
  if (!answer.relation.empty()) return answer;
  return right_->joinPartner(reference);
}

bool compareNode::bind(base& database) {
  bool changed = false;
  for (std::unique_ptr<valueNode>* operand : {&left_, &right_}) {
    if (!*operand) continue;
    // Binding comes first, so that the constant test below sees the operand as binding left it.
    if ((*operand)->bind(database)) changed = true;
    // Operands that already are constant nodes are skipped; otherwise every further bind would
    // replace them and report a change. The value is computed before the assignment frees the old
    // operand. A comparison whose two sides are constant is not folded here but by its owner, as
    // notNode::bind does.
    if ((*operand)->typeCode() != constNode::kTypeCode && (*operand)->isConstant()) {
      *operand = std::make_unique<constNode>((*operand)->eval());
      changed = true;
    }
  }
  return changed;
}

bool compareNode::match(const node& pattern, Bindings& bindings) {
  // The pattern's code is tested against the kinds of this node, so a pattern of code 12 accepts
  // any comparison, while one of code 15 accepts only a comparison of code 15.
  if (!isKindOf(pattern.typeCode())) return false;
  if (pattern.label != 0) {
    bindings.emplace_back(pattern.label, this);
    return true;
  }
  std::vector<node*> wanted = pattern.children();
  // children() leaves out missing operands, so only a list of two is sure to have the left operand
  // at index 0 and the right one at index 1.
  if (wanted.size() != 2 || !left_ || !right_) return false;
  // Bindings added by the left operand stay in the list when the right one fails, so the list is
  // meaningful only after a true result.
  return left_->match(*wanted[0], bindings) && right_->match(*wanted[1], bindings);
}

void compareNode::substitute(const Bindings& bindings) {
  if (!left_ && !right_) return;
  for (const auto& [label, bound] : bindings) {
    // Each side gets its own copy, so one label used on both sides does not lead to a shared node.
    // The bound node must be a value node, or copyOperand throws.
    if (left_ && left_->label == label) left_ = copyOperand(*bound, "compareNode::substitute");
    if (right_ && right_->label == label) right_ = copyOperand(*bound, "compareNode::substitute");
  }
}

// A missing operand takes its blank with it: a cmpNode of code 13 without operands prints as
// "(==)".
std::u16string compareNode::text() const {
  std::u16string out = u"(";
  if (left_) {
    out += left_->text();
    out += u' ';
  }
  out += operatorText();
  if (right_) {
    out += u' ';
    out += right_->text();
  }
  out += u')';
  return out;
}

}  // namespace tie

namespace tie_engine {
namespace {

int64_t longLong(const tie::atom& a) { return a.asLongLong(); }

template <typename String>
bool beginsWith(const String& text, const String& prefix) {
  // The length test settles a text shorter than the prefix without looking at its units: "ab"
  // against "abc" fails at 2 >= 3.
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

template <typename String>
bool contains(const String& text, const String& part) {
  return text.find(part) != String::npos;
}

// Equal units, compared as bytes: equality, unlike order, does not depend on
// how a unit's bytes lie in memory, and the byte comparison is the faster.
bool sameUnits(const std::u16string& a, const std::u16string& b) {
  // The sizes must be compared first, because memcmp reads the length of `a` from both buffers and
  // would run past the end of a shorter `b`.
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
}

}  // namespace

// None of these functions looks at isNull; cmpNode answers for null values before it calls one.
bool fncmpEqualInt(const tie::atom& l, const tie::atom& r) { return l.lo == r.lo; }
bool fncmpNotEqualInt(const tie::atom& l, const tie::atom& r) { return l.lo != r.lo; }
bool fncmpLesserInt(const tie::atom& l, const tie::atom& r) { return l.lo < r.lo; }
bool fncmpGreatherInt(const tie::atom& l, const tie::atom& r) { return l.lo > r.lo; }
bool fncmpLesserEqualInt(const tie::atom& l, const tie::atom& r) { return l.lo <= r.lo; }
bool fncmpGreatherEqualInt(const tie::atom& l, const tie::atom& r) { return l.lo >= r.lo; }

bool fncmpEqualLongLong(const tie::atom& l, const tie::atom& r) { return longLong(l) == longLong(r); }
bool fncmpNotEqualLongLong(const tie::atom& l, const tie::atom& r) { return longLong(l) != longLong(r); }
bool fncmpLesserLongLong(const tie::atom& l, const tie::atom& r) { return longLong(l) < longLong(r); }
bool fncmpGreatherLongLong(const tie::atom& l, const tie::atom& r) { return longLong(l) > longLong(r); }
bool fncmpLesserEqualLongLong(const tie::atom& l, const tie::atom& r) { return longLong(l) <= longLong(r); }
bool fncmpGreatherEqualLongLong(const tie::atom& l, const tie::atom& r) { return longLong(l) >= longLong(r); }

// Because of NaN, the negation of one member is not always another member: with a NaN on either
// side, not(l < r) is true but l >= r is false. Rewriting a negated code 27 as code 30 would
// therefore change results.
bool fncmpEqualDouble(const tie::atom& l, const tie::atom& r) { return l.asDouble() == r.asDouble(); }
bool fncmpNotEqualDouble(const tie::atom& l, const tie::atom& r) { return l.asDouble() != r.asDouble(); }
bool fncmpLesserDouble(const tie::atom& l, const tie::atom& r) { return l.asDouble() < r.asDouble(); }
bool fncmpGreatherDouble(const tie::atom& l, const tie::atom& r) { return l.asDouble() > r.asDouble(); }
bool fncmpLesserEqualDouble(const tie::atom& l, const tie::atom& r) { return l.asDouble() <= r.asDouble(); }
bool fncmpGreatherEqualDouble(const tie::atom& l, const tie::atom& r) { return l.asDouble() >= r.asDouble(); }

// std::string compares its bytes as unsigned char, std::u16string its units
// as unsigned 16-bit values; a proper prefix orders first.
bool fncmpEqualString(const tie::atom& l, const tie::atom& r) { return l.str == r.str; }
bool fncmpNotEqualString(const tie::atom& l, const tie::atom& r) { return l.str != r.str; }
bool fncmpLesserString(const tie::atom& l, const tie::atom& r) { return l.str < r.str; }
bool fncmpGreatherString(const tie::atom& l, const tie::atom& r) { return l.str > r.str; }
bool fncmpLesserEqualString(const tie::atom& l, const tie::atom& r) { return l.str <= r.str; }
bool fncmpGreatherEqualString(const tie::atom& l, const tie::atom& r) { return l.str >= r.str; }

bool fncmpEqualWstring(const tie::atom& l, const tie::atom& r) { return sameUnits(l.wstr, r.wstr); }
bool fncmpNotEqualWstring(const tie::atom& l, const tie::atom& r) { return !sameUnits(l.wstr, r.wstr); }
bool fncmpLesserWstring(const tie::atom& l, const tie::atom& r) { return l.wstr < r.wstr; }
bool fncmpGreatherWstring(const tie::atom& l, const tie::atom& r) { return l.wstr > r.wstr; }
bool fncmpLesserEqualWstring(const tie::atom& l, const tie::atom& r) { return l.wstr <= r.wstr; }
bool fncmpGreatherEqualWstring(const tie::atom& l, const tie::atom& r) { return l.wstr >= r.wstr; }

// The negated forms are exact complements of the plain ones, so an empty right string makes them
// false for every left text.
bool fncmpBeginLikeString(const tie::atom& l, const tie::atom& r) { return beginsWith(l.str, r.str); }
bool fncmpBeginNotLikeString(const tie::atom& l, const tie::atom& r) { return !beginsWith(l.str, r.str); }
bool fncmpMiddleLikeString(const tie::atom& l, const tie::atom& r) { return contains(l.str, r.str); }
bool fncmpMiddleNotLikeString(const tie::atom& l, const tie::atom& r) { return !contains(l.str, r.str); }
bool fncmpBeginLikeWstring(const tie::atom& l, const tie::atom& r) { return beginsWith(l.wstr, r.wstr); }
bool fncmpBeginNotLikeWstring(const tie::atom& l, const tie::atom& r) { return !beginsWith(l.wstr, r.wstr); }
bool fncmpMiddleLikeWstring(const tie::atom& l, const tie::atom& r) { return contains(l.wstr, r.wstr); }
bool fncmpMiddleNotLikeWstring(const tie::atom& l, const tie::atom& r) { return !contains(l.wstr, r.wstr); }

}  // namespace tie_engine

namespace tie {
namespace {

// One row per comparison code: the function a cmpNode keeps in compare_ and the text its
// operatorText returns.
struct Member {
  bool (*compare)(const atom&, const atom&);
  const char16_t* operatorText;
};

// Indexed by code - 13.
constexpr Member kMembers[] = {
    {tie_engine::fncmpEqualInt, u"=="},
    {tie_engine::fncmpNotEqualInt, u"!="},
    {tie_engine::fncmpLesserInt, u"<"},
    {tie_engine::fncmpGreatherInt, u">"},
    {tie_engine::fncmpLesserEqualInt, u"<="},
    {tie_engine::fncmpGreatherEqualInt, u">="},
    {tie_engine::fncmpEqualLongLong, u"=="},
    {tie_engine::fncmpNotEqualLongLong, u"!="},
    {tie_engine::fncmpLesserLongLong, u"<"},
    {tie_engine::fncmpGreatherLongLong, u">"},
    {tie_engine::fncmpLesserEqualLongLong, u"<="},
    {tie_engine::fncmpGreatherEqualLongLong, u">="},
    {tie_engine::fncmpEqualDouble, u"=="},
    {tie_engine::fncmpNotEqualDouble, u"!="},
    {tie_engine::fncmpLesserDouble, u"<"},
    {tie_engine::fncmpGreatherDouble, u">"},
    {tie_engine::fncmpLesserEqualDouble, u"<="},
    {tie_engine::fncmpGreatherEqualDouble, u">="},
    {tie_engine::fncmpEqualString, u"=="},
    {tie_engine::fncmpNotEqualString, u"!="},
    {tie_engine::fncmpLesserString, u"<"},
    {tie_engine::fncmpGreatherString, u">"},
    {tie_engine::fncmpLesserEqualString, u"<="},
    {tie_engine::fncmpGreatherEqualString, u">="},
    {tie_engine::fncmpEqualWstring, u"=="},
    {tie_engine::fncmpNotEqualWstring, u"!="},
    {tie_engine::fncmpLesserWstring, u"<"},
    {tie_engine::fncmpGreatherWstring, u">"},
    {tie_engine::fncmpLesserEqualWstring, u"<="},
    {tie_engine::fncmpGreatherEqualWstring, u">="},
    {tie_engine::fncmpBeginLikeString, u"like"},
    {tie_engine::fncmpBeginNotLikeString, u"not_like"},
    {tie_engine::fncmpMiddleLikeString, u"middlike"},
    {tie_engine::fncmpMiddleNotLikeString, u"not_middlike"},
    {tie_engine::fncmpBeginLikeWstring, u"like"},
    {tie_engine::fncmpBeginNotLikeWstring, u"not_like"},
    {tie_engine::fncmpMiddleLikeWstring, u"middlike"},
    {tie_engine::fncmpMiddleNotLikeWstring, u"not_middlike"},
};
// The codes 13 to 50 need 50 - 13 + 1 = 38 rows. This catches a row too many or too few, but not
// two rows in the wrong order.
static_assert(std::size(kMembers) == cmpNode::kLastCode - cmpNode::kFirstCode + 1);

// Returns the code so that it can stand in a constructor's initializer list.
int checkedCode(int code) {
  if (code < cmpNode::kFirstCode || code > cmpNode::kLastCode) {
    NOLT_THROW(tieError, "cmpNode::cmpNode type code %d is not a comparison", code);
  }
  return code;
}

}  // namespace

// code_ is declared before compare_ and so is initialized first: checkedCode throws before the
// table is indexed with a bad code. Code 43, for example, selects row 30, the narrow "like".
cmpNode::cmpNode(int code) : code_(checkedCode(code)), compare_(kMembers[code - kFirstCode].compare) {}

cmpNode::cmpNode(int code, const valueNode& left, const valueNode& right)
    : compareNode(left, right), code_(checkedCode(code)), compare_(kMembers[code - kFirstCode].compare) {}

namespace {

// Whether an atom of `type` copies (atom assignment) every field that the
// comparison of `code` reads: then the comparison answers for the atom as it
// would for a copy of it.
bool copiesWhatIsRead(int32_t type, int code) {
  // The range test depends on the numeric order of the type constants: whatever lies from _int32
  // to _uint24 is taken to fill one word.
  const bool oneWord = type == _int || (type >= _int32 && type <= _uint24);
  const bool twoWords = type == _longlong || type == _int64 || type == _double;
  if (code <= 18) return oneWord || twoWords;  // lo
  // A one-word type is not enough here, since these comparisons also read hi. An _int atom
  // compared under code 19 therefore goes through a copy.
  if (code <= 30) return twoWords;              // lo and hi
  // Codes 31-36 and 43-46 read the narrow string; what remains, 37-42 and 47-50, reads the wide
  // one.
  if (code <= 36 || (code >= 43 && code <= 46)) return type == _string;
  return type == _wstring;
}

// The value a constant or an argument with a value holds; null for any
// other operand, whose value only evaluating it gives.
const atom* heldValue(const valueNode& operand) {
  // The exact type codes justify the casts below. The returned pointer refers to a value that the
  // operand still owns.
  const int code = operand.typeCode();
  if (code == constNode::kTypeCode) return &static_cast<const constNode&>(operand).value();
  if (code == argNode::kTypeCode) {
    const auto& argument = static_cast<const argNode&>(operand);
    if (argument.hasValue()) return &argument.value();
  }
  return nullptr;
}

// Whether the comparison of `code` may read `held` in place: it answers
// there as for a copy of it.
bool readsInPlace(const atom& held, int code) { return held.isNull || copiesWhatIsRead(held.type, code); }

}  // namespace

// The operand's value as evaluating it would give it, read in place where the
// operand holds it (a constant, an argument with a value) and a copy would
// not differ in what the comparison reads; a row's text is then compared
// without being copied. Otherwise the copy is kept in `holder`.
const atom& cmpNode::operandValue(valueNode& operand, std::optional<atom>& holder) const {
  const atom* held = heldValue(operand);
  // emplace returns a reference into `holder`, so the caller's holder must outlive the use of the
  // result.
  if (held == nullptr) return holder.emplace(operand.eval());
  if (readsInPlace(*held, code_)) return *held;
  return holder.emplace(*held);
}

bool cmpNode::eval() {
  if (!left_ || !right_) NOLT_THROW(tieError, "cmpNode::eval cannot evaluate with a missing operand");
  // Two operands read in place (a column's value and a bound parameter, as
  // in a look-up) need no holders, nor evaluating in order: reading a held
  // value has no effects.
  const atom* left = heldValue(*left_);
  const atom* right = heldValue(*right_);
  // Both sides must qualify; if one does not, evalThroughHolders fetches both again, left before
  // right. A null value qualifies whatever its type, because the null tests below keep its fields
  // from being read.
  if (left != nullptr && right != nullptr && readsInPlace(*left, code_) && readsInPlace(*right, code_)) {
    return !left->isNull && !right->isNull && compare_(*left, *right);
  }
  return evalThroughHolders();
}

bool cmpNode::evalThroughHolders() {
  // Made only for an operand read as a copy.
  std::optional<atom> leftHolder;
  std::optional<atom> rightHolder;
  // Both operands are fetched before either is tested for null, so the right one is evaluated even
  // when the left one is null.
  const atom& left = operandValue(*left_, leftHolder);
  const atom& right = operandValue(*right_, rightHolder);
  if (left.isNull || right.isNull) return false;
  return compare_(left, right);
}

std::u16string cmpNode::operatorText() const { return kMembers[code_ - kFirstCode].operatorText; }

}  // namespace tie
