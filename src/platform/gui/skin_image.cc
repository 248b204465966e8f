/*
 * Decodes nothing: the answer is nullopt whatever the bytes.
 */
#include "platform/gui/skin_library.h"

namespace platform {

std::optional<SkinImage> decodeSkinImage(const std::string& bytes) {
  (void)bytes;
  return std::nullopt;
}

}  // namespace platform
