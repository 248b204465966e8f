// Modal message boxes. Headless, a box writes its caption and text to
// standard error and answers No; the application core and tests install a
// handler of their own. Styles and answers keep the Win32 values.
#ifndef AMBREL_PLATFORM_MESSAGE_BOX_H_
#define AMBREL_PLATFORM_MESSAGE_BOX_H_

#include <functional>
#include <string_view>

namespace platform {

constexpr unsigned kMbOk = 0x0;
constexpr unsigned kMbOkCancel = 0x1;
constexpr unsigned kMbYesNo = 0x4;

constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

using MessageBoxHandler =
    std::function<int(std::u16string_view caption, std::u16string_view text, unsigned style)>;

// Shows a box and returns the answer.
int messageBox(std::u16string_view caption, std::u16string_view text, unsigned style);

// Replaces the handler for the whole process; an empty one restores the
// headless default.
void setMessageBoxHandler(MessageBoxHandler handler);

}  // namespace platform

#endif  // AMBREL_PLATFORM_MESSAGE_BOX_H_
