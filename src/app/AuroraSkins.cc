// The layer's skin operations: PNG images of the skin library drawn,
// stretched or alpha-blended into a DC.
#include <cmath>

#include "app/Aurora.h"
#include "foundation/exception.h"
#include "foundation/site_log.h"
#include "platform_gui/skin_library.h"
#include "platform_gui/surface.h"

namespace korvane {
namespace {

// A missing skin ends in an exception here, so callers use the reference without a null check. The
// reference is to the library's own image, not to a copy.
const platform::SkinImage& skinImage(platform::SkinLibrary& library, int skinId) {
  const platform::SkinImage* image = library.image(skinId);
  if (image == nullptr) NOLT_THROW(nolt::exception, "cannot load skin from resource: %d", skinId);
  return *image;
}

// Half the spare room, rounded half up: room 10 and size 5 give floor(2.5 + 0.5) = 3. A size
// larger than the room gives 0, so the box stays at the top-left instead of starting outside the
// area.
int centringOffset(int room, int size) { return room >= size ? static_cast<int>(std::floor((room - size) * 0.5 + 0.5)) : 0; }

// A width x height box at the rectangle's top-left, centred by `alignment`.
platform::Rect placeBox(const platform::Rect* rect, int width, int height, int alignment) {
  const platform::Rect area = rect != nullptr ? *rect : platform::Rect{};
  int x = area.left, y = area.top;
  if ((alignment & kAlignHorizontal) != 0) x += centringOffset(area.width(), width);
  if ((alignment & kAlignVertical) != 0) y += centringOffset(area.height(), height);
  // The box keeps the full size asked for and is not clipped, so a large image runs past the
  // rectangle's right and bottom edges.
  return {x, y, x + width, y + height};
}

// Copies the whole surface plainly to `at` of the DC.
void copySurface(platform::Dc& hdc, const platform::Rect& at, platform::Surface& surface) {
  // The surface's DC is held just for the blit; each getDc is paired with a releaseDc.
  const platform::Dc* source = surface.getDc();
  hdc.bitBlt(at.left, at.top, surface.width(), surface.height(), *source, 0, 0);
  surface.releaseDc();
}

}  // namespace

// Draws at the image's own size. An unknown skin throws before `placed` or the DC is touched.
platform::Size Aurora::loadSkin(platform::Dc& hdc, const platform::Rect* rect, int skinId,
                                platform::SkinLibrary& library, int alignment, platform::Rect* placed) {
  std::unique_ptr<platform::Surface> image = platform::Surface::fromSkin(skinImage(library, skinId));
  const platform::Rect box = placeBox(rect, image->width(), image->height(), alignment);
  if (placed != nullptr) *placed = box;
  copySurface(hdc, box, *image);
  return {image->width(), image->height()};
}

platform::Size Aurora::drawSkinStretched(platform::Dc& hdc, const platform::Rect* rect, int width, int height,
                                         int skinId, platform::SkinLibrary& library, int alignment) {
  std::unique_ptr<platform::Surface> image = platform::Surface::fromSkin(skinImage(library, skinId));
  // Scaling happens off screen first, so the centring below works with the requested size rather
  // than the image's own.
  platform::Surface stretched(width, height);
  stretched.blt(platform::Rect{0, 0, width, height}, *image, platform::Rect{0, 0, image->width(), image->height()},
                platform::kBltStretch);
  copySurface(hdc, placeBox(rect, width, height, alignment), stretched);
  return {width, height};
}

platform::Size Aurora::blendSkin(platform::Dc& hdc, const platform::Rect* rect, int skinId,
                                 platform::SkinLibrary& library, int alignment, platform::Rect* placed,
                                 int opacity) {
  const platform::SkinImage& image = skinImage(library, skinId);
  std::unique_ptr<platform::Surface> colour = platform::Surface::fromSkin(image);
  std::unique_ptr<platform::AlphaSurface> alpha = platform::AlphaSurface::fromSkin(image);
  const platform::Rect box = placeBox(rect, image.width, image.height, alignment);
  if (placed != nullptr) *placed = box;
  platform::Surface work(image.width, image.height);
  // The work surface starts as a copy of what the DC already shows under the box, since the blend
  // mixes the skin into the pixels it finds there. Without this step the skin would blend with a
  // fresh surface instead of the background.
  work.getDc()->bitBlt(0, 0, image.width, image.height, hdc, box.left, box.top);
  work.releaseDc();
  work.alphaBltFast(0, 0, *colour, *alpha, opacity);
  // The finished blend replaces the same box it was read from.
  copySurface(hdc, box, work);
  return {image.width, image.height};
}

// Answers from the library's record without building a surface, but an unknown skin still throws.
platform::Size Aurora::loadSkinSize(int skinId, platform::SkinLibrary& library) {
  const platform::SkinImage& image = skinImage(library, skinId);
  return {image.width, image.height};
}

}  // namespace korvane
