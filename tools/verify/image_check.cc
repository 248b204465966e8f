// Image files: PNG and Windows icon files.
#include <vector>

#include "foundation/exception.h"
#include "foundation/filedriver/file_stream_reader.h"
#include "foundation/site_log.h"
#include "png/png_decoder.h"
#include "render/icon_reader.h"
#include "render/image_list.h"
#include "render/pixmap.h"
#include "render/pixmap_loader.h"
#include "verify/file_check.h"

namespace filecheck {

// Loads the image through both PixmapLoader paths, then looks at the raw bytes to find what those
// loads do not report here. The kind detected from the bytes, not the extension, decides the
// second step: a PNG is decoded again for its error number, and an icon's entry count is compared
// with the images in the list.
void checkImage(const std::u16string& path) {
  filedriver::FileStreamReader reader;
  reader.open(path, filedriver::kModeRead);
  std::vector<std::uint8_t> bytes(reader.size());
  // Shrinks the buffer to the bytes really read, so that detection and decoding never see an
  // unfilled tail.
  bytes.resize(reader.read(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  reader.close();

  ptolemaios::ImageList list;
  ptolemaios::Pixmap pixmap;
  PixmapLoader::loadImages(list, path, PixmapLoader::kDetect);
  PixmapLoader::loadPixmap(pixmap, path, PixmapLoader::kDetect);
  switch (PixmapLoader::detectKind(bytes.data(), bytes.size())) {
    case PixmapLoader::kPng: {
      std::vector<std::uint8_t> rgba;
      png::PngInfo info;
      int error = png::pngDecode(rgba, bytes.data(), bytes.size(), info);
      if (error != 0) NOLT_THROW(nolt::exception, "filecheck::checkImage PNG error %d in '%ls'", error, path.c_str());
      return;
    }
    case PixmapLoader::kIcon: {
      std::uint32_t entries = IconReader(bytes.data(), bytes.size()).entryCount();
      // An icon with 5 entries and 3 images in the list is reported as 2 of 5.
      if (static_cast<std::uint32_t>(list.count()) < entries) {
        NOLT_THROW(nolt::exception, "filecheck::checkImage %u of %u icon images cannot be decoded in '%ls'",
                   entries - static_cast<std::uint32_t>(list.count()), entries, path.c_str());
      }
      return;
    }
    default:
      NOLT_THROW(nolt::exception, "filecheck::checkImage neither a PNG nor an icon file '%ls'", path.c_str());
  }
}

}  // namespace filecheck
