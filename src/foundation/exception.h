// The foundation exception. Every subsystem reports failures by throwing it
// (or a class derived from it); its text is fixed when it is made.
#ifndef AMBREL_FOUNDATION_EXCEPTION_H_
#define AMBREL_FOUNDATION_EXCEPTION_H_

#include <exception>

namespace nolt {

class exception : public std::exception {
 public:
  // "brastovel generic exception".
  exception() noexcept;
  // "brastovel exception: " followed by the message formatted from a narrow
  // printf-style format (Windows conventions, see platform/format.h), the
  // whole text cut at 1023 characters.
  explicit exception(const char* format, ...) noexcept;
  // Copies at most 1023 characters of the source's what().
  exception(const exception& other) noexcept;
  exception& operator=(const exception& other) noexcept;

  const char* what() const noexcept override { return text_; }

  static constexpr int kCapacity = 1024;

 private:
  char text_[kCapacity];
};

}  // namespace nolt

#endif  // AMBREL_FOUNDATION_EXCEPTION_H_
