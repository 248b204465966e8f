/*
 * Turns PNG bytes into a SkinImage, giving nullopt when decoding fails or the reported size is out
 * of range.
 */
#include "platform_gui/skin_library.h"

#include "png/png_decoder.h"

namespace platform {

std::optional<SkinImage> decodeSkinImage(const std::string& bytes) {
  png::PngInfo info;
  std::vector<uint8_t> rgba;
  if (png::pngDecode(rgba, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), info) != 0) {
    return std::nullopt;
  }
  // Bounding both sides first keeps the byte count from overflowing; the match lets callers index
  // rgba by width times height.
  if (info.width == 0 || info.height == 0 || info.width > kMaxSkinSide || info.height > kMaxSkinSide ||
      rgba.size() != static_cast<size_t>(info.width) * info.height * 4) {
    return std::nullopt;
  }
  SkinImage image;
  image.width = static_cast<int>(info.width);
  image.height = static_cast<int>(info.height);
  image.rgba = std::move(rgba);
  for (size_t i = 0; i < info.textKeys.size() && i < info.textValues.size(); ++i) {
    image.text.emplace_back(info.textKeys[i], info.textValues[i]);
  }
  return image;
}

}  // namespace platform
