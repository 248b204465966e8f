// ImageList: the images of the image cache, their pixels all in one pool.
// Each image owns a block of the pool, a whole multiple of 64 cells; it keeps
// its block while it fits, otherwise it gets a new block at the pool's end
// and the old one lies idle until the list is cleared. The pool at least
// doubles when it grows, and holds at most 2^30 cells: an image whose block
// would pass that keeps no pixels (0 x 0). When the pool's storage moves,
// every image's pixels move with it.
#ifndef AMBREL_RENDER_IMAGE_LIST_H_
#define AMBREL_RENDER_IMAGE_LIST_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/item_set.h"
#include "render/pixmap_data.h"

namespace ptolemaios {

class Pixmap;

// An image of a list: a view into the list's pool.
class PixmapDataEx : public PixmapData {
 public:
  // The pool cells reserved for this image.
  std::int32_t capacity = 0;
};

class ImageList {
 public:
  ImageList() = default;
  // Copies hold copies of the other list's images, in order.
  ImageList(const ImageList& other);
  ImageList& operator=(const ImageList& other);
  void assign(const ImageList& other) { *this = other; }

  std::int32_t count() const { return static_cast<std::int32_t>(images_.size()); }

  // Appends an image of that size, its pixels not set; answers its index.
  std::int32_t add(std::int32_t width, std::int32_t height);
  // Appends a copy of `image`'s size and pixels; answers its index.
  std::int32_t addCopy(const PixmapData& image);
  // The size of an existing image (its pixels then undefined); nothing for
  // an index outside the list. A size of 0 pixels or less leaves the image
  // without pixels.
  void setSize(std::int32_t index, std::int32_t width, std::int32_t height);
  // The size and pixels of `image` for an existing image.
  void setPixels(std::int32_t index, const PixmapData& image);
  // The image at `index`, or the built-in image for an index outside the
  // list.
  const PixmapData& at(std::int32_t index) const;
  PixmapDataEx* image(std::int32_t index);
  // Deletes every image and frees the pool.
  void clearAll();

 private:
  std::vector<std::unique_ptr<PixmapDataEx>> images_;
  ItemSet<std::uint32_t, 1024> pool_;
};

}  // namespace ptolemaios

#endif  // AMBREL_RENDER_IMAGE_LIST_H_
