// CategoryClassMask: which model classes (0..255) of one map category to
// load or draw, and the category id (0: every category).
#ifndef AMBREL_RENDER_CORE_CATEGORY_CLASS_MASK_H_
#define AMBREL_RENDER_CORE_CATEGORY_CLASS_MASK_H_

#include <array>
#include <cstdint>
#include <vector>

class CategoryClassMask {
 public:
  static constexpr std::uint32_t kClassCount = 256;

  // Every class wanted.
  explicit CategoryClassMask(std::uint16_t category = 0) : category(category) { classBits.fill(0xFFFFFFFFu); }

  // The category with the listed classes, or with every class when the list
  // is empty. Throws std::out_of_range for a class outside 0 to 255.
  static CategoryClassMask fromClasses(std::uint16_t category, const std::vector<std::int32_t>& classes);

  // Each throws std::out_of_range for a class of 256 or more.
  void setClass(std::uint32_t modelClass);
  void clearClass(std::uint32_t modelClass);
  bool hasClass(std::uint32_t modelClass) const;
  // No class wanted.
  void clearAll() { classBits.fill(0); }

  // Bit (class mod 32) of word (class / 32).
  std::array<std::uint32_t, 8> classBits;
  std::uint16_t category;
};

#endif  // AMBREL_RENDER_CORE_CATEGORY_CLASS_MASK_H_
