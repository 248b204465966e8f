/*
 * Checks the mask that records which of a category's 256 classes are wanted: a fresh mask has them
 * all, single bits land in the expected 32-bit word, and a class above 255 throws.
 */
#include "render_core/category_class_mask.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(CategoryClassMaskTest, NewMaskWantsEveryClass) {
  CategoryClassMask mask(12);
  EXPECT_EQ(mask.category, 12);
  for (std::uint32_t c = 0; c < 256; ++c) EXPECT_TRUE(mask.hasClass(c)) << c;
  for (std::uint32_t word : mask.classBits) EXPECT_EQ(word, 0xFFFFFFFFu);
}

TEST(CategoryClassMaskTest, BitsByClassAndRange) {
  CategoryClassMask mask;
  mask.clearAll();
  mask.setClass(0);
  mask.setClass(33);
  mask.setClass(255);
  // Class 33 falls in word 33 / 32 = 1 at bit 33 % 32 = 1, hence 2; class 255 is the top bit of
  // word 7.
  EXPECT_EQ(mask.classBits[0], 1u);
  EXPECT_EQ(mask.classBits[1], 2u);
  EXPECT_EQ(mask.classBits[7], 0x80000000u);
  mask.clearClass(33);
  EXPECT_FALSE(mask.hasClass(33));
  EXPECT_TRUE(mask.hasClass(255));
  EXPECT_THROW(mask.setClass(256), std::out_of_range);
  EXPECT_THROW(mask.clearClass(1000), std::out_of_range);
  EXPECT_THROW(mask.hasClass(256), std::out_of_range);
}

}  // namespace
