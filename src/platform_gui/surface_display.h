// The off-screen display of the drawing layer: a back-buffer surface and
// the bordered system bitmap font.
#ifndef AMBREL_PLATFORM_GUI_SURFACE_DISPLAY_H_
#define AMBREL_PLATFORM_GUI_SURFACE_DISPLAY_H_

#include <memory>

#include "platform_gui/bitmap_font.h"
#include "platform_gui/surface.h"

namespace platform {

class Display {
 public:
  // A back buffer of that size (black) and the system font.
  Display(int width, int height);
  ~Display();

  // Closes the back buffer and makes a new one (black) of the new size.
  void resize(int width, int height);
  Surface& backBuffer() { return *backBuffer_; }
  // Code page 0's glyphs of DejaVu Sans Bold, cell height 16, white with a
  // one-pixel black border on the key; null when the font cannot be loaded.
  const BitmapFont* systemFontBorder() const { return systemFont_.get(); }

 private:
  std::unique_ptr<Surface> backBuffer_;
  std::unique_ptr<BitmapFont> systemFont_;
};

// Renders the bordered system font (what Display holds).
std::unique_ptr<BitmapFont> makeSystemFontBorder();

}  // namespace platform

#endif  // AMBREL_PLATFORM_GUI_SURFACE_DISPLAY_H_
