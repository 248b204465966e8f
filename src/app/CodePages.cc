#include "app/CodePages.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "foundation/iso8859_tables.h"
#include "foundation/logger.h"

namespace korvane {
namespace {

// The characters of the codes 0xA0-0xFF of code pages 1 to 4; 0 where the
// page has no printable character. The code 0xA0 (no-break space) is never
// mapped.
constexpr std::array<nolt::Iso8859UpperHalf, 4> kUpperHalves = {
    // 1: ISO 8859-2
    nolt::kIso8859_2Upper,
    // 2: ISO 8859-5
    nolt::kIso8859_5Upper,
    // 3: ISO 8859-7 (1987)
    nolt::Iso8859UpperHalf{
     0x0000, 0x02BD, 0x02BC, 0x00A3, 0x0000, 0x0000, 0x00A6, 0x00A7,
     0x00A8, 0x00A9, 0x0000, 0x00AB, 0x00AC, 0x00AD, 0x0000, 0x2015,
     0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x0384, 0x0385, 0x0386, 0x00B7,
     0x0388, 0x0389, 0x038A, 0x00BB, 0x038C, 0x00BD, 0x038E, 0x038F,
     0x0390, 0x0391, 0x0392, 0x0393, 0x0394, 0x0395, 0x0396, 0x0397,
     0x0398, 0x0399, 0x039A, 0x039B, 0x039C, 0x039D, 0x039E, 0x039F,
     0x03A0, 0x03A1, 0x0000, 0x03A3, 0x03A4, 0x03A5, 0x03A6, 0x03A7,
     0x03A8, 0x03A9, 0x03AA, 0x03AB, 0x03AC, 0x03AD, 0x03AE, 0x03AF,
     0x03B0, 0x03B1, 0x03B2, 0x03B3, 0x03B4, 0x03B5, 0x03B6, 0x03B7,
     0x03B8, 0x03B9, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BE, 0x03BF,
     0x03C0, 0x03C1, 0x03C2, 0x03C3, 0x03C4, 0x03C5, 0x03C6, 0x03C7,
     0x03C8, 0x03C9, 0x03CA, 0x03CB, 0x03CC, 0x03CD, 0x03CE, 0x0000,
    },
    // 4: ISO 8859-9
    nolt::kIso8859_9Upper,
};

// Every character of pages 1 to 4 lies below this.
constexpr char16_t kLookupLimit = 0x2120;

// The tables turned around: each page's code of a character, and how a
// text maps it: the first of pages 1..4 that holds it (0 for none, and for
// the characters below 0x100, which are their own codes in page 0) with its
// code there.
struct ReverseTables {
  uint8_t code[kCodePageCount - 1][kLookupLimit] = {};
  uint8_t firstPage[kLookupLimit] = {};
  uint8_t firstCode[kLookupLimit] = {};
};

constexpr bool belowLookupLimit() {
  for (const auto& half : kUpperHalves) {
    for (char16_t character : half) {
      if (character >= kLookupLimit) return false;
    }
  }
  return true;
}
static_assert(belowLookupLimit());

ReverseTables buildReverseTables() {
  ReverseTables tables;
  for (int character = 0; character < 0x100; ++character) tables.firstCode[character] = static_cast<uint8_t>(character);
  for (int page = kCodePageCount - 1; page >= 1; --page) {
    for (int code = 0xA1; code <= 0xFF; ++code) {
      const char16_t character = kUpperHalves[page - 1][code - 0xA0];
      if (character < 0x100) continue;
      tables.code[page - 1][character] = static_cast<uint8_t>(code);
      tables.firstPage[character] = static_cast<uint8_t>(page);
      tables.firstCode[character] = static_cast<uint8_t>(code);
    }
  }
  return tables;
}

const ReverseTables& reverseTables() {
  static const ReverseTables tables = buildReverseTables();
  return tables;
}

// The first code page that holds every character of the text, or -1.
int pageHoldingAll(std::u16string_view text) {
  for (int page = 0; page < kCodePageCount; ++page) {
    bool holdsAll = true;
    for (char16_t c : text) holdsAll = holdsAll && codeInPage(page, c) != 0;
    if (holdsAll) return page;
  }
  return -1;
}

}  // namespace

int codeInPage(int codePage, char16_t character) {
  if (character >= 0x20 && character <= 0x7E) return character;
  if (codePage == 0) return character >= 0xA1 && character <= 0xFF ? character : 0;
  if (codePage < 1 || codePage >= kCodePageCount || character < 0xA1) return 0;
  if (character < 0x100) {
    for (int code = 0xA1; code <= 0xFF; ++code) {
      if (kUpperHalves[codePage - 1][code - 0xA0] == character) return code;
    }
    return 0;
  }
  return character < kLookupLimit ? reverseTables().code[codePage - 1][character] : 0;
}

int mapText(std::u16string_view text, std::u16string& out, size_t capacity) {
  out.assign(capacity, u'\0');
  char16_t* codes = out.data();
  const ReverseTables& tables = reverseTables();
  const size_t count = std::min(text.size(), capacity);
  int textPage = 0;
  for (size_t i = 0; i < count; ++i) {
    const char16_t character = text[i];
    const bool listed = character < kLookupLimit;
    const int page = listed ? tables.firstPage[character] : 0;
    codes[i] = listed ? tables.firstCode[character] : 0;
    if (page == 0 || page == textPage) continue;
    if (textPage == 0) {
      textPage = page;
    } else if (int whole = pageHoldingAll(text); whole >= 0) {
      for (size_t j = 0; j < count; ++j) codes[j] = static_cast<char16_t>(codeInPage(whole, text[j]));
      return whole;
    } else {
      logError(Logger::instance(), false, u"Font Storage: Character coding collision detected: %ls",
               std::u16string(text).c_str());
    }
  }
  return textPage;
}

}  // namespace korvane
