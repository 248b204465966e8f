// Whole decimal numbers from the command line, refused rather than guessed.
#ifndef AMBREL_TOOLS_AMBREL_DEV_NUMBERS_H_
#define AMBREL_TOOLS_AMBREL_DEV_NUMBERS_H_

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace ambrel_dev {

// Parses a whole decimal integer within [low, high].
inline bool parseNumber(const std::string& text, int64_t low, int64_t high, int64_t& value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < low || v > high) return false;
  value = v;
  return true;
}

}  // namespace ambrel_dev

#endif  // AMBREL_TOOLS_AMBREL_DEV_NUMBERS_H_
