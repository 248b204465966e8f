/*
 * Paints areas, lines, icons and labels into a canvas. A category is painted by setFarm, then
 * setDrawer and draw calls for each class, then flush. Lines and areas normally write class bytes
 * into the renderer, and flush turns the bytes inside the dirty box into colours; when drawsDirect
 * allows it, they go straight to the pixels and that step falls away. Labels borrow the same
 * renderer for their boxes and underlines and restore its state afterwards, while icons are
 * blended in at once.
 */
#include "render/eclipse.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "render/canvas.h"
#include "render/drawer.h"
#include "render/drawer_farm.h"
#include "render/embosser.h"
#include "render/fill_words.h"
#include "render/font_pool.h"
#include "render/geometry_record.h"
#include "render/renderer.h"
#include "render/text_atom.h"
#include "render/thick_segment.h"
#include "render/vect_atom.h"
#include "render/wrap32.h"

namespace ptolemaios {
namespace {

using P = TmPoint<int>;

// These agree with the kEnd word table. Its fourth value, flat (3), matches none of them and so
// gets neither dots at the ends nor caps.
constexpr std::int32_t kEndRound = 0;
constexpr std::int32_t kEndSquare = 1;
constexpr std::int32_t kEndTrapezium = 2;
// Only round is told apart: drawLine sends every other join value to Stroker::bevel.
constexpr std::int32_t kJoinRound = 0;

// floor(sqrt(n)), 0 for n <= 0.
std::int64_t isqrt(std::int64_t n) {
  if (n <= 0) return 0;
  // The floating-point root can be slightly off for large n, so the two loops step it to the exact
  // floor.
  auto r = static_cast<std::int64_t>(std::sqrt(static_cast<long double>(n)));
  while (r > 0 && r * r > n) --r;
  while ((r + 1) * (r + 1) <= n) ++r;
  return r;
}

// The bounding box of the points as two corners.
void boundsOf(const P* points, std::int32_t count, P& low, P& high) {
  // Reads the first point unconditionally, so count must be at least 1.
  low = high = points[0];
  for (std::int32_t i = 1; i < count; ++i) {
    low = {std::min(low.x, points[i].x), std::min(low.y, points[i].y)};
    high = {std::max(high.x, points[i].x), std::max(high.y, points[i].y)};
  }
}

// The wide-stroke painter of one polyline: the quadrilaterals, joins and
// caps of the flat or the tilted view, each polygon filled at once.
class Stroker {
 public:
  // A depth of 0 selects the flat view for the whole stroke.
  Stroker(VectAtom& atom, std::int32_t width, std::int32_t height, std::int32_t depth, std::int32_t scale)
      : atom_(atom), segment_(width, height, depth, scale), tilted_(depth != 0) {}

  // Round joins: dots at every point (end type round) or at the inner points
  // only, caps for square and trapezium ends.
  void round(const P* p, std::int32_t n, std::int32_t w, std::int32_t endType) {
    bool built = false;
    for (std::int32_t i = 0; i + 1 < n; ++i) {
      // A segment that build refuses is left out, and its neighbours are still drawn.
      if (!segment_.build(p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, w)) continue;
      P corners[4];
      segment_.corners(corners);
      // In the tilted view a segment can come out narrower than 4; it is then stroked with a brush
      // instead of being filled as a polygon.
      if (tilted_ && segment_.width() < 4) {
        thin(p[i], p[i + 1], segment_.width());
      } else {
        fill(corners, 4);
      }
      // The start cap is taken from the first segment built. The end cap is overwritten by each
      // one, so the last segment built supplies it.
      if (!built) segment_.startCap(start_);
      segment_.endCap(end_);
      built = true;
    }
    if (!built) return;
    bool allPoints = endType == kEndRound;
    // With four points, a round end type puts dots at 0 to 3, any other at 1 and 2 only, leaving
    // the ends to caps().
    for (std::int32_t i = allPoints ? 0 : 1; i < (allPoints ? n : n - 1); ++i) dot(p[i], w);
    caps(endType);
  }

  // Bevelled joins: each following quadrilateral joined to the previous one
  // by the corner on the outside of the turn; dots only at the two ends.
  void bevel(const P* p, std::int32_t n, std::int32_t w, std::int32_t endType) {
    std::int32_t i = 0;
    while (i + 1 < n && !segment_.build(p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, w)) ++i;
    // No segment could be built, so there is nothing to join and no cap to draw.
    if (i + 1 >= n) return;
    P previous[4];
    segment_.corners(previous);
    fillOrThin(previous, 4, p[i], p[i + 1]);
    segment_.startCap(start_);
    segment_.endCap(end_);
    for (++i; i + 1 < n; ++i) {
      if (!segment_.build(p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, w)) continue;
      P corners[4];
      segment_.corners(corners);
      const P& a = p[i - 1];
      const P& c = p[i];
      const P& b = p[i + 1];
      // Compares the two halves of the cross product of the arms leaving the shared point c. For a
      // = (0,0), c = (10,0), b = (10,10) it is -100 < 0, so the turn is true and previous[3] is
      // the outer corner. The 64-bit products keep large coordinates from overflowing.
      bool turn = (std::int64_t{a.x} - c.x) * (std::int64_t{b.y} - c.y) <
                  (std::int64_t{b.x} - c.x) * (std::int64_t{a.y} - c.y);
      // Inserting the previous outer corner between the two starting corners makes the
      // quadrilateral a pentagon that also covers the wedge left open by the turn.
      P joined[5] = {corners[0], turn ? previous[3] : previous[2], corners[1], corners[2], corners[3]};
      fillOrThin(joined, 5, p[i], p[i + 1]);
      // The plain four corners are kept, not the pentagon, because the next join indexes them as 2
      // and 3.
      std::copy_n(corners, 4, previous);
      segment_.endCap(end_);
    }
    if (endType == kEndRound) {
      dot(p[0], w);
      dot(p[n - 1], w);
    }
    caps(endType);
  }

 private:
  void fill(const P* points, std::int32_t count) { atom_.fillPolygon(points, count); }
  void thin(P a, P b, std::int32_t brush) {
    const P run[2] = {a, b};
    atom_.strokePolyline(run, 2, brush);
  }
  void fillOrThin(const P* polygon, std::int32_t count, P a, P b) {
    // Uses the width of the segment built last, so it must be called before the next build.
    if (tilted_ && segment_.width() < 4) {
      thin(a, b, segment_.width());
    } else {
      fill(polygon, count);
    }
  }
  void dot(P point, std::int32_t w) {
    if (tilted_) {
      // The width is asked for at this very point, as it varies with the position in the tilted
      // view.
      atom_.fillEllipse(point, segment_.widthAt(point, w));
    } else {
      atom_.fillDisc(point, w);
    }
  }
  void caps(std::int32_t endType) {
    if (endType != kEndSquare && endType != kEndTrapezium) return;
    for (const ThickSegment::Cap* edge : {&start_, &end_}) {
      if (tilted_) {
        tiltedCap(*edge, endType == kEndSquare);
      } else {
        flatCap(*edge, endType == kEndSquare);
      }
    }
  }
  // Builds the cap outwards from the edge between the two corners, using the edge turned by a
  // right angle as the outward direction.
  void flatCap(const ThickSegment::Cap& edge, bool square) {
    const std::int64_t x0 = edge.cornerA.x, y0 = edge.cornerA.y, x1 = edge.cornerB.x, y1 = edge.cornerB.y;
    P polygon[4] = {edge.cornerA, edge.cornerB, {}, {}};
    if (square) {
      // The square cap reaches out by half the edge length. The edge (0,0) to (0,10) gives b = 5
      // and d = 0, so the outer corners are (-5,10) and (-5,0).
      std::int64_t b = (y1 - y0) / 2;
      std::int64_t d = (x1 - x0) / 2;
      polygon[2] = {low32(x1 - b), low32(y1 + d)};
      polygon[3] = {low32(x0 - b), low32(y0 + d)};
    } else {
      // The weights are 3/4, 1/4 and about 0.433 of 5404, giving an outer edge half as long as the
      // inner one. The edge (0,0) to (0,10) yields (-4,7) and (-4,2) after truncation.
      polygon[2] = {low32((4053 * x1 + 1351 * x0 - 2340 * (y1 - y0)) / 5404),
                    low32((4053 * y1 + 1351 * y0 + 2340 * (x1 - x0)) / 5404)};
      polygon[3] = {low32((4053 * x0 + 1351 * x1 - 2340 * (y1 - y0)) / 5404),
                    low32((4053 * y0 + 1351 * y1 + 2340 * (x1 - x0)) / 5404)};
    }
    fill(polygon, 4);
  }
  void tiltedCap(const ThickSegment::Cap& edge, bool square) {
    // The length is a divisor below.
    if (edge.doubledLength == 0) return;
    const std::int64_t x0 = edge.cornerA.x, y0 = edge.cornerA.y, x1 = edge.cornerB.x, y1 = edge.cornerB.y;
    const std::int64_t wx = edge.widths.x, wy = edge.widths.y;
    // Takes the squared edge length from the squared widths and uses the root as the cap's reach.
    // isqrt turns a negative difference into 0, which leaves a cap without extent.
    std::int64_t e = isqrt(wx * wx + wy * wy - (y1 - y0) * (y1 - y0) - (x1 - x0) * (x1 - x0));
    std::int64_t m = e * edge.direction.x / edge.doubledLength;
    std::int64_t n = e * edge.direction.y / edge.doubledLength;
    P polygon[4] = {edge.cornerA, edge.cornerB, {}, {}};
    if (square) {
      polygon[2] = {low32(x1 - m), low32(y1 - n)};
      polygon[3] = {low32(x0 - m), low32(y0 - n)};
    } else {
      // Each outer corner moves in by a quarter of the edge (1351/5404) and out by about 0.866 of
      // m and n. With x0 = 0, x1 = 40 and m = 0 the outer x values are 30 and 10.
      polygon[2] = {low32(x1 - ((x1 - x0) * 1351 + m * 4680) / 5404), low32(y1 - ((y1 - y0) * 1351 + n * 4680) / 5404)};
      polygon[3] = {low32(x0 - (m * 4680 - (x1 - x0) * 1351) / 5404), low32(y0 - (n * 4680 - (y1 - y0) * 1351) / 5404)};
    }
    fill(polygon, 4);
  }

  VectAtom& atom_;
  ThickSegment segment_;
  bool tilted_;
  ThickSegment::Cap start_;
  ThickSegment::Cap end_;
};

}  // namespace

// The vector atom is built from renderer_.get(), so renderer_ has to be declared before vectAtom_
// in the class.
Eclipse::Eclipse(FontPool& pool)
    : pool_(pool),
      renderer_(std::make_unique<Renderer>()),
      vectAtom_(std::make_unique<VectAtom>(renderer_.get())),
      textAtom_(std::make_unique<TextAtom>()) {
  textAtom_->setPool(&pool_.fonts);
}

Eclipse::~Eclipse() = default;

// Takes over the canvas's size and pixel pointer without owning them, so the pixel memory must
// outlive the painting. Farm and drawer are dropped, and draw calls do nothing until setDrawer is
// called again.
void Eclipse::attachTarget(Canvas& canvas, bool clear) {
  farm_ = nullptr;
  drawer_ = nullptr;
  width = canvas.width;
  height = canvas.height;
  pixels = canvas.pixels;
  background_ = canvas.background;
  renderer_->setSize(width, height);
  textAtom_->startFrame();
  if (!clear || isEmpty()) return;
  // The cast comes before the multiplication so that the pixel count is computed in size_t.
  fillWords(pixels, static_cast<std::size_t>(width) * height, background_.value());
}

// Takes effect with the next line, since drawLine makes a new Stroker for each one.
void Eclipse::setViewState(std::int32_t depth, std::int32_t scale) {
  depth_ = depth;
  scale_ = scale;
}

void Eclipse::setFarm(std::int32_t kind, DrawerFarm* farm, bool ascending) {
  // Set first, because drawsDirect below examines farm_.
  farm_ = farm;
  renderer_->mode = kind == drawer_kind::kLine   ? Renderer::kIndexMode
                    : kind == drawer_kind::kArea ? Renderer::kMaskMode
                                                 : Renderer::kIdle;
  vectAtom_->drawOnto(drawsDirect(kind, ascending) ? pixels : nullptr);
}

bool Eclipse::drawsDirect(std::int32_t kind, bool ascending) {
  // Composed, such a category gives each pixel the fill colour of the class
  // that wrote its byte last: of the last line drawn over it in index mode,
  // of the highest class in mask mode, which is the last one drawn only
  // when the classes ascend. Flat lines stay inside the half width the
  // composition reaches (tilted ones may not), and a byte left over from
  // before would be composed in this category's colours.
  if (farm_ == nullptr || isEmpty() || farm_->isBelowFrameZoom() || farm_->settings().opacity < 255) return false;
  // Lines are refused when tilted; every other kind is refused unless it is an area category whose
  // classes ascend.
  if (kind == drawer_kind::kLine ? tilted() : kind != drawer_kind::kArea || !ascending) return false;
  return farm_->drawsPlain(kind) && renderer_->isClear();
}

void Eclipse::setDrawer(Drawer* drawer) {
  // In mask mode polygons are collected first. They have to be filled before setLayer changes the
  // byte, or they would get the next class's.
  if (renderer_->mode == Renderer::kMaskMode) vectAtom_->flush();
  drawer_ = drawer;
  if (drawer_ == nullptr) return;
  vectAtom_->setLayer(drawer_->modelClass());
  if (vectAtom_->drawsOntoPixels()) {
    // The colour composition would give the class's layer byte.
    const std::vector<nolt::Colour>& colours = farm_->classColours();
    // The colour list holds three entries per class with the fill first, so class 4 finds its fill
    // at index 12. A class beyond the list becomes transparent.
    const std::size_t fill = 3 * static_cast<std::size_t>(drawer_->modelClass());
    vectAtom_->setColour((fill < colours.size() ? colours[fill] : nolt::Colour::transparent()).value());
  }
}

void Eclipse::drawIcon(TmPoint<int> point) {
  if (drawer_ == nullptr) return;
  const std::int32_t index = drawer_->resourceId(300);
  const PixmapData& image = pool_.images.imageAt(index);
  const std::int32_t opacity = std::clamp(farm_ != nullptr ? farm_->settings().opacity : 255, 0, 255);
  // Centres the image on the point. With integer division a 20 by 21 image at (100,100) starts at
  // (90,90).
  const TmPoint<int> topLeft{point.x - image.width / 2, point.y - image.height / 2};
  image.blitAlpha(*this, topLeft.x, topLeft.y, static_cast<std::uint32_t>(opacity));
  if (record_ != nullptr) {
    record_->icons.push_back({topLeft, image.width, image.height, pool_.images.nameOf(index), opacity});
  }
}

void Eclipse::drawArea(const TmPoint<int>* points, std::int32_t count) {
  if (drawer_ == nullptr || count < 4) return;
  // Direct drawing leaves the dirty box empty, which is how flush knows that there is nothing to
  // compose.
  if (!vectAtom_->drawsOntoPixels()) {
    P low, high;
    boundsOf(points, count, low, high);
    renderer_->addDirtyBox(low, high);
  }
  vectAtom_->addPolygon(points, count);
  if (record_ != nullptr) recordShape(true, points, count, 0);
}

void Eclipse::drawLine(const TmPoint<int>* points, std::int32_t count) {
  if (drawer_ == nullptr || count < 2) return;
  if (!vectAtom_->drawsOntoPixels()) {
    P low, high;
    boundsOf(points, count, low, high);
    renderer_->addDirtyBox(low, high);
  }
  std::int32_t w = drawer_->styleValue(105, 1);
  if (record_ != nullptr) recordShape(false, points, count, w);
  // A value of 0 under 102 keeps the stroke flat even in the tilted view.
  bool tiltedStroke = tilted() && drawer_->styleValue(102, 50) != 0;
  // Narrow lines use a brush. A width of 3 is brushed in the flat view but goes through the
  // Stroker when tilted, where its width can vary along the line.
  if (w > (tiltedStroke ? 2 : 3)) {
    Stroker stroker(*vectAtom_, width, height, tiltedStroke ? depth_ : 0, tiltedStroke ? scale_ : 0);
    std::int32_t endType = drawer_->styleValue(107, kEndRound);
    if (drawer_->styleValue(106, kJoinRound) != kJoinRound) {
      stroker.bevel(points, count, w, endType);
    } else {
      stroker.round(points, count, w, endType);
    }
  } else if (w > 0) {
    // Widths of 0 or less name no brush and draw nothing.
    vectAtom_->strokePolyline(points, count, w);
  }
  // Comes after the stroke, so that the stamps lie on top of the line.
  stampLine(points, count);
}

// Copies the points, so the record does not depend on the caller's array. The width is the style's
// value, before any perspective.
void Eclipse::recordShape(bool area, const TmPoint<int>* points, std::int32_t count, std::int32_t width) {
  RecordedShape& shape = record_->shapes.emplace_back();
  shape.area = area;
  shape.colour = drawer_->colour(200, nolt::Colour());
  shape.opacity = farm_ != nullptr ? std::clamp(farm_->settings().opacity, 0, 255) : 255;
  shape.width = width;
  shape.points.assign(points, points + count);
}

void Eclipse::stampLine(const TmPoint<int>* points, std::int32_t count) {
  std::int32_t index = drawer_->resourceId(301);
  // A missing or out-of-range pattern falls back to entry 0, and patterns of another kind than
  // kVector stamp nothing.
  const Embosser& pattern = pool_.stampAt(index >= 0 && index < pool_.stampCount() ? index : 0);
  if (pattern.kind() == Embosser::kVector) pattern.stampAlong(*renderer_, points, count);
}

void Eclipse::flush() {
  if (renderer_->mode == Renderer::kIndexMode) {
    if (!renderer_->dirty().empty) {
      // The dirty box was built from the lines' points alone, so it grows by the half width to
      // take in the painted strokes.
      renderer_->inflateDirty(scaleForPerspective(farm_ != nullptr ? farm_->halfWidth(drawer_kind::kLine) : 0));
      compose();
    }
  } else if (renderer_->mode == Renderer::kMaskMode) {
    // The last class's polygons are still waiting, as setDrawer only fills those of the classes
    // before it.
    vectAtom_->flush();
    if (!renderer_->dirty().empty) {
      renderer_->inflateDirty(1);
      compose();
    }
  }
  // The farm is dropped only now, because compose reads its colours, patterns and opacity.
  renderer_->mode = Renderer::kIdle;
  vectAtom_->drawOnto(nullptr);
  drawer_ = nullptr;
  farm_ = nullptr;
}

void Eclipse::compose() {
  if (farm_ == nullptr) {
    renderer_->compose(*this, {}, 255);
    return;
  }
  const auto opacity = static_cast<std::uint32_t>(std::clamp(farm_->settings().opacity, 0, 255));
  const std::vector<const Embosser*>& patterns = farm_->classPatterns();
  const bool tiled = std::any_of(patterns.begin(), patterns.end(), [](const Embosser* p) { return p != nullptr; });
  // Patterns would have to be tiled between marking and composing, so the single pass is possible
  // only without them.
  if (farm_->isBelowFrameZoom() && !tiled) {
    // Nothing comes between marking and composing: one pass does both.
    renderer_->composeOutlined(*this, farm_->classColours(), opacity);
    return;
  }
  if (farm_->isBelowFrameZoom()) renderer_->markSpans();
  for (std::size_t c = 0; c < patterns.size(); ++c) {
    // The position in the pattern list is the class number, so each pattern is tiled for its own
    // class.
    if (patterns[c] != nullptr) patterns[c]->tile(*renderer_, static_cast<std::int32_t>(c));
  }
  renderer_->compose(*this, farm_->classColours(), opacity);
}

std::int32_t Eclipse::scaleForPerspective(std::int32_t length) const {
  if (!tilted() || scale_ == 0) return length;
  // Multiplies before dividing to keep precision, in 64 bits to avoid overflow. With height 400,
  // depth 200 and scale 300, a length of 10 becomes 600 * 10 * 3 / 1500 = 12.
  return low32((std::int64_t{height} + depth_) * length * 3 / (5 * std::int64_t{scale_}));
}

void Eclipse::drawLabel(std::u16string_view text, TmPoint<int> anchor, const TmPoint<int>* direction) {
  if (text.empty() || drawer_ == nullptr) return;
  // The default 0x09000000 joins left (0x01000000) and middle (0x08000000) of the word tables.
  auto flags = static_cast<std::uint32_t>(drawer_->styleValue(108, 0x09000000));
  if (text_flags::surround(flags) == text_flags::kBubble && !tilted()) {
    // Bubbles exist only in the tilted view. In the flat one the three surround bits are replaced
    // by 1, the number of the word none.
    flags = (flags & ~(7u << text_flags::kSurroundShift)) | 1u << text_flags::kSurroundShift;
  }
  // Must come before underline() and draw() below, which work on the text loaded here.
  const TextAtom::Corners corners = textAtom_->loadText(drawer_->resourceId(302), text, anchor, flags, direction);
  const nolt::Colour fill = drawer_->colour(200, nolt::Colour::fromRgbValue(0xFFFFFF));
  const nolt::Colour frame = drawer_->colour(201, nolt::Colour::fromRgbValue(0));
  const nolt::Colour ink = drawer_->colour(202, nolt::Colour::fromRgbValue(0));
  const std::uint32_t surround = text_flags::surround(flags);
  const bool box = surround == text_flags::kBox;
  const bool bubble = surround == text_flags::kBubble;
  const bool underline = (flags & text_flags::kUnderline) != 0;
  if (box || bubble || underline) {
    // Layer 0 the box (fill, frame), layer 1 the underline (text colour).
    const std::array<nolt::Colour, 6> colours = {fill, frame, nolt::Colour::transparent(),
                                                 ink,  nolt::Colour::transparent(), nolt::Colour::transparent()};
    const std::int32_t savedMode = renderer_->mode;
    renderer_->mode = Renderer::kIndexMode;
    std::uint32_t* const savedTarget = vectAtom_->target();
    // Box and underline need the renderer's layer bytes, so direct drawing is suspended and the
    // saved target put back after composing.
    vectAtom_->drawOnto(nullptr);
    std::uint32_t opacity = 255;
    if (box || bubble) {
      vectAtom_->setLayer(0);
      const P bl = corners.bottomLeft, br = corners.bottomRight, tl = corners.topLeft;
      // The corner that is not supplied completes the parallelogram, which also holds for rotated
      // text. Corners bl (0,10), br (40,10) and tl (0,0) give (40,0).
      const P outline[4] = {bl, br, {br.x + tl.x - bl.x, br.y + tl.y - bl.y}, tl};
      P low, high;
      boundsOf(outline, 4, low, high);
      if (bubble) {
        // The stem runs from a tip 24 below the anchor to a 7 pixel stretch at the box's lower
        // left corner. The 24 equals the lift that Dynamite::setMode sets for tilted labels.
        const P stem[3] = {{anchor.x, anchor.y + 24}, bl, {bl.x + 7, bl.y}};
        vectAtom_->addPolygon(stem, 3);
        vectAtom_->flush();
        // Only the tip is added, since bl is already a corner of the outline's box.
        renderer_->addDirtyBox(stem[0], stem[0]);
        opacity = 200;
      }
      vectAtom_->addPolygon(outline, 4);
      vectAtom_->flush();
      renderer_->addDirtyBox(low, high);
      // Called before the underline is stroked, so that only the box and stem are present to be
      // marked.
      renderer_->markSpans();
    }
    if (underline) {
      vectAtom_->setLayer(1);
      P ends[2];
      const std::int32_t thickness = textAtom_->underline(ends);
      // Limits the brush to 1 to 3: a thickness of 6 gives 3, 2 stays 2 and 0 gives 1.
      const std::int32_t brush = thickness >= 4 ? 3 : thickness >= 1 ? thickness : 1;
      vectAtom_->strokePolyline(ends, 2, brush);
      renderer_->addDirtyBox(ends[0], ends[1]);
    }
    // The brushes reach a pixel beyond their points.
    renderer_->inflateDirty(2);
    renderer_->compose(*this, colours, opacity);
    renderer_->mode = savedMode;
    vectAtom_->drawOnto(savedTarget);
    // Gives the layer byte back to the current class, so that shapes drawn after the label are not
    // written as layer 0 or 1.
    vectAtom_->setLayer(drawer_->modelClass());
  }
  // Drawn last, so the text lies over its box and underline and is not subject to the bubble's
  // opacity of 200.
  textAtom_->draw(*this, ink, fill);
}

bool Eclipse::setMarked(bool on) {
  // Toggling twice restores a pixel, so repeating the current state would undo it. The return
  // value tells whether the pixels were gone through.
  if (on == marked_ || isEmpty()) return false;
  const std::size_t count = static_cast<std::size_t>(width) * height;
  for (std::size_t i = 0; i < count; ++i) {
    nolt::Colour pixel = nolt::Colour::fromRaw(pixels[i]);
    if (!pixel.hasFadeFlag()) continue;
    pixel.toggleFade();
    pixels[i] = pixel.value();
  }
  marked_ = on;
  return true;
}

}  // namespace ptolemaios
