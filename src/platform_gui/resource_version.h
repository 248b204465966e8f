// The version of a skin or language file: "a.b.c", three decimal numbers.
#ifndef AMBREL_PLATFORM_GUI_RESOURCE_VERSION_H_
#define AMBREL_PLATFORM_GUI_RESOURCE_VERSION_H_

#include <string_view>

namespace platform {

// True for three runs of 1 to 9 digits joined by points, nothing else.
inline bool isVersionTriple(std::string_view text) {
  int parts = 0;
  size_t digits = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      if (++digits > 9) return false;
    } else if (c == '.' && digits > 0 && parts < 2) {
      ++parts;
      digits = 0;
    } else {
      return false;
    }
  }
  return parts == 2 && digits > 0;
}

}  // namespace platform

#endif  // AMBREL_PLATFORM_GUI_RESOURCE_VERSION_H_
