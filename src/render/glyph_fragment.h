// fragment: a straight run of consecutive glyphs of a label laid along a
// line, standing for the oriented rectangle it covers: the segment A-B
// widened by half the label's height on either side. The collider tests
// placed labels against each other through fragments.
#ifndef AMBREL_RENDER_GLYPH_FRAGMENT_H_
#define AMBREL_RENDER_GLYPH_FRAGMENT_H_

#include <cstdint>
#include <string_view>

#include "foundation/geometry/box.h"
#include "foundation/tm_point.h"

namespace laytext_engine {

class fragment {
 public:
  // The glyphs firstGlyph..lastGlyph from `a` (where the text starts) to
  // `b`. A zero-length fragment gets half extents of -1.
  fragment(std::int32_t firstGlyph, std::int32_t lastGlyph, std::int32_t height, TmPoint<int> a, TmPoint<int> b);
  virtual ~fragment() = default;
  fragment(const fragment&) = default;
  fragment& operator=(const fragment&) = default;

  // The axis-aligned box of the rectangle, bounds included.
  geometry::Box boundingBox() const;
  // Whether the rectangles, each shrunk by one pixel on all four sides,
  // share an interior point (the same answer in either order): rectangles
  // that share no more than a one-pixel strip do not overlap, nor does a
  // fragment no more than two pixels long or high, nor a zero-length one.
  bool overlaps(const fragment& other) const;
  // Whether the segments p1-p2 and q1-q2 meet, ends included; parallel
  // ones when they lie on one line and their extents overlap.
  static bool segmentsCross(TmPoint<int> p1, TmPoint<int> p2, TmPoint<int> q1, TmPoint<int> q2);
  // The units firstGlyph..lastGlyph of the label's text (as many as it has).
  std::u16string_view textOf(std::u16string_view text) const;

  TmPoint<int> a() const { return {ax, ay}; }
  TmPoint<int> b() const { return {bx, by}; }
  // Half the height across the run: (halfX, -halfY) is perpendicular to A-B.
  TmPoint<int> normal() const { return {halfX, -halfY}; }

  std::int32_t ax, ay;
  std::int32_t bx, by;
  std::int32_t halfX;
  std::int32_t halfY;
  std::int32_t firstGlyph;
  std::int32_t lastGlyph;
};

// What fragment::overlaps does after its box test, on shapes made once: a
// fragment's rectangle shrunk by one pixel on every side, with the unit
// normals of its edges. The collider keeps the shape of every placed
// fragment that a candidate's box has met, and makes a candidate's when a
// placed box meets its own.
class fragmentShape {
 public:
  explicit fragmentShape(const fragment& f);

  // Whether the shrunk rectangles share an interior point; `*this` stands
  // for the fragment whose overlaps is called, `other` for its argument.
  bool overlaps(const fragmentShape& other) const;

 private:
  // Half the shape's extent projected on the unit axis (wx, wy).
  double reach(double wx, double wy) const;
  // Whether the unit axis (wx, wy) separates the two; touching shapes are
  // apart, up to rounding.
  bool separates(const fragmentShape& other, double wx, double wy) const;

  // The centre and the half edge vectors p (along A-B) and q (across).
  double cx_ = 0, cy_ = 0;
  double px_ = 0, py_ = 0;
  double qx_ = 0, qy_ = 0;
  // The unit normals of p and of q.
  double pNormalX_ = 0, pNormalY_ = 0;
  double qNormalX_ = 0, qNormalY_ = 0;
  // A side pair no more than two pixels apart leaves no interior.
  bool empty_ = true;
};

}  // namespace laytext_engine

#endif  // AMBREL_RENDER_GLYPH_FRAGMENT_H_
