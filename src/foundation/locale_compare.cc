#include "foundation/locale_compare.h"

#include <locale.h>
#include <wchar.h>

#include <string>

namespace nolt {
namespace {

// The collation of the environment, made once; "C" when the environment's
// locale cannot be loaded.
locale_t collationLocale() {
  static const locale_t locale = [] {
    locale_t fromEnvironment = newlocale(LC_COLLATE_MASK, "", static_cast<locale_t>(nullptr));
    if (fromEnvironment != static_cast<locale_t>(nullptr)) return fromEnvironment;
    return newlocale(LC_COLLATE_MASK, "C", static_cast<locale_t>(nullptr));
  }();
  return locale;
}

// UTF-16 to the 32-bit wchar_t of the C library: surrogate pairs become one
// code point; a lone surrogate is kept as it is.
std::wstring widen(std::u16string_view text) {
  std::wstring wide;
  wide.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t unit = text[i];
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      unit = 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    wide.push_back(static_cast<wchar_t>(unit));
  }
  return wide;
}

}  // namespace

int compareStringLocale(std::u16string_view a, std::u16string_view b) {
  return compareLocaleKeys(widen(a), widen(b));
}

std::wstring localeKey(std::u16string_view text) { return widen(text); }

int compareLocaleKeys(const std::wstring& a, const std::wstring& b) {
  const int order = wcscoll_l(a.c_str(), b.c_str(), collationLocale());
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace nolt
