// Boolean and truth predicates: conjunction and disjunction over any number of
// children (both derive from the abstract boolNode), and the constants true
// and false.
#ifndef AMBREL_QUERY_CORE_NODE_BOOL_H_
#define AMBREL_QUERY_CORE_NODE_BOOL_H_

#include <memory>
#include <string>
#include <vector>

#include "query_core/node.h"

namespace tie {

// Code 4. Owns its children, all predicates, in order.
class boolNode : public predicate {
 public:
  boolNode() = default;

  int typeCode() const override { return 4; }
  bool isKindOf(int code) const override { return code == 4 || predicate::isKindOf(code); }
  // Appends a predicate (tieError for any other node).
  void addChild(std::unique_ptr<node> child) override;
  // The label and deep copies of another boolean node's children.
  void copy(const node& other) override;
  std::vector<node*> children() const override;
  std::size_t childCount() const override { return children_.size(); }
  node* child(std::size_t position) const override { return children_[position].get(); }
  void collectArguments(std::set<attrName>& references) const override;
  void collectIfReferenced(const attrName& reference, std::vector<argNode*>& found) override;
  // Offered to every child; true when any took it.
  bool assignArgument(const attrName& reference, const atom& value) override;
  // The first child's answer that has a relation name.
  attrName joinPartner(const attrName& reference) const override;
  // At least one child, and every child constant.
  bool isConstant() const override;
  // Binds every child and replaces a constant child (other than a truth node)
  // by the truth node of its value. The node never replaces itself.
  bool bind(base& database) override;
  // An unlabelled pattern's children match the own children in any order, each
  // taking the first own child not yet taken that fits; a wildcard as the
  // pattern's last child absorbs the remaining children.
  bool match(const node& pattern, Bindings& bindings) override;
  // Children whose label a binding carries are replaced by copies of the bound
  // nodes, appended at the end; then every child substitutes.
  void substitute(const Bindings& bindings) override;
  // "(A and B)", or "(and)" without children.
  std::u16string text() const override;
  bool eval() override;
  virtual std::u16string operatorText() const { return u"bool"; }

 protected:
  std::vector<std::unique_ptr<predicate>> children_;
};

// Code 5. True when every child is true; stops at the first false child.
class andNode : public boolNode {
 public:
  andNode() = default;
  explicit andNode(const predicate& only);
  andNode(const predicate& first, const predicate& second);

  int typeCode() const override { return 5; }
  bool isKindOf(int code) const override { return code == 5 || boolNode::isKindOf(code); }
  // Only from another conjunction (tieError otherwise).
  void copy(const node& other) override;
  bool eval() override;
  std::u16string operatorText() const override { return u"and"; }
};

// Code 6. True at the first true child.
class orNode : public boolNode {
 public:
  orNode() = default;
  explicit orNode(const predicate& only);
  orNode(const predicate& first, const predicate& second);

  int typeCode() const override { return 6; }
  bool isKindOf(int code) const override { return code == 6 || boolNode::isKindOf(code); }
  bool eval() override;
  std::u16string operatorText() const override { return u"or"; }
};

// Code 10.
class trueNode : public predicate {
 public:
  static constexpr int kTypeCode = 10;
  int typeCode() const override { return kTypeCode; }
  bool isKindOf(int code) const override { return code == kTypeCode || predicate::isKindOf(code); }
  bool isLeaf() const override { return true; }
  bool isConstant() const override { return true; }
  bool eval() override { return true; }
  std::u16string text() const override { return u"true"; }
};

// Code 11.
class falseNode : public predicate {
 public:
  int typeCode() const override { return 11; }
  bool isKindOf(int code) const override { return code == 11 || predicate::isKindOf(code); }
  bool isLeaf() const override { return true; }
  bool isConstant() const override { return true; }
  bool eval() override { return false; }
  std::u16string text() const override { return u"false"; }
};

// A deep copy of `n` as a predicate; tieError when `n` is not one.
std::unique_ptr<predicate> deepCopyPredicate(const node& n, const char* where);
// The truth node of a constant predicate's value.
std::unique_ptr<predicate> truthNode(bool value);

}  // namespace tie

#endif  // AMBREL_QUERY_CORE_NODE_BOOL_H_
