/*
 * Negates a single predicate child and passes binding, matching, substitution and argument values
 * on to it. The child must be set before evaluation, while the other operations accept its
 * absence.
 */
#include "query_core/node_not.h"

#include "foundation/site_log.h"
#include "query_core/node_bool.h"
#include "query_core/tie_error.h"

namespace tie {

void notNode::addChild(std::unique_ptr<node> child) {
  if (child_) NOLT_THROW(tieError, "notNode::addChild the child is already set");
  if (!child->isKindOf(2)) {
    NOLT_THROW(tieError, "notNode::addChild a child must be a predicate (type %d)", child->typeCode());
  }
  child_.reset(static_cast<predicate*>(child.release()));
}

void notNode::copy(const node& other) {
  // Only a node of exactly code 3 is accepted, which makes the cast below valid.
  if (other.typeCode() != 3) NOLT_THROW(tieError, "notNode::copy -- the source is not a negation (%d)", other.typeCode());
  if (&other == this) return;
  const auto& source = static_cast<const notNode&>(other);
  predicate::copy(source);
  child_.reset();
  if (source.child_) child_ = deepCopyPredicate(*source.child_, "notNode::copy");
}

std::vector<node*> notNode::children() const {
  if (!child_) return {};
  return {child_.get()};
}

void notNode::collectArguments(std::set<attrName>& references) const {
  if (child_) child_->collectArguments(references);
}

void notNode::collectIfReferenced(const attrName& reference, std::vector<argNode*>& found) {
  if (child_) child_->collectIfReferenced(reference, found);
}

bool notNode::assignArgument(const attrName& reference, const atom& value) {
  return child_ && child_->assignArgument(reference, value);
}

bool notNode::bind(base& database) {
  if (!child_) return false;
  bool changed = child_->bind(database);
  int code = child_->typeCode();
  // Codes 10 and 11 already are truth nodes; replacing them would report a change at every bind. A
  // constant child, such as 3 == 4, becomes the false node, while the negation itself stays in the
  // tree.
  if (code != 10 && code != 11 && child_->isConstant()) {
    child_ = truthNode(child_->eval());
    changed = true;
  }
  return changed;
}

bool notNode::match(const node& pattern, Bindings& bindings) {
  if (!isKindOf(pattern.typeCode())) return false;
  if (pattern.label != 0) {
    bindings.emplace_back(pattern.label, this);
    return true;
  }
  std::vector<node*> wanted = pattern.children();
  if (wanted.empty() || !child_) return false;
  return child_->match(*wanted[0], bindings);
}

void notNode::substitute(const Bindings& bindings) {
  if (!child_) return;
  // The first binding with the child's label replaces the child and ends the work, so the inserted
  // copy is not searched for labels. Only a child that no binding names is asked to substitute
  // within itself.
  for (const auto& [label, bound] : bindings) {
    if (child_->label == label) {
      child_ = deepCopyPredicate(*bound, "notNode::substitute");
      return;
    }
  }
  child_->substitute(bindings);
}

std::u16string notNode::text() const {
  if (!child_) return u"not()";
  std::u16string out = u"not( ";
  out += child_->text();
  out += u" )";
  return out;
}

bool notNode::eval() {
  if (!child_) NOLT_THROW(tieError, "notNode::eval cannot evaluate with empty arguments");
  // A comparison with a null value is false, so its negation here is true: with a null operand
  // not(a == b) holds, whereas a != b does not.
  return !child_->eval();
}

}  // namespace tie
