// The exception of the database engine (storage and queries). It derives from
// the foundation exception, so a handler of nolt::exception catches it too, but
// what() answers the engine's own message, which begins with the class and
// method that failed ("orNode::eval cannot evaluate with empty arguments").
#ifndef AMBREL_QUERY_CORE_TIE_ERROR_H_
#define AMBREL_QUERY_CORE_TIE_ERROR_H_

#include "foundation/exception.h"

namespace tie {

class tieError : public nolt::exception {
 public:
  // The message formatted from a narrow printf-style format (Windows
  // conventions, platform/format.h), cut at kCapacity - 1 bytes.
  explicit tieError(const char* format, ...) noexcept;
  tieError(const tieError& other) noexcept;
  tieError& operator=(const tieError& other) noexcept;

  const char* what() const noexcept override { return message_; }

  static constexpr int kCapacity = 2000;

 private:
  char message_[kCapacity];
};

}  // namespace tie

#endif  // AMBREL_QUERY_CORE_TIE_ERROR_H_
