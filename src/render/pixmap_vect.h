// PixmapVect: a scratch canvas for vector shapes (polylines of any width,
// polygons, discs) drawn into the 8-bit value buffer of its own layer
// renderer in index mode: each shape writes its value + 1. The stamp
// patterns are drawn on it and read its value buffer directly.
#ifndef AMBREL_RENDER_PIXMAP_VECT_H_
#define AMBREL_RENDER_PIXMAP_VECT_H_

#include <cstdint>
#include <memory>

#include "foundation/tm_point.h"
#include "render/pixmap.h"

namespace ptolemaios {

class Renderer;
class VectAtom;

class PixmapVect : public Pixmap {
 public:
  PixmapVect();
  ~PixmapVect() override;

  // The pixmap's operations, keeping the value buffer at the same size.
  void resize(std::int32_t newWidth, std::int32_t newHeight) override;
  // The new area is always the key, whatever `colour` says.
  void resizeKeeping(std::int32_t newWidth, std::int32_t newHeight, nolt::Colour colour) override;
  void release() override;

  // Values run from 0 to 254. A polyline of width 1 to 3 uses the thin
  // brushes; a wider one is a quadrilateral per segment with a disc of the
  // width at every point. Nothing for fewer than two points or width 0.
  void drawPolyline(const TmPoint<int>* points, std::int32_t count, std::int32_t width, std::int32_t value);
  // Even-odd; nothing for fewer than three points.
  void fillPolygon(const TmPoint<int>* points, std::int32_t count, std::int32_t value);
  void fillDisc(TmPoint<int> centre, std::int32_t diameter, std::int32_t value);

  Renderer& renderer() { return *renderer_; }

 private:
  void markBounds(const TmPoint<int>* points, std::int32_t count, std::int32_t margin);

  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<VectAtom> vectAtom_;
};

}  // namespace ptolemaios

#endif  // AMBREL_RENDER_PIXMAP_VECT_H_
