// Word tables: constant arrays that map the words of a setting to numbers.
// The first entry is the header: its text names the table's default word and
// its value is the default value. The words and their values follow, and an
// entry whose text is null ends the table. A word may repeat the header's.
#ifndef AMBREL_FOUNDATION_TUPLE_H_
#define AMBREL_FOUNDATION_TUPLE_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace nolt {

struct Tuple {
  const char16_t* text;
  int32_t value;

  // The value of the first entry after the header whose text equals `word`
  // exactly (case matters); the header's value when none does.
  static int32_t fieldIndex(const Tuple* table, std::u16string_view word);

  // The text of the last entry after the header with `value`. When none has
  // it, the text is empty and a warning naming the header's text is logged.
  static std::u16string PrintValue(const Tuple* table, int32_t value);

  // PrintValue through the ANSI code page.
  static std::string printValueNarrow(const Tuple* table, int32_t value);
};

}  // namespace nolt

#endif  // AMBREL_FOUNDATION_TUPLE_H_
