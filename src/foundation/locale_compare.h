// Ordering text the way the user's locale orders it: the one place where
// the platform's locale collation is asked for (lists sorted by name for
// display). Everything else compares text by its code units.
#ifndef AMBREL_FOUNDATION_LOCALE_COMPARE_H_
#define AMBREL_FOUNDATION_LOCALE_COMPARE_H_

#include <string>
#include <string_view>

namespace nolt {

// Negative, zero or positive as `a` sorts before, together with or after `b`
// in the collation of the environment's LC_COLLATE (LC_ALL, LC_COLLATE, then
// LANG), read once per process; the process's global locale is never used
// or changed. When the environment names a locale that is not installed, the
// "C" collation (code point order) applies. Texts are compared up to their
// first zero character.
int compareStringLocale(std::u16string_view a, std::u16string_view b);

// A text made ready for compareLocaleKeys, which orders two keys as
// compareStringLocale orders their texts: for sorting many texts, each made
// ready once rather than at every comparison.
std::wstring localeKey(std::u16string_view text);
int compareLocaleKeys(const std::wstring& a, const std::wstring& b);

}  // namespace nolt

#endif  // AMBREL_FOUNDATION_LOCALE_COMPARE_H_
