/*
 * Decodes the 1-, 4- and 8-bit images of an icon file held in memory. The readers size a pixmap
 * from a directory entry's two size bytes and pass it to decode, which finds the bitmap, checks
 * that palette, colour rows and hole mask fit in the file, and only then writes pixels.
 */
#include "render/icon_reader.h"

#include <algorithm>

#include "render/image_list.h"
#include "render/pixmap.h"

namespace {

constexpr std::size_t kDirectoryBytes = 6;
constexpr std::size_t kEntryBytes = 16;
constexpr std::size_t kBitmapHeaderBytes = 40;
// Icon files hold a handful of sizes; a directory claiming more is not read
// past this many entries.
constexpr std::size_t kMaxEntries = 256;

// Bytes of a row of `width` pixels of `bits` each, padded to 4 bytes.
std::size_t rowBytes(std::int32_t width, unsigned bits) {
  // 17 pixels of 4 bits are 68 bits, which take three 32-bit words: 12 bytes.
  return (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
}

}  // namespace

// Little-endian and without a bounds check: callers first make sure that the bytes lie in the
// file.
std::uint32_t IconReader::u16At(std::size_t offset) const { return bytes_[offset] | bytes_[offset + 1] << 8; }

std::uint32_t IconReader::u32At(std::size_t offset) const {
  return u16At(offset) | u16At(offset + 2) << 16;
}

bool IconReader::isIconFile() const { return count_ >= kDirectoryBytes && u16At(2) == 1; }

std::uint32_t IconReader::entryCount() const {
  if (!isIconFile()) return 0;
  // Only whole entries count: a file of 60 bytes holds (60 - 6) / 16 = 3, whatever its directory
  // claims.
  const std::size_t held = (count_ - kDirectoryBytes) / kEntryBytes;
  return static_cast<std::uint32_t>(std::min<std::size_t>({u16At(4), held, kMaxEntries}));
}

void IconReader::readFirst(ptolemaios::Pixmap& pixmap) {
  // Entry 0 whatever the count says, when the file holds it.
  if (!isIconFile() || count_ < kDirectoryBytes + kEntryBytes) {
    pixmap.release();
    return;
  }
  pixmap.resize(bytes_[kDirectoryBytes], bytes_[kDirectoryBytes + 1]);
  if (!decode(kDirectoryBytes, pixmap)) pixmap.release();
}

void IconReader::readAll(ptolemaios::ImageList& list) {
  const std::uint32_t entries = entryCount();
  ptolemaios::Pixmap image;
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::size_t entry = kDirectoryBytes + std::size_t{i} * kEntryBytes;
    image.resize(bytes_[entry], bytes_[entry + 1]);
    // Entries that fail to decode are skipped, so list positions can differ from directory
    // positions.
    if (decode(entry, image)) list.addCopy(image);
  }
}

bool IconReader::decode(std::size_t entry, ptolemaios::PixmapData& target) const {
  if (target.isEmpty()) return false;
  const std::size_t image = u32At(entry + 12);
  // The first test keeps the unsigned subtraction in the second from wrapping.
  if (image > count_ || count_ - image < kBitmapHeaderBytes) return false;
  const unsigned bits = u16At(image + 14);
  if (bits != 1 && bits != 4 && bits != 8) return false;
  std::size_t colours = u32At(image + 32);
  // A stored count of 0 stands for the full palette of the depth, 256 colours at 8 bits.
  if (colours == 0) colours = std::size_t{1} << bits;
  const std::size_t palette = image + kBitmapHeaderBytes;
  const std::int32_t w = target.width, h = target.height;
  const std::size_t pixelRow = rowBytes(w, bits), maskRow = rowBytes(w, 1);
  // Sizes stay far below overflow: at most 255 x 255 pixels, 2^32 colours.
  if ((count_ - palette) / 4 < colours) return false;
  const std::size_t rows = palette + 4 * colours;
  const std::size_t mask = rows + pixelRow * h;
  if (count_ - rows < (pixelRow + maskRow) * h) return false;

  const std::uint32_t pixelMask = (1u << bits) - 1;
  for (std::int32_t y = 0; y < h; ++y) {
    // Rows are stored bottom-up: output row 0 is the last one stored, in the colours and in the
    // mask alike.
    const std::size_t stored = static_cast<std::size_t>(h - 1 - y);
    const std::uint8_t* row = bytes_ + rows + stored * pixelRow;
    const std::uint8_t* holes = bytes_ + mask + stored * maskRow;
    std::uint32_t* out = target.pixels + static_cast<std::size_t>(y) * w;
    for (std::int32_t x = 0; x < w; ++x) {
      const std::size_t bit = static_cast<std::size_t>(x) * bits;
      // The leftmost pixel sits in a byte's highest bits: at 4 bits, x = 3 starts at bit 12, so
      // byte 1 is shifted by 0 and gives its low half.
      const std::uint32_t index = (row[bit / 8] >> (8 - bits - bit % 8)) & pixelMask;
      const bool hole = ((holes[x / 8] >> (7 - x % 8)) & 1) != 0;
      // An index past a shortened palette becomes kKey like a hole, since reading its colour would
      // run into the pixel rows.
      out[x] = hole || index >= colours ? ptolemaios::PixmapData::kKey
                                        : u32At(palette + 4 * index) & 0xFFFFFF;
    }
  }
  return true;
}
