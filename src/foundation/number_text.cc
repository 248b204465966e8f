#include "foundation/number_text.h"

#include <charconv>
#include <cmath>
#include <iterator>

#include "foundation/c_number_scan.h"
#include "foundation/text_conversion.h"
#include "platform/format.h"

namespace nolt {
namespace {

size_t skipCSpace(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size() && isCSpace(text[pos])) ++pos;
  return pos;
}

size_t skipBlanksAndTabs(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  return pos;
}

// strtol with a 32-bit long.
int32_t cStrtol32(std::string_view text) {
  DecimalScan scan = scanDecimal(text, skipCSpace(text), true);
  if (!scan.hasDigits) return 0;
  if (scan.negative) {
    if (scan.saturated || scan.magnitude > 0x80000000u) return INT32_MIN;
    return static_cast<int32_t>(-static_cast<int64_t>(scan.magnitude));
  }
  if (scan.saturated || scan.magnitude > INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(scan.magnitude);
}

// strtoul with a 32-bit unsigned long.
uint32_t cStrtoul32(std::string_view text) {
  DecimalScan scan = scanDecimal(text, skipCSpace(text), true);
  if (!scan.hasDigits) return 0;
  if (scan.saturated) return UINT32_MAX;
  uint32_t value = static_cast<uint32_t>(scan.magnitude);
  return scan.negative ? 0u - value : value;
}

// The 64-bit readings: blanks and tabs, a sign, digits modulo 2^64.
uint64_t unsigned64(std::string_view text, bool allowMinus) {
  DecimalScan scan = scanDecimal(text, skipBlanksAndTabs(text), allowMinus);
  if (!scan.hasDigits) return 0;
  return scan.negative ? 0u - scan.magnitude : scan.magnitude;
}

double cStrtod(std::string_view text) {
  size_t pos = 0;
  double value = 0;
  scanDouble(text, pos, value);
  return value;
}

}  // namespace

int32_t parseWideInt(std::u16string_view text) { return cStrtol32(toNarrow(text)); }

uint32_t parseWideUInt(std::u16string_view text) { return cStrtoul32(toNarrow(text)); }

uint32_t parseWideUIntScanf(std::u16string_view text) {
  std::string narrow = toNarrow(text);
  DecimalScan scan = scanDecimal(narrow, skipCSpace(narrow), true);
  if (!scan.hasDigits) return 0;
  uint32_t value = static_cast<uint32_t>(scan.magnitude);
  return scan.negative ? 0u - value : value;
}

int64_t parseWideInt64(std::u16string_view text) {
  return static_cast<int64_t>(unsigned64(toNarrow(text), true));
}

uint64_t parseWideUInt64(std::u16string_view text) { return unsigned64(toNarrow(text), false); }

float parseWideFloat(std::u16string_view text) {
  return static_cast<float>(cStrtod(toNarrow(text)));
}

double parseWideDouble(std::u16string_view text) { return cStrtod(toNarrow(text)); }

uint32_t parseUIntNarrow(std::string_view text) { return cStrtoul32(text); }

int32_t parseIntNarrow(std::string_view text) { return cStrtol32(text); }

uint64_t parseInt64Narrow(std::string_view text) { return unsigned64(text, false); }

double parseDoubleNarrow(std::string_view text) { return cStrtod(text); }

bool parseYesNo(std::u16string_view text) { return text == u"yes"; }

std::u16string yesNoText(bool flag) { return flag ? u"yes" : u"no"; }

int32_t parseMinMax(std::u16string_view text) {
  if (text == u"maximum") return INT32_MAX;
  if (text == u"minimum") return 0;
  double scaled = std::floor(parseWideDouble(text) * 1000 + 0.5);
  if (std::isnan(scaled)) return 0;
  if (scaled >= 2147483647.0) return INT32_MAX;
  if (scaled <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(scaled);
}

std::u16string formatMinMax(int32_t value) {
  if (value == INT32_MAX) return u"maximum";
  if (value == 0) return u"minimum";
  return formatDouble(value / 1000.0, 2);
}

std::u16string formatByte(int value) { return platform::formatWide(u"%d", value & 0xFF); }
std::u16string formatShort(int16_t value) { return platform::formatWide(u"%d", value); }
std::u16string formatUShort(uint16_t value) { return platform::formatWide(u"%d", value); }
std::u16string formatInt(int32_t value) {
  // As "%d", without a formatter's run: model parameters are written as
  // numbers many times each route.
  char digits[11];
  char* end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
  return std::u16string(std::begin(digits), end);
}
std::u16string formatUInt(uint32_t value) { return platform::formatWide(u"%u", value); }
std::u16string formatLong(int32_t value) { return platform::formatWide(u"%ld", value); }
std::u16string formatULong(uint32_t value) { return platform::formatWide(u"%lu", value); }
std::u16string formatInt64(int64_t value) { return platform::formatWide(u"%I64d", value); }
std::u16string formatUInt64(uint64_t value) { return platform::formatWide(u"%I64u", value); }

std::u16string formatFloat(float value, int decimals) {
  return platform::formatWide(u"%.*f", decimals, static_cast<double>(value));
}

std::u16string formatDouble(double value, int decimals) {
  return platform::formatWide(u"%.*lf", decimals, value);
}

std::string formatByteNarrow(int value) { return platform::formatNarrow("%d", value & 0xFF); }
std::string formatUShortNarrow(uint16_t value) { return platform::formatNarrow("%d", value); }
std::string formatIntNarrow(int32_t value) { return platform::formatNarrow("%d", value); }
std::string formatUIntNarrow(uint32_t value) { return platform::formatNarrow("%u", value); }

}  // namespace nolt
