#include "query_core/collate_table.h"

namespace tie {
namespace {

constexpr uint16_t foldEntry(char first, char second) {
  auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
  return static_cast<uint16_t>(static_cast<uint8_t>(upper(first)) |
                               (static_cast<uint8_t>(upper(second)) << 8));
}

struct Builder {
  CollationPages pages{};

  constexpr void set(char16_t code, const char* letters) {
    pages[code >> 8][code & 0xFF] = foldEntry(letters[0], letters[0] ? letters[1] : 0);
  }
  // One letter per code from `first` on; a blank leaves that code a space.
  constexpr void run(char16_t first, const char* letters) {
    for (int i = 0; letters[i] != '\0'; ++i) {
      if (letters[i] != ' ') pages[(first + i) >> 8][(first + i) & 0xFF] = foldEntry(letters[i], 0);
    }
  }
  // The same folds for a capital letter and its small form `offset` above.
  constexpr void both(char16_t capital, char16_t offset, const char* letters) {
    set(capital, letters);
    set(static_cast<char16_t>(capital + offset), letters);
  }
};

constexpr CollationPages build() {
  Builder b;
  for (auto& page : b.pages) page.fill(0x0020);

  // ASCII: digits and capitals to themselves, small letters to capitals.
  b.run(u'0', "0123456789");
  b.run(u'A', "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  b.run(u'a', "ABCDEFGHIJKLMNOPQRSTUVWXYZ");

  // Latin-1: capitals at U+00C0-U+00DF, small forms 0x20 above; × ÷ Þ þ stay
  // spaces. ß has no capital here and ÿ no small-form partner.
  const char* latin1[32] = {"A",  "A", "A", "A", "AE", "AA", "AE", "C", "E", "E", "E",
                            "EE", "I", "I", "I", "IE", "D",  "N",  "O", "O", "O", "O",
                            "OE", "",  "OE", "U", "U", "U", "UE", "Y", "",  ""};
  for (int i = 0; i < 32; ++i) {
    if (latin1[i][0] != '\0') b.both(static_cast<char16_t>(0x00C0 + i), 0x20, latin1[i]);
  }
  b.set(0x00DF, "SS");
  b.set(0x00FF, "Y");

  // Latin Extended-A, one letter per code; blanks stay spaces. U+0110 (Đ) and
  // U+013A (ĺ) fold to I: stored string-index keys were made so.
  b.run(0x0100, "AAAAAACC    CCDDIDEE  EEEEEE  GG  GG    IIII  IIII    KKKLILLLL  LLNNNNNN NNOO  OO  RRRRRRSS  SSSSTTTTTTUUUU  UUUUUU     ZZZZZZ ");

  // Greek, by modern Greek sound. φ (U+03C6) folds to P, unlike Φ.
  b.run(0x0386, "A EII O IOI");
  const char* greek[25] = {"A", "V", "G", "D", "E", "Z", "I", "TH", "I", "K", "L", "M", "N",
                           "X", "O", "P", "R", "",  "S", "T", "I", "F", "CH", "PS", "O"};
  for (int i = 0; i < 25; ++i) {
    if (greek[i][0] != '\0') b.both(static_cast<char16_t>(0x0391 + i), 0x20, greek[i]);
  }
  b.set(0x03C2, "S");  // final sigma
  b.set(0x03C6, "P");
  b.run(0x03AA, "IIAEIII");
  b.run(0x03CA, "IIOIO");

  // Cyrillic: capitals U+0410-U+042F with small forms 0x20 above; Ъ and Ь stay
  // spaces. The letters U+0401-U+040F have small forms 0x50 above.
  const char* cyrillic[32] = {"A",  "B", "V",  "G",  "D",  "E",  "ZH", "Z", "I",  "J", "K",
                              "L",  "M", "N",  "O",  "P",  "R",  "S",  "T", "U",  "F", "KH",
                              "C",  "CH", "SH", "SC", "",  "Y",  "",   "EH", "JU", "JA"};
  for (int i = 0; i < 32; ++i) {
    if (cyrillic[i][0] != '\0') b.both(static_cast<char16_t>(0x0410 + i), 0x20, cyrillic[i]);
  }
  const char* serbian[15] = {"JO", "D", "G", "E", "S", "I", "I", "J", "", "", "", "K", "", "U", "D"};
  for (int i = 0; i < 15; ++i) {
    if (serbian[i][0] != '\0') b.both(static_cast<char16_t>(0x0401 + i), 0x50, serbian[i]);
  }
  return b.pages;
}

constexpr CollationPages kPages = build();

}  // namespace

const CollationPages& defaultCollationPages() { return kPages; }

}  // namespace tie
