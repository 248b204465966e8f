/*
 * Boolean nodes own their predicate children and hand tree-wide work, such as assigning arguments
 * and binding, down to them. Nodes from outside pass a kind test before they are cast to
 * predicate. bind folds constant children into truth nodes from the bottom up, which leaves eval
 * less to compute. Rewriting takes two steps: match collects pointers into the matched tree, then
 * substitute copies those nodes into a replacement tree, so the matched tree must stay alive until
 * substitute is done.
 */
#include "query_core/node_bool.h"

#include <algorithm>

#include "foundation/site_log.h"
#include "query_core/tie_error.h"

namespace tie {

std::unique_ptr<predicate> deepCopyPredicate(const node& n, const char* where) {
  // The static cast below would not notice a wrong class, so the kind is tested first. Testing `n`
  // is enough because the copy has the same class. `where` opens the error text and names the
  // caller.
  if (!n.isKindOf(2)) NOLT_THROW(tieError, "%s a child must be a predicate (type %d)", where, n.typeCode());
  // Every class of kind 2 derives from predicate.
  return std::unique_ptr<predicate>(static_cast<predicate*>(deepCopyNode(n).release()));
}

std::unique_ptr<predicate> truthNode(bool value) {
  if (value) return std::make_unique<trueNode>();
  return std::make_unique<falseNode>();
}

void boolNode::addChild(std::unique_ptr<node> child) {
  if (!child->isKindOf(2)) {
    NOLT_THROW(tieError, "boolNode::addChild a child must be a predicate (type %d)", child->typeCode());
  }
  // Ownership moves only after the kind test, so a refused child leaves children_ as it was.
  children_.emplace_back(static_cast<predicate*>(child.release()));
}

void boolNode::copy(const node& other) {
  if (!other.isKindOf(4)) NOLT_THROW(tieError, "boolNode::copy -- the source is not a boolean node (%d)", other.typeCode());
  // Without this exit, copying a node onto itself would clear the children before they are read.
  if (&other == this) return;
  const auto& source = static_cast<const boolNode&>(other);
  predicate::copy(source);
  children_.clear();
  for (const auto& child : source.children_) children_.push_back(deepCopyPredicate(*child, "boolNode::copy"));
}

std::vector<node*> boolNode::children() const {
  std::vector<node*> list;
  list.reserve(children_.size());
  for (const auto& child : children_) list.push_back(child.get());
  return list;
}

void boolNode::collectArguments(std::set<attrName>& references) const {
  for (const auto& child : children_) child->collectArguments(references);
}

void boolNode::collectIfReferenced(const attrName& reference, std::vector<argNode*>& found) {
  for (const auto& child : children_) child->collectIfReferenced(reference, found);
}

bool boolNode::assignArgument(const attrName& reference, const atom& value) {
  bool taken = false;
  // There is no early exit, because the same reference can occur under several children and each
  // of them needs the value.
  for (const auto& child : children_) {
    if (child->assignArgument(reference, value)) taken = true;
  }
  return taken;
}

attrName boolNode::joinPartner(const attrName& reference) const {
  for (const auto& child : children_) {
    attrName answer = child->joinPartner(reference);
    if (!answer.relation.empty()) return answer;
  }
  return {};
}

bool boolNode::isConstant() const {
  // all_of is true for an empty list. Without the first test a childless node would count as
  // constant, and its parent's bind would call an eval that throws.
  return !children_.empty() &&
         std::all_of(children_.begin(), children_.end(), [](const auto& child) { return child->isConstant(); });
}

bool boolNode::bind(base& database) {
  bool changed = false;
  for (auto& child : children_) {
    // The child binds first so that folding works upwards. For a child (p or q) with constant p
    // and q, its own bind turns both into truth nodes; it is then constant itself and is replaced
    // here by a single truth node.
    if (child->bind(database)) changed = true;
    int code = child->typeCode();
    // Truth nodes (10 and 11) are constant too; replacing them again would report a change on
    // every bind.
    if (code != 10 && code != 11 && child->isConstant()) {
      child = truthNode(child->eval());
      changed = true;
    }
  }
  return changed;
}

bool boolNode::match(const node& pattern, Bindings& bindings) {
  if (!isKindOf(pattern.typeCode())) return false;
  // A labelled pattern takes this node whole, and its children are not compared.
  if (pattern.label != 0) {
    bindings.emplace_back(pattern.label, this);
    return true;
  }
  std::vector<node*> own = children();
  std::vector<node*> wanted = pattern.children();
  if (wanted.empty()) return false;
  node* last = wanted.back();
  // Own children a, b, c, d against a pattern p, * make `wanted` grow to p, *, *, *. A labelled
  // wildcard therefore leaves one binding for each child it absorbs, all with the same label. It
  // must absorb at least one: a alone against p, * fails.
  if (last->typeCode() == 1) {
    // Matching reads the pattern only, so the wildcard itself stands for its copies.
    while (own.size() > wanted.size()) wanted.push_back(last);
  } else if (own.size() != wanted.size()) {
    return false;
  }
  // A child once taken is not given back, so the order of the pattern's children matters. If the
  // first fits both a and b and the second fits only a, the first takes a and the match fails.
  for (node* w : wanted) {
    auto taken = std::find_if(own.begin(), own.end(), [&](node* entry) { return entry->match(*w, bindings); });
    if (taken == own.end()) return false;
    own.erase(taken);
  }
  return true;
}

void boolNode::substitute(const Bindings& bindings) {
  std::vector<bool> replaced(children_.size(), false);
  std::vector<std::unique_ptr<predicate>> added;
  for (const auto& [label, bound] : bindings) {
    for (size_t i = 0; i < children_.size(); ++i) {
      if (children_[i]->label != label) continue;
      // The child is marked rather than removed, so that later bindings with its label still find
      // it. With bindings (2, b), (2, c), (2, d), one child labelled 2 gives way to copies of b, c
      // and d, in that order.
      replaced[i] = true;
      added.push_back(deepCopyPredicate(*bound, "boolNode::substitute"));
    }
  }
  std::vector<std::unique_ptr<predicate>> kept;
  kept.reserve(children_.size() + added.size());
  for (size_t i = 0; i < children_.size(); ++i) {
    if (!replaced[i]) kept.push_back(std::move(children_[i]));
  }
  for (auto& child : added) kept.push_back(std::move(child));
  children_ = std::move(kept);
  // This runs on the new list, so labels deeper in the kept children are replaced as well.
  for (auto& child : children_) child->substitute(bindings);
}

std::u16string boolNode::text() const {
  std::u16string out = u"(";
  if (children_.empty()) {
    out += operatorText();
  } else {
    std::u16string separator = u" ";
    separator += operatorText();
    separator += u' ';
    for (size_t i = 0; i < children_.size(); ++i) {
      if (i > 0) out += separator;
      out += children_[i]->text();
    }
  }
  out += u')';
  return out;
}

bool boolNode::eval() { NOLT_THROW(tieError, "boolNode::eval cannot evaluate directly boolNode superclass"); }

andNode::andNode(const predicate& only) { children_.push_back(deepCopyPredicate(only, "andNode::andNode")); }

andNode::andNode(const predicate& first, const predicate& second) : andNode(first) {
  children_.push_back(deepCopyPredicate(second, "andNode::andNode"));
}

void andNode::copy(const node& other) {
  if (other.typeCode() != 5) NOLT_THROW(tieError, "andNode::copy -- the source is not of the '_and' type");
  boolNode::copy(other);
}

bool andNode::eval() {
  // For an empty list the loop alone would answer true.
  if (children_.empty()) NOLT_THROW(tieError, "andNode::eval cannot evaluate with empty arguments");
  for (const auto& child : children_) {
    if (!child->eval()) return false;
  }
  return true;
}

orNode::orNode(const predicate& only) { children_.push_back(deepCopyPredicate(only, "orNode::orNode")); }

orNode::orNode(const predicate& first, const predicate& second) : orNode(first) {
  children_.push_back(deepCopyPredicate(second, "orNode::orNode"));
}

bool orNode::eval() {
  if (children_.empty()) NOLT_THROW(tieError, "orNode::eval cannot evaluate with empty arguments");
  for (const auto& child : children_) {
    if (child->eval()) return true;
  }
  return false;
}

}  // namespace tie
