// The cursor descriptors of relation files: what a read cursor (kind 945654)
// or a bulk insert cursor (kind 945664) over one relationTtr2 is to do.
#ifndef AMBREL_STORAGE_CUR_INFO_TTR_H_
#define AMBREL_STORAGE_CUR_INFO_TTR_H_

#include <memory>
#include <string>
#include <vector>

#include "query_core/attr_name.h"
#include "query_core/storage_engine.h"

namespace tie_engine {

class relationTtr2;

class curInfoTtr : public curInfo {
 public:
  // Copies both name lists and keeps a deep copy of every predicate. The
  // access flags stay clear; the relation sets them.
  curInfoTtr(relationTtr2& owner, std::string relationName, const AttrNameList& projection,
             const AttrNameList& assignments, const PredicateList& predicates);
  ~curInfoTtr() override;

  std::int32_t kind() const override { return kCurInfoTtrRead; }
  std::size_t assignedCount() const override { return assignments_.size(); }
  std::size_t projectionCount() const override { return projection_.size(); }
  const std::string& relationName() const override { return relationName_; }
  // Offers the value to every stored predicate; true when any took it.
  bool assignArgument(const attrName& reference, const tie::atom& value) override;
  // The argument nodes of the stored predicates, unless one of them derives
  // from its values (tie::node::bindDerivesFromValues): its pattern must
  // follow them, which assignArgument sees to.
  bool argumentsTaking(const attrName& reference, std::vector<tie::argNode*>& found) override;

  relationTtr2& table() const { return table_; }
  const AttrNameList& projection() const { return projection_; }
  const AttrNameList& assignments() const { return assignments_; }
  const std::vector<std::unique_ptr<tie::node>>& predicates() const { return predicates_; }

 private:
  relationTtr2& table_;
  AttrNameList projection_;
  AttrNameList assignments_;
  std::vector<std::unique_ptr<tie::node>> predicates_;
  std::string relationName_;
};

// The bulk insert descriptor; it differs only by its kind.
class curInfoTtrC : public curInfoTtr {
 public:
  using curInfoTtr::curInfoTtr;
  std::int32_t kind() const override { return kCurInfoTtrInsert; }
};

}  // namespace tie_engine

#endif  // AMBREL_STORAGE_CUR_INFO_TTR_H_
