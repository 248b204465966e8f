// Quantities in metric or imperial units, as text for the screens.
// Values are given in the quantity's base unit: the metre (length, height),
// the square metre, km/h, the litre, the gram, litres per 100 km and bytes.
#ifndef AMBREL_FOUNDATION_UNIT_CONVERTOR_H_
#define AMBREL_FOUNDATION_UNIT_CONVERTOR_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace nolt {

class UnitConvertor {
 public:
  // Unit systems.
  static constexpr int32_t kMetric = 1;
  static constexpr int32_t kImperial = 2;
  // Quantities.
  static constexpr int32_t kLength = 1;
  static constexpr int32_t kArea = 2;
  static constexpr int32_t kSpeed = 3;
  static constexpr int32_t kVolume = 4;
  static constexpr int32_t kMass = 5;
  static constexpr int32_t kFuelConsumption = 6;
  static constexpr int32_t kMemorySize = 7;
  static constexpr int32_t kHeight = 8;

  // One row of the unit table. A value in this unit is the value in the
  // base unit times `factor`, or `factor` divided by it when `inverse`.
  // `base` marks the unit that shows the value 0.
  struct Unit {
    int32_t system;
    int32_t quantity;
    bool inverse;
    bool base;
    double factor;
    const char16_t* name;
    const char16_t* format;  // printf with width, decimals and the value
  };

  // No system selected: nothing converts.
  UnitConvertor() = default;
  virtual ~UnitConvertor() = default;

  // Selects the units of `system`; a system without units leaves none.
  void selectSystem(int32_t system);
  int32_t system() const { return system_; }

  // `value`, given in the unit called `unitName` (exact, case-sensitive) of
  // the current system, in the quantity's base unit; 0 when the system has
  // no such unit of that quantity.
  double convertTo(double value, int32_t quantity, std::u16string_view unitName) const;

  // The largest unit of the quantity in which |value| is still at least
  // `threshold` (the smallest unit when it is below even there; the base
  // unit for 0); null when the quantity has no units.
  const Unit* bestUnit(double value, int32_t quantity, double threshold) const;

  // Writes `value` in its best unit into `text`, which is left unchanged
  // when no unit fits. Mode 0 shows `digits` significant digits, mode 1
  // `digits` decimals (its width counts the point, so a whole number starts
  // with a blank), any other mode a whole number.
  void format(double value, int32_t quantity, std::u16string& text, int digits, int mode) const;

  // The short distance text of the navigation panes: kilometres or miles
  // below ten with one decimal, everything else whole after one blank.
  // Empty for another quantity than length, for less than 1 m or NaN.
  std::u16string formatDistance(double metres, int32_t quantity) const;

 private:
  int32_t system_ = 0;
  const Unit* first_ = nullptr;
  const Unit* end_ = nullptr;
};

// The power of ten of |x|: 0 for 0 and for values that are not finite;
// from 1 upwards the count of divisions by 10 while the value is at least
// 10; below 1 minus the count of multiplications by 10 until it is strictly
// above 1 (0.5 gives -1, 0.1 and 0.05 give -2).
int decimalExponent(double x);

}  // namespace nolt

#endif  // AMBREL_FOUNDATION_UNIT_CONVERTOR_H_
