#include "userobjects/tube.h"

#include "userobjects/effector.h"

namespace kanagom {

tube::tube() = default;

tube::~tube() = default;

void tube::registerEffector(kanagom::effector* e) { effectors_[e->name()] = e; }

void tube::unregisterEffector(kanagom::effector* e) {
  auto found = effectors_.find(e->name());
  if (found != effectors_.end()) effectors_.erase(found);
}

kanagom::effector* tube::effector(std::string_view name) const {
  auto found = effectors_.find(name);
  return found == effectors_.end() ? nullptr : found->second;
}

}  // namespace kanagom
