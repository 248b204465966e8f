/*
 * Keeps a table of operations and an index over their names, so that a name resolves to the
 * position that serves as its code.
 */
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
  if (!append) codes_.clear();
  for (size_t code = base; code < operations_.size(); ++code) {
    // An existing entry is left alone, so a repeated name keeps its first code. Appending to two
    // operations numbers the new ones from 2.
    codes_.try_emplace(operations_[code].name, static_cast<std::int32_t>(code));
  }
}

std::int32_t effector::opIndex(std::string_view name) const {
  auto found = codes_.find(name);
  return found == codes_.end() ? -1 : found->second;
}

}  // namespace kanagom
