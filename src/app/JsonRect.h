// Rectangles in the test driver's dump sections.
#ifndef AMBREL_APP_JSON_RECT_H_
#define AMBREL_APP_JSON_RECT_H_

#include <string>

#include "platform/window.h"

namespace korvane {

// [left, top, right, bottom]
inline std::string rectJson(const platform::Rect& r) {
  return '[' + std::to_string(r.left) + ',' + std::to_string(r.top) + ',' + std::to_string(r.right) + ',' +
         std::to_string(r.bottom) + ']';
}

}  // namespace korvane

#endif  // AMBREL_APP_JSON_RECT_H_
