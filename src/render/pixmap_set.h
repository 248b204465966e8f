// PixmapSet: the renderer's image cache. It loads image files by name from
// the "poi" folder of its images folder, tints them, and hands out indexes
// into its image list. Images stay cached until the set is destroyed; a file
// that does not load is not remembered, so a later call tries it again.
#ifndef AMBREL_RENDER_PIXMAP_SET_H_
#define AMBREL_RENDER_PIXMAP_SET_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "foundation/colour.h"
#include "render/image_list.h"

namespace ptolemaios {

class PixmapSet {
 public:
  using PixmapDataEx = ptolemaios::PixmapDataEx;

  // The images folder, from the atlas settings.
  void setFolder(std::u16string folder) { folder_ = std::move(folder); }
  const std::u16string& folder() const { return folder_; }
  // The path of image file `name`: as it is when it holds a separator ('/'
  // or '\'), else in the folder's `subfolder` folder.
  std::u16string pathOf(std::u16string_view subfolder, std::u16string_view name) const;

  // The index of image `name` tinted with `tint` (level 128), loading it on
  // the first call for that name and tint; -1 when it does not load or is
  // larger than kMaxIconSide either way (one WRN naming the file). A name
  // with a separator ('/' or '\') is a path; any other is looked for in the
  // folder's "poi" folder.
  std::int32_t imageIndex(std::u16string_view name, nolt::Colour tint);
  static constexpr std::int32_t kMaxIconSide = 512;
  // The name an index was loaded under; empty for an index it never gave.
  std::u16string nameOf(std::int32_t index) const;
  // The built-in image for -1, else ImageList::at.
  const PixmapData& imageAt(std::int32_t index) const { return images_.at(index); }
  const ImageList& images() const { return images_; }

  // Decodes a PNG file and appends its images to `list`: one, or the images
  // of a strip when a "WxHxC" text chunk gives the width, height and count
  // of images stacked from the top; pixels past the decoded ones are the
  // key. A decoder error is logged and appends nothing.
  static void loadPng(ImageList& list, const std::uint8_t* bytes, std::size_t count);

 private:
  struct Key {
    std::uint32_t tint;
    std::u16string name;
  };
  struct KeyView {
    std::uint32_t tint;
    std::u16string_view name;
  };
  // By the tint word, then by the name; compares keys and views alike.
  struct KeyOrder {
    using is_transparent = void;
    template <typename A, typename B>
    bool operator()(const A& a, const B& b) const {
      if (a.tint != b.tint) return a.tint < b.tint;
      return std::u16string_view(a.name) < std::u16string_view(b.name);
    }
  };

  ImageList images_;
  std::map<Key, std::int32_t, KeyOrder> byName_;
  std::u16string folder_;
};

}  // namespace ptolemaios

#endif  // AMBREL_RENDER_PIXMAP_SET_H_
