/*
 * Checks how two optional texts, a screen size and a dpi, become the values used, the least window
 * size and a problem text. The first test runs a table through readScreenEnvironment and takes a
 * non-empty problem as a refusal; the second pins the exact wording for a bad size, a bad dpi and
 * a pair that does not fit together. A refusal still yields numbers: malformed text gives way to
 * defaults, while a well-formed pair that does not fit keeps its own values.
 */
#include "platform/screen_environment.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct Case {
  const char* screen;
  const char* dpi;
  int width, height, usedDpi, leastWidth, leastHeight;
  bool refused;
};

// The least window is 400 x 400 at 96 dpi, scaled and held to the screen: at 137 dpi, 400 * 137 /
// 96 = 570.8 gives 571, and the height stops at 480. The layouts need 400 x 336 at 96 dpi, so 480
// rows suffice at 137 dpi (479.5) but not at 138 (483).
TEST(ScreenEnvironmentTest, ValuesUsedRefusedAndTheLeastWindow) {
  const Case cases[] = {
      {nullptr, nullptr, 800, 480, 96, 400, 400, false},
      {"", "", 800, 480, 96, 400, 400, false},
      {"640x480", nullptr, 640, 480, 96, 400, 400, false},
      {"240x320", nullptr, 240, 320, 48, 240, 240, false},
      {"800x480", "137", 800, 480, 137, 571, 480, false},
      {"400x336", "96", 400, 336, 96, 400, 336, false},
      {"1024x768", "120", 1024, 768, 120, 500, 500, false},
      // Each usable, but a screen too small for the layouts at that dpi.
      {"320x240", "96", 320, 240, 96, 320, 240, true},
      {"240x320", "96", 240, 320, 96, 240, 320, true},
      {"240x320", "192", 240, 320, 192, 240, 320, true},
      {"800x480", "192", 800, 480, 192, 800, 480, true},
      {"800x480", "138", 800, 480, 138, 575, 480, true},
      {"399x400", "96", 399, 400, 96, 399, 400, true},
      // Malformed or out of range: the default stands in, and it is said.
      {"640X480", nullptr, 800, 480, 96, 400, 400, true},
      {"640x", nullptr, 800, 480, 96, 400, 400, true},
      {"x480", nullptr, 800, 480, 96, 400, 400, true},
      {" 640x480", nullptr, 800, 480, 96, 400, 400, true},
      {"+640x480", nullptr, 800, 480, 96, 400, 400, true},
      {"200x480", nullptr, 800, 480, 96, 400, 400, true},
      {"640x9000", nullptr, 800, 480, 96, 400, 400, true},
      {"240x320", "1", 240, 320, 48, 240, 240, true},
      {nullptr, "193", 800, 480, 96, 400, 400, true},
      {nullptr, "96dpi", 800, 480, 96, 400, 400, true},
  };
  for (const Case& c : cases) {
    // A null pointer cannot be made into a std::string, so an unset value is shown as (none).
    SCOPED_TRACE(std::string(c.screen ? c.screen : "(none)") + " " + (c.dpi ? c.dpi : "(none)"));
    const ScreenEnvironment read = readScreenEnvironment(c.screen, c.dpi);
    EXPECT_EQ(read.width, c.width);
    EXPECT_EQ(read.height, c.height);
    EXPECT_EQ(read.dpi, c.usedDpi);
    EXPECT_EQ(read.leastWidth, c.leastWidth);
    EXPECT_EQ(read.leastHeight, c.leastHeight);
    EXPECT_EQ(!read.problem.empty(), c.refused);
  }
}

TEST(ScreenEnvironmentTest, EachRefusalIsOneLineNamingTheVariableAndItsForm) {
  EXPECT_EQ(readScreenEnvironment("640X480", nullptr).problem,
            "AMBREL_SCREEN=\"640X480\" cannot be used: give AMBREL_SCREEN=WIDTHxHEIGHT, each a whole number from "
            "240 to 8192 (as 800x480).\n");
  EXPECT_EQ(readScreenEnvironment(nullptr, "1").problem,
            "AMBREL_DPI=\"1\" cannot be used: give AMBREL_DPI=N, a whole number from 48 to 192.\n");
  EXPECT_EQ(readScreenEnvironment("800x480", "192").problem,
            "AMBREL_SCREEN=800x480 with AMBREL_DPI=192 cannot be used: at 192 dpi the layouts need a screen of at "
            "least 800x672; give a larger AMBREL_SCREEN or a smaller AMBREL_DPI.\n");
}

}  // namespace
}  // namespace platform
