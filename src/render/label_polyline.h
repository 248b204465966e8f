// layVector: a polyline prepared for laying a label along it. Besides its
// points it keeps the length from either end to every point and, per
// sampling step, how far the line progresses horizontally when read forward
// and when read backward, so that the candidate positions of a text and
// their quality are sums of integers. The samples are made when first asked
// for: a line too short for its name needs its lengths only. Coordinates are whole screen pixels,
// x to the right, y downwards; every distance along the line is measured on
// the sum of floored segment lengths.
#ifndef AMBREL_RENDER_LABEL_POLYLINE_H_
#define AMBREL_RENDER_LABEL_POLYLINE_H_

#include <cstdint>
#include <vector>

#include "foundation/geometry/vector.h"
#include "foundation/tm_point.h"

namespace laytext_engine {

// A start position of a text on a layVector.
struct layPosition {
  // Pixels from the first point, or from the last point when reversed.
  std::int32_t position;
  // Read from the last point towards the first.
  bool reversed;
  // The horizontal progress of the line under the text when made by
  // candidatePositions; the candidate's score later.
  std::int32_t score;
};

class layVector : public geometry::Vector {
 public:
  // Copies the points of `polyline` and measures and samples them every
  // `step` (>= 1) pixels.
  layVector(const geometry::VectorC& polyline, std::int32_t step);
  layVector(const layVector& other);
  layVector& operator=(const layVector& other) {
    assign(other);
    return *this;
  }
  ~layVector() override;

  // Copies the points, the step and the lists.
  void assign(const layVector& other);
  // Takes the points of `polyline`, which has some, and `step`, and
  // measures them; the lists keep their storage.
  void rebuild(const geometry::VectorC& polyline, std::int32_t step);

  // The last forward length; 0 with fewer than two points.
  std::int32_t length() const override;
  // The length from the first point to point `index`, or when reversed from
  // the last point to point count - 1 - index.
  std::int32_t cumulativeAt(bool reversed, std::uint32_t index) const;
  // The point `distance` (0..length) along the line, from the last point
  // when reversed. Zero-length segments are stepped over. Needs two points.
  TmPoint<int> pointAt(std::int32_t distance, bool reversed) const;
  // The point at half the length, read forward.
  TmPoint<int> midPoint() const;
  // On the straight piece from -> to, the point `distance` before `to`.
  static TmPoint<int> pointBefore(TmPoint<int> from, TmPoint<int> to, std::int32_t distance);
  // For every sampled start both reading directions with their quality: the
  // net horizontal progress of the line under a text `width` pixels wide.
  std::vector<layPosition> candidatePositions(std::int32_t width) const;
  // The same into `positions` (emptied first), whose storage is reused.
  void candidatePositions(std::int32_t width, std::vector<layPosition>& positions) const;
  // Replaces the line by its chord (first to last point) shifted by
  // distance / 2 across it: side 1 towards (dy, -dx), side 0 the other way;
  // a closed line becomes the two-point line without a shift.
  void toOffsetChord(std::int32_t distance, std::int32_t side);

  std::int32_t step() const { return step_; }
  const std::vector<std::int32_t>& forwardLengths() const { return forwardLengths_; }
  const std::vector<std::int32_t>& backwardLengths() const { return backwardLengths_; }
  const std::vector<std::int32_t>& forwardSamples() const {
    sampleOnce();
    return forwardSamples_;
  }
  const std::vector<std::int32_t>& backwardSamples() const {
    sampleOnce();
    return backwardSamples_;
  }

 private:
  // Measures the lengths; the samples are made again when asked for.
  void build();
  void sampleOnce() const;

  std::int32_t step_;
  std::vector<std::int32_t> forwardLengths_;
  std::vector<std::int32_t> backwardLengths_;
  mutable bool sampled_ = false;
  mutable std::vector<std::int32_t> forwardSamples_;
  mutable std::vector<std::int32_t> backwardSamples_;
};

// Appends to `first` and `second` the two pieces parallel to a-b at the
// full `distance` on either side of it.
void parallelPieces(TmPoint<int> a, TmPoint<int> b, geometry::Vector& first, geometry::Vector& second,
                    std::int32_t distance);

// floor(v + 0.5) as an integer, for a result in the 32-bit range: how the
// label geometry rounds to whole pixels. It is the truncation, less one
// when that lies above: std::floor without SSE4.1 is a longer sequence, and
// the steps of the sampling chains wait for it.
inline std::int32_t nearestPixel(double v) {
  const double w = v + 0.5;
  const auto t = static_cast<std::int64_t>(w);
  return static_cast<std::int32_t>(t - (w < static_cast<double>(t) ? 1 : 0));
}

// floor(sqrt(16 x (dx^2 + dy^2))): four times the length of from -> to, as
// the label geometry measures pieces (held to the 32-bit range).
std::int32_t quadrupleLength(TmPoint<int> from, TmPoint<int> to);

}  // namespace laytext_engine

#endif  // AMBREL_RENDER_LABEL_POLYLINE_H_
