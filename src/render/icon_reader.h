// IconReader: the images of a Windows icon file (1-, 4- and 8-bit palette
// images with their 1-bit transparency mask). Layout, all little-endian:
//   directory  reserved u16, type u16 (1 = icon), count u16
//   entry (16 bytes each, from offset 6)
//              width u8, height u8, colour count u8, reserved u8,
//              planes u16, bit count u16, bytes in resource u32,
//              image offset u32
//   image      a 40-byte bitmap header (bit count u16 at 14, used colours
//              u32 at 32), the palette (used colours, or 2^bits when 0, as
//              0x00RRGGBB dwords), the pixel rows bottom row first, then the
//              1-bit mask rows (a set bit is a hole). Rows are padded to 4
//              bytes; the leftmost pixel is in a byte's highest bits.
// Icon files come from anywhere: every read is bounded by the file. An image
// that does not fit is empty (0 x 0), and pixel indexes past the palette
// become the key.
#ifndef AMBREL_RENDER_ICON_READER_H_
#define AMBREL_RENDER_ICON_READER_H_

#include <cstddef>
#include <cstdint>

namespace ptolemaios {
class ImageList;
class Pixmap;
class PixmapData;
}  // namespace ptolemaios

class IconReader {
 public:
  // Reads the file `bytes[0, count)`, which must outlive the reader.
  IconReader(const std::uint8_t* bytes, std::size_t count) : bytes_(bytes), count_(count) {}

  // The image of entry 0 (whatever the count says); the pixmap is released
  // when the file is no icon file or the image cannot be decoded.
  void readFirst(ptolemaios::Pixmap& pixmap);
  // Appends the image of each entry readAll reads, in order; an image that
  // cannot be decoded is left out.
  void readAll(ptolemaios::ImageList& list);
  // The entries readAll reads: the directory's count, bounded by the entries
  // the file holds and by 256; 0 for a file that is no icon file.
  std::uint32_t entryCount() const;

 private:
  bool isIconFile() const;
  // Decodes the image of the entry at `entry` into `target`, which has the
  // entry's size; false when it cannot.
  bool decode(std::size_t entry, ptolemaios::PixmapData& target) const;
  std::uint32_t u16At(std::size_t offset) const;
  std::uint32_t u32At(std::size_t offset) const;

  const std::uint8_t* bytes_;
  std::size_t count_;
};

#endif  // AMBREL_RENDER_ICON_READER_H_
