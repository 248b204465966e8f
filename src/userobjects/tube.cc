/*
 * Keeps a registry of effectors by name and turns requests over the stored user objects into
 * operation calls on the one registered as "whole". A mass operation sends a copy of its pattern
 * with "begin", repeats its step until that answers false, then calls "end"; one cursor slot ties
 * these calls together. Storing a single object takes a shorter way, with the operation code
 * looked up at registration.
 */
#include "userobjects/tube.h"

#include "foundation/site_log.h"
#include "userobjects/attribute.h"
#include "userobjects/effector.h"
#include "userobjects/object.h"

namespace kanagom {

namespace {

constexpr const char* kWholeName = "whole";

// One run of a mass operation: the "whole" effector with a cursor slot
// that is emptied when the run ends.
class massRun {
 public:
  explicit massRun(kanagom::effector& whole) : whole_(whole) {}
  bool operator()(const char* operation, const argList& args = {}, const resultList& results = {}) {
    return whole_.run(whole_.opIndex(operation), slot_, args, results);
  }

 private:
  kanagom::effector& whole_;
  cursorSlot slot_;
};

}  // namespace

tube::tube() : whole_(nullptr), putCode_(-1) {}

tube::~tube() = default;

void tube::registerEffector(kanagom::effector* e) {
  std::string name = e->name();
  effectors_[name] = e;
  if (name == kWholeName) {
    whole_ = e;
    putCode_ = e->opIndex("put");
  }
}

void tube::unregisterEffector(kanagom::effector* e) {
  auto found = effectors_.find(e->name());
  if (found == effectors_.end()) return;
  // putCode_ keeps its old value here; put tests whole_ first, so the stale code is not used.
  if (found->second == whole_) whole_ = nullptr;
  effectors_.erase(found);
}

kanagom::effector* tube::effector(std::string_view name) const {
  auto found = effectors_.find(name);
  return found == effectors_.end() ? nullptr : found->second;
}

std::pair<kanagom::effector*, std::int32_t> tube::whole() const {
  kanagom::effector* e = effector(kWholeName);
  if (e == nullptr) {
    NOLT_THROW(nolt::exception,
               "tube::whole cannot perform mass operations without 'whole' effector previously registered");
  }
  return {e, e->opIndex("get")};
}

bool tube::put(const usrObject& object) {
  if (whole_ == nullptr) return false;
  attribute shared = attribute::fromObject(object);
  // run wants a slot, but this single call has no position to carry to a next one.
  cursorSlot ignored;
  return whole_->run(putCode_, ignored, {&shared}, {});
}

std::int32_t tube::deleteMatching(const attrSet& pattern) {
  massRun run(*whole().first);
  attribute copy = attribute::fromObject(usrObject::copyFromSet(pattern));
  run("begin", {&copy});
  // There is no "advance" here, unlike the loops below: the run goes on until "delete" itself
  // answers false.
  std::int32_t count = 0;
  while (run("delete")) ++count;
  run("end");
  return count;
}

bool tube::applyToMatching(const attrSet& pattern, const std::string& action, const attrSet* other) {
  massRun run(*whole().first);
  attribute copy = attribute::fromObject(usrObject::copyFromSet(pattern));
  run("begin", {&copy});
  attribute actionName = attribute::fromString(action);
  attribute otherCopy;
  argList args{&actionName};
  if (other != nullptr) {
    otherCopy.setObject(usrObject::copyFromSet(*other));
    args.push_back(&otherCopy);
  }
  attribute answer;
  bool ok = true;
  while (run("apply", args, {&answer})) {
    // One false answer settles the result but does not stop the run: answers true, false, true
    // give false, with the action run on all three objects.
    ok = answer.valueBool(false) && ok;
    run("advance");
  }
  run("end");
  return ok;
}

std::vector<usrObject> tube::findMatching(const attrSet& pattern) {
  massRun run(*whole().first);
  attribute copy = attribute::fromObject(usrObject::copyFromSet(pattern));
  run("begin", {&copy});
  attribute found;
  found.setType(11);
  std::vector<usrObject> matches;
  while (run("get", {}, {&found})) {
    matches.push_back(found.valueObjectRef());
    run("advance");
  }
  run("end");
  return matches;
}

}  // namespace kanagom
