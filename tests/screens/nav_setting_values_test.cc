// The "/NAV" texts as the navigation controller reads them: the automatic
// zoom's limit, clamped to the int range, and the route arrows' colour.
#include "screens/NavSettingValues.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane {
namespace {

TEST(NavSettingValuesTest, AutoZoomLimit) {
  const struct {
    std::u16string text;
    int32_t limit;
  } cases[] = {
      {u"maximum", 2147483647}, {u"minimum", 0}, {u"3", 3000},   {u"2.5", 2500},       {u"0.0004", 0},
      {u"0.0006", 1},           {u"1e12", 2147483647},           {u"2147483.647", 2147483647},
      {u"-4", 0},               {u"nan", 0},     {u"inf", 2147483647}, {u"abc", 0}, {u"", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(autoZoomLimitOf(c.text), c.limit) << std::string(c.text.begin(), c.text.end());
  }
}

TEST(NavSettingValuesTest, ArrowColour) {
  EXPECT_EQ(arrowColourOf(u"00c0A0").value(), 0x00C0A0u);
  for (const std::u16string text : {u"", u"FF80", u"FF80801", u"GG8080", u"FF 080"}) {
    EXPECT_EQ(arrowColourOf(text).value(), 0xFF8080u) << std::string(text.begin(), text.end());
  }
}

}  // namespace
}  // namespace korvane
