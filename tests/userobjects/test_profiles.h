// Profiles and effectors that record what the object model does to them.
#ifndef AMBREL_TESTS_USEROBJECTS_TEST_PROFILES_H_
#define AMBREL_TESTS_USEROBJECTS_TEST_PROFILES_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "userobjects/attribute.h"
#include "userobjects/effector.h"
#include "userobjects/object.h"
#include "userobjects/profile.h"

namespace uotest {

// What every nolt::exception's text begins with.
inline const std::string kPrefix = "brastovel exception: ";

// The names of an object's attributes in index order.
inline std::vector<std::string> namesOf(const kanagom::attrSet& set) {
  std::vector<std::string> names(set.attrCount());
  for (const auto& [name, index] : set.attributeMap()) names[index] = name;
  return names;
}

// A profile defined from the given tables that counts its hooks, keeps the
// attribute names each hook saw and the action indexes it was asked for.
class countingProfile : public kanagom::profile {
 public:
  explicit countingProfile(std::string name, const attrTableEntry* attributes = nullptr,
                           const actTableEntry* actions = nullptr, kanagom::tube* engine = nullptr)
      : profile(engine), name_(std::move(name)) {
    defineFromTable(attributes, actions, false);
  }

  void define(const attrTableEntry* attributes, const actTableEntry* actions, bool append) {
    defineFromTable(attributes, actions, append);
  }

  std::string profileName() const override { return name_; }
  bool reservedQuery(const kanagom::attribute&, kanagom::attribute&) override { return false; }
  bool applyAction(kanagom::usrObject&, std::int32_t action, kanagom::usrObject* other) override {
    actions.push_back(action);
    otherGiven.push_back(other != nullptr);
    return actionAnswer;
  }
  bool attach(kanagom::usrObject& object) override {
    ++attaches;
    attachedNames = namesOf(object);
    return true;
  }
  bool detach(kanagom::usrObject& object) override {
    ++detaches;
    detachedNames = namesOf(object);
    if (onDetach) onDetach(object);
    return true;
  }
  bool isActionAvailable(kanagom::usrObject&, std::int32_t) override { return true; }

  int attaches = 0;
  int detaches = 0;
  std::vector<std::string> attachedNames;
  std::vector<std::string> detachedNames;
  std::vector<std::int32_t> actions;
  std::vector<bool> otherGiven;
  bool actionAnswer = true;
  // Runs at the end of every detach (may throw).
  std::function<void(kanagom::usrObject&)> onDetach;

 private:
  std::string name_;
};

// An effector of a given name and table that keeps each run's code,
// arguments (copied) and result count, writes `resultValue` into the
// first result and answers `answer`.
class recordingEffector : public kanagom::effector {
 public:
  struct call {
    std::int32_t code;
    bool cursorEmpty;
    std::vector<kanagom::attribute> args;
    size_t resultCount;
  };

  recordingEffector(std::string name, const operation* table) : name_(std::move(name)) {
    registerOperations(table, false);
  }

  std::string name() const override { return name_; }
  bool run(std::int32_t code, kanagom::cursorSlot& cursor, const kanagom::argList& args,
           const kanagom::resultList& results) override {
    call c{code, cursor == nullptr, {}, results.size()};
    for (const kanagom::attribute* a : args) c.args.push_back(*a);
    calls.push_back(std::move(c));
    if (!results.empty()) *results[0] = resultValue;
    return answer;
  }
  bool isValidOp(std::int32_t code, const kanagom::cursorSlot&) const override {
    return code >= 0 && code < static_cast<std::int32_t>(operations().size());
  }

  std::vector<call> calls;
  bool answer = true;
  kanagom::attribute resultValue = kanagom::attribute::fromUint(77);

 private:
  std::string name_;
};

}  // namespace uotest

#endif  // AMBREL_TESTS_USEROBJECTS_TEST_PROFILES_H_
