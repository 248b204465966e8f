#include "recording_relation.h"

#include <algorithm>

#include "platform/text_codec.h"
#include "query/core/atom.h"
#include "query/core/node.h"

namespace querytest {
namespace {

class RecordingCursor : public tie_engine::cursor {
 public:
  RecordingCursor(RecordingRelation& owner, const tie_engine::AtomList& outputs, const tie_engine::AtomList& inputs)
      : owner_(owner), outputs_(outputs), inputs_(inputs) {
    ++owner_.cursorsAlive;
  }
  ~RecordingCursor() override { --owner_.cursorsAlive; }

  tie_engine::relation* relation() const override { return &owner_; }
  void fetchColumns() override {
    log("fetch");
    for (size_t i = 0; i < outputs_.size(); ++i) outputs_[i]->setTyped(owner_.rows.at(position_).at(i), tie::_int32);
  }
  void setRecord() override {
    log("set");
    for (size_t i = 0; i < inputs_.size(); ++i) owner_.rows.at(position_).at(i) = inputs_[i]->lo;
  }
  void deleteRecord() override {
    log("delete");
    owner_.rows.erase(owner_.rows.begin() + position_);
  }
  void appendRecord() override {
    log("append");
    std::vector<std::int32_t> record;
    for (tie::atom* a : inputs_) record.push_back(a->lo);
    owner_.rows.push_back(record);
  }
  void firstRecord(const tie_engine::PredicateList&) override {
    log("first");
    position_ = 0;
  }
  bool isValid() override {
    log("valid");
    return position_ < owner_.rows.size();
  }
  void nextRecord() override {
    log("next");
    ++position_;
  }
  void lastRecord() override { log("last"); }
  tie_engine::RowNumber recordNumber() const override { return static_cast<tie_engine::RowNumber>(position_); }

 private:
  void log(const char* call) { owner_.journal.push_back(call); }

  RecordingRelation& owner_;
  tie_engine::AtomList outputs_;
  tie_engine::AtomList inputs_;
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

std::unique_ptr<tie_engine::cursor> RecordingRelation::createCursor(tie_engine::curInfo&,
                                                                    const tie_engine::AtomList& outputs,
                                                                    const tie_engine::AtomList& inputs) {
  return std::make_unique<RecordingCursor>(*this, outputs, inputs);
}

void RecordingRelation::releaseCursor(std::unique_ptr<tie_engine::cursor> finished) {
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
    made.push_back(info.get());
    list.push_back(info.get());
    descriptors_.push_back(std::move(info));
  }
  return list;
}

void RecordingRelation::releaseCursorInfo(tie_engine::curInfo* info) {
  released.push_back(info);
  std::erase_if(descriptors_, [info](const auto& d) { return d.get() == info; });
}

std::string RecordingRelation::journalText() const {
  std::string text;
  for (const std::string& call : journal) text += (text.empty() ? "" : " ") + call;
  return text;
}

}  // namespace querytest
