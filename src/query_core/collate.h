// tie::Collate folds text to search keys: every UTF-16 unit becomes zero, one
// or two upper-case Latin letters, digits or a space, so that "ceske" finds
// "České" and Greek and Cyrillic names are found from their Latin spelling.
// String indexes store keys made this way; the text-match nodes and the search
// screens fold with it too.
//
// Narrow texts of 8-bit code pages fold through seven constant table pairs,
// chosen by a codec name (charsetIndexByName / charsetFoldTable).
#ifndef AMBREL_QUERY_CORE_COLLATE_H_
#define AMBREL_QUERY_CORE_COLLATE_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tie {

class Collate {
 public:
  // The table covers U+0000-U+04FF in five pages of 256 entries. An entry's
  // low byte is the first output byte, its high byte the second (0: none).
  static constexpr int kPageCount = 5;
  static constexpr char16_t kTableEnd = kPageCount * 256;
  using Page = std::array<uint16_t, 256>;

  // Builds the folds of every letter of Latin-1, Latin Extended-A, Greek and
  // Cyrillic; everything else folds to a space.
  Collate();
  virtual ~Collate() = default;

  // Stores the fold of `code` (below kTableEnd); letters a-z are stored
  // upper-case; `second` 0 means a one-letter fold. Throws tieError for a code
  // beyond the table.
  void setFold(char16_t code, char first, char second = 0);
  // The entry of `code`; a code beyond the table folds to a space (0x0020).
  uint16_t entry(char16_t code) const {
    return code < kTableEnd ? pages_[code >> 8][code & 0xFF] : uint16_t{0x20};
  }

  // The key of a text. A code beyond the table folds to a space, a word
  // separator like any other character that is not a letter or digit.
  std::string wideToKey(std::u16string_view text) const;
  // The key of the characters before the first code beyond the table.
  std::string wideToKeyPrefix(std::u16string_view text) const;
  // Appends that key to `key`, for a caller that keeps its storage; true
  // when no code of `text` is beyond the table, so that the key is the whole
  // text's.
  bool appendKeyBeforeBeyond(std::u16string_view text, std::string& key) const;
  // Appends the key of `text` to `key` (as wideToKey).
  void appendKey(std::u16string_view text, std::string& key) const;
  // Appends the key of the shortest beginning of `text` whose key has at
  // least `bytes` bytes, or of the whole text when its key is shorter: the
  // whole key's first `bytes` bytes (and perhaps one more), for a caller that
  // looks no further.
  void appendKeyPrefix(std::u16string_view text, size_t bytes, std::string& key) const;

  // Where the folded pattern begins a folded word of the text: (start, end)
  // pairs of UTF-16 positions in `text`, in order of occurrence (occurrences
  // may overlap). An empty folded pattern gives the single pair (0, length).
  std::vector<std::pair<int, int>> matchRanges(std::u16string_view text,
                                               std::u16string_view pattern) const;

 private:
  std::array<Page, kPageCount> pages_;
};

// The bytes that follow `prefix` where it begins a word of the folded `key`
// (a word starts at position 0 or after a space), in key order, duplicates
// kept. An empty prefix gives the first byte of every word.
std::string wordPrefixNextChars(std::string_view key, std::string_view prefix);

// The 8-bit fold table pairs 0-6. For each byte, `first` gives the first output
// byte and `second` the second (0: none).
struct CharsetFoldTable {
  std::array<uint8_t, 256> first;
  std::array<uint8_t, 256> second;
};
constexpr int kCharsetCount = 7;

// The pair of a codec name (exact, case-sensitive); pair 0 for any other name.
int charsetIndexByName(std::string_view codecName);
// The pair's tables; a number outside 0-6 gives pair 0.
const CharsetFoldTable& charsetFoldTable(int pair);
// Appends the key of a narrow text folded through `table` to `key`.
void appendNarrowKey(const CharsetFoldTable& table, std::string_view text, std::string& key);

}  // namespace tie

#endif  // AMBREL_QUERY_CORE_COLLATE_H_
