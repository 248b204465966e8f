// Collation match nodes: text searches that ignore case, accents and alphabet.
// The left operand is the row's attribute, the right one the search text
// (normally a parameter). The search text is folded once, when it becomes
// known, into the pattern (Collate::wideToKeyPrefix of its wide string); the
// row text is folded at every evaluation, wide text through the base's
// collation, narrow text through an 8-bit table pair chosen from the
// attribute's codec when the node is bound.
#ifndef AMBREL_QUERY_CORE_NODE_COLLATION_H_
#define AMBREL_QUERY_CORE_NODE_COLLATION_H_

#include <memory>
#include <string>

#include "query_core/node_compare.h"

namespace tie {

class Collate;

// Code 62; cannot be evaluated itself.
class CollationNode : public compareNode {
 public:
  CollationNode() = default;
  // Deep copies of the operands; the pattern stays empty until a collation is set.
  CollationNode(const valueNode& left, const valueNode& right);

  const std::string& pattern() const { return pattern_; }

  int typeCode() const override { return 62; }
  bool isKindOf(int code) const override { return code == 62 || compareNode::isKindOf(code); }
  // The comparison's copy and the pattern; the collation is not copied, so a
  // copy must be bound before it is evaluated.
  void copy(const node& other) override;
  // The comparison's bind, then the base's collation and the pattern.
  bool bind(base& database) override;
  // The pattern follows the right operand's value.
  bool bindDerivesFromValues() const override { return true; }
  void addChild(std::unique_ptr<node> child) override;
  void substitute(const Bindings& bindings) override;
  // The pattern is prepared again when the right operand takes the value.
  bool assignArgument(const attrName& reference, const atom& value) override;
  std::u16string operatorText() const override { return u"cmpColl"; }

 protected:
  // Folds the right operand's value into the pattern when the right operand
  // is present and constant and a collation is set.
  void preparePattern();
  // The left operand's value, read in place when it is an argument node.
  const atom& rowValue(atom& holder);
  bool isBound() const { return collation_ != nullptr; }
  const Collate& collation() const { return *collation_; }
  // Throws tieError naming `className`: the node was never bound.
  [[noreturn]] static void throwUnbound(const char* className);

  std::string pattern_;
  std::string key_;  // the row key, kept to reuse its buffer

 private:
  const Collate* collation_ = nullptr;
};

// Narrow-string matches (63, 65): the row folds through a charset table pair,
// absent until bind (or taken over from the node the factory clones).
class CollationStringNode : public CollationNode {
 public:
  static constexpr int kNoCharset = -1;

  explicit CollationStringNode(int charset = kNoCharset) : charset_(charset) {}
  CollationStringNode(const valueNode& left, const valueNode& right) : CollationNode(left, right) {}

  int charset() const { return charset_; }
  void copy(const node& other) override;
  // Also chooses the charset from the codec of the left operand's attribute.
  bool bind(base& database) override;

 protected:
  // The table pair for an attribute's codec name.
  virtual int charsetForCodec(const std::string& codec) const = 0;
  // The left operand's narrow string folded through the charset.
  const std::string& rowKey(const char* className);

 private:
  int charset_ = kNoCharset;
};

// Code 63: the row key begins with the pattern. Pair 1 only for the codec
// "ISO-8859-2", pair 0 for every other.
class BeginLikeStringNode : public CollationStringNode {
 public:
  using CollationStringNode::CollationStringNode;
  int typeCode() const override { return 63; }
  bool isKindOf(int code) const override { return code == 63 || compareNode::isKindOf(code); }
  bool eval() override;
  std::u16string operatorText() const override { return u"beginlike"; }

 protected:
  int charsetForCodec(const std::string& codec) const override;
};

// Code 65: the pattern occurs in the row key. The pair the codec name chooses.
class MiddleLikeStringNode : public CollationStringNode {
 public:
  using CollationStringNode::CollationStringNode;
  int typeCode() const override { return 65; }
  bool isKindOf(int code) const override { return code == 65 || compareNode::isKindOf(code); }
  bool eval() override;
  std::u16string operatorText() const override { return u"middlelike"; }

 protected:
  int charsetForCodec(const std::string& codec) const override;
};

// Wide-string matches (64, 66, 67): the row folds through the collation.
class CollationWstringNode : public CollationNode {
 public:
  using CollationNode::CollationNode;

 protected:
  // The key of the row's text; with `enough`, the key of its shortest
  // beginning whose key has at least that many bytes (Collate::appendKeyPrefix).
  const std::string& rowKey(const char* className, std::size_t enough = std::string::npos);
};

// Code 64: the row key begins with the pattern.
class BeginLikeWstringNode : public CollationWstringNode {
 public:
  using CollationWstringNode::CollationWstringNode;
  int typeCode() const override { return 64; }
  bool isKindOf(int code) const override { return code == 64 || compareNode::isKindOf(code); }
  bool eval() override;
  std::u16string operatorText() const override { return u"like"; }
};

// Code 66: the pattern occurs in the row key.
class MiddleLikeWstringNode : public CollationWstringNode {
 public:
  using CollationWstringNode::CollationWstringNode;
  int typeCode() const override { return 66; }
  bool isKindOf(int code) const override { return code == 66 || compareNode::isKindOf(code); }
  bool eval() override;
  std::u16string operatorText() const override { return u"like"; }
};

// Code 67: the pattern occurs at a word start of the row key (position 0 or
// after a blank).
class WordsBeginWstringNode : public CollationWstringNode {
 public:
  using CollationWstringNode::CollationWstringNode;
  int typeCode() const override { return 67; }
  bool isKindOf(int code) const override { return code == 67 || compareNode::isKindOf(code); }
  bool eval() override;
  std::u16string operatorText() const override { return u"word"; }
};

}  // namespace tie

#endif  // AMBREL_QUERY_CORE_NODE_COLLATION_H_
