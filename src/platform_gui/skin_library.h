// A skin folder: the images, bitmap fonts and dialog templates that screens
// ask for by numeric id.
//
//   <folder>/skin.xml       <skin version="a.b.c"/>
//   <folder>/png/<id>.png   one image per id (fonts are glyph strips whose
//                           tEXt chunk "glyph-x" gives the glyphs' x edges)
//   <folder>/dialogs.xml    the templates (platform_gui/dialogs.h)
//
// The files are outside input: an image that does not decode, or is wider
// or taller than kMaxSkinSide, counts as missing.
#ifndef AMBREL_PLATFORM_GUI_SKIN_LIBRARY_H_
#define AMBREL_PLATFORM_GUI_SKIN_LIBRARY_H_

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform_gui/dialogs.h"

namespace platform {

constexpr int kMaxSkinSide = 4096;

// A decoded image: 8-bit RGBA, row by row from the top, and its text chunks
// in file order.
struct SkinImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  std::vector<std::pair<std::string, std::string>> text;

  // The first text chunk of that keyword, if any.
  const std::string* textValue(const std::string& keyword) const;
};

// Decodes a PNG file's bytes; nullopt when it does not decode or breaks
// the size limit.
std::optional<SkinImage> decodeSkinImage(const std::string& bytes);

class SkinLibrary {
 public:
  // Opens a skin folder; null (with `error` set) unless its skin.xml is
  // <skin version="a.b.c"/> and its dialogs.xml loads.
  static std::unique_ptr<SkinLibrary> open(const std::string& folder, std::string& error);

  const std::string& folder() const { return folder_; }
  // "a.b.c" as skin.xml gives it.
  const std::string& version() const { return version_; }
  // The image of that id, decoded on first use and kept; null when missing.
  const SkinImage* image(int id);
  const DialogTemplates& templates() const { return templates_; }

 private:
  SkinLibrary(std::string folder, std::string version, DialogTemplates templates)
      : folder_(std::move(folder)), version_(std::move(version)), templates_(std::move(templates)) {}

  std::string folder_;
  std::string version_;
  DialogTemplates templates_;
  std::map<int, std::optional<SkinImage>> images_;
};

// The skin folder's name: "gfxVGA" on a large screen, else "gfxQVGA".
inline std::string skinFolderName(bool largeScreen) { return largeScreen ? "gfxVGA" : "gfxQVGA"; }

}  // namespace platform

#endif  // AMBREL_PLATFORM_GUI_SKIN_LIBRARY_H_
