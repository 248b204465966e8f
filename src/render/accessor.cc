/*
 * Copies the name into a zero-filled array, whose last byte stays the terminator.
 */
#include "render/accessor.h"

#include <algorithm>

namespace ptolemaios {

Accessor::Accessor(std::string_view name, std::int32_t layer) : layer(layer) {
  name.copy(name_, std::min(name.size(), sizeof name_ - 1));
}

}  // namespace ptolemaios
