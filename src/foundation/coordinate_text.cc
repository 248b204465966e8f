/*
 * Turns angles into text and text back into radians, with the same style numbers in both
 * directions. Both formatters go through coordinateText: formatCoordinate copies its result into a
 * caller's buffer, and formatCoordinateMas starts from milliseconds of arc and can name a
 * hemisphere instead of a sign. The parser treats symbols as separators, so texts with and without
 * them read alike. No state is kept between calls.
 */
#include "foundation/coordinate_text.h"

#include <cmath>
#include <string_view>

#include "foundation/angle_units.h"
#include "foundation/c_number_scan.h"
#include "platform/format.h"

namespace nolt {
namespace {

constexpr double kSecondsPerRadian = 206264.80624709636;
constexpr double kMinutesPerRadian = 3437.746770784939;

// The text of an angle, or false for a style outside 0-3 or an angle that
// is not finite.
bool coordinateText(double radians, int style, bool symbols, std::u16string& text) {
  if (!std::isfinite(radians)) return false;
  // Kept apart from the degrees, because -0.5 degrees splits into 0 whole degrees, an int that
  // cannot carry the minus.
  const char16_t* sign = radians < 0 ? u"-" : u"";
  double magnitude = std::fabs(radians);
  // Styles 1 and 2 print whole degrees as an int.
  if ((style == 1 || style == 2) && magnitude * kDegreesPerRadian >= 2147483647.0) return false;
  switch (style) {
    case 0: {
      // 64 bits, so that angles beyond 596 degrees still print their value.
      double mas = std::floor(radians * kMasPerRadian + 0.5);
      // The bound lies just below 2^63, so the cast cannot overflow.
      if (!(std::fabs(mas) < 9.2e18)) return false;
      text = platform::formatWide(u"%I64d", static_cast<int64_t>(mas));
      return true;
    }
    case 1: {
      // Rounded to tenths of a second first, then split, so that 59.96"
      // becomes the next minute instead of "60.0".
      double tenths = std::floor(magnitude * kSecondsPerRadian * 10 + 0.5);
      // A degree has 36000 tenths and a minute 600: 1854360 tenths are 51 degrees, leaving 18360,
      // which are 30 minutes and 36.0 seconds.
      double degrees = std::floor(tenths / 36000);
      tenths -= degrees * 36000;
      double minutes = std::floor(tenths / 600);
      double seconds = (tenths - minutes * 600) / 10;
      text = platform::formatWide(symbols ? u"%ls%d\u00B0%02d'%04.1lf\"" : u"%ls%d %02d %04.1lf",
                                  sign, static_cast<int>(degrees), static_cast<int>(minutes),
                                  seconds);
      return true;
    }
    case 2: {
      // Likewise rounded to ten-thousandths of a minute before the split.
      double units = std::floor(magnitude * kMinutesPerRadian * 10000 + 0.5);
      // A degree has 600000 units, so 59.99996' rounds to 600000 and prints as 1 degree and 0.0000
      // minutes.
      double degrees = std::floor(units / 600000);
      double minutes = (units - degrees * 600000) / 10000;
      text = platform::formatWide(symbols ? u"%ls%d\u00B0%07.4lf'" : u"%ls%d %07.4lf", sign,
                                  static_cast<int>(degrees), minutes);
      return true;
    }
    case 3:
      text = platform::formatWide(symbols ? u"%ls%.6lf\u00B0" : u"%ls%.6lf", sign,
                                  magnitude * kDegreesPerRadian);
      return true;
    default:
      return false;
  }
}

}  // namespace

double parseCoordinateText(const char16_t* text, int style) {
  if (text == nullptr) return 0;
  std::string cleaned;
  bool negative = false;
  // Reads at most 63 characters, stopping earlier at the terminator.
  for (size_t i = 0; i < 63 && text[i] != u'\0'; ++i) {
    char16_t c = text[i];
    if ((c >= u'0' && c <= u'9') || c == u'.') {
      cleaned.push_back(static_cast<char>(c));
    } else if (c == u',') {
      cleaned.push_back('.');
    } else {
      // A minus anywhere makes the whole angle negative; it is not passed on as part of a number.
      if (c == u'-') negative = true;
      cleaned.push_back(' ');
    }
  }
  double numbers[3] = {0, 0, 0};
  int count = 0;
  size_t pos = 0;
  // Parts that are absent stay 0, so a lone decimal number of degrees also reads in styles 1 to 3.
  int wanted = style == 0 ? 1 : 3;
  while (count < wanted && scanDouble(cleaned, pos, numbers[count])) ++count;
  double radians;
  if (count == 0) {
    return 0;
  } else if (style == 0) {
    radians = numbers[0] * kRadiansPerMas;
  } else if (style >= 1 && style <= 3) {
    // 51°30'36.0" arrives as 51, 30 and 36, giving 51 + 0.5 + 0.01 = 51.51 degrees.
    radians = (numbers[0] + numbers[1] / 60 + numbers[2] / 3600) * kRadiansPerDegree;
  } else {
    return 0;
  }
  return negative ? -radians : radians;
}

bool formatCoordinate(char16_t* out, size_t length, double radians, int style, bool symbols) {
  if (length == 0) return false;
  // Emptied first, so that a failure leaves an empty text; a result that does not fit with its
  // terminator is refused, not cut short.
  out[0] = u'\0';
  std::u16string text;
  if (!coordinateText(radians, style, symbols, text) || text.size() >= length) return false;
  text.copy(out, text.size());
  out[text.size()] = u'\0';
  return true;
}

std::u16string formatCoordinateMas(double mas, int style, int kind) {
  static const char16_t* const kHemispheres[][2] = {
      {u"W", u"E"}, {u"S", u"N"}, {u" west", u" east"}, {u" south", u" north"}};
  double radians = mas * kRadiansPerMas;
  std::u16string text;
  // Kind 0 keeps the sign, 1 and 2 add a letter, 3 and 4 a word; odd kinds are west or east, even
  // ones south or north. Other kinds give an empty text.
  if (kind < 0 || kind > 4) return text;
  if (kind == 0) {
    if (!coordinateText(radians, style, true, text)) text.clear();
    return text;
  }
  // The magnitude is formatted, since the hemisphere already tells the sign; zero counts as east
  // or north.
  if (!coordinateText(std::fabs(radians), style, true, text)) return std::u16string();
  text += kHemispheres[kind - 1][radians < 0 ? 0 : 1];
  return text;
}

}  // namespace nolt
