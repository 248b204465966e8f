#include "render/label_polyline.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/int_math.h"
#include "platform/mul_div.h"

namespace laytext_engine {
namespace {

std::int32_t nearest(double v) { return static_cast<std::int32_t>(std::floor(v + 0.5)); }

// layVector::pointBefore, inlined into the sampling loop, whose steps are
// chains of it.
[[gnu::always_inline]] inline TmPoint<int> pointBeforeTo(TmPoint<int> from, TmPoint<int> to, std::int32_t distance) {
  const double dx = static_cast<double>(to.x) - from.x;
  const double dy = static_cast<double>(to.y) - from.y;
  const double piece = std::sqrt(dx * dx + dy * dy);
  if (piece == 0) return to;
  const double t = 1 - distance / piece;
  return {nearest(from.x + t * dx), nearest(from.y + t * dy)};
}

}  // namespace

std::int32_t quadrupleLength(TmPoint<int> from, TmPoint<int> to) {
  const std::int64_t dx = std::int64_t{to.x} - from.x;
  const std::int64_t dy = std::int64_t{to.y} - from.y;
  const std::int64_t squared = (dx * dx + dy * dy) * 16;
  if (squared > std::numeric_limits<std::uint32_t>::max()) {
    return static_cast<std::int32_t>(std::min<double>(std::floor(std::sqrt(static_cast<double>(squared))),
                                                      std::numeric_limits<std::int32_t>::max()));
  }
  return static_cast<std::int32_t>(nolt::integerSqrt(static_cast<std::uint32_t>(squared)));
}

layVector::layVector(const geometry::VectorC& polyline, std::int32_t step)
    : geometry::Vector(polyline), step_(std::max(step, 1)) {
  build();
}

layVector::layVector(const layVector& other) : geometry::Vector(other) { assign(other); }

layVector::~layVector() = default;

void layVector::assign(const layVector& other) {
  geometry::Vector::assign(other);
  step_ = other.step_;
  forwardLengths_ = other.forwardLengths_;
  backwardLengths_ = other.backwardLengths_;
  sampled_ = other.sampled_;
  forwardSamples_ = other.forwardSamples_;
  backwardSamples_ = other.backwardSamples_;
}

void layVector::build() {
  const std::uint32_t n = count();
  forwardLengths_.assign(n, 0);
  backwardLengths_.assign(n, 0);
  for (std::uint32_t i = 1; i < n; ++i) {
    forwardLengths_[i] = forwardLengths_[i - 1] + lengthBetween(i - 1, i);
    backwardLengths_[i] = backwardLengths_[i - 1] + lengthBetween(n - i - 1, n - i);
  }
  sampled_ = false;
  forwardSamples_.clear();
  backwardSamples_.clear();
}

namespace {

// One reading direction's sampling: the walk along the points from `first`
// in direction `delta`, a boundary every `step` pixels from step / 2 on,
// each sample the horizontal progress since the previous boundary.
class Sampler {
 public:
  Sampler(const layVector& line, std::uint32_t first, std::int32_t delta, const std::vector<std::int32_t>& lengths,
          std::vector<std::int32_t>& samples)
      : line_(line),
        first_(first),
        delta_(delta),
        lengths_(lengths),
        step_(line.step()),
        total_(line.length()),
        boundary_(line.step() / 2),
        cur_(pointOf(0)),
        next_(pointOf(1)),
        samples_(samples) {
    // One sample per step and the one begun after the last boundary.
    samples_.reserve(static_cast<std::size_t>(total_ / step_) + 2);
    samples_.assign(1, 0);
  }

  bool done() const { return boundary_ > total_; }

  // Passes the next point or boundary, whichever comes first.
  void advance() {
    if (lengths_[i_] < boundary_) {
      samples_.back() += next_.x - cur_.x;
      cur_ = next_;
      ++i_;
      next_ = pointOf(i_);
    } else {
      const TmPoint<int> p = pointBeforeTo(cur_, next_, static_cast<std::int32_t>(lengths_[i_] - boundary_));
      samples_.back() += p.x - cur_.x;
      cur_ = p;
      boundary_ += step_;
      samples_.push_back(0);
    }
  }

  // Drops the sample begun after the last boundary.
  void finish() { samples_.pop_back(); }

 private:
  TmPoint<int> pointOf(std::uint32_t i) const {
    return line_[first_ + static_cast<std::uint32_t>(delta_ * static_cast<std::int32_t>(i))];
  }

  const layVector& line_;
  const std::uint32_t first_;
  const std::int32_t delta_;
  const std::vector<std::int32_t>& lengths_;
  const std::int32_t step_;
  const std::int32_t total_;
  std::int64_t boundary_;
  TmPoint<int> cur_;
  TmPoint<int> next_;
  std::uint32_t i_ = 1;
  std::vector<std::int32_t>& samples_;
};

}  // namespace

void layVector::sampleOnce() const {
  if (sampled_) return;
  sampled_ = true;
  const std::uint32_t n = count();
  if (n < 2) return;
  // Each boundary's point is measured from the previous one: the two
  // directions are two long chains of dependent square roots and divisions,
  // walked in step so that the processor works on both at once.
  Sampler forward(*this, 0, 1, forwardLengths_, forwardSamples_);
  Sampler backward(*this, n - 1, -1, backwardLengths_, backwardSamples_);
  while (!forward.done() && !backward.done()) {
    forward.advance();
    backward.advance();
  }
  while (!forward.done()) forward.advance();
  while (!backward.done()) backward.advance();
  forward.finish();
  backward.finish();
}

std::int32_t layVector::length() const { return forwardLengths_.empty() ? 0 : forwardLengths_.back(); }

std::int32_t layVector::cumulativeAt(bool reversed, std::uint32_t index) const {
  return reversed ? backwardLengths_[index] : forwardLengths_[index];
}

TmPoint<int> layVector::pointAt(std::int32_t distance, bool reversed) const {
  const std::uint32_t n = count();
  if (n < 2) return n == 1 ? (*this)[0] : TmPoint<int>{std::numeric_limits<int>::max(), std::numeric_limits<int>::max()};
  const std::vector<std::int32_t>& lengths = reversed ? backwardLengths_ : forwardLengths_;
  std::uint32_t i = 0;
  while (i + 2 < n && lengths[i + 1] < distance) ++i;
  const std::int32_t span = lengths[i + 1] - lengths[i];
  const double f = span == 0 ? 0.0 : static_cast<double>(distance - lengths[i]) / span;
  const TmPoint<int> p = reversed ? (*this)[n - 1 - i] : (*this)[i];
  const TmPoint<int> q = reversed ? (*this)[n - 2 - i] : (*this)[i + 1];
  return {nearest(p.x + f * (q.x - p.x)), nearest(p.y + f * (q.y - p.y))};
}

TmPoint<int> layVector::midPoint() const {
  return pointAt(static_cast<std::int32_t>(static_cast<std::uint32_t>(length()) / 2), false);
}

TmPoint<int> layVector::pointBefore(TmPoint<int> from, TmPoint<int> to, std::int32_t distance) {
  return pointBeforeTo(from, to, distance);
}

std::vector<layPosition> layVector::candidatePositions(std::int32_t width) const {
  std::vector<layPosition> positions;
  candidatePositions(width, positions);
  return positions;
}

void layVector::candidatePositions(std::int32_t width, std::vector<layPosition>& positions) const {
  sampleOnce();
  positions.clear();
  const std::int32_t w = std::max(width / step_, 0);
  const std::int32_t samples = static_cast<std::int32_t>(std::min(forwardSamples_.size(), backwardSamples_.size()));
  const std::int32_t m = samples - w + 1;
  if (m < 1) return;
  positions.reserve(2 * static_cast<std::size_t>(m));
  for (bool reversed : {false, true}) {
    const std::vector<std::int32_t>& list = reversed ? backwardSamples_ : forwardSamples_;
    // The window of w samples slides one sample per position.
    std::int32_t sum = 0;
    for (std::int32_t j = 0; j < w; ++j) sum += list[j];
    for (std::int32_t i = 0; i < m; ++i) {
      if (i > 0) sum += list[i + w - 1] - list[i - 1];
      positions.push_back({i * step_, reversed, sum});
    }
  }
}

void layVector::toOffsetChord(std::int32_t distance, std::int32_t side) {
  if (count() == 0) return;
  const TmPoint<int> f = (*this)[0];
  const TmPoint<int> e = (*this)[count() - 1];
  TmPoint<int> chord[2] = {f, e};
  if (!(f == e)) {
    const std::int32_t s = quadrupleLength(f, e);
    const std::int32_t g = platform::mulDiv(e.y - f.y, 4 * distance, 2 * s);
    const std::int32_t l = platform::mulDiv(e.x - f.x, 4 * distance, 2 * s);
    const std::int32_t k = side == 1 ? 1 : -1;
    chord[0] = {f.x + k * g, f.y - k * l};
    chord[1] = {e.x + k * g, e.y - k * l};
  }
  setPoints(chord, 2);
  build();
}

void parallelPieces(TmPoint<int> a, TmPoint<int> b, geometry::Vector& first, geometry::Vector& second,
                    std::int32_t distance) {
  const std::int32_t s = quadrupleLength(a, b);
  const std::int32_t c = platform::mulDiv(b.y - a.y, 8 * distance, 2 * s);
  const std::int32_t d = platform::mulDiv(b.x - a.x, 8 * distance, 2 * s);
  first.appendXY(a.x - c, a.y + d);
  first.appendXY(b.x - c, b.y + d);
  second.appendXY(a.x + c, a.y - d);
  second.appendXY(b.x + c, b.y - d);
}

}  // namespace laytext_engine
