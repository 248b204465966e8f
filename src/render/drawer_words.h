// The word tables of drawer values, shared by the style document reader and
// the property interface. Each starts with its default entry.
#ifndef AMBREL_RENDER_DRAWER_WORDS_H_
#define AMBREL_RENDER_DRAWER_WORDS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/tuple.h"

namespace ptolemaios::drawer_words {

extern const nolt::Tuple kKind[];
extern const nolt::Tuple kPurpose[];
extern const nolt::Tuple kStatus[];
extern const nolt::Tuple kJoin[];
extern const nolt::Tuple kEnd[];
extern const nolt::Tuple kHorizontalAlign[];
extern const nolt::Tuple kVerticalAlign[];
extern const nolt::Tuple kSurround[];
extern const nolt::Tuple kYesNo[];

// The text-flag bits each word table of text drawers sets.
constexpr std::uint32_t kHorizontalMask = 0x03000000;
constexpr std::uint32_t kVerticalMask = 0x0C000000;
constexpr std::uint32_t kSurroundMask = 0x70000000;
constexpr std::uint32_t kUnderlineBit = 0x10000;
constexpr std::uint32_t kStrikeoutBit = 0x20000;

// Property names are compared after lowering their ASCII letters.
constexpr char16_t lowerLetter(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}
// `name` is `lowered` (a name in lower case) once its ASCII letters are
// lowered; compared in place, as names are asked for on every property set.
constexpr bool isName(std::u16string_view name, std::u16string_view lowered) {
  if (name.size() != lowered.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (lowerLetter(name[i]) != lowered[i]) return false;
  }
  return true;
}

}  // namespace ptolemaios::drawer_words

#endif  // AMBREL_RENDER_DRAWER_WORDS_H_
