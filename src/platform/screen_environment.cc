#include "platform/screen_environment.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace platform {
namespace {

// The layouts at 96 dpi are made for screens of at least 400 pixels a side:
// a smaller screen is given 48 dpi.
constexpr int kVgaDpi = 96;
constexpr int kLeastVgaSide = 400;
// The least screen the layouts at 96 dpi hold at the start (the main
// menu's items below its title bar, the entry pages' line above the
// keyboard): 400 wide and 336 high, in proportion at other dpi.
constexpr int kLeastLayoutWidth = 400;
constexpr int kLeastLayoutHeight = 336;

// `side` at 96 dpi in proportion at `dpi`, rounded up, never below the least
// screen side.
int atDpi(int side, int dpi) { return std::max(kLeastScreenSide, (side * dpi + kVgaDpi - 1) / kVgaDpi); }

// The whole text as a decimal number from `least` to `most`; nothing for
// anything else (signs, blanks, other characters, too many digits).
std::optional<int> wholeNumber(std::string_view text, int least, int most) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < least || value > most) return std::nullopt;
  return value;
}

// The accepted forms, as a refusal names them. Functions, not strings of
// namespace scope: the screen is read by static initialisers of the program.
std::string screenForm() {
  return "AMBREL_SCREEN=WIDTHxHEIGHT, each a whole number from " + std::to_string(kLeastScreenSide) + " to " +
         std::to_string(kMostScreenSide) + " (as 800x480)";
}

std::string dpiForm() {
  return "AMBREL_DPI=N, a whole number from " + std::to_string(kLeastDpi) + " to " + std::to_string(kMostDpi);
}

}  // namespace

ScreenEnvironment readScreenEnvironment(const char* screen, const char* dpi) {
  ScreenEnvironment result;
  if (screen != nullptr && *screen != '\0') {
    const std::string_view text = screen;
    const size_t x = text.find('x');
    const auto width = wholeNumber(text.substr(0, x), kLeastScreenSide, kMostScreenSide);
    const auto height = x == std::string_view::npos
                            ? std::nullopt
                            : wholeNumber(text.substr(x + 1), kLeastScreenSide, kMostScreenSide);
    if (width && height) {
      result.width = *width;
      result.height = *height;
    } else {
      result.problem += "AMBREL_SCREEN=\"" + std::string(text) + "\" cannot be used: give " + screenForm() + ".\n";
    }
  }
  // A screen shorter than 400 pixels on a side (a QVGA 240 x 320, 320 x
  // 240, 480 x 272) is a small one: half the sizes of a VGA screen.
  result.dpi = std::min(result.width, result.height) < kLeastVgaSide ? kVgaDpi / 2 : kVgaDpi;
  if (dpi != nullptr && *dpi != '\0') {
    if (const auto value = wholeNumber(dpi, kLeastDpi, kMostDpi)) {
      result.dpi = *value;
    } else {
      result.problem += "AMBREL_DPI=\"" + std::string(dpi) + "\" cannot be used: give " + dpiForm() + ".\n";
    }
  }
  const int layoutWidth = atDpi(kLeastLayoutWidth, result.dpi), layoutHeight = atDpi(kLeastLayoutHeight, result.dpi);
  if (result.problem.empty() && (result.width < layoutWidth || result.height < layoutHeight)) {
    const std::string dpiText = std::to_string(result.dpi);
    result.problem = "AMBREL_SCREEN=" + std::to_string(result.width) + "x" + std::to_string(result.height) +
                     " with AMBREL_DPI=" + dpiText + " cannot be used: at " + dpiText +
                     " dpi the layouts need a screen of at least " + std::to_string(layoutWidth) + "x" +
                     std::to_string(layoutHeight) + "; give a larger AMBREL_SCREEN or a smaller AMBREL_DPI.\n";
  }
  const int leastSide = atDpi(kLeastVgaSide, result.dpi);
  result.leastWidth = std::min(result.width, leastSide);
  result.leastHeight = std::min(result.height, leastSide);
  return result;
}

const ScreenEnvironment& screenEnvironment() {
  static const ScreenEnvironment environment =
      readScreenEnvironment(std::getenv("AMBREL_SCREEN"), std::getenv("AMBREL_DPI"));
  return environment;
}

}  // namespace platform
