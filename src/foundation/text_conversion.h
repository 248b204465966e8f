// Moving text between the program's wide form (UTF-16) and the narrow ANSI
// form of stored columns and settings, fixed-width name fields, ASCII case
// and splitting at separator characters. Nothing here keeps state or throws.
#ifndef AMBREL_FOUNDATION_TEXT_CONVERSION_H_
#define AMBREL_FOUNDATION_TEXT_CONVERSION_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace nolt {

// Through the ANSI code page (Windows-1252), one character for one character:
// a wide character the code page lacks becomes '?'. Empty gives empty.
std::u16string toWide(std::string_view text);
std::string toNarrow(std::u16string_view text);

// The text of a zero-terminated wide buffer, up to its first zero; a null
// buffer gives an empty text.
std::u16string wideFromBuffer(const char16_t* buffer);

// Fills a fixed field of `n` wide characters the way wcsncpy does: the
// text's characters (up to its first zero), then zeros up to n. A text of n
// characters or more fills the field exactly and leaves no terminator.
void wideToBuffer(std::u16string_view text, char16_t* buffer, size_t n);

// Only the ASCII letters change case; every other byte is kept.
void upperInPlace(std::string& text);
void lowerInPlace(std::string& text);
std::string upperCopy(std::string text);
std::string lowerCopy(std::string text);

// Cuts `text` at every character that occurs in `separators`.
// Without keepEmpty, runs of separators count as one and no empty token is
// produced (an empty text, or one of separators only, gives no tokens).
// With keepEmpty, every separator ends a token: "a,,b" gives "a", "", "b", a
// trailing separator gives an empty last token and an empty text gives one
// empty token.
std::vector<std::string> splitNarrow(std::string_view text, std::string_view separators,
                                     bool keepEmpty);

}  // namespace nolt

#endif  // AMBREL_FOUNDATION_TEXT_CONVERSION_H_
