/*
 * Caches tinted icons by name and tint, and cuts decoded PNG strips into separate images. A lookup
 * that misses loads the file, refuses an oversized icon, tints a copy, adds it to the image list
 * and records the index. Entries are keyed by the name as given, not by the resolved path, so
 * changing the folder does not affect names already loaded.
 */
#include "render/pixmap_set.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "foundation/filedriver/file_path.h"
#include "foundation/logger.h"
#include "png/png_decoder.h"
#include "render/pixmap.h"
#include "render/pixmap_loader.h"

namespace ptolemaios {
namespace {

// A strip may not ask for more pixels than the decoder would ever produce.
constexpr std::int64_t kMaxStripPixels = std::int64_t{1} << 24;

struct Strip {
  std::int32_t width, height, count;
};

// The strip that a "WxHxC" text gives: three decimal parts, each above 0.
bool parseStrip(const std::string& text, Strip& strip) {
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    std::size_t x = text.find('x', start);
    parts.push_back(text.substr(start, x == std::string::npos ? std::string::npos : x - start));
    if (x == std::string::npos) break;
    start = x + 1;
  }
  if (parts.size() != 3) return false;
  long values[3];
  for (int i = 0; i < 3; ++i) {
    values[i] = std::strtol(parts[i].c_str(), nullptr, 10);
    if (values[i] <= 0 || values[i] > kMaxStripPixels) return false;
  }
  if (values[0] * values[1] * values[2] > kMaxStripPixels) return false;
  // The strip is written only once the checks have passed, so a rejected text leaves the caller's
  // default of one whole image in place.
  strip = {static_cast<std::int32_t>(values[0]), static_cast<std::int32_t>(values[1]),
           static_cast<std::int32_t>(values[2])};
  return true;
}

}  // namespace

std::int32_t PixmapSet::imageIndex(std::u16string_view name, nolt::Colour tint) {
  // The view key lets a hit return without building a string; the owning key is made only when an
  // image is stored.
  auto found = byName_.find(KeyView{tint.value(), name});
  if (found != byName_.end()) return found->second;
  Pixmap loaded;
  const std::u16string path = pathOf(u"poi", name);
  PixmapLoader::loadPixmap(loaded, path, PixmapLoader::kDetect);
  if (loaded.isEmpty()) return -1;
  // Drawing a larger icon costs a frame more than it has.
  if (loaded.width > kMaxIconSide || loaded.height > kMaxIconSide) {
    logWarning(Logger::instance(), false, u"%ls: icon of %d x %d refused (more than %d x %d)", path.c_str(),
               loaded.width, loaded.height, kMaxIconSide, kMaxIconSide);
    return -1;
  }
  Pixmap tinted(loaded, tint, Pixmap::kTintLevel);
  std::int32_t index = images_.addCopy(tinted);
  byName_.emplace(Key{tint.value(), std::u16string(name)}, index);
  return index;
}

std::u16string PixmapSet::pathOf(std::u16string_view subfolder, std::u16string_view name) const {
  filedriver::FilePath path{std::u16string(name)};
  if (path.hasSeparator()) return path;
  // The subfolder is appended with no separator in between, so folder_ has to end in one: "img/"
  // and "poi" give "img/poi".
  return filedriver::FilePath(folder_ + std::u16string(subfolder)).withSeparator() + path;
}

void PixmapSet::loadPng(ImageList& list, const std::uint8_t* bytes, std::size_t count) {
  std::vector<std::uint8_t> rgba;
  png::PngInfo info;
  if (PixmapLoader::decodePng(rgba, bytes, count, info) != 0) return;
  Strip strip{static_cast<std::int32_t>(info.width), static_cast<std::int32_t>(info.height), 1};
  for (std::size_t i = 0; i < info.textKeys.size(); ++i) {
    if (info.textKeys[i] == "WxHxC" && parseStrip(info.textValues[i], strip)) break;
  }
  const std::int64_t decoded = static_cast<std::int64_t>(rgba.size() / 4);
  std::int64_t next = 0;
  for (std::int32_t i = 0; i < strip.count; ++i) {
    std::int32_t index = list.add(strip.width, strip.height);
    PixmapDataEx* image = list.image(index);
    if (image->isEmpty()) continue;
    const std::int64_t pixels = std::int64_t{strip.width} * strip.height;
    // Pixels are handed out in sequence from the decoded buffer. A 16 x 40 PNG has 640; cut as
    // 16x16x4, the images take 256, 256, 128 and 0, and the rest of the last two is filled with
    // the key.
    const std::int64_t available = std::clamp<std::int64_t>(decoded - next, 0, pixels);
    PixmapLoader::convertRgba(rgba.data() + 4 * next, available, image->pixels);
    std::fill(image->pixels + available, image->pixels + pixels, PixmapData::kKey);
    next += available;
  }
}

}  // namespace ptolemaios

namespace ptolemaios {

std::u16string PixmapSet::nameOf(std::int32_t index) const {
  // The map is ordered by tint and then name, so finding an index means walking the entries one by
  // one.
  for (const auto& [key, value] : byName_) {
    if (value == index) return key.name;
  }
  return std::u16string();
}

}  // namespace ptolemaios
