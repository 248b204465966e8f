// Scanners shared by the conversions that read numbers the way the C
// runtime does, independent of the process locale.
#ifndef AMBREL_FOUNDATION_C_NUMBER_SCAN_H_
#define AMBREL_FOUNDATION_C_NUMBER_SCAN_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace nolt {

// The C "isspace" set of the default locale.
bool isCSpace(char c);

// An optional sign and decimal digits, after `pos`, which must already stand
// past any white space to skip. Digits accumulate modulo 2^64; `saturated`
// tells that the magnitude exceeded UINT32_MAX (for the 32-bit readings).
struct DecimalScan {
  bool negative = false;
  bool hasDigits = false;
  bool saturated = false;
  uint64_t magnitude = 0;
  size_t end = 0;  // position after the last character read
};
DecimalScan scanDecimal(std::string_view text, size_t pos, bool allowMinus);

// The longest prefix of text[pos..] that C strtod reads, after white space,
// in the "C" locale. False (and `value` untouched) when there is none.
bool scanDouble(std::string_view text, size_t& pos, double& value);

}  // namespace nolt

#endif  // AMBREL_FOUNDATION_C_NUMBER_SCAN_H_
