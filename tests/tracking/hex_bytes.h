// Bytes as lower-case hex text and back, for comparing frames and blocks
// with the python fixtures.
#ifndef AMBREL_TESTS_TRACKING_HEX_BYTES_H_
#define AMBREL_TESTS_TRACKING_HEX_BYTES_H_

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

using Bytes = std::vector<uint8_t>;

inline std::string hex(const Bytes& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string text;
  for (uint8_t b : bytes) {
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

// Pairs of hex digits; blanks between pairs are skipped.
inline Bytes unhex(const std::string& text) {
  Bytes bytes;
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    if (text[i] == ' ') {
      --i;
      continue;
    }
    bytes.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

}  // namespace testsupport

#endif  // AMBREL_TESTS_TRACKING_HEX_BYTES_H_
