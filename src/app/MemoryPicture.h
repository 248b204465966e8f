// A memory DC over a bitmap of one rectangle's size: widgets draw into it
// and copy it to the screen once, so they never flicker.
#ifndef AMBREL_APP_MEMORY_PICTURE_H_
#define AMBREL_APP_MEMORY_PICTURE_H_

#include <memory>

#include "platform/dc.h"

namespace korvane {

struct MemoryPicture {
  explicit MemoryPicture(const platform::Rect& rect) : bitmap(platform::createBitmap(rect.width(), rect.height())) {
    dc.selectBitmap(bitmap.get());
  }
  // Copies the whole picture to (0, 0) of `hdc`.
  void copyTo(platform::Dc& hdc) const { hdc.bitBlt(0, 0, bitmap->width(), bitmap->height(), dc, 0, 0); }

  std::unique_ptr<platform::Bitmap> bitmap;
  platform::Dc dc;
};

}  // namespace korvane

#endif  // AMBREL_APP_MEMORY_PICTURE_H_
