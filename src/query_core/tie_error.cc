#include "query_core/tie_error.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <string>

#include "platform/format.h"

namespace tie {
namespace {

void copyBounded(char* destination, const char* source) {
  size_t n = strnlen(source, tieError::kCapacity - 1);
  std::memcpy(destination, source, n);
  destination[n] = '\0';
}

}  // namespace

tieError::tieError(const char* format, ...) noexcept {
  message_[0] = '\0';
  va_list args;
  va_start(args, format);
  try {
    std::string message = platform::vformatNarrow(format, args);
    size_t n = std::min<size_t>(message.size(), kCapacity - 1);
    std::memcpy(message_, message.data(), n);
    message_[n] = '\0';
  } catch (...) {
    // Out of memory: the message stays empty rather than the throw failing.
  }
  va_end(args);
}

// The foundation part keeps its default text: its copy would take what(),
// which answers the engine message.
tieError::tieError(const tieError& other) noexcept : nolt::exception() {
  copyBounded(message_, other.message_);
}

tieError& tieError::operator=(const tieError& other) noexcept {
  if (this != &other) copyBounded(message_, other.message_);
  return *this;
}

}  // namespace tie
