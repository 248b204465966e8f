#include "platform/unicode_text.h"

#include <cstddef>

namespace platform {

bool looksLikeUtf16(std::string_view bytes) {
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') return true;
  if (bytes.size() < 2 || bytes.size() % 2 != 0) return false;
  size_t evenZeros = 0;
  size_t oddZeros = 0;
  for (size_t i = 0; i < bytes.size(); i += 2) {
    evenZeros += bytes[i] == '\0';
    oddZeros += bytes[i + 1] == '\0';
  }
  // At least a quarter of the units have a zero high byte, and zero high
  // bytes outnumber zero low bytes by more than four to one.
  const size_t units = bytes.size() / 2;
  return oddZeros > 0 && oddZeros * 4 >= units && oddZeros > evenZeros * 4;
}

}  // namespace platform
