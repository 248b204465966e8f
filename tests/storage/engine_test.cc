/*
 * Checks what the storage engine's base classes provide by themselves, using the smallest
 * subclasses that can be created. One test builds a descriptor, a cursor and an index and reads
 * the state and answers they start with. The other passes parameter values through a descriptor
 * and checks that its own copies of the predicates take them while the caller's trees stay as they
 * were.
 */
#include "query_core/storage_engine.h"

#include <gtest/gtest.h>

#include "fake_cursor.h"
#include "query_core/atom.h"
#include "query_core/attr_name.h"
#include "query_core/node.h"
#include "query_core/node_operand.h"

namespace {

// A descriptor as the relations make them: deep copies of the predicates,
// every one of which is offered each parameter value.
class Descriptor : public tie_engine::curInfo {
 public:
  Descriptor(tie_engine::relation* owner, const tie_engine::PredicateList& predicates) : curInfo(owner) {
    for (tie::node* p : predicates) predicates_.push_back(tie::deepCopyNode(*p));
  }
  std::int32_t kind() const override { return tie_engine::kCurInfoMem1; }
  std::size_t assignedCount() const override { return 0; }
  std::size_t projectionCount() const override { return 0; }
  const std::string& relationName() const override { return name_; }
  // Answers whether at least one predicate took the value. The |= always evaluates its right side,
  // so later predicates are still offered the value after one has taken it; a short-circuiting ||
  // would stop at the first.
  bool assignArgument(const attrName& reference, const tie::atom& value) override {
    bool taken = false;
    for (auto& p : predicates_) taken |= p->assignArgument(reference, value);
    return taken;
  }
  // The cast and the index are unchecked: use it only on descriptors built from argNodes, with i
  // below their number.
  tie::argNode& argument(std::size_t i) { return static_cast<tie::argNode&>(*predicates_[i]); }

 private:
  std::string name_;
  std::vector<std::unique_ptr<tie::node>> predicates_;
};

class Index : public tie_engine::indexTtr {
 public:
  const std::string& name() const override { return name_; }
  std::unique_ptr<tie_engine::positionTtr> lookup(const tie_engine::PredicateList&,
                                                  const tie_engine::AttrInfoList&) override {
    return nullptr;
  }
  bool covers(tie_engine::PredicateList&, const tie_engine::AttrInfoList&) override { return false; }
  std::uint32_t keyCount() const override { return 1; }
  void setPersistent(bool) override {}
  std::string infoText() const override { return ""; }

 private:
  std::string name_;
};

TEST(EngineInterfacesTest, NewObjectsStartEmpty) {
  Descriptor descriptor(nullptr, {});
  EXPECT_EQ(descriptor.relation(), nullptr);
  EXPECT_FALSE(descriptor.access.read || descriptor.access.update || descriptor.access.insert ||
               descriptor.access.remove);
  for (std::int32_t word : descriptor.plannerWords) EXPECT_EQ(word, 0);

  storagetest::RowCursor cursor(0);
  EXPECT_EQ(cursor.ownerTag(), nullptr);
  // Only the address of `query` matters, as a tag to compare; its value is not read.
  int query = 0;
  cursor.setOwnerTag(&query);
  EXPECT_EQ(cursor.ownerTag(), &query);

  Index index;
  EXPECT_FALSE(index.acceptsCursor(&query));
  EXPECT_FALSE(index.isTransient());
}

TEST(EngineInterfacesTest, DescriptorsPassParametersToTheirPredicateCopies) {
  // Two equal references make the test fail if assignment stops after the first match.
  tie::argNode first("R", "A"), second("R", "A");
  Descriptor descriptor(nullptr, {&first, &second});
  EXPECT_FALSE(descriptor.assignArgument(attrName("R", "B"), tie::atom(5, tie::_int)));
  EXPECT_TRUE(descriptor.assignArgument(attrName("R", "A"), tie::atom(5, tie::_int)));
  EXPECT_EQ(descriptor.argument(0).value().lo, 5);
  EXPECT_EQ(descriptor.argument(1).value().lo, 5);
  EXPECT_FALSE(first.hasValue());  // the caller's trees are untouched
}

}  // namespace
