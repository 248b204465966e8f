#include "app/FontStorage.h"

#include "app/ScreenMetrics.h"
#include "platform/gui/bitmap_font.h"
#include "platform/gui/skin_library.h"

namespace korvane {
namespace {

constexpr int kLargeStrips[] = {100, 101, 178, 176};
constexpr int kSmallStrips[] = {142, 143, 179, 177, 181};
constexpr int kSymbolStrip = 144;

std::unique_ptr<platform::BitmapFont> loadFont(platform::SkinLibrary& library, int id, int codePage) {
  const platform::SkinImage* image = library.image(id);
  if (image == nullptr) return nullptr;
  return platform::BitmapFont::fromSkin(*image, platform::glyphString(codePage));
}

}  // namespace

FontStorage::FontStorage(platform::SkinLibrary& skinLibrary, const platform::BitmapFont* systemFont)
    : systemFont_(systemFont) {
  if (isLargeScreen()) {
    for (int page = 0; page < 4; ++page) large_[page] = loadFont(skinLibrary, kLargeStrips[page], page);
  }
  for (int page = 0; page < kCodePageCount; ++page) small_[page] = loadFont(skinLibrary, kSmallStrips[page], page);
  symbols_ = loadFont(skinLibrary, kSymbolStrip, 0);
}

FontStorage::~FontStorage() = default;

const platform::BitmapFont* FontStorage::font(int kind, int codePage) const {
  if (codePage < 0 || codePage >= kCodePageCount) return nullptr;
  const bool large = isLargeScreen();
  switch (kind) {
    case 0:
      return systemFont_;
    case 1:
      if (!large) return systemFont_;
      // There is no kind-1 Latin-5 strip; the kind-2 one draws those texts.
      return codePage == 4 ? small_[4].get() : large_[codePage].get();
    case 2:
      return small_[codePage].get();
    case 3:
      return symbols_.get();
    default:
      return nullptr;
  }
}

const platform::BitmapFont* FontStorage::measuringFont(int kind) const {
  switch (kind) {
    case 0:
      return systemFont_;
    case 1:
      return isLargeScreen() ? large_[1].get() : systemFont_;
    case 2:
      return small_[1].get();
    case 3:
      return symbols_.get();
    default:
      return nullptr;
  }
}

int FontStorage::textWidth(int kind, std::u16string_view text) const {
  const platform::BitmapFont* measuring = measuringFont(kind);
  return measuring == nullptr ? 0 : measuring->stringWidth(text);
}

int FontStorage::height(int kind) const {
  const platform::BitmapFont* measuring = measuringFont(kind);
  return measuring == nullptr ? 0 : measuring->height();
}

}  // namespace korvane
