/*
 * Two fixed lookups for replacement font names. Both answer views of string literals, which stay
 * valid for the whole run, and use an empty view to mean that there is no alias.
 */
#include "platform/font_alias.h"

#include <algorithm>

namespace platform {
namespace {

constexpr std::u16string_view kWindowsFaces[] = {u"Tahoma",   u"Arial",         u"Verdana",
                                                 u"Segoe UI", u"MS Sans Serif", u"Microsoft Sans Serif"};

char16_t foldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// The four-iterator std::equal also compares lengths, so "ARIAL" matches "Arial" but "Arial Black"
// does not.
bool equalWithoutCase(std::u16string_view a, std::u16string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char16_t x, char16_t y) { return foldAscii(x) == foldAscii(y); });
}

}  // namespace

std::u16string_view fontFamilyAlias(std::u16string_view family) {
  for (std::u16string_view face : kWindowsFaces) {
    if (equalWithoutCase(face, family)) return u"DejaVu Sans";
  }
  return {};
}

// Compares exactly, case included: "regular" has no alias.
std::u16string_view fontStyleAlias(std::u16string_view style) { return style == u"Regular" ? u"Book" : u""; }

}  // namespace platform
