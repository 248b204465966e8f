// Conversions between the program's wide text (UTF-16) and the two narrow
// encodings it meets: the ANSI code page of stored narrow columns
// (Windows-1252) and UTF-8 at the operating-system boundary.
#ifndef AMBREL_PLATFORM_TEXT_CODEC_H_
#define AMBREL_PLATFORM_TEXT_CODEC_H_

#include <string>
#include <string_view>

namespace platform {

// Windows-1252, one byte per character. The five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the code point of the same
// value, so every byte survives a round trip.
char16_t ansiToWideChar(unsigned char byte);
// A character the code page lacks becomes '?'.
char wideToAnsiChar(char16_t unit);

std::u16string ansiToWide(std::string_view text);
std::string wideToAnsi(std::u16string_view text);

// Appends the converted text to `out`; the building blocks of the above.
void appendAnsiAsWide(std::string_view text, std::u16string& out);
void appendWideAsAnsi(std::u16string_view text, std::string& out);

// UTF-8 <-> UTF-16. Malformed UTF-8 and unpaired surrogates become U+FFFD;
// neither direction fails.
std::u16string utf8ToUtf16(std::string_view text);
// utf8ToUtf16 of the text up to its first zero byte: the text as a reader
// that stops at the first zero character sees it (a zero byte always stands
// for that character, and nothing else gives it). Written at `out`, which
// has room for text.size() units (no text converts to more); returns how
// many units it has. Units past those may have been written too.
size_t utf8ToUtf16BeforeZero(std::string_view text, char16_t* out);
std::string utf16ToUtf8(std::u16string_view text);
void appendUtf16AsUtf8(std::u16string_view text, std::string& out);

// Character steps in UTF-16 text, a surrogate pair counting as one
// character: where the character before the unit index `at` starts, where
// the one at `at` ends (`at` itself at either end of the text), and how many
// characters the text has.
size_t previousCharacterStart(std::u16string_view text, size_t at);
size_t nextCharacterEnd(std::u16string_view text, size_t at);
size_t characterCount(std::u16string_view text);

// Widens text byte by byte, each byte taken as a signed 8-bit number: 7-bit
// text keeps its values, bytes 0x80-0xFF become 0xFF80-0xFFFF (the database
// engine's text forms of narrow values show stored bytes this way).
std::u16string widenAscii(std::string_view text);

}  // namespace platform

#endif  // AMBREL_PLATFORM_TEXT_CODEC_H_
