/*
 * Answers the query engine's relation and cursor calls from rows held in memory and notes the
 * steps for the tests to check. createCursorInfo makes the descriptors and keeps ownership of
 * them; createCursor turns one into a cursor that binds atoms to columns once, at construction.
 * firstRecord copies the predicates into the cursor's filter, and both it and nextRecord use
 * skipRefused to stop on a row the filter accepts. Cursors share the relation's rows and journal,
 * and each holds a plain index, so an erase through one shifts what the others stand on.
 */
#include "recording_relation.h"

#include <algorithm>

#include "platform/text_codec.h"
#include "query_core/atom.h"
#include "query_core/node.h"
#include "query_core/node_operand.h"

namespace querytest {
namespace {

class RecordingCursor : public tie_engine::cursor {
 public:
  RecordingCursor(RecordingRelation& owner, RecordingInfo& info, const tie_engine::AtomList& outputs,
                  const tie_engine::AtomList& inputs)
      : owner_(owner), info_(info), outputs_(bind(outputs, info.outputs)), inputs_(bind(inputs, info.inputs)) {
    ++owner_.cursorsAlive;
  }
  ~RecordingCursor() override { --owner_.cursorsAlive; }

  tie_engine::relation* relation() const override { return &owner_; }
  void fetchColumns() override {
    log("fetch");
    for (auto& [a, column] : outputs_) a->setTyped(owner_.rows.at(position_).at(column), tie::_int32);
  }
  void setRecord() override {
    log("set");
    // The filter is not tested again, so the cursor stays on the row even when the new values no
    // longer satisfy it.
    for (auto& [a, column] : inputs_) owner_.rows.at(position_).at(column) = a->lo;
  }
  void deleteRecord() override {
    log("delete");
    // The next row slides into position_, so the index is not advanced; only refused rows are
    // skipped. Deleting index 1 of three rows brings the old index 2 there.
    owner_.rows.erase(owner_.rows.begin() + position_);
    skipRefused();
  }
  void appendRecord() override {
    log("append");
    // Columns without an input atom stay 0: with three attributes and only column 2 bound, to the
    // value 7, the new row is {0, 0, 7}.
    std::vector<std::int32_t> record(std::max(inputs_.size(), owner_.attributes().size()));
    for (auto& [a, column] : inputs_) record.at(column) = a->lo;
    owner_.rows.push_back(record);
  }
  void firstRecord(const tie_engine::PredicateList& extra) override {
    log("first");
    filter_.clear();
    // Copies are needed because holds() writes row values into the predicate trees, which would
    // otherwise change the descriptor's and the caller's nodes.
    for (const auto& p : info_.predicates) filter_.push_back(tie::deepCopyNode(*p));
    for (const tie::node* p : extra) filter_.push_back(tie::deepCopyNode(*p));
    position_ = 0;
    skipRefused();
  }
  bool isValid() override {
    log("valid");
    return position_ < owner_.rows.size();
  }
  void nextRecord() override {
    log("next");
    ++position_;
    skipRefused();
  }
  void lastRecord() override { log("last"); }
  tie_engine::RowNumber recordNumber() const override { return static_cast<tie_engine::RowNumber>(position_); }

 private:
  using Binding = std::vector<std::pair<tie::atom*, size_t>>;

  // Runs inside the constructor's initializer list and reads owner_ and info_, which therefore
  // have to stay declared before outputs_ and inputs_. With columns A and B on relation R, the
  // names (R.B, S.A) bind atom 0 to column 1 and leave atom 1 unbound.
  Binding bind(const tie_engine::AtomList& atoms, const tie_engine::AttrNameList& names) const {
    Binding bound;
    const tie_engine::AttrInfoList& columns = owner_.attributes();
    for (size_t i = 0; i < atoms.size(); ++i) {
      if (columns.empty()) {
        bound.emplace_back(atoms[i], i);
        continue;
      }
      if (i >= names.size() || names[i].relation != info_.name) continue;
      for (size_t c = 0; c < columns.size(); ++c) {
        if (columns[c].name == names[i].attribute) bound.emplace_back(atoms[i], c);
      }
    }
    return bound;
  }

  bool holds(const std::vector<std::int32_t>& record) {
    const tie_engine::AttrInfoList& columns = owner_.attributes();
    // The predicates are conjuncts: the first false one refuses the row, and an empty filter
    // accepts it. Each gets the row's values written into its column references just before
    // eval().
    for (auto& p : filter_) {
      for (size_t c = 0; c < columns.size(); ++c) {
        std::vector<tie::argNode*> found;
        p->collectIfReferenced(attrName(info_.name, columns[c].name), found);
        for (tie::argNode* a : found) a->setValue(tie::atom(record.at(c), tie::_int32));
      }
      if (!static_cast<tie::predicate&>(*p).eval()) return false;
    }
    return true;
  }

  void skipRefused() {
    if (owner_.attributes().empty()) return;
    while (position_ < owner_.rows.size() && !holds(owner_.rows[position_])) ++position_;
  }

  void log(const char* call) { owner_.journal.push_back(call); }

  RecordingRelation& owner_;
  RecordingInfo& info_;
  Binding outputs_;
  Binding inputs_;
  std::vector<std::unique_ptr<tie::node>> filter_;
  size_t position_ = 0;
};

}  // namespace

RecordingInfo::RecordingInfo(RecordingRelation& owner, std::string name, tie_engine::AttrNameList outputs,
                             tie_engine::AttrNameList inputs)
    : curInfo(&owner), name(std::move(name)), outputs(std::move(outputs)), inputs(std::move(inputs)) {}

bool RecordingInfo::assignArgument(const attrName& reference, const tie::atom& value) {
  offered.emplace_back(reference.attribute, value.lo);
  return true;
}

RecordingRelation::~RecordingRelation() = default;

const tie::attrInfo* RecordingRelation::attribute(const std::string& attributeName) const {
  for (const tie::attrInfo& a : attributes_) {
    if (a.name == attributeName) return &a;
  }
  return nullptr;
}

std::unique_ptr<tie_engine::cursor> RecordingRelation::createCursor(tie_engine::curInfo& info,
                                                                    const tie_engine::AtomList& outputs,
                                                                    const tie_engine::AtomList& inputs) {
  // The cast is unchecked, so info must be a RecordingInfo. The cursor keeps references to it and
  // to the relation, and both must outlive the cursor.
  return std::make_unique<RecordingCursor>(*this, static_cast<RecordingInfo&>(info), outputs, inputs);
}

void RecordingRelation::releaseCursor(std::unique_ptr<tie_engine::cursor> finished) {
  // The cursor is destroyed with the parameter, which lowers cursorsAlive. A cursor dropped
  // without this call lowers the count too but leaves no tag.
  tags.push_back(finished->ownerTag());
}

std::vector<tie_engine::curInfo*>& RecordingRelation::createCursorInfo(
    std::vector<tie_engine::curInfo*>& list, const std::string& relationName, const tie_engine::AccessFlags& access,
    const tie_engine::PredicateList& predicates, const tie_engine::AttrNameList& projection,
    const tie_engine::AttrNameList& assignments) {
  InfoRequest request{relationName, access, {}, projection, assignments};
  for (const tie::node* p : predicates) request.predicates.push_back(platform::utf16ToUtf8(p->text()));
  requests.push_back(request);
  for (const auto& words : costs) {
    auto info = std::make_unique<RecordingInfo>(*this, relationName, projection, assignments);
    info->access = access;
    info->plannerWords = words;
    for (const tie::node* p : predicates) info->predicates.push_back(tie::deepCopyNode(*p));
    made.push_back(info.get());
    // The list gets a plain pointer, added after whatever it already holds; descriptors_ owns the
    // object.
    list.push_back(info.get());
    descriptors_.push_back(std::move(info));
  }
  return list;
}

void RecordingRelation::releaseCursorInfo(tie_engine::curInfo* info) {
  // Recorded even for a pointer that descriptors_ does not hold. After the erase, the addresses
  // left in made and released may be compared but not followed.
  released.push_back(info);
  std::erase_if(descriptors_, [info](const auto& d) { return d.get() == info; });
}

std::string RecordingRelation::journalText() const {
  std::string text;
  for (const std::string& call : journal) text += (text.empty() ? "" : " ") + call;
  return text;
}

}  // namespace querytest
