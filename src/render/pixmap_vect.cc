/*
 * Draws polylines, polygons and discs through a VectAtom onto a Renderer that the pixmap owns.
 * Each shape sets the layer to its value before drawing and reports its bounding box to the
 * renderer as dirty. Size changes are passed on to the renderer, whose size the thick strokes read
 * back.
 */
#include "render/pixmap_vect.h"

#include <algorithm>

#include "render/renderer.h"
#include "render/thick_segment.h"
#include "render/vect_atom.h"

namespace ptolemaios {

PixmapVect::PixmapVect()
    : renderer_(std::make_unique<Renderer>(Renderer::kIndexMode)), vectAtom_(std::make_unique<VectAtom>(renderer_.get())) {}

PixmapVect::~PixmapVect() {
  // vectAtom_ was given renderer_'s raw pointer, so it is destroyed first.
  vectAtom_.reset();
  renderer_.reset();
}

void PixmapVect::resize(std::int32_t newWidth, std::int32_t newHeight) {
  Pixmap::resize(newWidth, newHeight);
  renderer_->setSize(newWidth, newHeight);
}

void PixmapVect::resizeKeeping(std::int32_t newWidth, std::int32_t newHeight, nolt::Colour) {
  Pixmap::resizeKeeping(newWidth, newHeight, nolt::Colour::transparent());
  renderer_->setSize(newWidth, newHeight);
}

void PixmapVect::release() {
  Pixmap::release();
  renderer_->setSize(0, 0);
}

void PixmapVect::markBounds(const TmPoint<int>* points, std::int32_t count, std::int32_t margin) {
  // The first point is read unconditionally, so count has to be at least 1.
  TmPoint<int> low = points[0];
  TmPoint<int> high = points[0];
  for (std::int32_t i = 1; i < count; ++i) {
    low = {std::min(low.x, points[i].x), std::min(low.y, points[i].y)};
    high = {std::max(high.x, points[i].x), std::max(high.y, points[i].y)};
  }
  renderer_->addDirtyBox({low.x - margin, low.y - margin}, {high.x + margin, high.y + margin});
}

void PixmapVect::drawPolyline(const TmPoint<int>* points, std::int32_t count, std::int32_t width,
                              std::int32_t value) {
  if (count < 2 || width <= 0) return;
  // Half the width, rounded up, covers the stroke's overhang: width 5 from (10, 10) to (20, 10)
  // marks (7, 7) to (23, 13).
  markBounds(points, count, (width + 1) / 2);
  vectAtom_->setLayer(value);
  if (width <= 3) {
    vectAtom_->strokePolyline(points, count, width);
    return;
  }
  ThickSegment segment(renderer_->width(), renderer_->height(), 0, 0);
  for (std::int32_t i = 0; i + 1 < count; ++i) {
    if (segment.build(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, width)) {
      TmPoint<int> corners[4];
      segment.corners(corners);
      vectAtom_->addPolygon(corners, 4);
      vectAtom_->flush();
    }
    // A disc at each point rounds the joints and ends, and is drawn even when build gives no quad.
    // Three points give up to two quads and three discs, the last disc after the loop.
    vectAtom_->fillDisc(points[i], width);
  }
  vectAtom_->fillDisc(points[count - 1], width);
}

void PixmapVect::fillPolygon(const TmPoint<int>* points, std::int32_t count, std::int32_t value) {
  if (count < 3) return;
  markBounds(points, count, 0);
  vectAtom_->setLayer(value);
  vectAtom_->addPolygon(points, count);
  vectAtom_->flush();
}

void PixmapVect::fillDisc(TmPoint<int> centre, std::int32_t diameter, std::int32_t value) {
  vectAtom_->setLayer(value);
  vectAtom_->fillDisc(centre, diameter);
  markBounds(&centre, 1, (diameter + 1) / 2);
}

}  // namespace ptolemaios
