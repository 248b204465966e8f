// A transient index of one query for the storage and query tests: it serves
// only the cursors tagged with that query, narrows nothing and counts the
// persistence requests it receives.
#ifndef AMBREL_TESTS_SUPPORT_TRANSIENT_INDEX_H_
#define AMBREL_TESTS_SUPPORT_TRANSIENT_INDEX_H_

#include <memory>
#include <string>

#include "query_core/storage_engine.h"

namespace testsupport {

class TransientIndex : public tie_engine::indexTtr {
 public:
  explicit TransientIndex(tie_engine::OwnerTag query) : query_(query) {}
  const std::string& name() const override { return name_; }
  std::unique_ptr<tie_engine::positionTtr> lookup(const tie_engine::PredicateList&,
                                                  const tie_engine::AttrInfoList&) override {
    return nullptr;
  }
  bool acceptsCursor(tie_engine::OwnerTag owner) const override { return owner == query_; }
  bool covers(tie_engine::PredicateList&, const tie_engine::AttrInfoList&) override { return false; }
  std::uint32_t keyCount() const override { return 1; }
  void setPersistent(bool open) override { persistent += open ? 1 : -1; }
  std::string infoText() const override { return "QueryIndex\n"; }
  bool isTransient() const override { return true; }
  int persistent = 0;

 private:
  std::string name_ = "trag";
  tie_engine::OwnerTag query_;
};

}  // namespace testsupport

#endif  // AMBREL_TESTS_SUPPORT_TRANSIENT_INDEX_H_
