// An index made for one query from a binding table: the rows of a relation
// that a binding file (a TTH table of row lists by key) stores under one
// value. A street list restricted to a postcode area attaches one to the
// street relation for the query it runs; the read cursor of that query
// then reads only those rows and checks them against the query's
// predicates. The index lives only for that query's cursor.
#ifndef AMBREL_SEARCH_INDEXMURE_H_
#define AMBREL_SEARCH_INDEXMURE_H_

#include <cstdint>
#include <memory>
#include <string>

#include "query_core/storage_engine.h"

namespace tie_engine {

class IndexMure : public indexTtr {
 public:
  // The rows `bindingPath` stores for `value`, for the cursors of `owner`
  // only; registered under `name`.
  IndexMure(std::string name, std::u16string bindingPath, uint32_t value, OwnerTag owner);

  const std::string& name() const override { return name_; }
  // The stored rows in ascending order (whatever order the file keeps
  // them in), so that the cursor can intersect them with other indexes'
  // lists. Throws nolt::exception when the binding file cannot be read.
  std::unique_ptr<positionTtr> lookup(const PredicateList& conjuncts, const AttrInfoList& attributes) override;
  // Only the cursors of its own query.
  bool acceptsCursor(OwnerTag owner) const override { return owner == owner_; }
  // Never chosen through predicates: no relation has its key "mure".
  bool covers(PredicateList& conjuncts, const AttrInfoList& attributes) override;
  std::uint32_t keyCount() const override { return 1; }
  void setPersistent(bool) override {}
  std::string infoText() const override;
  bool isTransient() const override { return true; }

  // The key attribute name.
  static constexpr const char* kKeyName = "mure";

 private:
  std::string name_;
  std::u16string path_;
  uint32_t value_;
  OwnerTag owner_;
};

}  // namespace tie_engine

#endif  // AMBREL_SEARCH_INDEXMURE_H_
