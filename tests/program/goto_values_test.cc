// The go-to screen's reading of typed coordinates and its coordinate text:
// the limit is usable up to and with its value, "-" alone makes a value
// negative, and the text never reads 60 seconds.
#include <gtest/gtest.h>

#include <string>

#include "screens/GotoDialog.h"

namespace {

using korvane::GotoDialog;

constexpr double kLatitudeLimit = 90 * 0.017453292519943295;

TEST(GotoValuesTest, TypedTextsAndTheLimit) {
  struct Case {
    std::u16string text;
    int value;
  };
  const Case cases[] = {
      {u"51 30 26", 185426000}, {u"-0,5", -1800000},      {u"S 33 52", 121920000},
      {u"abc", GotoDialog::kUnusable}, {u"Vaduz", GotoDialog::kUnusable}, {u"", GotoDialog::kUnusable},
      {u"90", 324000000},
      {u"90 0 1", GotoDialog::kUnusable}, {u"-90", -324000000}, {u"95", GotoDialog::kUnusable},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GotoDialog::CoordPage::valueOf(c.text, kLatitudeLimit), c.value)
        << std::string(c.text.begin(), c.text.end());
  }
}

TEST(GotoValuesTest, CoordinateTexts) {
  EXPECT_EQ(GotoDialog::coordinateText(-120600000), u"-33°30'00.0\"");
  EXPECT_EQ(GotoDialog::coordinateText(342000000), u"95°00'00.0\"");
  // 59.96 seconds round to a whole minute.
  EXPECT_EQ(GotoDialog::coordinateText(3599960), u"1°00'00.0\"");
}

}  // namespace
