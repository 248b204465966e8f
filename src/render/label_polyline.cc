#include "render/label_polyline.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/mul_div.h"

namespace laytext_engine {
namespace {

// layVector::pointBefore, inlined into the sampling loop, whose steps are
// chains of it.
[[gnu::always_inline]] inline TmPoint<int> pointBeforeTo(TmPoint<int> from, TmPoint<int> to, std::int32_t distance) {
  const double dx = static_cast<double>(to.x) - from.x;
  const double dy = static_cast<double>(to.y) - from.y;
  const double piece = std::sqrt(dx * dx + dy * dy);
  if (piece == 0) return to;
  const double t = 1 - distance / piece;
  return {nearestPixel(from.x + t * dx), nearestPixel(from.y + t * dy)};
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
  // The integer square root, truncated from the double one: below 2^32 a
  // root that is not whole lies more than 1 / 2^17 below the next whole
  // number, far beyond the rounding of the double one.
  return static_cast<std::int32_t>(std::sqrt(static_cast<double>(squared)));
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

void layVector::rebuild(const geometry::VectorC& polyline, std::int32_t step) {
  setPoints(polyline.points(), polyline.count());
  step_ = std::max(step, 1);
  build();
}

void layVector::build() {
  const std::uint32_t n = count();
  forwardLengths_.assign(n, 0);
  backwardLengths_.assign(n, 0);
  for (std::uint32_t i = 1; i < n; ++i) forwardLengths_[i] = forwardLengths_[i - 1] + lengthBetween(i - 1, i);
  // Each segment measured once: read backward, segment n - i - 1 .. n - i.
  for (std::uint32_t i = 1; i < n; ++i) {
    backwardLengths_[i] = backwardLengths_[i - 1] + (forwardLengths_[n - i] - forwardLengths_[n - i - 1]);
  }
  sampled_ = false;
  forwardSamples_.clear();
  backwardSamples_.clear();
}

namespace {

// The boundaries of one reading direction that fall on one segment. Each
// boundary's point is measured from the previous one on the segment, the
// first from the segment's start, and rounded: a chain of dependent square
// roots and divisions, but one that no other segment's chain waits for.
struct Chain {
  TmPoint<int> at;        // the last point measured; first the segment's start
  TmPoint<int> to;        // the segment's end
  std::int64_t toLength;  // the length along the line at `to`
  std::int64_t boundary;  // the length along the line of the next boundary
  std::int32_t left;      // boundaries still to measure, at least one
  std::int32_t* out;      // where the next boundary's x goes
};

// The boundaries of a line `total` long sampled every `step`: step / 2 and
// then one every step, up to the length.
std::int64_t boundaryCount(std::int64_t total, std::int32_t step) {
  const std::int64_t first = step / 2;
  return first > total ? 0 : (total - first) / step + 1;
}

// Appends the chains of one reading direction, whose points are
// line[first + delta * i] and lengths `lengths`; the x of boundary k goes
// to xs[k].
void addChains(const layVector& line, std::uint32_t first, std::int32_t delta,
               const std::vector<std::int32_t>& lengths, std::int32_t* xs, std::vector<Chain>& chains) {
  const auto pointOf = [&](std::uint32_t i) {
    return line[first + static_cast<std::uint32_t>(delta * static_cast<std::int32_t>(i))];
  };
  const std::int32_t step = line.step();
  const std::int64_t count = boundaryCount(line.length(), step);
  std::uint32_t segment = 1;
  std::int64_t boundary = step / 2;
  for (std::int64_t k = 0; k < count;) {
    // A boundary lies on the first segment whose end is not before it.
    while (lengths[segment] < boundary) ++segment;
    Chain chain{pointOf(segment - 1), pointOf(segment), lengths[segment], boundary, 0, xs + k};
    for (; k < count && boundary <= lengths[segment]; ++k, boundary += step) ++chain.left;
    chains.push_back(chain);
  }
}

// Turns the boundaries' x, read from a line beginning at `startX`, into the
// horizontal progress from each boundary's predecessor.
void progressOf(std::int32_t startX, std::vector<std::int32_t>& xs) {
  for (std::size_t k = xs.size(); k-- > 1;) xs[k] -= xs[k - 1];
  if (!xs.empty()) xs[0] -= startX;
}

}  // namespace

void layVector::sampleOnce() const {
  if (sampled_) return;
  sampled_ = true;
  const std::uint32_t n = count();
  if (n < 2) return;
  // A sample is the horizontal progress between two boundaries, that is the
  // difference of their x. The boundaries' points are measured segment by
  // segment, the chains of all segments of both directions taken in turn,
  // so that the processor works on several at once.
  const std::int32_t step = step_;
  const auto samples = static_cast<std::size_t>(boundaryCount(length(), step));
  forwardSamples_.resize(samples);
  backwardSamples_.resize(samples);
  // Kept so that its storage serves every line sampled.
  thread_local std::vector<Chain> chains;
  chains.clear();
  addChains(*this, 0, 1, forwardLengths_, forwardSamples_.data(), chains);
  addChains(*this, n - 1, -1, backwardLengths_, backwardSamples_.data(), chains);
  for (std::size_t active = chains.size(); active > 0;) {
    for (std::size_t c = 0; c < active;) {
      Chain& chain = chains[c];
      chain.at = pointBeforeTo(chain.at, chain.to, static_cast<std::int32_t>(chain.toLength - chain.boundary));
      *chain.out++ = chain.at.x;
      chain.boundary += step;
      if (--chain.left == 0) {
        chain = chains[--active];
      } else {
        ++c;
      }
    }
  }
  progressOf((*this)[0].x, forwardSamples_);
  progressOf((*this)[n - 1].x, backwardSamples_);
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
  return {nearestPixel(p.x + f * (q.x - p.x)), nearestPixel(p.y + f * (q.y - p.y))};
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
