// Eclipse: the paint context of a map view. It shares the pixels of the
// frame it is attached to and owns a layer renderer, a vector atom over it
// and a text atom. Per category it takes the category's drawer farm, per
// model class the drawer, then the entities' points: icons are blitted
// straight onto the pixels, areas and lines are collected in the layer
// buffer (lines as thin brushes or as wide strokes with joins and end caps,
// flat or in the tilted view) and composed once per category with the
// farm's colours, patterns and opacity. A category that would compose to
// nothing but opaque fill colours skips the buffer and is drawn straight
// onto the pixels, to the same pixels. Labels are drawn with their box,
// bubble and underline.
//
// Calling order per category: setFarm; for each model class setDrawer and
// the draw calls of its entities; flush. Only flush ends what a category
// draws on the pixels.
#ifndef AMBREL_RENDER_ECLIPSE_H_
#define AMBREL_RENDER_ECLIPSE_H_

#include <cstdint>
#include <memory>
#include <string_view>

#include "foundation/colour.h"
#include "foundation/tm_point.h"
#include "render/pixmap_data.h"

namespace ptolemaios {

class Canvas;
class Drawer;
class DrawerFarm;
class FontPool;
struct GeometryRecord;
class Renderer;
class TextAtom;
class VectAtom;

class Eclipse : public PixmapData {
 public:
  // No pixels, no farm, no drawer, not marked, the flat view, a transparent
  // background.
  explicit Eclipse(FontPool& pool);
  ~Eclipse() override;

  // Takes the canvas's size, pixels and background colour, sizes the layer
  // buffer alike and forgets farm and drawer; with `clear` every pixel
  // becomes the background.
  void attachTarget(Canvas& canvas, bool clear);
  // The tilted view's depth D and scale Z; D = 0 is the flat view.
  void setViewState(std::int32_t depth, std::int32_t scale);

  // Starts a category of geometry `kind`: index mode for lines, mask mode
  // for areas, idle otherwise. `ascending` promises that the drawers will
  // come in ascending class order, which areas need in order to skip the
  // buffer.
  void setFarm(std::int32_t kind, DrawerFarm* farm, bool ascending = false);
  // Selects the drawer of the next entities (its model class is the layer);
  // in mask mode the areas collected so far are scan-converted first.
  void setDrawer(Drawer* drawer);

  // One entity each, with the current drawer (nothing without one).
  void drawIcon(TmPoint<int> point);
  // Rings of fewer than 4 points draw nothing.
  void drawArea(const TmPoint<int>* points, std::int32_t count);
  void drawLine(const TmPoint<int>* points, std::int32_t count);
  // `direction` null or with dy = 0: left to right. Throws nolt::exception
  // when the drawer's face cannot be used.
  void drawLabel(std::u16string_view text, TmPoint<int> anchor, const TmPoint<int>* direction);
  // Composes the category and ends it: idle mode, no drawer, no farm.
  void flush();

  // From now on (null: no longer) every area and line drawn with a drawer is
  // also appended to `record`, which must outlive its use here.
  void setRecord(GeometryRecord* record) { record_ = record; }

  // The length itself in the flat view; in the tilted view the horizontal
  // width of that length at the bottom row, (H + D) * length * 3 / (5 Z).
  std::int32_t scaleForPerspective(std::int32_t length) const;

  // The fade toggle: every pixel carrying the fade flag switches between
  // its colour and the lightened one. False, nothing changed, when `on` is
  // the current state or there are no pixels.
  virtual bool setMarked(bool on);

  Renderer& renderer() { return *renderer_; }
  // The atom of the last label laid out.
  const TextAtom& textAtom() const { return *textAtom_; }
  FontPool& pool() { return pool_; }
  std::int32_t perspectiveDepth() const { return depth_; }
  std::int32_t perspectiveScale() const { return scale_; }
  bool marked() const { return marked_; }
  nolt::Colour background() const { return background_; }
  const DrawerFarm* farm() const { return farm_; }
  const Drawer* drawer() const { return drawer_; }

 private:
  bool tilted() const { return depth_ != 0; }
  // Whether the category just started may be drawn straight onto the
  // pixels.
  bool drawsDirect(std::int32_t kind, bool ascending);
  void recordShape(bool area, const TmPoint<int>* points, std::int32_t count, std::int32_t width);
  // Stamps the drawer's line pattern along the points.
  void stampLine(const TmPoint<int>* points, std::int32_t count);
  // Outlines, tiling patterns, then the farm's colours and opacity.
  void compose();

  FontPool& pool_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<VectAtom> vectAtom_;
  std::unique_ptr<TextAtom> textAtom_;
  DrawerFarm* farm_ = nullptr;
  Drawer* drawer_ = nullptr;
  GeometryRecord* record_ = nullptr;
  bool marked_ = false;
  std::int32_t depth_ = 0;
  std::int32_t scale_ = 0;
  nolt::Colour background_;
};

}  // namespace ptolemaios

#endif  // AMBREL_RENDER_ECLIPSE_H_
