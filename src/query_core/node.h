// The nodes of predicate trees. Every node owns its operands or children;
// trees are never shared, and every copy is deep (deepCopyNode). The type code
// of a node names its class; isKindOf(c) tells whether the node is of class c
// or derived from it, and every predicate also answers for 1 (so a wildcard
// pattern matches any predicate).
//
// Type codes: 0 node, 1 wildcard, 2 predicate, 3 not, 4 bool, 5 and, 6 or,
// 10 true, 11 false, 12 comparison, 13-50 the typed comparisons, 51 value,
// 58 constant, 59 argument, 62 collation comparison, 63-67 collation matches.
#ifndef AMBREL_QUERY_CORE_NODE_H_
#define AMBREL_QUERY_CORE_NODE_H_

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "query_core/atom.h"
#include "query_core/attr_name.h"

namespace tie {

class argNode;
class base;
class node;

// (label, matched node) pairs appended by match and read by substitute. The
// pointers do not own.
using Bindings = std::vector<std::pair<int, node*>>;

class node {
 public:
  node() = default;
  explicit node(int label) : label(label) {}
  node(const node&) = delete;
  node& operator=(const node&) = delete;
  virtual ~node() = default;

  virtual int typeCode() const { return 0; }
  // When this node is of the pattern's kind: appends (label, this) for a
  // labelled pattern and succeeds. Nodes with children also match an
  // unlabelled pattern's children. Bindings of failed trials stay.
  virtual bool match(const node& pattern, Bindings& bindings);
  // The direct children or operands, in order; they stay owned by this node.
  virtual std::vector<node*> children() const { return {}; }
  // How many children() there are, and the one at `position` (below that
  // count), without building the list.
  virtual std::size_t childCount() const { return children().size(); }
  virtual node* child(std::size_t position) const { return children()[position]; }
  // Replaces labelled children or operands by copies of bound nodes.
  virtual void substitute(const Bindings& bindings) { (void)bindings; }
  // Appends a child, which this node then owns. Throws tieError for a node that
  // takes none.
  virtual void addChild(std::unique_ptr<node> child);
  // Makes this node a deep copy of `other`, a node of the same class.
  virtual void copy(const node& other) { label = other.label; }
  // Prepares the node against a base (constant folding, collation); true when
  // something changed.
  virtual bool bind(base& database) {
    (void)database;
    return false;
  }
  // Whether binding the tree derives state from the values of its constants
  // beyond folding (a collation's pattern): only then must a tree whose
  // values changed, and whose binding folded nothing, be bound again. A class
  // whose bind does so answers true; the others ask their children.
  virtual bool bindDerivesFromValues() const;
  // Inserts the references of the tree's argument nodes (named ones only).
  virtual void collectArguments(std::set<attrName>& references) const { (void)references; }
  // Appends the tree's argument nodes whose reference matches `reference`.
  virtual void collectIfReferenced(const attrName& reference, std::vector<argNode*>& found) {
    (void)reference;
    (void)found;
  }
  // The attribute that `reference` is compared with; empty when none.
  virtual attrName joinPartner(const attrName& reference) const {
    (void)reference;
    return {};
  }
  // Offers a value to the tree's argument nodes; true when one took it.
  virtual bool assignArgument(const attrName& reference, const atom& value) {
    (void)reference;
    (void)value;
    return false;
  }
  virtual bool isConstant() const { return false; }
  virtual std::u16string text() const { return u"node"; }
  virtual bool isKindOf(int code) const { return code == 0; }
  // Leaves are copied whole when a tree is rebuilt (deepCopyNodeIfNeeded).
  virtual bool isLeaf() const { return false; }

  // 0: no label. Only rewrite rules label nodes.
  int label = 0;
};

// Base of every boolean node.
class predicate : public node {
 public:
  predicate() = default;
  explicit predicate(int label) : node(label) {}

  int typeCode() const override { return 2; }
  bool isKindOf(int code) const override { return code == 2 || code == 1 || node::isKindOf(code); }
  std::u16string text() const override { return u"predicate"; }
  // The predicate's truth for the values bound now. Throws tieError here.
  virtual bool eval();
};

// Base of the operands.
class valueNode : public node {
 public:
  int typeCode() const override { return 51; }
  bool isKindOf(int code) const override { return code == 51 || node::isKindOf(code); }
  std::u16string text() const override { return u"value"; }
  // The operand's value. Throws tieError here.
  virtual atom eval();
};

// A new node of the same class as `n`, as its default constructor makes it
// (label 0, no children, no value; the narrow-string collation matches keep
// their charset). Null for a code without a class and for 62.
std::unique_ptr<node> cloneNodeByType(const node& n);
// cloneNodeByType, then copy: a deep copy. Throws tieError when the factory
// makes no node of that code.
std::unique_ptr<node> deepCopyNode(const node& n);
// cloneNodeByType, and copy only for a leaf: inner nodes come back empty.
std::unique_ptr<node> deepCopyNodeIfNeeded(const node& n);

}  // namespace tie

namespace tie_engine {

// The rewrite rules' placeholder: as the last child of a boolean pattern it
// absorbs all remaining children.
class wildcard : public tie::predicate {
 public:
  wildcard() = default;
  explicit wildcard(int label) : predicate(label) {}
  int typeCode() const override { return 1; }
  std::u16string text() const override { return u"*"; }
};

}  // namespace tie_engine

#endif  // AMBREL_QUERY_CORE_NODE_H_
