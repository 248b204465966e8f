/*
 * Converts measured values between a base unit and metric or imperial units, and turns them into
 * text, all from one constant table. Selecting a system narrows the table to a span of rows that
 * the later lookups walk, so it has to come first; until then the span is empty and lookups find
 * nothing. Formatting picks a row by the size of the value, scales the value, derives width and
 * decimals from its power of ten and hands them to the row's printf pattern.
 */
#include "foundation/unit_convertor.h"

#include <cmath>

#include "platform/format.h"

namespace nolt {
namespace {

using Unit = UnitConvertor::Unit;

// Rows of one system are contiguous and, within a quantity, run from the
// smallest unit to the largest. The all-zero row ends the table.
constexpr Unit kUnits[] = {
    {1, 1, false, false, 1000, u"mm", u"%*.*lf mm"},
    {1, 1, false, true, 1, u"m", u"%*.*lf m"},
    {1, 1, false, false, 0.001, u"km", u"%*.*lf km"},
    {1, 2, false, false, 1000000, u"mm\u00B2", u"%*.*lf mm\u00B2"},
    {1, 2, false, true, 1, u"m\u00B2", u"%*.*lf m\u00B2"},
    {1, 2, false, false, 1e-06, u"km\u00B2", u"%*.*lf km\u00B2"},
    {1, 3, false, true, 1, u"km/h", u"%*.*lf km/h"},
    {1, 4, false, true, 1, u"l", u"%*.*lf l"},
    {1, 5, false, true, 1, u"g", u"%*.*lf g"},
    {1, 5, false, false, 0.001, u"kg", u"%*.*lf kg"},
    {1, 5, false, false, 1e-06, u"Mg", u"%*.*lf Mg"},
    {1, 6, false, true, 1, u"l/100km", u"%*.*lf l/100km"},
    {1, 7, false, true, 1, u"Bytes", u"%*.*lf Bytes"},
    {1, 7, false, false, 0.0009765625, u"KiB", u"%*.*lf KiB"},
    {1, 7, false, false, 9.536743164e-07, u"MiB", u"%*.*lf MiB"},
    {1, 7, false, false, 9.313225746e-10, u"GiB", u"%*.*lf GiB"},
    {1, 8, false, true, 1, u"m", u"%*.*lf m"},
    {2, 1, false, false, 39.37007874, u"inches", u"%*.*lf inches"},
    {2, 1, false, true, 1.093613298, u"yds", u"%*.*lf yds"},
    {2, 1, false, false, 0.0006213711922, u"mls", u"%*.*lf mls"},
    {2, 2, false, false, 1550.0031, u"inches\u00B2", u"%*.*lf inches\u00B2"},
    {2, 2, false, true, 1.195990046, u"yds\u00B2", u"%*.*lf yds\u00B2"},
    {2, 2, false, false, 3.861021585e-07, u"mls\u00B2", u"%*.*lf mls\u00B2"},
    {2, 3, false, true, 0.6213711922, u"mph", u"%*.*lf mph"},
    {2, 4, false, true, 1, u"l", u"%*.*lf l"},
    {2, 5, false, false, 0.03527396195, u"oz", u"%*.*lf oz"},
    {2, 5, false, true, 0.002204622622, u"lb", u"%*.*lf lb"},
    {2, 5, false, false, 2.204622622e-05, u"wt", u"%*.*lf wt"},
    {2, 6, true, true, 282.4809363, u"mpg", u"%*.*lf mpg"},
    {2, 7, false, true, 1, u"Bytes", u"%*.*lf Bytes"},
    {2, 7, false, false, 0.0009765625, u"KiB", u"%*.*lf KiB"},
    {2, 7, false, false, 9.536743164e-07, u"MiB", u"%*.*lf MiB"},
    {2, 7, false, false, 9.313225746e-10, u"GiB", u"%*.*lf GiB"},
    {2, 8, false, true, 3.280839895, u"ft", u"%*.*lf ft"},
    {0, 0, false, false, 0, nullptr, nullptr},
};

// `magnitude` (not negative) in the base unit, expressed in `unit`.
double inUnit(const Unit& unit, double magnitude) {
  // An inverse unit falls as the base value rises: 10 l/100km gives 282.48 / 10, about 28.2 mpg.
  return unit.inverse ? unit.factor / magnitude : magnitude * unit.factor;
}

}  // namespace

int decimalExponent(double x) {
  x = std::fabs(x);
  // Zero would stay in the multiplying loop and infinity in the dividing one for ever, so both
  // leave here.
  if (x == 0 || !std::isfinite(x)) return 0;
  int exponent = 0;
  if (x >= 1) {
    for (; x >= 10; x /= 10) ++exponent;
  } else {
    for (; x <= 1; x *= 10) --exponent;
  }
  return exponent;
}

void UnitConvertor::selectSystem(int32_t system) {
  system_ = system;
  // Cleared first, so that a system without rows leaves an empty span instead of the previous
  // system's units.
  first_ = end_ = nullptr;
  for (const Unit* row = kUnits; row->name != nullptr; ++row) {
    if (row->system != system) continue;
    if (first_ == nullptr) first_ = row;
    end_ = row + 1;
  }
}

double UnitConvertor::convertTo(double value, int32_t quantity,
                                std::u16string_view unitName) const {
  for (const Unit* row = first_; row != end_; ++row) {
    // The quantity has to match as well as the name, since "m" is both a length and a height.
    if (row->quantity == quantity && unitName == row->name) {
      return row->inverse ? row->factor / value : value / row->factor;
    }
  }
  return 0;
}

const UnitConvertor::Unit* UnitConvertor::bestUnit(double value, int32_t quantity,
                                                   double threshold) const {
  if (value == 0) {
    for (const Unit* row = first_; row != end_; ++row) {
      if (row->quantity == quantity && row->base) return row;
    }
    return nullptr;
  }
  double magnitude = std::fabs(value);
  const Unit* previous = nullptr;
  for (const Unit* row = first_; row != end_; ++row) {
    if (row->quantity != quantity) continue;
    // Relies on the converted size falling from row to row, so the first row below the threshold
    // ends the search. At 0.5, 600 m stays in kilometres (0.6), while 250 m (0.25) falls back to
    // metres.
    if (inUnit(*row, magnitude) < threshold) return previous != nullptr ? previous : row;
    previous = row;
  }
  return previous;
}

void UnitConvertor::format(double value, int32_t quantity, std::u16string& text, int digits,
                           int mode) const {
  const Unit* unit = bestUnit(value, quantity, mode == 0 ? 1.0 : 0.5);
  if (unit == nullptr) return;
  double converted = unit->inverse ? unit->factor / value : value * unit->factor;
  int exponent = decimalExponent(converted);
  int decimals = 0;
  int width = exponent;
  if (mode == 0) {
    // The place value of the last significant digit. With 3 digits, 1234 m is 1.234 km, the step
    // 0.01 and the result 1.23 with 2 decimals; with 2 digits, 123456 m is 123.456 km, the step 10
    // and the result 120 with none.
    double step = std::pow(10.0, exponent - digits + 1);
    converted = std::floor(converted / step + 0.5) * step;
    decimals = exponent < digits ? digits - (exponent + 1) : 0;
  } else if (mode == 1) {
    decimals = digits;
    // Counts exponent + 1 whole digits, the point and the decimals: 1.5 with one decimal takes 0 +
    // 1 + 2 = 3.
    width = exponent < 0 ? digits + 2 : exponent + digits + 2;
  }
  text = platform::formatWide(unit->format, width, decimals, converted);
}

std::u16string UnitConvertor::formatDistance(double metres, int32_t quantity) const {
  std::u16string text;
  if (quantity != kLength || !(metres >= 1)) return text;
  format(metres, quantity, text, 1, 1);
  bool largeUnit = text.find(u"km") != std::u16string::npos ||
                   text.find(u"mls") != std::u16string::npos;
  size_t point = text.find(u'.');
  // With one decimal the width is filled exactly, so no blank comes first and the index of the
  // point is the count of whole digits: 1 in "1.5 km", 2 in "12.3 km", which is then written again
  // as " 12 km".
  bool tenOrMore = point != std::u16string::npos && point >= 2;
  if (!largeUnit || tenOrMore) format(metres, quantity, text, 0, 1);
  return text;
}

}  // namespace nolt
