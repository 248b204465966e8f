// Route arrows: AccessorArrows draws each arrow of its ArrowSet, a polyline
// of map points with a width in map-plane units, a colour and an opacity, as
// a thick line with round joints and an arrowhead, flat or in the tilted
// view, through the paint context's layer renderer. Arrows are painted with
// full redraws only (level 2 and up); a level-1 repaint keeps them in the
// frame.
//
// The arrows' points share one buffer that grows in steps of 512 points;
// removing an arrow frees its slot for the next one, and the buffer is
// repacked only when less than half of its used part is still needed.
#ifndef AMBREL_RENDER_ACCESSOR_ARROWS_H_
#define AMBREL_RENDER_ACCESSOR_ARROWS_H_

#include <array>
#include <cstdint>

#include "foundation/colour.h"
#include "foundation/geometry/polyline.h"
#include "foundation/geometry/vector_set.h"
#include "render/accessor.h"

namespace ptolemaios {

class ArrowVector : public geometry::VectorC {
 public:
  static constexpr std::int32_t kDefaultWidth = 26;
  static constexpr std::int32_t kDefaultOpacity = 120;

  ArrowVector() { setColour(nolt::Colour::fromRgb(192, 96, 0)); }

  // [0] the colour, [1] the colour scaled by 128/255 (flags kept), [2]
  // transparent.
  void setColour(nolt::Colour colour);
  // Draws the arrow for `view` into the renderer and composes it onto the
  // paint context's pixels: body, joints, head and the half-dark rim.
  void drawArrow(Eclipse& paint, Renderer& renderer, magma::ViewBase& view) const;

  // In map-plane units; 0 draws nothing.
  std::int32_t width = kDefaultWidth;
  // Composition opacity, 0..255.
  std::int32_t opacity = kDefaultOpacity;
  std::array<nolt::Colour, 3> colours;
};

class ArrowSet : public VectorSet<ArrowVector> {
 public:
  // Stores a copy of the points as a new arrow in the first free slot;
  // returns the slot, or -1 (nothing stored) for an arrow without points.
  std::int32_t addArrow(const geometry::VectorC& points, std::int32_t width, nolt::Colour colour,
                        std::int32_t opacity);

  std::int32_t active() const { return static_cast<std::int32_t>(polylineCount()); }
  std::int32_t used() const { return static_cast<std::int32_t>(totalPoints()); }
  std::int32_t top() const { return static_cast<std::int32_t>(bufferUsed()); }
  std::int32_t capacity() const { return static_cast<std::int32_t>(bufferCapacity()); }
};

class AccessorArrows : public Accessor {
 public:
  // "Arrows", layer 1, an empty set with a buffer of 512 points.
  AccessorArrows();

  // The slot index of the new arrow (-1 for no points).
  std::int32_t addArrow(const geometry::VectorC& points, std::int32_t width, nolt::Colour colour,
                        std::int32_t opacity) {
    return arrows_.addArrow(points, width, colour, opacity);
  }
  // Nothing for an index that holds no arrow.
  void removeArrow(std::int32_t index) {
    if (index >= 0) arrows_.remove(static_cast<std::uint32_t>(index));
  }
  // Every slot emptied; buffer and slots kept.
  void clearArrows() { arrows_.reset(false); }

  void draw(Eclipse& paint, Renderer& renderer, magma::ViewBase& view) override;

  const ArrowSet& arrows() const { return arrows_; }

 private:
  ArrowSet arrows_;
};

}  // namespace ptolemaios

#endif  // AMBREL_RENDER_ACCESSOR_ARROWS_H_
