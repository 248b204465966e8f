// A relation for the executor and planner tests that records what the query
// engine asks of it: the descriptor requests, the values offered to each
// descriptor, the order of cursor calls, the owner tags of the cursors and the
// descriptors given back. Its rows are integer columns in memory. A relation
// made without attribute descriptions binds the i-th output (input) atom of a
// cursor to column i and filters nothing; one with attributes binds the atoms
// whose pair names this relation (by the descriptor's name) to the column of
// that attribute, and visits only rows for which the descriptor's predicates
// and the cursor's extra predicates hold.
#ifndef AMBREL_TESTS_QUERY_RECORDING_RELATION_H_
#define AMBREL_TESTS_QUERY_RECORDING_RELATION_H_

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "query_core/attr_info.h"
#include "query_core/attr_name.h"
#include "query_core/node.h"
#include "query_core/storage_engine.h"

namespace querytest {

class RecordingRelation;

class RecordingInfo : public tie_engine::curInfo {
 public:
  RecordingInfo(RecordingRelation& owner, std::string name, tie_engine::AttrNameList outputs,
                tie_engine::AttrNameList inputs);

  std::int32_t kind() const override { return tie_engine::kCurInfoMem1; }
  std::size_t assignedCount() const override { return inputs.size(); }
  std::size_t projectionCount() const override { return outputs.size(); }
  const std::string& relationName() const override { return name; }
  // Records (attribute name, lo) and takes every value.
  bool assignArgument(const attrName& reference, const tie::atom& value) override;

  std::string name;
  std::vector<std::unique_ptr<tie::node>> predicates;  // deep copies
  tie_engine::AttrNameList outputs;
  tie_engine::AttrNameList inputs;
  std::vector<std::pair<std::string, std::int32_t>> offered;
};

// One createCursorInfo call.
struct InfoRequest {
  std::string name;
  tie_engine::AccessFlags access;
  std::vector<std::string> predicates;  // texts of the conjuncts, UTF-8
  tie_engine::AttrNameList outputs;
  tie_engine::AttrNameList inputs;
};

class RecordingRelation : public tie_engine::relation {
 public:
  RecordingRelation(std::string name, tie_engine::AttrInfoList attributes)
      : name_(std::move(name)), attributes_(std::move(attributes)) {}
  ~RecordingRelation() override;

  tie_engine::driver* driver() const override { return nullptr; }
  const std::string& name() const override { return name_; }
  const tie_engine::AttrInfoList& attributes() const override { return attributes_; }
  const tie::attrInfo* attribute(const std::string& attributeName) const override;
  std::unique_ptr<tie_engine::cursor> createCursor(tie_engine::curInfo& info, const tie_engine::AtomList& outputs,
                                                   const tie_engine::AtomList& inputs) override;
  // Records the cursor's owner tag, then deletes it.
  void releaseCursor(std::unique_ptr<tie_engine::cursor> finished) override;
  // Records the request and makes one descriptor per entry of `costs` (the
  // planner words of each).
  std::vector<tie_engine::curInfo*>& createCursorInfo(std::vector<tie_engine::curInfo*>& list,
                                                      const std::string& relationName,
                                                      const tie_engine::AccessFlags& access,
                                                      const tie_engine::PredicateList& predicates,
                                                      const tie_engine::AttrNameList& projection,
                                                      const tie_engine::AttrNameList& assignments) override;
  void releaseCursorInfo(tie_engine::curInfo* info) override;
  void createIndex(const std::string&, const std::vector<std::string>&, const std::string&) override {}
  void dropIndex(const std::string&) override {}
  bool hasIndex(const std::string&) const override { return false; }
  void setPersistent(bool) override {}
  std::string infoText() const override { return name_; }

  // The journal of cursor calls, one word each: first next valid fetch set
  // delete append last.
  std::string journalText() const;

  std::vector<std::vector<std::int32_t>> rows;
  std::vector<std::array<std::int32_t, 8>> costs{std::array<std::int32_t, 8>{}};
  std::vector<InfoRequest> requests;
  std::vector<RecordingInfo*> made;  // every descriptor made, released or not
  std::vector<const tie_engine::curInfo*> released;
  std::vector<tie_engine::OwnerTag> tags;  // owner tags of released cursors
  std::vector<std::string> journal;
  int cursorsAlive = 0;

 private:
  std::string name_;
  tie_engine::AttrInfoList attributes_;
  std::vector<std::unique_ptr<RecordingInfo>> descriptors_;
};

}  // namespace querytest

#endif  // AMBREL_TESTS_QUERY_RECORDING_RELATION_H_
