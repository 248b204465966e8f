// ThickSegment: the four corners of one segment of a wide line, in the flat
// view or with the width scaled for the tilted view, where lines widen
// towards the bottom of the frame. The quadrilateral P0, P1, P2, P3 is filled
// as one polygon; its integer width lets narrow lines use the thin brushes
// instead.
#ifndef AMBREL_RENDER_THICK_SEGMENT_H_
#define AMBREL_RENDER_THICK_SEGMENT_H_

#include <cstdint>

#include "foundation/tm_point.h"

namespace ptolemaios {

class ThickSegment {
 public:
  // The tilted view's perspective depth and scale (42 * depth / 64).
  static constexpr std::int32_t kTiltedDepth = 220;
  static constexpr std::int32_t kTiltedScale = 42 * kTiltedDepth / 64;
  // A value not computed yet.
  static constexpr std::int32_t kUnset = INT32_MIN;

  // One end of a segment for drawing line ends and joins: its two corners,
  // the direction away from the segment's body, its width pair and the
  // segment's doubled length.
  struct Cap {
    TmPoint<int> cornerA = kMissingPoint;
    TmPoint<int> cornerB = kMissingPoint;
    TmPoint<int> direction{kUnset, kUnset};
    TmPoint<int> widths{kUnset, kUnset};
    std::int32_t doubledLength = 1;
  };

  // For a frame of `width` x `height`; `depth` 0 is the flat view.
  ThickSegment(std::int32_t width, std::int32_t height, std::int32_t depth, std::int32_t scale);

  // The horizontal and vertical width of a line of width `a` at `point`:
  // (a, a) in the flat view, growing with the row in the tilted one.
  TmPoint<int> widthAt(TmPoint<int> point, std::int32_t a) const;
  // Computes the corners of the segment (x0, y0)-(x1, y1) of width `a`.
  // False for a segment of length 0, one of no width, and (tilted) one
  // thinner than a pixel at both ends.
  bool build(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t a);
  // P0..P3 of the last build.
  void corners(TmPoint<int> out[4]) const;
  // The start cap: P0, P1, (dx, dy), the start's width pair; the end cap:
  // P2, P3, (-dx, -dy), the end's width pair. The flat view computes no
  // width pairs, so its caps carry them unset.
  void startCap(Cap& out) const;
  void endCap(Cap& out) const;
  // The integer width of the last build.
  std::int32_t width() const { return width_; }

 private:
  std::int32_t frameWidth_;
  std::int32_t frameHeight_;
  std::int32_t depth_;
  std::int32_t scale_;
  TmPoint<int> start_ = kMissingPoint;
  TmPoint<int> end_ = kMissingPoint;
  std::int32_t dx_ = kUnset;
  std::int32_t dy_ = kUnset;
  TmPoint<int> startWidths_{kUnset, kUnset};
  TmPoint<int> endWidths_{kUnset, kUnset};
  std::int32_t doubledLength_ = 1;
  std::int32_t width_ = 0;
  TmPoint<int> p_[4] = {kMissingPoint, kMissingPoint, kMissingPoint, kMissingPoint};
};

}  // namespace ptolemaios

#endif  // AMBREL_RENDER_THICK_SEGMENT_H_
