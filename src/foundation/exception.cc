/*
 * Builds the failure text in a fixed array inside the object, so copying an exception needs no
 * heap for its text. Every constructor leaves the array terminated.
 */
#include "foundation/exception.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <string>

#include "platform/format.h"

namespace nolt {
namespace {

constexpr char kGenericText[] = "brastovel generic exception";
constexpr char kPrefix[] = "brastovel exception: ";

void copyBounded(char* destination, const char* source) {
  // The scan stops at 1023, so a longer source is cut and its terminator still falls inside the
  // array.
  size_t n = strnlen(source, exception::kCapacity - 1);
  std::memcpy(destination, source, n);
  destination[n] = '\0';
}

}  // namespace

exception::exception() noexcept { copyBounded(text_, kGenericText); }

exception::exception(const char* format, ...) noexcept {
  // The zero fill ends the text wherever the message stops, also when formatting throws.
  std::memset(text_, 0, sizeof text_);
  constexpr size_t kPrefixLength = sizeof kPrefix - 1;
  std::memcpy(text_, kPrefix, kPrefixLength);
  va_list args;
  va_start(args, format);
  try {
    std::string message = platform::vformatNarrow(format, args);
    size_t n = std::min<size_t>(message.size(), kCapacity - 1 - kPrefixLength);
    std::memcpy(text_ + kPrefixLength, message.data(), n);
  } catch (...) {
    // Out of memory: the text keeps the bare prefix.
  }
  va_end(args);
  text_[kCapacity - 1] = '\0';
}

exception::exception(const exception& other) noexcept : std::exception(other) {
  // what() is virtual, so a derived class that overrides it passes on its own text.
  copyBounded(text_, other.what());
}

exception& exception::operator=(const exception& other) noexcept {
  if (this != &other) copyBounded(text_, other.what());
  return *this;
}

}  // namespace nolt
