// The screen the program shows on, as the environment describes it, read
// once: AMBREL_SCREEN "WIDTHxHEIGHT" (default 800x480) and AMBREL_DPI
// (default 96, or 48 for a screen shorter than 400 pixels on a side).
//
// A value that cannot be used (malformed, or outside the accepted range) is
// not used: the default stands in for it, and `problem` names the variable
// and the accepted form, so that the program can refuse to start. A size and
// dpi that are each usable but whose least layout (400 x 336 at 96 dpi, in
// proportion at other dpi) the screen cannot hold are kept as read and
// refused in one line naming both variables.
#ifndef AMBREL_PLATFORM_SCREEN_ENVIRONMENT_H_
#define AMBREL_PLATFORM_SCREEN_ENVIRONMENT_H_

#include <string>

namespace platform {

// The accepted ranges: the smallest screen the layouts are made for is
// 240 x 320, and the skins are drawn for 48 and 96 dpi.
constexpr int kLeastScreenSide = 240;
constexpr int kMostScreenSide = 8192;
constexpr int kLeastDpi = 48;
constexpr int kMostDpi = 192;

struct ScreenEnvironment {
  int width = 800;
  int height = 480;
  int dpi = 96;
  // The smallest size a resized window may take, so that the layouts made
  // for `dpi` (which is read once) still fit: 400 pixels a side at 96 dpi,
  // in proportion at other dpi, never below kLeastScreenSide nor above the
  // start's own size.
  int leastWidth = 400;
  int leastHeight = 400;
  // One line for each value not used, empty when all are usable.
  std::string problem;
};

const ScreenEnvironment& screenEnvironment();

// Reads the two values as they stand (for tests; screenEnvironment keeps
// the first reading).
ScreenEnvironment readScreenEnvironment(const char* screen, const char* dpi);

}  // namespace platform

#endif  // AMBREL_PLATFORM_SCREEN_ENVIRONMENT_H_
