#include "query_core/rewrite.h"

#include <utility>

#include "query_core/node_bool.h"

namespace tie_engine {
namespace {

std::unique_ptr<tie::node> copyOrNull(const tie::node* n) { return n ? tie::deepCopyNode(*n) : nullptr; }

}  // namespace

rule::rule(const tie::node& pattern, const tie::node& replacement)
    : pattern_(tie::deepCopyNode(pattern)), replacement_(tie::deepCopyNode(replacement)) {}

rule::rule(const tie::node& pattern) : pattern_(tie::deepCopyNode(pattern)) {}

rule::rule(const rule& other)
    : pattern_(copyOrNull(other.pattern_.get())), replacement_(copyOrNull(other.replacement_.get())) {}

rule& rule::operator=(const rule& other) {
  if (this != &other) {
    pattern_ = copyOrNull(other.pattern_.get());
    replacement_ = copyOrNull(other.replacement_.get());
  }
  return *this;
}

std::unique_ptr<tie::node> rule::replace(const tie::node& matched, const tie::Bindings& bindings) const {
  (void)matched;
  std::unique_ptr<tie::node> result = tie::deepCopyNode(*replacement_);
  result->substitute(bindings);
  return result;
}

void rewrite::addRule(const tie::node& pattern, const tie::node& replacement) {
  rules_.push_back(std::make_unique<rule>(pattern, replacement));
}

void rewrite::addRule(std::unique_ptr<rule> r) { rules_.push_back(std::move(r)); }

std::unique_ptr<tie::node> rewrite::apply(const tie::node& predicate) const {
  std::unique_ptr<tie::node> tree = tie::deepCopyNode(predicate);
  bool changed = true;
  while (changed) {
    changed = false;
    for (const auto& r : rules_) tree = applyRule(*tree, *r, changed);
  }
  return tree;
}

std::unique_ptr<tie::node> rewrite::applyRule(const tie::node& n, const rule& r, bool& changed) const {
  tie::Bindings bindings;
  // match binds non-owning pointers to the subtree it matched; it changes nothing.
  if (const_cast<tie::node&>(n).match(*r.pattern(), bindings)) {
    changed = true;
    return r.replace(n, bindings);
  }
  std::unique_ptr<tie::node> rebuilt = tie::deepCopyNodeIfNeeded(n);
  for (tie::node* child : n.children()) rebuilt->addChild(applyRule(*child, r, changed));
  return rebuilt;
}

namespace {

using tie::andNode;
using tie::orNode;
using tie::predicate;
using tie_engine::wildcard;

// and(or(M1..Mk), O1..Om) with k >= 2 and m >= 1 becomes
// or(and(O1..Om, M1), ..., and(O1..Om, Mk)). The disjunction is the first child
// that is a disjunction of two or more members, the other conjuncts are the
// remaining children in order; both are taken from the matched node, not from
// the bindings, which may hold nodes of failed trials.
class distributeRule : public rule {
 public:
  explicit distributeRule(const tie::node& pattern) : rule(pattern) {}

  std::unique_ptr<tie::node> replace(const tie::node& matched, const tie::Bindings& bindings) const override {
    (void)bindings;
    std::vector<tie::node*> conjuncts = matched.children();
    const tie::node* disjunction = nullptr;
    std::vector<const tie::node*> others;
    for (const tie::node* c : conjuncts) {
      if (disjunction == nullptr && c->typeCode() == 6 && c->children().size() >= 2) {
        disjunction = c;
      } else {
        others.push_back(c);
      }
    }
    auto result = std::make_unique<orNode>();
    for (const tie::node* member : disjunction->children()) {
      auto conjunction = std::make_unique<andNode>();
      for (const tie::node* other : others) conjunction->addChild(tie::deepCopyNode(*other));
      conjunction->addChild(tie::deepCopyNode(*member));
      result->addChild(std::move(conjunction));
    }
    return result;
  }
};

std::unique_ptr<tie::node> W(int label) { return std::make_unique<wildcard>(label); }
std::unique_ptr<tie::node> P(int label) { return std::make_unique<predicate>(label); }

template <typename Outer, typename... Children>
std::unique_ptr<tie::node> make(Children... children) {
  auto n = std::make_unique<Outer>();
  (n->addChild(std::move(children)), ...);
  return n;
}

}  // namespace

void addBuiltinRules(rewrite& rules) {
  // 1. and(true, W10) -> and(P10)
  rules.addRule(*make<andNode>(std::make_unique<tie::trueNode>(), W(10)), *make<andNode>(P(10)));
  // 2. or(false, W10) -> or(P10)
  rules.addRule(*make<orNode>(std::make_unique<tie::falseNode>(), W(10)), *make<orNode>(P(10)));
  // 3. and(or(P30), W10) -> and(P30, P10)
  rules.addRule(*make<andNode>(make<orNode>(P(30)), W(10)), *make<andNode>(P(30), P(10)));
  // 4. or(and(P30), W10) -> or(P30, P10)
  rules.addRule(*make<orNode>(make<andNode>(P(30)), W(10)), *make<orNode>(P(30), P(10)));
  // 5. and(or(P20, W30), W10) -> or(and(O.., M1), ..., and(O.., Mk)), made in code
  rules.addRule(std::make_unique<distributeRule>(*make<andNode>(make<orNode>(P(20), W(30)), W(10))));
  // 6. and(and(W30)) -> and(P30)
  rules.addRule(*make<andNode>(make<andNode>(W(30))), *make<andNode>(P(30)));
  // 7. and(and(W30), W10) -> and(P30, P10)
  rules.addRule(*make<andNode>(make<andNode>(W(30)), W(10)), *make<andNode>(P(30), P(10)));
  // 8. or(or(W30), W10) -> or(P30, P10)
  rules.addRule(*make<orNode>(make<orNode>(W(30)), W(10)), *make<orNode>(P(30), P(10)));
  // 9. or(or(W30)) -> or(P30)
  rules.addRule(*make<orNode>(make<orNode>(W(30))), *make<orNode>(P(30)));
}

}  // namespace tie_engine
