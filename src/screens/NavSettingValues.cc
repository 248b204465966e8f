/*
 * Turns two setting texts into values ready for use: text that does not fit falls back to a fixed
 * value instead of an error, so callers need no check of their own.
 */
#include "screens/NavSettingValues.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace korvane {
namespace {

constexpr char16_t kDefaultArrowColour[] = u"FF8080";

bool isSixHexDigits(const std::u16string& text) {
  if (text.size() != 6) return false;
  for (char16_t c : text) {
    const bool digit = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    if (!digit) return false;
  }
  return true;
}

}  // namespace

int32_t autoZoomLimitOf(const std::u16string& text) {
  constexpr int32_t kLargest = std::numeric_limits<int32_t>::max();
  if (text == u"maximum") return kLargest;
  if (text == u"minimum") return 0;
  const std::string narrow(text.begin(), text.end());
  const double value = std::strtod(narrow.c_str(), nullptr) * 1000.0;
  if (std::isnan(value) || value <= 0) return 0;
  // Tested before the rounding so that the cast below stays in range: "2.5" gives 2500, while
  // "3000000" gives 3000000000 and stops here.
  if (value >= static_cast<double>(kLargest)) return kLargest;
  return static_cast<int32_t>(std::lround(value));
}

nolt::Colour arrowColourOf(const std::u16string& text) {
  return nolt::Colour::parseHex(isSixHexDigits(text) ? text : kDefaultArrowColour, nolt::Colour());
}

}  // namespace korvane
