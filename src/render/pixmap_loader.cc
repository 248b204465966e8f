/*
 * Turns image files into renderer words: a file is read whole, its kind is taken from the caller
 * or from its first bytes, and the bytes go to the icon reader or the PNG path. Both loaders
 * return without a result code when the read gives no bytes, so callers see a failure only as an
 * unchanged target. PNG decoding and the conversion to words are static helpers that keep no state
 * between calls.
 */
#include "render/pixmap_loader.h"

#include <cstring>

#include "foundation/filedriver/file_operations.h"
#include "foundation/filedriver/whole_file.h"
#include "foundation/logger.h"
#include "png/png_checksums.h"
#include "png/png_decoder.h"
#include "render/icon_reader.h"
#include "render/image_list.h"
#include "render/pixmap.h"
#include "render/pixmap_set.h"

std::vector<std::uint8_t> PixmapLoader::readAll(const std::u16string& path) {
  // A path that is no file returns before the open, so it is not logged here as an error; a file
  // that exists but cannot be opened is.
  if (!fileExists(path, false)) return {};
  const filedriver::WholeFile file = filedriver::readWholeFile(path);
  if (file.failure == filedriver::WholeFileFailure::kCannotOpen) {
    logError(Logger::instance(), false, u"can't open file '%ls'", path.c_str());
  }
  return std::vector<std::uint8_t>(file.bytes.begin(), file.bytes.end());
}

int PixmapLoader::detectKind(const std::uint8_t* bytes, std::size_t count) {
  // The length is tested first so that memcmp never reads past the end of a short buffer.
  if (count >= sizeof png::kSignature && std::memcmp(bytes, png::kSignature, sizeof png::kSignature) == 0) return kPng;
  if (count >= 4 && bytes[2] == 1 && bytes[3] == 0) return kIcon;
  return kDetect;
}

void PixmapLoader::loadPixmap(ptolemaios::Pixmap& pixmap, const std::u16string& path, int kind) {
  std::vector<std::uint8_t> bytes = readAll(path);
  if (bytes.empty()) return;
  if (kind == kDetect) kind = detectKind(bytes.data(), bytes.size());
  if (kind == kIcon) {
    IconReader(bytes.data(), bytes.size()).readFirst(pixmap);
  } else if (kind == kPng) {
    pixmap.loadPng(bytes.data(), bytes.size());
  }
}

void PixmapLoader::loadImages(ptolemaios::ImageList& list, const std::u16string& path, int kind) {
  std::vector<std::uint8_t> bytes = readAll(path);
  if (bytes.empty()) return;
  if (kind == kDetect) kind = detectKind(bytes.data(), bytes.size());
  if (kind == kIcon) {
    IconReader(bytes.data(), bytes.size()).readAll(list);
  } else if (kind == kPng) {
    ptolemaios::PixmapSet::loadPng(list, bytes.data(), bytes.size());
  }
}

int PixmapLoader::decodePng(std::vector<std::uint8_t>& rgba, const std::uint8_t* bytes, std::size_t count,
                            png::PngInfo& info) {
  int error = png::pngDecode(rgba, bytes, count, info);
  if (error != 0) logWarning(Logger::instance(), false, u"PNG loading generated error : %d", error);
  return error;
}

void PixmapLoader::convertRgba(const std::uint8_t* rgba, std::int64_t count, std::uint32_t* words) {
  for (std::int64_t i = 0; i < count; ++i, rgba += 4) {
    // Alpha 127 gives the key and 128 an opaque word. Opaque words have a zero top byte, so none
    // can equal the key: the bytes 12 34 56 FF become 0x00123456.
    words[i] = rgba[3] < 128 ? ptolemaios::PixmapData::kKey
                             : std::uint32_t{rgba[0]} << 16 | std::uint32_t{rgba[1]} << 8 | rgba[2];
  }
}
