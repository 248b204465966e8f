// The operands of comparisons: argument nodes, which name an attribute or a
// query parameter and carry the value last given to them, and constants.
#ifndef AMBREL_QUERY_CORE_NODE_OPERAND_H_
#define AMBREL_QUERY_CORE_NODE_OPERAND_H_

#include <string>

#include "query_core/node.h"

namespace tie {

// Code 59. Values arrive through assignArgument (query parameters, to every
// argument whose reference matches) or setValue (the record values the
// cursors store before each evaluation). The node has a value when the value's
// type code is not 0; a null atom of a real type is a value.
class argNode : public valueNode {
 public:
  argNode() = default;
  explicit argNode(attrName reference) : reference_(std::move(reference)) {}
  argNode(std::string relation, std::string attribute)
      : reference_(std::move(relation), std::move(attribute)) {}
  explicit argNode(std::string attribute) : reference_(std::move(attribute)) {}

  const attrName& reference() const { return reference_; }
  const atom& value() const { return value_; }
  bool hasValue() const { return value_.type != _notype; }
  // The value becomes a copy of `value` (atom assignment).
  void setValue(const atom& value) { value_ = value; }

  // No other class answers this code.
  static constexpr int kTypeCode = 59;
  int typeCode() const override { return kTypeCode; }
  bool isKindOf(int code) const override { return code == kTypeCode || valueNode::isKindOf(code); }
  bool isLeaf() const override { return true; }
  void copy(const node& other) override;
  // Takes the value only when `reference` matches the node's reference.
  bool assignArgument(const attrName& reference, const atom& value) override;
  void collectArguments(std::set<attrName>& references) const override;
  void collectIfReferenced(const attrName& reference, std::vector<argNode*>& found) override;
  bool isConstant() const override { return hasValue(); }
  // The value; throws tieError when the node has none.
  atom eval() override;
  // "[arg]", "R.A" or "A".
  std::u16string text() const override;

 private:
  attrName reference_;
  atom value_;
};

// Code 58: a fixed value.
class constNode : public valueNode {
 public:
  constNode() = default;
  explicit constNode(const atom& value) : value_(value) {}

  const atom& value() const { return value_; }
  // The value becomes a copy of `value` (atom assignment).
  void setValue(const atom& value) { value_ = value; }

  // No other class answers this code.
  static constexpr int kTypeCode = 58;
  int typeCode() const override { return kTypeCode; }
  bool isKindOf(int code) const override { return code == kTypeCode || valueNode::isKindOf(code); }
  bool isLeaf() const override { return true; }
  void copy(const node& other) override;
  bool isConstant() const override { return value_.type != _notype; }
  atom eval() override { return value_; }
  std::u16string text() const override { return value_.text(); }

 private:
  atom value_;
};

}  // namespace tie

#endif  // AMBREL_QUERY_CORE_NODE_OPERAND_H_
