#include "storage/engine.h"

#include <gtest/gtest.h>

#include "fake_cursor.h"

namespace {

class Descriptor : public tie_engine::curInfo {
 public:
  using curInfo::curInfo;
  std::int32_t kind() const override { return tie_engine::kCurInfoMem1; }
  std::size_t assignedCount() const override { return 0; }
  std::size_t projectionCount() const override { return 0; }
  const std::string& relationName() const override { return name_; }
  bool assignArgument(const attrName&, const tie::atom&) override { return false; }

 private:
  std::string name_;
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
  auto* owner = reinterpret_cast<tie_engine::relation*>(0x1234);
  Descriptor descriptor(owner);
  EXPECT_EQ(descriptor.relation(), owner);
  EXPECT_FALSE(descriptor.access.read || descriptor.access.update || descriptor.access.insert ||
               descriptor.access.remove);
  for (std::int32_t word : descriptor.plannerWords) EXPECT_EQ(word, 0);

  storagetest::RowCursor cursor(0);
  EXPECT_EQ(cursor.ownerTag(), nullptr);
  int query = 0;
  cursor.setOwnerTag(&query);
  EXPECT_EQ(cursor.ownerTag(), &query);

  Index index;
  EXPECT_FALSE(index.acceptsCursor(&query));
  EXPECT_FALSE(index.isTransient());
}

}  // namespace
