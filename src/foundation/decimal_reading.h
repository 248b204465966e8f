// Reads a decimal integer from a text without exceptions: the one reading
// of whole numbers from keys, options and file names, in place of std::stoi
// and std::stoul (which throw on text without a number) and of hand-made
// digit loops.
#ifndef AMBREL_FOUNDATION_DECIMAL_READING_H_
#define AMBREL_FOUNDATION_DECIMAL_READING_H_

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>

namespace nolt {

// How readDecimal reads a text, and what it accepts.
template <class Int>
struct DecimalForm {
  // The C runtime's reading, as std::stoi and std::stoul take a text: C
  // white space may lead, a "+" or "-" may stand before the digits, and
  // whatever follows them is ignored; for an unsigned Int a minus negates
  // the value modulo 2^N, as strtoul does. Otherwise the text must be
  // decimal digits and nothing else.
  bool cRuntime = false;
  // More digits than this are refused, leading zeros counted.
  size_t mostDigits = std::numeric_limits<size_t>::max();
  // The values accepted; a value outside Int is refused in any case.
  Int least = std::numeric_limits<Int>::min();
  Int most = std::numeric_limits<Int>::max();
};

// The digits a text holds where a number must stand, as scanned before any
// range applies.
struct DecimalDigits {
  bool found = false;     // at least one digit, and no rest the form refuses
  bool negative = false;  // a "-" stood before them
  bool overflow = false;  // the magnitude exceeds 2^64 - 1
  uint64_t magnitude = 0;
  size_t count = 0;  // digits read
};
DecimalDigits scanDecimalDigits(std::string_view text, bool cRuntime);
DecimalDigits scanDecimalDigits(std::u16string_view text, bool cRuntime);

// The number `text` holds in `form`; nothing when it holds none, holds more
// than the form allows or lies outside its range.
template <class Int, class Text>
[[nodiscard]] std::optional<Int> readDecimal(const Text& text, const DecimalForm<Int>& form = {}) {
  static_assert(std::is_integral_v<Int> && sizeof(Int) <= sizeof(uint64_t));
  const DecimalDigits digits = scanDecimalDigits(text, form.cRuntime);
  if (!digits.found || digits.overflow || digits.count > form.mostDigits) return std::nullopt;
  Int value;
  if constexpr (std::is_unsigned_v<Int>) {
    if (digits.magnitude > std::numeric_limits<Int>::max()) return std::nullopt;
    value = static_cast<Int>(digits.negative ? 0 - digits.magnitude : digits.magnitude);
  } else {
    const uint64_t largest = static_cast<uint64_t>(std::numeric_limits<Int>::max());
    if (digits.magnitude > largest + (digits.negative ? 1 : 0)) return std::nullopt;
    value = digits.negative ? static_cast<Int>(-static_cast<int64_t>(digits.magnitude - 1) - 1)
                            : static_cast<Int>(digits.magnitude);
  }
  if (value < form.least || value > form.most) return std::nullopt;
  return value;
}

}  // namespace nolt

#endif  // AMBREL_FOUNDATION_DECIMAL_READING_H_
