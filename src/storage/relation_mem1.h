// A relation of the in-memory driver: attributes and a linked list of rows.
// It serves every kind of access through its one descriptor kind, keeps no
// index and evaluates every predicate itself on every row. Rows live in a
// std::list, so appending or deleting a row moves no other row and a cursor
// standing on another row stays valid.
#ifndef AMBREL_STORAGE_RELATION_MEM1_H_
#define AMBREL_STORAGE_RELATION_MEM1_H_

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "query_core/atom.h"
#include "query_core/attr_info.h"
#include "query_core/storage_engine.h"

namespace tie_engine {

class curInfoMem1;
class driverMem1;

// One value per attribute, in column order.
using RowMem1 = std::vector<tie::atom>;
using RowsMem1 = std::list<RowMem1>;

class relationMem1 : public relation {
 public:
  relationMem1(driverMem1& owner, std::string name, AttrInfoList attributes);
  // Deletes the descriptors it still holds, then its rows.
  ~relationMem1() override;

  tie_engine::driver* driver() const override;
  const std::string& name() const override { return name_; }
  const AttrInfoList& attributes() const override { return attributes_; }
  // The first attribute of that name, or null.
  const tie::attrInfo* attribute(const std::string& attributeName) const override;

  // A cursor over a memory descriptor (whatever access it was asked for);
  // null for a descriptor of another engine. Binds the i-th output (input)
  // atom to the column of the i-th projection (assignment) pair when the
  // pair's relation name is the descriptor's; other pairs and their atoms are
  // skipped. Throws the attrIdx error for an unknown attribute, and tieError
  // when there are fewer atoms than pairs.
  std::unique_ptr<cursor> createCursor(curInfo& info, const AtomList& outputs, const AtomList& inputs) override;
  void releaseCursor(std::unique_ptr<cursor> finished) override;
  // Always: a cursor reads the rows as they are at each firstRecord.
  bool restartsCursor(const cursor& reader) const override;

  // Makes `list` hold exactly one new descriptor: all four access flags set
  // whatever was asked, planner word w0 the row count now and w7 = 112, deep
  // copies of the predicates. The relation keeps it until releaseCursorInfo.
  std::vector<curInfo*>& createCursorInfo(std::vector<curInfo*>& list, const std::string& relationName,
                                          const AccessFlags& access, const PredicateList& predicates,
                                          const AttrNameList& projection, const AttrNameList& assignments) override;
  // Deletes a descriptor; one made by another relation is handed back to it,
  // so that it is deleted once.
  void releaseCursorInfo(curInfo* info) override;

  // A memory relation keeps no index: these do nothing, hasIndex is false.
  void createIndex(const std::string& indexName, const std::vector<std::string>& keys,
                   const std::string& options) override;
  void dropIndex(const std::string& indexName) override;
  bool hasIndex(const std::string& indexName) const override;
  void setPersistent(bool open) override;
  // Empty.
  std::string infoText() const override;

  // The 0-based column of the first attribute of that name; throws tieError
  // "relationMem1::attrIdx cannot find attribute name '<attribute>' (relation
  // '<name>')".
  std::size_t attrIdx(const std::string& attributeName) const;

  RowsMem1& rows() { return rows_; }

 private:
  driverMem1* driver_;
  AttrInfoList attributes_;
  RowsMem1 rows_;
  std::string name_;
  std::map<const curInfo*, std::unique_ptr<curInfoMem1>> descriptors_;
};

}  // namespace tie_engine

#endif  // AMBREL_STORAGE_RELATION_MEM1_H_
