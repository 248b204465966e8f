// The five 8-bit character sets of the bitmap fonts, and the mapping of a
// text to the codes of one of them. Each set holds the printable codes of
// one ISO 8859 part (0x20-0x7E and 0xA1-0xFF):
//   0 Latin-1 (8859-1), 1 Latin-2 (8859-2), 2 Cyrillic (8859-5),
//   3 Greek (8859-7 of 1987: 0xA1 is U+02BD, 0xA2 U+02BC; no 0xA4, 0xA5,
//     0xAA, 0xAE, 0xD2 or 0xFF), 4 Latin-5 (8859-9).
#ifndef AMBREL_APP_CODE_PAGES_H_
#define AMBREL_APP_CODE_PAGES_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace korvane {

constexpr int kCodePageCount = 5;

// The code of `character` in the code page, or 0 when the page does not
// hold it.
int codeInPage(int codePage, char16_t character);

// Maps `text` to glyph codes and answers their code page. `out` becomes
// `capacity` zeros, then receives one code per character (at most
// `capacity`):
// - a character below 0x100 is its own code, in page 0 (so it never
//   collides: "é" in a Greek text stays 0xE9);
// - any other is looked up in pages 1, 2, 3 and 4 in turn, the first
//   holding it giving code and page; in none it is 0, which ends the text
//   when drawn.
// The text's page is that of its first character of a page other than 0.
// A later character of another non-zero page is a collision: the first of
// pages 0..4 holding the whole text then maps all of it alone and is
// answered; when none does, the collision is logged as an error and the
// mapping goes on character by character.
int mapText(std::u16string_view text, std::u16string& out, size_t capacity);

}  // namespace korvane

#endif  // AMBREL_APP_CODE_PAGES_H_
