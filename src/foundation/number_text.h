// Numbers to and from text, as settings documents, database columns and
// screens write them. Parsers never throw: text without a number gives 0 and
// out-of-range text the limits noted at each function. Numbers are always
// written and read with a decimal point, whatever the user's locale.
#ifndef AMBREL_FOUNDATION_NUMBER_TEXT_H_
#define AMBREL_FOUNDATION_NUMBER_TEXT_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace nolt {

// C wcstol in base 10 with a 32-bit long: leading white space, an optional
// sign, digits up to the first other character. Out of range gives
// INT32_MIN or INT32_MAX.
int32_t parseWideInt(std::u16string_view text);
// C wcstoul in base 10 with a 32-bit long: a leading minus negates modulo
// 2^32; a magnitude above UINT32_MAX gives UINT32_MAX.
uint32_t parseWideUInt(std::u16string_view text);
// As scanf's "%u": white space, an optional sign, digits accumulated modulo
// 2^32 and negated for a minus ("-1" gives 4294967295).
uint32_t parseWideUIntScanf(std::u16string_view text);
// Blanks and tabs skipped, an optional "-" or "+", decimal digits
// accumulated modulo 2^64 until the first other character, then negated for
// "-".
int64_t parseWideInt64(std::u16string_view text);
// As parseWideInt64, but only "+" is accepted: a minus sign gives 0.
uint64_t parseWideUInt64(std::u16string_view text);
// As scanf's "%f" and "%lf".
float parseWideFloat(std::u16string_view text);
double parseWideDouble(std::u16string_view text);

// C strtoul / strtol in base 10 with a 32-bit long (limits as above).
uint32_t parseUIntNarrow(std::string_view text);
int32_t parseIntNarrow(std::string_view text);
// Blanks and tabs skipped, an optional "+" (a minus gives 0), digits
// accumulated modulo 2^64.
uint64_t parseInt64Narrow(std::string_view text);
// C atof.
double parseDoubleNarrow(std::string_view text);

// True exactly for "yes"; "Yes", "no" and everything else give false.
bool parseYesNo(std::u16string_view text);
// "yes" or "no".
std::u16string yesNoText(bool flag);

// The limit settings: "maximum" gives INT32_MAX, "minimum" 0, any other text
// its number times 1000 rounded by floor(x + 0.5), held to the 32-bit range
// (a text that is no number gives 0).
int32_t parseMinMax(std::u16string_view text);
// The inverse: INT32_MAX gives "maximum", 0 "minimum", any other value
// value / 1000 with two decimals.
std::u16string formatMinMax(int32_t value);

// Decimal texts.
std::u16string formatByte(int value);  // the low byte, 0-255
std::u16string formatShort(int16_t value);
std::u16string formatUShort(uint16_t value);
std::u16string formatInt(int32_t value);
std::u16string formatUInt(uint32_t value);
std::u16string formatLong(int32_t value);
std::u16string formatULong(uint32_t value);
std::u16string formatInt64(int64_t value);
std::u16string formatUInt64(uint64_t value);
// "%.*f" with `decimals` decimals (a negative count gives 6); never cut.
std::u16string formatFloat(float value, int decimals);
std::u16string formatDouble(double value, int decimals);

std::string formatByteNarrow(int value);  // the low byte, 0-255
std::string formatUShortNarrow(uint16_t value);
std::string formatIntNarrow(int32_t value);
std::string formatUIntNarrow(uint32_t value);

}  // namespace nolt

#endif  // AMBREL_FOUNDATION_NUMBER_TEXT_H_
