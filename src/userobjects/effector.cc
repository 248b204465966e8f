#include "userobjects/effector.h"

namespace kanagom {

effector::effector() = default;

effector::~effector() = default;

void effector::registerOperations(const operation* table, bool append) {
  size_t count = 0;
  while (table[count].name != nullptr) ++count;
  size_t base = append ? operations_.size() : 0;
  operations_.resize(base);
  operations_.insert(operations_.end(), table, table + count);
}

std::int32_t effector::opIndex(std::string_view name) const {
  for (size_t code = 0; code < operations_.size(); ++code) {
    if (name == operations_[code].name) return static_cast<std::int32_t>(code);
  }
  return -1;
}

}  // namespace kanagom
