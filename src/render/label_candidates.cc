/*
 * Ranks the start positions of a text along a line and turns the best of them into straight glyph
 * runs. buildAlongLine scores and trims the positions, then has buildAlong lay out each one: it
 * finds the start segment, tries a single straight run if asked, and otherwise steps the glyph
 * boundaries along the line, realigns the two end glyphs and cuts the boundaries into runs. The
 * candidates are stored in reverse rank, which popCandidate and keepCurrent rely on. Lengths along
 * the line are whole pixels, advances 1/64 pixel.
 */
#include "render/label_candidates.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/mul_div.h"

namespace laytext_engine {
namespace {

constexpr TmPoint<int> kMissing{std::numeric_limits<int>::max(), std::numeric_limits<int>::max()};
// Runs longer than this many glyphs are cut.
constexpr std::int32_t kRunGlyphs = 8;
// A straight run is taken while the text is at most this many times the
// length it has to cover.
constexpr double kStraightRatio = 5.0;
constexpr double kBendRatio = 1.3;
// cos(pi / 8), about 0.924. It is compared with the absolute cosine, so one bound covers bends
// near 0 and near 180 degrees.
const double kBendCosine = std::cos(0.39269908169872414);

TmPoint<int> nearestPoint(const glyphPoint& p) { return {nearestPixel(p.x), nearestPixel(p.y)}; }

// The whole-pixel width of the advances, truncated.
std::int32_t textWidth(const std::vector<std::int32_t>& advances) {
  // Divided once, after summing, so that the glyphs' fractions add up: three advances of 100 give
  // 300 / 64 = 4 pixels, not 3 x 1.
  std::int64_t sum = 0;
  for (std::int32_t a : advances) sum += a;
  return static_cast<std::int32_t>(sum / 64);
}

// Vertex `k` of the line in the reading direction.
TmPoint<int> vertex(const layVector& line, bool reversed, std::int32_t k) {
  return line[static_cast<std::uint32_t>(reversed ? static_cast<std::int32_t>(line.count()) - 1 - k : k)];
}

// Replaces `runs` by the one straight run of all glyphs from the first
// boundary towards the last; none when the text is too long for the
// distance between them.
void straightRun(const std::vector<glyphPoint>& points, std::int32_t height,
                 const std::vector<std::int32_t>& advances, std::vector<fragment>& runs) {
  // Cleared before the length test, so a text over 1.3 times the distance leaves no runs at all,
  // not the bent ones: boundaries 100 pixels apart take at most 130 pixels of text.
  runs.clear();
  const TmPoint<int> p = nearestPoint(points.front());
  const TmPoint<int> t = candidate::pointToward(p, nearestPoint(points.back()), textWidth(advances), kBendRatio);
  if (t == kMissing) return;
  runs.emplace_back(0, static_cast<std::int32_t>(advances.size()) - 1, height, p, t);
}

}  // namespace

// Appends without clearing, so the caller empties the fragments first. Both halves truncate: width
// 7 at centre 10 runs from 7 to 13.
void candidate::setHorizontal(std::int32_t width, std::int32_t height, TmPoint<int> centre, std::int32_t newScore,
                              std::int32_t glyphCount) {
  fragments.emplace_back(0, glyphCount - 1, height, TmPoint<int>{centre.x - width / 2, centre.y},
                         TmPoint<int>{centre.x + width / 2, centre.y});
  score = newScore;
}

void candidate::buildAlong(const std::vector<std::int32_t>& advances, std::int32_t height, const layVector& line,
                           const layPosition& position, bool straight, std::vector<glyphPoint>& points) {
  score = position.score;
  fragments.clear();
  const auto g = static_cast<std::int32_t>(advances.size());
  const auto m = static_cast<std::int32_t>(line.count());
  if (g == 0 || m < 2) return;
  // A single glyph ignores the start position: it begins midway between the line's two end points
  // and follows the direction from first to last.
  if (g == 1) {
    const TmPoint<int> c = line[0];
    const TmPoint<int> e = line[line.count() - 1];
    const double length = line.length();
    if (length == 0) return;
    const TmPoint<int> mid{nearestPixel(c.x + (e.x - c.x) * 0.5), nearestPixel(c.y + (e.y - c.y) * 0.5)};
    const double reach = advances[0] / 64.0;
    const TmPoint<int> end{nearestPixel(mid.x + reach * (e.x - c.x) / length), nearestPixel(mid.y + reach * (e.y - c.y) / length)};
    // An advance that rounds to no pixels would leave the run without a direction.
    if (end == mid) return;
    if (end.x < mid.x) {
      fragments.emplace_back(0, 0, height, end, mid);
    } else {
      fragments.emplace_back(0, 0, height, mid, end);
    }
    return;
  }
  const std::int32_t s = findSegment(line, position, m);
  if (s < 0) return;
  if (straight) {
    const TmPoint<int> start = vertex(line, position.reversed, s);
    // The end point may lie past the segment: a 20 pixel segment still takes 100 pixels of text.
    // Anything longer falls through to the glyph-by-glyph layout.
    const TmPoint<int> end = pointToward(start, vertex(line, position.reversed, s + 1), textWidth(advances),
                                         kStraightRatio);
    if (!(end == kMissing)) {
      // The end with the smaller x comes first, whichever way the line is read.
      if (start.x < end.x) {
        fragments.emplace_back(0, g - 1, height, start, end);
      } else {
        fragments.emplace_back(0, g - 1, height, end, start);
      }
      return;
    }
  }
  glyphPoints(advances, line, position, s, m, points);
  if (points.empty()) return;
  // With three glyphs or more, the first and last glyph are turned into the direction of their
  // inner neighbour. points[0] also takes over the segment of points[1], so makeFragments does not
  // cut a run after the first glyph when the line bends under it.
  if (points.size() > 3) {
    points[0] = extendPoint(points[1], points[2], advances.front());
    points[g] = extendPoint(points[g - 1], points[g - 2], advances.back());
  }
  makeFragments(points, height, advances, fragments);
}

// A position exactly on a vertex belongs to the segment that ends there: with lengths 0, 10, 25,
// position 10 gives segment 0 and 11 gives segment 1.
std::int32_t candidate::findSegment(const layVector& line, const layPosition& position, std::int32_t count) {
  const std::vector<std::int32_t>& lengths = position.reversed ? line.backwardLengths() : line.forwardLengths();
  for (std::int32_t i = 0; i + 1 < count && static_cast<std::size_t>(i + 1) < lengths.size(); ++i) {
    if (lengths[i + 1] >= position.position) return i;
  }
  return -1;
}

TmPoint<int> candidate::pointToward(TmPoint<int> from, TmPoint<int> to, std::int32_t distance, double ratio) {
  // s counts as four times the length, hence the factors 0.25 and 4. From (0, 0) to (30, 40) s is
  // 200, and distance 25 gives (120 x 25 / 200, 160 x 25 / 200) = (15, 20).
  const std::int32_t s = quadrupleLength(from, to);
  // When s is 0 a positive distance is already missing here, so the next line answers `to` only
  // for a distance of 0 or less.
  if (s > 0 ? static_cast<double>(distance) / s > ratio * 0.25 : distance > 0) return kMissing;
  if (s <= 0) return to;
  return {from.x + platform::mulDiv(4 * (to.x - from.x), distance, s),
          from.y + platform::mulDiv(4 * (to.y - from.y), distance, s)};
}

void candidate::glyphPoints(const std::vector<std::int32_t>& advances, const layVector& line,
                            const layPosition& position, std::int32_t segment, std::int32_t count,
                            std::vector<glyphPoint>& points) {
  const std::vector<std::int32_t>& lengths = position.reversed ? line.backwardLengths() : line.forwardLengths();
  const bool reversed = position.reversed;
  TmPoint<int> sp = vertex(line, reversed, segment);
  TmPoint<int> ep = vertex(line, reversed, segment + 1);
  const std::int32_t span = lengths[segment + 1] - lengths[segment];
  // The share of the segment already passed: lengths 10 to 30 and position 15 give 0.25. A zero
  // span starts at its first vertex instead of dividing by 0.
  const double f = span == 0 ? 0.0 : static_cast<double>(position.position - lengths[segment]) / span;
  double wx = sp.x + f * (ep.x - sp.x);
  double wy = sp.y + f * (ep.y - sp.y);
  std::int32_t index = segment;
  points.assign(1, {wx, wy, index});
  points.reserve(advances.size() + 1);
  for (std::int32_t a : advances) {
    const double r = a / 64.0;
    double ex = ep.x, ey = ep.y;
    // While the far end is nearer than the advance, the rest of this segment holds no point that
    // far away, so the walk goes on to the next segment.
    while ((ex - wx) * (ex - wx) + (ey - wy) * (ey - wy) < r * r) {
      if (index == count - 2) {
        const double piece = std::hypot(static_cast<double>(ep.x) - sp.x, static_cast<double>(ep.y) - sp.y);
        // A repeated last point gives no direction to go on in.
        if (piece == 0) {
          points.clear();
          return;
        }
        // The last segment's end is pushed out by one advance, and stays there for the glyphs that
        // follow. No new distance test is needed, since the step below solves on the unbounded
        // line.
        ep = {ep.x + nearestPixel((ep.x - sp.x) * r / piece), ep.y + nearestPixel((ep.y - sp.y) * r / piece)};
        ex = ep.x;
        ey = ep.y;
        break;
      }
      sp = ep;
      ++index;
      ep = vertex(line, reversed, index + 1);
      ex = ep.x;
      ey = ep.y;
    }
    // Intersects the segment's line with the circle of radius r around the last boundary; the
    // larger root is the crossing ahead. From (0, 0) with r 5 and a segment (3, 0) to (3, 10): n =
    // 100, k = -30, u = 0, along = sqrt(2500 - 900) / 100 = 0.4, which is (3, 4). The max keeps
    // the root real when the line misses the circle.
    const double dx = static_cast<double>(ep.x) - sp.x, dy = static_cast<double>(ep.y) - sp.y;
    const double mx = sp.x - wx, my = sp.y - wy;
    const double n = dx * dx + dy * dy;
    if (n > 0) {
      const double k = dx * my - dy * mx;
      const double u = -(mx * dx + my * dy);
      const double along = (u + std::sqrt(std::max(0.0, r * r * n - k * k))) / n;
      wx = sp.x + dx * along;
      wy = sp.y + dy * along;
    }
    // Pushed even when the point did not move, so that there is one more boundary than advances.
    points.push_back({wx, wy, index});
  }
}

glyphPoint candidate::extendPoint(const glyphPoint& from, const glyphPoint& away, std::int32_t advance) {
  const double dx = from.x - away.x, dy = from.y - away.y;
  const double piece = std::hypot(dx, dy);
  if (piece == 0) return from;
  const std::int32_t reach = advance / 64;
  return {from.x + dx / piece * reach, from.y + dy / piece * reach, from.segment};
}

void candidate::makeFragments(const std::vector<glyphPoint>& points, std::int32_t height,
                              const std::vector<std::int32_t>& advances, std::vector<fragment>& runs) {
  const auto g = static_cast<std::int32_t>(advances.size());
  runs.clear();
  TmPoint<int> start = nearestPoint(points[0]);
  std::int32_t runStart = 0;
  std::int32_t runSegment = points[0].segment;
  for (std::int32_t i = 1; i < g; ++i) {
    const TmPoint<int> p = nearestPoint(points[i]);
    // Ten glyphs on one segment become the runs 0..7 and 8..9.
    if (points[i].segment == runSegment && i - runStart < kRunGlyphs) continue;
    // Neighbouring runs share the pixel p. A run whose ends round to the same pixel has no
    // direction and gets no fragment.
    if (!(p == start)) runs.emplace_back(runStart, i - 1, height, start, p);
    start = p;
    runSegment = points[i].segment;
    runStart = i;
    // Tested as soon as a pair exists; the pair with the final run is tested after the loop.
    if (runs.size() >= 2) {
      const fragment& x = runs[runs.size() - 2];
      const fragment& y = runs.back();
      if (bendTooSharp(x.a(), x.b(), y.a(), y.b())) return straightRun(points, height, advances, runs);
    }
  }
  const TmPoint<int> end = nearestPoint(points[g]);
  if (!runs.empty() && bendTooSharp(runs.back().a(), runs.back().b(), start, end)) {
    return straightRun(points, height, advances, runs);
  }
  runs.emplace_back(runStart, g - 1, height, start, end);
}

bool candidate::bendTooSharp(TmPoint<int> a1, TmPoint<int> b1, TmPoint<int> a2, TmPoint<int> b2) {
  const double vx = static_cast<double>(b1.x) - a1.x, vy = static_cast<double>(b1.y) - a1.y;
  const double wx = static_cast<double>(b2.x) - a2.x, wy = static_cast<double>(b2.y) - a2.y;
  const double e = std::hypot(vx, vy) * std::hypot(wx, wy);
  // (10, 0) against (10, 4) gives 0.928 and passes; against (10, 5) it gives 0.894 and is too
  // sharp.
  return e > 0 && std::abs(vx * wx + vy * wy) / e < kBendCosine;
}

std::vector<layPosition> labelCase::rankPositions(std::int32_t width, const layVector& line,
                                                  std::int32_t qualityWeight, std::int32_t centre,
                                                  std::int32_t distanceWeight, std::int32_t maxCandidates) {
  std::vector<layPosition> positions;
  scorePositions(width, line, qualityWeight, centre, distanceWeight, positions);
  keepBest(positions, maxCandidates);
  return positions;
}

void labelCase::scorePositions(std::int32_t width, const layVector& line, std::int32_t qualityWeight,
                               std::int32_t centre, std::int32_t distanceWeight, std::vector<layPosition>& positions) {
  // Each score holds the line's quality here and is overwritten below. With width 40 and centre
  // 100 the ideal start is 80; position 95 of quality 50 with weights 2 and 3 scores 100 - 45 =
  // 55.
  line.candidatePositions(width, positions);
  const std::int32_t ideal = centre - width / 2;
  for (layPosition& p : positions) {
    // Signed 32-bit arithmetic that wraps rather than overflows.
    const auto quality = static_cast<std::uint32_t>(p.score) * static_cast<std::uint32_t>(qualityWeight);
    const auto distance = static_cast<std::uint32_t>(std::abs(static_cast<std::int64_t>(p.position) - ideal)) *
                          static_cast<std::uint32_t>(distanceWeight);
    p.score = static_cast<std::int32_t>(quality - distance);
  }
}

void labelCase::keepBest(std::vector<layPosition>& positions, std::int32_t maxCandidates) {
  const auto k = static_cast<std::size_t>(
      std::clamp<std::int64_t>(maxCandidates, 0, static_cast<std::int64_t>(positions.size())));
  // Only the first k are put in order; equal scores may come out in any order.
  std::partial_sort(positions.begin(), positions.begin() + static_cast<std::ptrdiff_t>(k), positions.end(),
                    [](const layPosition& x, const layPosition& y) { return x.score > y.score; });
  positions.resize(k);
}

void labelCase::buildAlongLine(const std::vector<std::int32_t>& advances, std::int32_t width, std::int32_t height,
                               const layVector& line, std::int32_t qualityWeight, std::int32_t centre,
                               std::int32_t distanceWeight, std::int32_t maxCandidates, bool straight) {
  const std::vector<layPosition> positions =
      rankPositions(width, line, qualityWeight, centre, distanceWeight, maxCandidates);
  const std::size_t k = positions.size();
  candidates.assign(k, candidate());
  std::vector<glyphPoint> points;
  for (std::size_t i = 0; i < k; ++i) {
    // positions is best first, so filling from the back leaves the best candidate last.
    candidates[k - 1 - i].buildAlong(advances, height, line, positions[i], straight, points);
  }
}

void labelCase::setHorizontal(std::int32_t width, std::int32_t height, TmPoint<int> point) {
  // The first candidate's fragment storage is kept.
  candidates.resize(1);
  // candidate::setHorizontal appends, so the old fragments must go first. Adding width / 2 here
  // cancels its subtraction there, which puts the left end exactly on the point.
  candidates.front().fragments.clear();
  candidates.front().setHorizontal(width, height, {point.x + width / 2, point.y}, 0,
                                   static_cast<std::int32_t>(text.size()));
}

bool labelCase::popCandidate() {
  if (candidates.empty()) return false;
  candidates.pop_back();
  return !candidates.empty();
}

void labelCase::keepCurrent() {
  if (candidates.empty()) return;
  // Copied to the front before the resize, which destroys the last element.
  candidates.front() = candidates.back();
  candidates.resize(1);
}

}  // namespace laytext_engine
