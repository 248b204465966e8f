/*
 * Builds and edits a 256-bit set kept as eight 32-bit words, one bit per model class. setClass,
 * clearClass and hasClass check the class first, since 256 or more would index past the eighth
 * word.
 */
#include "render_core/category_class_mask.h"

#include <stdexcept>
#include <string>

#include "foundation/site_log.h"

namespace {

void checkClass(std::uint32_t modelClass, const char* method) {
  if (modelClass >= CategoryClassMask::kClassCount) {
    NOLT_THROW(std::out_of_range, std::string("CategoryClassMask::") + method + " class out of range");
  }
}

}  // namespace

CategoryClassMask CategoryClassMask::fromClasses(std::uint16_t category, const std::vector<std::int32_t>& classes) {
  CategoryClassMask mask(category);
  if (classes.empty()) return mask;
  mask.clearAll();
  for (std::int32_t modelClass : classes) {
    // The cast turns a negative class into a huge unsigned value, so the single upper-bound check
    // refuses it too.
    checkClass(static_cast<std::uint32_t>(modelClass), "fromClasses");
    mask.setClass(static_cast<std::uint32_t>(modelClass));
  }
  return mask;
}

void CategoryClassMask::setClass(std::uint32_t modelClass) {
  checkClass(modelClass, "setClass");
  // Class 37 is bit 5 of word 1.
  classBits[modelClass / 32] |= 1u << (modelClass % 32);
}

void CategoryClassMask::clearClass(std::uint32_t modelClass) {
  checkClass(modelClass, "clearClass");
  classBits[modelClass / 32] &= ~(1u << (modelClass % 32));
}

bool CategoryClassMask::hasClass(std::uint32_t modelClass) const {
  checkClass(modelClass, "hasClass");
  return (classBits[modelClass / 32] >> (modelClass % 32) & 1u) != 0;
}
