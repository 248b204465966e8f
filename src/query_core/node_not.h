// Negation of one predicate.
#ifndef AMBREL_QUERY_CORE_NODE_NOT_H_
#define AMBREL_QUERY_CORE_NODE_NOT_H_

#include <memory>
#include <string>

#include "query_core/node.h"

namespace tie {

// Code 3. The child is absent until addChild sets it.
class notNode : public predicate {
 public:
  notNode() = default;

  int typeCode() const override { return 3; }
  bool isKindOf(int code) const override { return code == 3 || predicate::isKindOf(code); }
  // Sets the child; tieError when it is set already or is not a predicate.
  void addChild(std::unique_ptr<node> child) override;
  void copy(const node& other) override;
  std::vector<node*> children() const override;
  void collectArguments(std::set<attrName>& references) const override;
  void collectIfReferenced(const attrName& reference, std::vector<argNode*>& found) override;
  bool assignArgument(const attrName& reference, const atom& value) override;
  bool isConstant() const override { return child_ && child_->isConstant(); }
  // Binds the child and replaces it by a truth node when it is constant.
  bool bind(base& database) override;
  // An unlabelled pattern: the own child matches the pattern's child.
  bool match(const node& pattern, Bindings& bindings) override;
  // The first binding carrying the child's label replaces it; otherwise the
  // child substitutes.
  void substitute(const Bindings& bindings) override;
  // "not( A )", or "not()" without child.
  std::u16string text() const override;
  bool eval() override;

 private:
  std::unique_ptr<predicate> child_;
};

}  // namespace tie

#endif  // AMBREL_QUERY_CORE_NODE_NOT_H_
