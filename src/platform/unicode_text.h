// Telling UTF-16 text from narrow text, where the system would ask its
// statistical text test (IsTextUnicode).
#ifndef AMBREL_PLATFORM_UNICODE_TEXT_H_
#define AMBREL_PLATFORM_UNICODE_TEXT_H_

#include <string_view>

namespace platform {

// True when `bytes` look like UTF-16LE text: they begin with the byte-order
// mark FF FE, or their length is even and many more of the odd (high) bytes
// than of the even (low) bytes are zero, as in text that is mostly Latin.
// UTF-8 text never has zero bytes, so it is never taken for UTF-16.
bool looksLikeUtf16(std::string_view bytes);

}  // namespace platform

#endif  // AMBREL_PLATFORM_UNICODE_TEXT_H_
