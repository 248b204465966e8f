// The recording "EffectorMeat" that keeps the model of every category added
// (also after its calls are cleared) and can refuse operations, the
// "EffectorFind" that answers "data_meaning" from it, and the tube that the
// icon, text and routing-point profiles are tried on.
#ifndef AMBREL_TESTS_USEROBJECTS_MODEL_MEAT_H_
#define AMBREL_TESTS_USEROBJECTS_MODEL_MEAT_H_

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "recording_meat.h"
#include "userobjects/tube.h"
#include "userobjects/user_entity_core_profile.h"
#include "userobjects/user_entity_icon_profile.h"
#include "userobjects/user_entity_text_profile.h"
#include "userobjects/whole_simple.h"

namespace uotest {

class modelMeat : public recordingMeat {
 public:
  bool run(std::int32_t code, kanagom::cursorSlot& cursor, const kanagom::argList& args,
           const kanagom::resultList& results) override {
    if (!recordingMeat::run(code, cursor, args, results)) return false;
    const call& c = calls.back();
    if (refused.count(c.name) != 0) return false;
    if (c.name == "add_category") models[c.args[0].valueUint(0)] = c.args[1].valueUint(0);
    return true;
  }

  // Operations answered false (recorded all the same).
  std::set<std::string> refused;
  // Category -> model.
  std::map<std::uint32_t, std::uint32_t> models;
};

// Answers "data_meaning" with the model the category was added with, 0 for
// any other.
class modelFinder : public kanagom::effector {
 public:
  explicit modelFinder(const modelMeat& meat) : meat_(meat) {
    static const operation kTable[] = {{"data_meaning", "uint", "uint"}, {nullptr, nullptr, nullptr}};
    registerOperations(kTable, false);
  }
  std::string name() const override { return "EffectorFind"; }
  bool run(std::int32_t, kanagom::cursorSlot&, const kanagom::argList& args,
           const kanagom::resultList& results) override {
    auto found = meat_.models.find(args[0]->valueUint(0));
    results[0]->setUint(found == meat_.models.end() ? 0 : found->second);
    return true;
  }
  bool isValidOp(std::int32_t code, const kanagom::cursorSlot&) const override { return code == 0; }

 private:
  const modelMeat& meat_;
};

// A model-keeping meat that also reads line models: every "model_param"
// answers a text the route line profile accepts ("round" ends and joins,
// "3" for anything else), so connector lines and highlights can be drawn.
class lineModelMeat : public modelMeat {
 public:
  bool run(std::int32_t code, kanagom::cursorSlot& cursor, const kanagom::argList& args,
           const kanagom::resultList& results) override {
    if (!modelMeat::run(code, cursor, args, results)) return false;
    if (calls.back().name == "model_param" && !results.empty()) {
      const std::string name = calls.back().args.at(2).valueString("");
      results[0]->setWstring(name == "end_type" || name == "join_type" ? u"round" : u"3");
    }
    return true;
  }
};

// An "effectorDataConversion" that converts nothing: road-edge snapping
// runs only while the tube has one.
class idleConversion : public kanagom::effector {
 public:
  idleConversion() {
    static const operation kTable[] = {{"dbs2mpv", "dbsids_array", "mpvids_array"}, {nullptr, nullptr, nullptr}};
    registerOperations(kTable, false);
  }
  std::string name() const override { return "effectorDataConversion"; }
  bool run(std::int32_t, kanagom::cursorSlot&, const kanagom::argList&, const kanagom::resultList&) override {
    return false;
  }
  bool isValidOp(std::int32_t code, const kanagom::cursorSlot&) const override { return code == 0; }
};

// A tube with "whole", a model-keeping meat and a `Finder` over that meat
// registered, made after the user-entity categories and the icon and text
// styles of earlier tests are forgotten. Fixtures derive from it to use the
// members by name.
template <class Finder = modelFinder>
struct modelTube {
  modelTube() {
    UserEntityCoreProfile::resetCategories();
    UserEntityIconProfile::resetStyles();
    UserEntityTextProfile::resetStyles();
    engine.registerEffector(&whole);
    engine.registerEffector(&meat);
    engine.registerEffector(&find);
  }

  kanagom::tube engine;
  kanagom::wholeSimple whole;
  modelMeat meat;
  Finder find{meat};
};

}  // namespace uotest

#endif  // AMBREL_TESTS_USEROBJECTS_MODEL_MEAT_H_
