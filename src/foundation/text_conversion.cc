/*
 * Converts text through the platform codec and handles buffers, ASCII case and splitting with
 * plain loops that depend on no locale.
 */
#include "foundation/text_conversion.h"

#include "platform/text_codec.h"

namespace nolt {

std::u16string toWide(std::string_view text) { return platform::ansiToWide(text); }

std::string toNarrow(std::u16string_view text) { return platform::wideToAnsi(text); }

std::u16string wideFromBuffer(const char16_t* buffer) {
  if (buffer == nullptr) return std::u16string();
  return std::u16string(buffer);
}

void wideToBuffer(std::u16string_view text, char16_t* buffer, size_t n) {
  size_t i = 0;
  // The bound on i is tested before the text is read, and i carries on into the zero fill: "ab"
  // with n = 4 gives 'a', 'b', 0, 0.
  for (; i < n && i < text.size() && text[i] != u'\0'; ++i) buffer[i] = text[i];
  for (; i < n; ++i) buffer[i] = u'\0';
}

void upperInPlace(std::string& text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

void lowerInPlace(std::string& text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

// The parameter is taken by value, so the caller's string stays unchanged.
std::string upperCopy(std::string text) {
  upperInPlace(text);
  return text;
}

std::string lowerCopy(std::string text) {
  lowerInPlace(text);
  return text;
}

std::vector<std::string> splitNarrow(std::string_view text, std::string_view separators,
                                     bool keepEmpty) {
  std::vector<std::string> tokens;
  size_t start = 0;
  for (;;) {
    size_t end = text.find_first_of(separators, start);
    if (end == std::string_view::npos) end = text.size();
    if (keepEmpty || end > start) tokens.emplace_back(text.substr(start, end - start));
    if (end == text.size()) break;
    // For "a,,b" start goes 0, 2, 3: the second round finds end = 2, an empty token that only
    // keepEmpty stores.
    start = end + 1;
  }
  return tokens;
}

}  // namespace nolt
