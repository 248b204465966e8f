// Cutting wide text at separator characters.
#ifndef AMBREL_FOUNDATION_SPLIT_WIDE_H_
#define AMBREL_FOUNDATION_SPLIT_WIDE_H_

#include <string>
#include <string_view>
#include <vector>

namespace nolt {

// Cuts `text` at every character that occurs in `separators`, giving the
// parts in order. With keepEmpty every separator ends a part: "/APP/zoom"
// gives "", "APP", "zoom"; a trailing separator gives an empty last part and
// the empty text one empty part. Without it runs of separators count as one
// and leading and trailing separators give nothing: "/APP//zoom/" gives
// "APP", "zoom", and the empty text no part.
std::vector<std::u16string> splitWide(std::u16string_view text, std::u16string_view separators,
                                      bool keepEmpty);

}  // namespace nolt

#endif  // AMBREL_FOUNDATION_SPLIT_WIDE_H_
