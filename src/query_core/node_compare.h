// Comparison nodes: a predicate over two operand nodes. tie::compareNode does
// everything a comparison does except evaluating; tie::cmpNode adds the
// evaluation of one of 38 typed comparisons (codes 13-50), each a function of
// tie_engine that reads the atom member of its own type, whatever the atoms'
// type codes say.
#ifndef AMBREL_QUERY_CORE_NODE_COMPARE_H_
#define AMBREL_QUERY_CORE_NODE_COMPARE_H_

#include <memory>
#include <optional>
#include <string>

#include "query_core/node.h"

namespace tie {

// Code 12. Either operand may be absent while a tree is built or rewritten.
class compareNode : public predicate {
 public:
  compareNode() = default;
  // Deep copies of both operands.
  compareNode(const valueNode& left, const valueNode& right);

  valueNode* left() const { return left_.get(); }
  valueNode* right() const { return right_.get(); }

  int typeCode() const override { return 12; }
  bool isKindOf(int code) const override { return code == 12 || predicate::isKindOf(code); }
  // The first call sets the left operand, the second the right one; a third,
  // or a node that is not an operand, throws tieError.
  void addChild(std::unique_ptr<node> child) override;
  void copy(const node& other) override;
  // The present operands, left first.
  std::vector<node*> children() const override;
  std::size_t childCount() const override { return (left_ ? 1 : 0) + (right_ ? 1 : 0); }
  node* child(std::size_t position) const override {
    return position == 0 && left_ ? static_cast<node*>(left_.get()) : right_.get();
  }
  void collectArguments(std::set<attrName>& references) const override;
  void collectIfReferenced(const attrName& reference, std::vector<argNode*>& found) override;
  // Offered to both operands; true when either took it.
  bool assignArgument(const attrName& reference, const atom& value) override;
  bool isConstant() const override;
  // For two argument operands, the other side of the one `reference` matches;
  // otherwise the operands' own answers (the first with a relation name).
  attrName joinPartner(const attrName& reference) const override;
  // Binds the operands and replaces a constant operand that is not a constant
  // node by a constant node of its value.
  bool bind(base& database) override;
  // A labelled pattern binds this node; otherwise both operands must match the
  // pattern's two operands.
  bool match(const node& pattern, Bindings& bindings) override;
  // Replaces operands whose label a binding carries by copies of the bound
  // node, binding by binding; the operands are not asked to substitute.
  void substitute(const Bindings& bindings) override;
  // "(", left text and a blank, operatorText, a blank and right text, ")".
  std::u16string text() const override;
  virtual std::u16string operatorText() const { return u"cmp"; }

 protected:
  std::unique_ptr<valueNode> left_;
  std::unique_ptr<valueNode> right_;
};

// Codes 13-50. A null value on either side makes every member false, the
// negated ones included.
class cmpNode : public compareNode {
 public:
  // `code` must be 13-50 (tieError otherwise).
  explicit cmpNode(int code);
  cmpNode(int code, const valueNode& left, const valueNode& right);

  int typeCode() const override { return code_; }
  bool isKindOf(int code) const override { return code == code_ || compareNode::isKindOf(code); }
  // Evaluates both operands, then compares; throws tieError when an operand
  // is absent.
  bool eval() override;
  std::u16string operatorText() const override;

  static constexpr int kFirstCode = 13;
  static constexpr int kLastCode = 50;

 private:
  using Comparison = bool (*)(const atom&, const atom&);
  const atom& operandValue(valueNode& operand, std::optional<atom>& holder) const;
  // eval with an operand that is evaluated or read as a copy; apart from
  // eval's path without holders, which it would slow down.
  [[gnu::noinline]] bool evalThroughHolders();
  int code_;
  Comparison compare_;
};

}  // namespace tie

namespace tie_engine {

// 32-bit integers (lo), signed.
bool fncmpEqualInt(const tie::atom& left, const tie::atom& right);
bool fncmpNotEqualInt(const tie::atom& left, const tie::atom& right);
bool fncmpLesserInt(const tie::atom& left, const tie::atom& right);
bool fncmpGreatherInt(const tie::atom& left, const tie::atom& right);
bool fncmpLesserEqualInt(const tie::atom& left, const tie::atom& right);
bool fncmpGreatherEqualInt(const tie::atom& left, const tie::atom& right);
// 64-bit integers (lo and hi), signed.
bool fncmpEqualLongLong(const tie::atom& left, const tie::atom& right);
bool fncmpNotEqualLongLong(const tie::atom& left, const tie::atom& right);
bool fncmpLesserLongLong(const tie::atom& left, const tie::atom& right);
bool fncmpGreatherLongLong(const tie::atom& left, const tie::atom& right);
bool fncmpLesserEqualLongLong(const tie::atom& left, const tie::atom& right);
bool fncmpGreatherEqualLongLong(const tie::atom& left, const tie::atom& right);
// Doubles by IEEE rules: with a NaN only "not equal" holds.
bool fncmpEqualDouble(const tie::atom& left, const tie::atom& right);
bool fncmpNotEqualDouble(const tie::atom& left, const tie::atom& right);
bool fncmpLesserDouble(const tie::atom& left, const tie::atom& right);
bool fncmpGreatherDouble(const tie::atom& left, const tie::atom& right);
bool fncmpLesserEqualDouble(const tie::atom& left, const tie::atom& right);
bool fncmpGreatherEqualDouble(const tie::atom& left, const tie::atom& right);
// Narrow strings by unsigned bytes, a proper prefix first.
bool fncmpEqualString(const tie::atom& left, const tie::atom& right);
bool fncmpNotEqualString(const tie::atom& left, const tie::atom& right);
bool fncmpLesserString(const tie::atom& left, const tie::atom& right);
bool fncmpGreatherString(const tie::atom& left, const tie::atom& right);
bool fncmpLesserEqualString(const tie::atom& left, const tie::atom& right);
bool fncmpGreatherEqualString(const tie::atom& left, const tie::atom& right);
// Wide strings by unsigned 16-bit units, a proper prefix first.
bool fncmpEqualWstring(const tie::atom& left, const tie::atom& right);
bool fncmpNotEqualWstring(const tie::atom& left, const tie::atom& right);
bool fncmpLesserWstring(const tie::atom& left, const tie::atom& right);
bool fncmpGreatherWstring(const tie::atom& left, const tie::atom& right);
bool fncmpLesserEqualWstring(const tie::atom& left, const tie::atom& right);
bool fncmpGreatherEqualWstring(const tie::atom& left, const tie::atom& right);
// Left begins with / contains right, unfolded; an empty right always matches.
bool fncmpBeginLikeString(const tie::atom& left, const tie::atom& right);
bool fncmpBeginNotLikeString(const tie::atom& left, const tie::atom& right);
bool fncmpMiddleLikeString(const tie::atom& left, const tie::atom& right);
bool fncmpMiddleNotLikeString(const tie::atom& left, const tie::atom& right);
bool fncmpBeginLikeWstring(const tie::atom& left, const tie::atom& right);
bool fncmpBeginNotLikeWstring(const tie::atom& left, const tie::atom& right);
bool fncmpMiddleLikeWstring(const tie::atom& left, const tie::atom& right);
bool fncmpMiddleNotLikeWstring(const tie::atom& left, const tie::atom& right);

}  // namespace tie_engine

#endif  // AMBREL_QUERY_CORE_NODE_COMPARE_H_
