// A stand-in for the map's "EffectorMeat": the operation table the map
// effectors serve, every call recorded with copies of its arguments. It
// hands out fresh user category ids from "unused_id", counts the redraw
// blocks of "block_redraw" and answers true to everything else.
#ifndef AMBREL_TESTS_USEROBJECTS_RECORDING_MEAT_H_
#define AMBREL_TESTS_USEROBJECTS_RECORDING_MEAT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "userobjects/attribute.h"
#include "userobjects/effector.h"
#include "userobjects/map_effectors.h"

namespace uotest {

class recordingMeat : public kanagom::effector {
 public:
  struct call {
    std::string name;
    std::vector<kanagom::attribute> args;
  };

  recordingMeat() { registerOperations(effectors::meatOperations(), false); }

  std::string name() const override { return "EffectorMeat"; }
  bool run(std::int32_t code, kanagom::cursorSlot&, const kanagom::argList& args,
           const kanagom::resultList& results) override {
    if (!isValidOp(code, {})) return false;
    call c{operations()[static_cast<size_t>(code)].name, {}};
    for (const kanagom::attribute* a : args) c.args.push_back(*a);
    if (c.name == "unused_id" && !results.empty()) results[0]->setUint(nextCategory++);
    if (c.name == "block_redraw") {
      if (c.args.at(0).valueBool(false)) {
        ++blocks;
      } else if (blocks > 0) {
        --blocks;
      }
    }
    calls.push_back(std::move(c));
    return true;
  }
  bool isValidOp(std::int32_t code, const kanagom::cursorSlot&) const override {
    return code >= 0 && code < static_cast<std::int32_t>(operations().size());
  }

  // The names of the recorded calls, in order.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const call& c : calls) out.push_back(c.name);
    return out;
  }
  // The recorded calls of one operation.
  std::vector<call> callsOf(const std::string& name) const {
    std::vector<call> out;
    for (const call& c : calls) {
      if (c.name == name) out.push_back(c);
    }
    return out;
  }

  std::vector<call> calls;
  std::uint32_t nextCategory = 4096;
  // Blocks taken and not yet released.
  int blocks = 0;
};

}  // namespace uotest

#endif  // AMBREL_TESTS_USEROBJECTS_RECORDING_MEAT_H_
