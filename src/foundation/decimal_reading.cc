/*
 * Scans the leading digits of a narrow or UTF-16 text through one template, so both widths follow
 * the same rules. Range checks are left to readDecimal.
 */
#include "foundation/decimal_reading.h"

#include "foundation/c_number_scan.h"

namespace nolt {
namespace {

template <class Char>
bool isCSpaceOf(Char c) {
  // The bound is tested before narrowing: U+0120 cut to a char would become 0x20 and pass as a
  // space.
  return static_cast<uint32_t>(c) < 0x80 && isCSpace(static_cast<char>(c));
}

template <class Char>
DecimalDigits scan(std::basic_string_view<Char> text, bool cRuntime) {
  DecimalDigits digits;
  size_t pos = 0;
  if (cRuntime) {
    while (pos < text.size() && isCSpaceOf(text[pos])) ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
      digits.negative = text[pos] == '-';
      ++pos;
    }
  }
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos, ++digits.count) {
    const uint64_t digit = static_cast<uint64_t>(text[pos] - '0');
    // Tested before multiplying: after 1844674407370955161 a digit 5 still fits, while a 6 exceeds
    // the limit.
    if (digits.magnitude > (UINT64_MAX - digit) / 10) digits.overflow = true;
    digits.magnitude = digits.magnitude * 10 + digit;
  }
  digits.found = digits.count > 0 && (cRuntime || pos == text.size());
  return digits;
}

}  // namespace

DecimalDigits scanDecimalDigits(std::string_view text, bool cRuntime) { return scan(text, cRuntime); }

DecimalDigits scanDecimalDigits(std::u16string_view text, bool cRuntime) { return scan(text, cRuntime); }

}  // namespace nolt
