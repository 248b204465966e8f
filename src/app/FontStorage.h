// The bitmap fonts of sprites: glyph strips of the skin library, one font
// per kind and code page (app/CodePages.h), each decoded at its first use
// and shared by every sprite.
//
//   kind | screen | page 0 | page 1 | page 2 | page 3 | page 4
//   0    | any    | the display's bordered system font, every page
//   1    | large  | 100    | 101    | 178    | 176    | 181 (kind 2's)
//   1    | small  | the system font, every page
//   2    | any    | 142    | 143    | 179    | 177    | 181
//   3    | any    | 144 for every page
//
// Large is isLargeScreen, asked at each lookup. A strip that is missing or unreadable leaves its font absent:
// text asked of it draws nothing and measures 0.
#ifndef AMBREL_APP_FONT_STORAGE_H_
#define AMBREL_APP_FONT_STORAGE_H_

#include <map>
#include <memory>
#include <string_view>

#include "app/CodePages.h"

namespace platform {
class BitmapFont;
class SkinLibrary;
}  // namespace platform

namespace korvane {

class FontStorage {
 public:
  // `systemFont` (kind 0) is not owned and may be null.
  FontStorage(platform::SkinLibrary& skinLibrary, const platform::BitmapFont* systemFont);
  virtual ~FontStorage();
  FontStorage(const FontStorage&) = delete;
  FontStorage& operator=(const FontStorage&) = delete;

  // The font of a kind and code page, or null for other kinds and pages.
  const platform::BitmapFont* font(int kind, int codePage) const;

  // Width and glyph height of the unmapped text in the kind's measuring
  // font: kind 0 the system font, 1 strip 101 (the system font on a small
  // screen), 2 strip 143, 3 strip 144; 0 without that font.
  int textWidth(int kind, std::u16string_view text) const;
  virtual int height(int kind) const;

 private:
  const platform::BitmapFont* measuringFont(int kind) const;
  // The font of the strip with skin id `id`, decoded at the first call;
  // null when the strip is missing or unreadable.
  const platform::BitmapFont* strip(int id, int codePage) const;

  platform::SkinLibrary& skinLibrary_;
  const platform::BitmapFont* systemFont_;
  mutable std::map<int, std::unique_ptr<platform::BitmapFont>> strips_;  // by skin id
};

}  // namespace korvane

#endif  // AMBREL_APP_FONT_STORAGE_H_
