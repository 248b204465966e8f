// The font faces that stand in on this system for the Windows faces that
// documents and settings name: one table for the whole program. The Windows
// sans-serif faces resolve to DejaVu Sans, whose plain style FreeType calls
// "Book".
#ifndef AMBREL_PLATFORM_FONT_ALIAS_H_
#define AMBREL_PLATFORM_FONT_ALIAS_H_

#include <string_view>

namespace platform {

// "DejaVu Sans" for Tahoma, Arial, Verdana, Segoe UI, MS Sans Serif and
// Microsoft Sans Serif (compared without case); empty for every other
// family (no alias).
std::u16string_view fontFamilyAlias(std::u16string_view family);

// The style to ask for when a family has no `style`: "Book" for "Regular";
// empty for every other style.
std::u16string_view fontStyleAlias(std::u16string_view style);

}  // namespace platform

#endif  // AMBREL_PLATFORM_FONT_ALIAS_H_
