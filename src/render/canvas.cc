#include "render/canvas.h"

#include "png/png_writer.h"

namespace ptolemaios {

void MemoryCanvas::begin(std::int32_t width, std::int32_t height) {
  ++begins_;
  if (width <= 0 || height <= 0) {
    words_.clear();
    this->width = 0;
    this->height = 0;
    pixels = nullptr;
    return;
  }
  // The frame of the same size is kept, so that a repaint of the overlays
  // alone draws over the last frame.
  if (pixels != nullptr && width == this->width && height == this->height) return;
  words_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), background.value());
  this->width = width;
  this->height = height;
  pixels = words_.data();
}

bool MemoryCanvas::writePng(const std::string& path) const {
  if (isEmpty()) return false;
  return png::writePngFile(path, width, height, pixels);
}

}  // namespace ptolemaios
