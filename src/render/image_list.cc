#include "render/image_list.h"

#include <algorithm>

#include "render/pixmap.h"

namespace ptolemaios {
namespace {

constexpr std::int64_t kBlock = 64;
// The most cells the pool holds: every block end stays a 32-bit index and
// every block size a 32-bit capacity.
constexpr std::int64_t kMaxPoolCells = std::int64_t{1} << 30;

}  // namespace

ImageList::ImageList(const ImageList& other) { *this = other; }

ImageList& ImageList::operator=(const ImageList& other) {
  if (this == &other) return *this;
  clearAll();
  for (const auto& image : other.images_) addCopy(*image);
  return *this;
}

std::int32_t ImageList::add(std::int32_t width, std::int32_t height) {
  images_.push_back(std::make_unique<PixmapDataEx>());
  setSize(count() - 1, width, height);
  return count() - 1;
}

std::int32_t ImageList::addCopy(const PixmapData& image) {
  std::int32_t index = add(0, 0);
  setPixels(index, image);
  return index;
}

void ImageList::setSize(std::int32_t index, std::int32_t width, std::int32_t height) {
  PixmapDataEx* target = image(index);
  if (target == nullptr) return;
  const std::int64_t needed = std::max<std::int64_t>(0, std::int64_t{width} * height);
  if (target->capacity < needed) {
    const std::int64_t block = (needed + kBlock - 1) / kBlock * kBlock;
    const std::uint32_t start = pool_.count();
    if (block > kMaxPoolCells - start) {
      // No block that large can be reserved: the image keeps no pixels.
      target->pixels = nullptr;
      target->capacity = 0;
      target->width = 0;
      target->height = 0;
      return;
    }
    const std::uint32_t end = start + static_cast<std::uint32_t>(block);
    if (end > pool_.capacity()) {
      // The pool moves: note where each image lies, then point it there. It
      // at least doubles, so that a list filled image by image copies its
      // pixels a bounded number of times.
      std::vector<std::ptrdiff_t> offsets(images_.size(), -1);
      for (std::size_t i = 0; i < images_.size(); ++i) {
        if (images_[i]->pixels != nullptr) offsets[i] = images_[i]->pixels - pool_.data();
      }
      const std::int64_t doubled = std::min<std::int64_t>(std::int64_t{pool_.capacity()} * 2, kMaxPoolCells);
      pool_.reserve(static_cast<std::uint32_t>(std::max<std::int64_t>(end, doubled)), start);
      for (std::size_t i = 0; i < images_.size(); ++i) {
        if (offsets[i] >= 0) images_[i]->pixels = pool_.data() + offsets[i];
      }
    }
    pool_.at(end - 1);
    target->pixels = pool_.data() + start;
    target->capacity = static_cast<std::int32_t>(block);
  }
  target->width = width;
  target->height = height;
}

void ImageList::setPixels(std::int32_t index, const PixmapData& source) {
  setSize(index, source.width, source.height);
  PixmapDataEx* target = image(index);
  if (target == nullptr || target->isEmpty() || source.isEmpty()) return;
  std::copy_n(source.pixels, std::int64_t{source.width} * source.height, target->pixels);
}

const PixmapData& ImageList::at(std::int32_t index) const {
  if (index < 0 || index >= count()) return Pixmap::builtIn();
  return *images_[static_cast<std::size_t>(index)];
}

PixmapDataEx* ImageList::image(std::int32_t index) {
  if (index < 0 || index >= count()) return nullptr;
  return images_[static_cast<std::size_t>(index)].get();
}

void ImageList::clearAll() {
  images_.clear();
  pool_.clear(true);
}

}  // namespace ptolemaios
