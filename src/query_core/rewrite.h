// Rewrite rules: pattern trees matched against a predicate and replaced, top
// down, rule by rule, until a whole pass changes nothing. The base builds the
// rule set with its built-in rules; the planner applies it to every predicate.
#ifndef AMBREL_QUERY_CORE_REWRITE_H_
#define AMBREL_QUERY_CORE_REWRITE_H_

#include <memory>
#include <vector>

#include "query_core/node.h"

namespace tie_engine {

// A pattern and its replacement, both owned deep copies. Placeholders are
// labelled nodes: a wildcard (the last child of a boolean pattern takes all
// remaining children) or a labelled tie::predicate (any one predicate).
class rule {
 public:
  rule(const tie::node& pattern, const tie::node& replacement);
  rule(const rule& other);
  rule& operator=(const rule& other);
  virtual ~rule() = default;

  const tie::node* pattern() const { return pattern_.get(); }
  const tie::node* replacement() const { return replacement_.get(); }

  // The tree that replaces `matched`: a copy of the replacement with the
  // bindings substituted.
  virtual std::unique_ptr<tie::node> replace(const tie::node& matched, const tie::Bindings& bindings) const;

 protected:
  // A rule whose replacement is made in code (replace overridden).
  explicit rule(const tie::node& pattern);

 private:
  std::unique_ptr<tie::node> pattern_;
  std::unique_ptr<tie::node> replacement_;
};

class rewrite {
 public:
  rewrite() = default;
  rewrite(const rewrite&) = delete;
  rewrite& operator=(const rewrite&) = delete;
  virtual ~rewrite() = default;

  // Appends a rule made from deep copies; the caller keeps its trees.
  void addRule(const tie::node& pattern, const tie::node& replacement);
  // Appends a rule object (one whose replacement is made in code).
  void addRule(std::unique_ptr<rule> r);

  // The rewritten deep copy of `predicate`, which is left unchanged.
  std::unique_ptr<tie::node> apply(const tie::node& predicate) const;
  // One rule over one tree: a node that matches is replaced and its subtree
  // not visited further; other nodes are rebuilt around their rewritten
  // children. Sets `changed` when the rule matched somewhere.
  std::unique_ptr<tie::node> applyRule(const tie::node& n, const rule& r, bool& changed) const;

  size_t size() const { return rules_.size(); }

 private:
  std::vector<std::unique_ptr<rule>> rules_;
};

// Adds the nine built-in rules, in order: drop a true child of a conjunction
// and a false child of a disjunction; unwrap a one-child disjunction inside a
// conjunction and a one-child conjunction inside a disjunction; distribute a
// conjunction over its first disjunction; flatten nested conjunctions and
// disjunctions.
void addBuiltinRules(rewrite& rules);

}  // namespace tie_engine

#endif  // AMBREL_QUERY_CORE_REWRITE_H_
