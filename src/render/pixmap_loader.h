// PixmapLoader: reads an image file whole and decodes it by its kind (PNG,
// or a Windows icon file) into a pixmap or an image list. Images take the
// renderer's pixel convention: 0x00RRGGBB words, the key 0x80000000 for holes
// (alpha below 128), no partial transparency.
#ifndef AMBREL_RENDER_PIXMAP_LOADER_H_
#define AMBREL_RENDER_PIXMAP_LOADER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace png {
struct PngInfo;
}
namespace ptolemaios {
class ImageList;
class Pixmap;
}  // namespace ptolemaios

class PixmapLoader {
 public:
  // The kinds of image file: 0 decided from the first bytes.
  static constexpr int kDetect = 0;
  static constexpr int kIcon = 1;
  static constexpr int kPng = 2;

  // Decodes the file at `path` into `pixmap`, or appends its images to
  // `list`. A file that cannot be opened, is empty or is of no known kind
  // loads nothing and leaves the target as it was.
  static void loadPixmap(ptolemaios::Pixmap& pixmap, const std::u16string& path, int kind);
  static void loadImages(ptolemaios::ImageList& list, const std::u16string& path, int kind);

  // The kind of the file starting with `bytes`: kPng for the PNG signature,
  // kIcon for bytes 2 and 3 equal to 01 00, else kDetect (no known kind).
  static int detectKind(const std::uint8_t* bytes, std::size_t count);

  // pngDecode, with a failure logged as the warning "PNG loading generated
  // error : <code>".
  static int decodePng(std::vector<std::uint8_t>& rgba, const std::uint8_t* bytes, std::size_t count,
                       png::PngInfo& info);
  // Converts `count` RGBA pixels into words: alpha below 128 the key, else
  // 0x00RRGGBB.
  static void convertRgba(const std::uint8_t* rgba, std::int64_t count, std::uint32_t* words);

 private:
  // The file's bytes; empty when it is no file (a folder or nothing), is
  // empty or cannot be read. A file that cannot be opened is logged.
  static std::vector<std::uint8_t> readAll(const std::u16string& path);
};

#endif  // AMBREL_RENDER_PIXMAP_LOADER_H_
