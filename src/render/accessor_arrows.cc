/*
 * Turns polylines of map points into arrows on the frame. For each stored arrow, draw projects a
 * copy of the points to the screen, writes joints, segments and head into the renderer's layer,
 * and composes that layer onto the paint context once, with the arrow's own colours and opacity.
 * The body is built from screen points, while the head's corners are worked out in the map plane
 * and projected again.
 */
#include "render/accessor_arrows.h"

#include <algorithm>
#include <cmath>

#include "foundation/geometry/point_array.h"
#include "mapdata/ViewBase.h"
#include "render/eclipse.h"
#include "render/renderer.h"
#include "render/thick_segment.h"
#include "render/vect_atom.h"
#include "render/wrap32.h"

namespace ptolemaios {
namespace {

using P = TmPoint<int>;

// floor(sqrt(dx^2 + dy^2)).
std::int64_t integerLength(std::int64_t dx, std::int64_t dy) {
  // The floating-point root may land beside the true floor, so the two loops settle it in
  // integers: 5 and 5 give n = 50 and r = 7, as 49 <= 50 < 64.
  const std::int64_t n = dx * dx + dy * dy;
  auto r = static_cast<std::int64_t>(std::sqrt(static_cast<long double>(n)));
  while (r > 0 && r * r > n) --r;
  while ((r + 1) * (r + 1) <= n) ++r;
  return r;
}

bool meetsFrame(const Renderer& renderer, P low, P high) {
  return high.x >= 0 && high.y >= 0 && low.x <= renderer.width() && low.y <= renderer.height();
}

}  // namespace

void ArrowVector::setColour(nolt::Colour colour) {
  colours = {colour, colour.scaled(128), nolt::Colour::transparent()};
}

void ArrowVector::drawArrow(Eclipse& paint, Renderer& renderer, magma::ViewBase& view) const {
  if (width == 0 || count() < 2) return;
  geometry::PointArray screen;
  for (std::uint32_t i = 0; i < count(); ++i) screen.append(points()[i]);
  view.screenProjector().forwardAll(screen, 3);
  const std::int32_t n = static_cast<std::int32_t>(screen.count());
  const std::int32_t zoom = view.viewState().scale;
  if (n < 2 || zoom <= 0) return;
  // The body's width in pixels: 26 units at scale 2000 give 26 * 1000 / 2000 = 13.
  const std::int32_t a = low32(std::int64_t{width} * 1000 / zoom);
  P low = screen[0], high = screen[0];
  for (const P& p : screen) {
    low = {std::min(low.x, p.x), std::min(low.y, p.y)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y)};
  }
  // The box of the points leaves out the line's thickness; without half the width on each side, an
  // arrow running just outside the frame would be dropped though its edge shows.
  low = {low32(std::int64_t{low.x} - a / 2), low32(std::int64_t{low.y} - a / 2)};
  high = {low32(std::int64_t{high.x} + a / 2), low32(std::int64_t{high.y} + a / 2)};
  if (!meetsFrame(renderer, low, high)) return;

  // The mode is put back on the last line, so a return added in between has to restore it too.
  const std::int32_t savedMode = renderer.mode;
  renderer.mode = Renderer::kIndexMode;
  VectAtom atom(&renderer);
  atom.setLayer(0);
  std::int32_t depth = 0, scale = 0;
  view.tiltInfo(&depth, &scale);
  ThickSegment segment(renderer.width(), renderer.height(), depth, scale);
  // The widest joint or segment, so that the composed region takes in
  // everything written (in the tilted view joints grow beyond a).
  std::int32_t widest = 0;
  auto joint = [&](P p) {
    const P size = segment.widthAt(p, a);
    atom.fillEllipse(p, size);
    widest = std::max({widest, size.x, size.y});
  };
  std::int32_t thickest = 0;
  // Each point gets one joint: the loop draws the start of every segment, even one that build
  // refuses, and the last point's joint follows the loop.
  for (std::int32_t i = 0; i + 1 < n; ++i) {
    joint(screen[i]);
    if (!segment.build(screen[i].x, screen[i].y, screen[i + 1].x, screen[i + 1].y, a)) continue;
    const std::int32_t d = segment.width();
    if (d > 3) {
      P corners[4];
      segment.corners(corners);
      atom.addPolygon(corners, 4);
      atom.flush();
    } else if (d >= 1) {
      const P run[2] = {screen[i], screen[i + 1]};
      atom.strokePolyline(run, 2, d);
    }
    thickest = std::max(thickest, d);
  }
  joint(screen[n - 1]);
  renderer.addDirtyBox(low, high);
  renderer.inflateDirty(std::max(thickest, widest) / 2 + 1);

  // The head, built in the map plane from the last two screen points.
  P last = screen[n - 1], before = screen[n - 2];
  view.screenProjector().toPlanarPoint(last);
  view.screenProjector().toPlanarPoint(before);
  const std::int64_t dx = std::int64_t{last.x} - before.x;
  const std::int64_t dy = std::int64_t{last.y} - before.y;
  const std::int64_t len = integerLength(dx, dy);
  // Coinciding last points give no direction and would divide by zero, so such an arrow is
  // composed without a head.
  if (len != 0) {
    const std::int64_t w = width;
    const std::int64_t ex = w * dx / len, ey = w * dy / len;
    // With width 26 and a direction along x, ex is 26 and sx is 26 * 362 / 209 = 45: the head has
    // its notch at the last point, back corners at (-26, -45) and (-26, 45) from it, and its tip
    // 52 ahead. Multiplying before dividing keeps the precision.
    const std::int64_t sx = w * 362 * dx / (len * 209), sy = w * 362 * dy / (len * 209);
    P head[4] = {last,
                 {low32(last.x - ex + sy), low32(last.y - ey - sx)},
                 {low32(last.x + 2 * w * dx / len), low32(last.y + 2 * w * dy / len)},
                 {low32(last.x - ex - sy), low32(last.y - ey + sx)}};
    bool complete = true;
    for (P& h : head) {
      view.screenProjector().planarToScreenClipped(h);
      complete = complete && h != kMissingPoint;
    }
    if (complete) {
      P headLow = head[0], headHigh = head[0];
      for (const P& h : head) {
        headLow = {std::min(headLow.x, h.x), std::min(headLow.y, h.y)};
        headHigh = {std::max(headHigh.x, h.x), std::max(headHigh.y, h.y)};
      }
      if (meetsFrame(renderer, headLow, headHigh)) {
        renderer.addDirtyBox(headLow, headHigh);
        renderer.inflateDirty(1);
        atom.addPolygon(head, 4);
        atom.flush();
      }
    }
  }
  renderer.markSpans();
  renderer.compose(paint, colours, static_cast<std::uint32_t>(std::clamp(opacity, 0, 255)));
  renderer.mode = savedMode;
}

std::int32_t ArrowSet::addArrow(const geometry::VectorC& points, std::int32_t width, nolt::Colour colour,
                                std::int32_t opacity) {
  // Checked before takeSlot, so a refused arrow uses up neither a slot nor the count.
  if (points.count() == 0 || points.points() == nullptr) return -1;
  const std::uint32_t slot = takeSlot();
  ++polylineCount_;
  ArrowVector& arrow = view(slot);
  arrow.width = width;
  arrow.opacity = opacity;
  arrow.setColour(colour);
  storePoints(slot, points.points(), points.count());
  return static_cast<std::int32_t>(slot);
}

AccessorArrows::AccessorArrows() : Accessor("Arrows", kAfterShapes) { arrows_.reset(true); }

void AccessorArrows::draw(Eclipse& paint, Renderer& renderer, magma::ViewBase& view) {
  if (!enabled || view.redrawLevel() < 2 || paint.isEmpty()) return;
  for (std::int32_t i = arrows_.next(-1); i >= 0; i = arrows_.next(i)) {
    arrows_.view(static_cast<std::uint32_t>(i)).drawArrow(paint, renderer, view);
  }
}

}  // namespace ptolemaios
