// The GDI fonts of dialogs, pages, lists and the on-screen keyboard: one
// face in five kinds, sized by the display's vertical dpi.
#ifndef AMBREL_APP_FONT_FACTORY_H_
#define AMBREL_APP_FONT_FACTORY_H_

#include <memory>

namespace platform {
class Font;
}

namespace korvane {

// Kind 0: 14 units normal; 1: 16 bold; 2: 13 bold; 3: 24 normal; 4: 32
// normal (the height scaledY(units)); any other kind: the default font.
// The caller owns the font. Throws nolt::exception "FontFactory is unable
// to create new font!" when the font cannot be made.
std::unique_ptr<platform::Font> createGdiFont(int kind);

}  // namespace korvane

#endif  // AMBREL_APP_FONT_FACTORY_H_
