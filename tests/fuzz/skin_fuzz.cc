// A skin folder's skin.xml and dialogs.xml, and a bitmap-font image of it:
// the library opened, every template looked up, the font's strip cut into
// the glyphs of each code page and a text measured.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_files.h"
#include "platform_gui/bitmap_font.h"
#include "platform_gui/skin_library.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> parts = fuzzfiles::split(data, size);
  std::string folder = fuzzfiles::writeParts(parts, {"skin.xml", "dialogs.xml"});
  std::string error;
  if (std::unique_ptr<platform::SkinLibrary> skin = platform::SkinLibrary::open(folder, error)) {
    for (int id = 0; id < 1024; ++id) skin->templates().find(id);
  }
  if (parts.size() < 3) return 0;
  std::optional<platform::SkinImage> image = platform::decodeSkinImage(parts[2]);
  if (!image) return 0;
  for (int codePage = 0; codePage <= 4; ++codePage) {
    std::unique_ptr<platform::BitmapFont> font = platform::BitmapFont::fromSkin(*image, platform::glyphString(codePage));
    if (font != nullptr) font->stringWidth(u"Ambrel \u00e9\u0151\u0416\u03a9");
  }
  return 0;
}
