// Small fakes of the storage engine's driver and relation for the query
// tests: a driver of a given kind name whose operations are mocked, and a
// relation that knows its attributes and nothing else.
#ifndef AMBREL_TESTS_QUERY_STORAGE_FAKES_H_
#define AMBREL_TESTS_QUERY_STORAGE_FAKES_H_

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "query_core/attr_info.h"
#include "query_core/storage_engine.h"

namespace querytest {

// Stands in for the storage engine so that query code can look up relations and attribute types
// without real storage. The driver answers its kind name itself and leaves its other operations to
// gmock, where a test sets what getRelation returns. The relation serves its name, attributes and
// driver from what it was built with, and its cursor and index operations do nothing or return
// empty results.
class FakeDriver : public tie_engine::driver {
 public:
  explicit FakeDriver(std::string kind) : kind_(std::move(kind)) {}
  const std::string& kindName() const override { return kind_; }
  MOCK_METHOD(void, setup, (tie::base & base), (override));
  MOCK_METHOD(void, closeAll, (), (override));
  MOCK_METHOD(tie_engine::relation*, createRelation,
              (const std::string& name, const tie_engine::AttrInfoList& attributes, const std::u16string* userName),
              (override));
  MOCK_METHOD(void, dropRelation, (const std::string& name), (override));
  MOCK_METHOD(tie_engine::relation*, getRelation, (const std::string& name), (override));

 private:
  std::string kind_;
};

class FakeRelation : public tie_engine::relation {
 public:
  // The driver is kept as a plain pointer and not owned, so it has to outlive the relation.
  FakeRelation(tie_engine::driver* owner, std::string name, tie_engine::AttrInfoList attributes)
      : owner_(owner), name_(std::move(name)), attributes_(std::move(attributes)) {}

  tie_engine::driver* driver() const override { return owner_; }
  const std::string& name() const override { return name_; }
  const tie_engine::AttrInfoList& attributes() const override { return attributes_; }
  // Scans in list order and compares names exactly. The pointer refers into attributes_, so it is
  // valid only as long as this relation; an unknown name gives null.
  const tie::attrInfo* attribute(const std::string& attributeName) const override {
    for (const tie::attrInfo& a : attributes_) {
      if (a.name == attributeName) return &a;
    }
    return nullptr;
  }
  // Always null, so a test that really reads rows needs another relation.
  std::unique_ptr<tie_engine::cursor> createCursor(tie_engine::curInfo&, const tie_engine::AtomList&,
                                                   const tie_engine::AtomList&) override {
    return nullptr;
  }
  void releaseCursor(std::unique_ptr<tie_engine::cursor>) override {}
  // Returns the caller's own list with nothing added, so no access path is offered and
  // releaseCursorInfo has nothing to free.
  std::vector<tie_engine::curInfo*>& createCursorInfo(std::vector<tie_engine::curInfo*>& list, const std::string&,
                                                      const tie_engine::AccessFlags&,
                                                      const tie_engine::PredicateList&,
                                                      const tie_engine::AttrNameList&,
                                                      const tie_engine::AttrNameList&) override {
    return list;
  }
  void releaseCursorInfo(tie_engine::curInfo*) override {}
  void createIndex(const std::string&, const std::vector<std::string>&, const std::string&) override {}
  void dropIndex(const std::string&) override {}
  bool hasIndex(const std::string&) const override { return false; }
  void setPersistent(bool) override {}
  std::string infoText() const override { return name_; }

 private:
  tie_engine::driver* owner_;
  std::string name_;
  tie_engine::AttrInfoList attributes_;
};

}  // namespace querytest

#endif  // AMBREL_TESTS_QUERY_STORAGE_FAKES_H_
