// The text of the exception an action throws, for tables of refusals.
#ifndef AMBREL_TESTS_SUPPORT_ERROR_TEXT_H_
#define AMBREL_TESTS_SUPPORT_ERROR_TEXT_H_

#include <gtest/gtest.h>

#include <exception>
#include <string>

namespace testsupport {

// what() of the Exception that `action` throws, or "no error".
template <typename Exception = std::exception, typename Action>
std::string errorOf(Action&& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.what();
  }
  return "no error";
}

// Expects `action` to throw an Exception whose what() is `text`.
template <typename Exception, typename Action>
void expectErrorText(Action&& action, const std::string& text) {
  EXPECT_EQ(errorOf<Exception>(action), text);
}

}  // namespace testsupport

#endif  // AMBREL_TESTS_SUPPORT_ERROR_TEXT_H_
