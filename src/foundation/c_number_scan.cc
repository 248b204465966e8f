#include "foundation/c_number_scan.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace nolt {
namespace {

// The "C" locale, made once, so that a decimal point is read whatever
// locale the process runs in.
locale_t cLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

}  // namespace

bool isCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

DecimalScan scanDecimal(std::string_view text, size_t pos, bool allowMinus) {
  DecimalScan scan;
  if (pos < text.size() && (text[pos] == '+' || (allowMinus && text[pos] == '-'))) {
    scan.negative = text[pos] == '-';
    ++pos;
  }
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
    scan.hasDigits = true;
    scan.magnitude = scan.magnitude * 10 + static_cast<uint64_t>(text[pos] - '0');
    if (scan.magnitude > UINT32_MAX) scan.saturated = true;
  }
  if (scan.hasDigits) scan.end = pos;
  return scan;
}

bool scanDouble(std::string_view text, size_t& pos, double& value) {
  // strtod needs a terminated text; the copy also stops at an embedded zero
  // the way the C runtime would.
  std::string copy(text.substr(pos));
  char* end = nullptr;
  double result = strtod_l(copy.c_str(), &end, cLocale());
  if (end == copy.c_str()) return false;
  pos += static_cast<size_t>(end - copy.c_str());
  value = result;
  return true;
}

}  // namespace nolt
