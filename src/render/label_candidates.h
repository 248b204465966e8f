// labelCase and candidate: a label being placed and its possible
// placements. A candidate is a list of fragments (straight glyph runs) and a
// score; the case keeps its candidates worst first, so that the current one,
// the next to try against the collider, is always the last.
//
// Along a line every sampled start position in both reading directions is
// scored by the line's horizontal progress under the text and its distance
// from the wanted centre; only the best few get fragments. The glyphs of a
// candidate are stepped along the line so that each glyph's chord equals its
// advance (26.6, 1/64 pixel), cut into runs of at most 8 glyphs on one
// segment, and made one straight run where neighbouring runs bend by more
// than 22.5 degrees.
#ifndef AMBREL_RENDER_LABEL_CANDIDATES_H_
#define AMBREL_RENDER_LABEL_CANDIDATES_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/tm_point.h"
#include "render/glyph_fragment.h"
#include "render/label_polyline.h"

namespace laytext {
class category;
}

namespace laytext_engine {

// A glyph boundary on the line and the index, in reading order, of the
// segment it lies on.
struct glyphPoint {
  double x;
  double y;
  std::int32_t segment;
};

class candidate {
 public:
  candidate() = default;
  virtual ~candidate() = default;
  candidate(const candidate&) = default;
  candidate& operator=(const candidate&) = default;
  // Moves take the fragments' storage: the placer moves candidates and
  // labels into its lists, which move them again as they grow.
  candidate(candidate&&) noexcept = default;
  candidate& operator=(candidate&&) noexcept = default;

  // Appends the fragment of glyphs 0..glyphCount - 1 from
  // (centre.x - width / 2, centre.y) to (centre.x + width / 2, centre.y) and
  // takes the score.
  void setHorizontal(std::int32_t width, std::int32_t height, TmPoint<int> centre, std::int32_t score,
                     std::int32_t glyphCount);
  // Takes the position's score and builds the fragments of a text of these
  // advances laid along `line` from the position: with `straight` one run
  // from the start segment's first vertex when that segment is long enough.
  // A text whose glyphs find no segment gets no fragments. `points` is
  // scratch space for the glyph boundaries, kept by the caller so that its
  // storage serves many candidates.
  void buildAlong(const std::vector<std::int32_t>& advances, std::int32_t height, const layVector& line,
                  const layPosition& position, bool straight, std::vector<glyphPoint>& points);

  // The first segment (0..count - 2) whose far end lies at or beyond the
  // position, in its reading direction; -1 when none does.
  static std::int32_t findSegment(const layVector& line, const layPosition& position, std::int32_t count);
  // The point `distance` from `from` towards `to`; `to` itself when they
  // coincide; the missing point (INT_MAX, INT_MAX) when the distance is more
  // than `ratio` times the length from -> to.
  static TmPoint<int> pointToward(TmPoint<int> from, TmPoint<int> to, std::int32_t distance, double ratio);
  // Into `points` (emptied first), the count + 1 glyph boundaries of the
  // advances from the position on segment `segment`; past the last vertex
  // the line continues straight. Empty when a zero-length last segment
  // would have to be continued.
  static void glyphPoints(const std::vector<std::int32_t>& advances, const layVector& line,
                          const layPosition& position, std::int32_t segment, std::int32_t count,
                          std::vector<glyphPoint>& points);
  // `from` moved by advance / 64 pixels (truncated) in the direction from
  // `away` to `from`, keeping from's segment.
  static glyphPoint extendPoint(const glyphPoint& from, const glyphPoint& away, std::int32_t advance);
  // Into `runs` (emptied first), the glyph runs of the boundaries `points`
  // (one more than advances).
  static void makeFragments(const std::vector<glyphPoint>& points, std::int32_t height,
                            const std::vector<std::int32_t>& advances, std::vector<fragment>& runs);
  // Whether the runs a1-b1 and a2-b2 meet at between 22.5 and 157.5
  // degrees; a zero-length run never does.
  static bool bendTooSharp(TmPoint<int> a1, TmPoint<int> b1, TmPoint<int> a2, TmPoint<int> b2);

  // Draws the label `text` through `category`: one drawText per fragment, in
  // order, with the fragment's units and its two ends.
  void draw(std::u16string_view text, laytext::category& category) const;

  std::vector<fragment> fragments;
  std::int32_t score = 0;
};

class labelCase {
 public:
  explicit labelCase(std::u16string text) : text(std::move(text)) {}
  virtual ~labelCase() = default;
  labelCase(const labelCase&) = default;
  labelCase& operator=(const labelCase&) = default;
  labelCase(labelCase&&) noexcept = default;
  labelCase& operator=(labelCase&&) noexcept = default;

  // The positions along `line` of a text `width` wide, each scored
  // quality x qualityWeight - |position - (centre - width / 2)| x
  // distanceWeight; the best maxCandidates of them, best first.
  static std::vector<layPosition> rankPositions(std::int32_t width, const layVector& line, std::int32_t qualityWeight,
                                                std::int32_t centre, std::int32_t distanceWeight,
                                                std::int32_t maxCandidates);
  // rankPositions in two steps: every position scored, in line order, into
  // `positions` (emptied first), and then the best maxCandidates of them
  // kept, best first.
  static void scorePositions(std::int32_t width, const layVector& line, std::int32_t qualityWeight,
                             std::int32_t centre, std::int32_t distanceWeight, std::vector<layPosition>& positions);
  static void keepBest(std::vector<layPosition>& positions, std::int32_t maxCandidates);
  // Replaces the candidates by those along `line`: each position scored
  // quality x qualityWeight - |position - (centre - width / 2)| x
  // distanceWeight, the best maxCandidates of them built, the best last.
  void buildAlongLine(const std::vector<std::int32_t>& advances, std::int32_t width, std::int32_t height,
                      const layVector& line, std::int32_t qualityWeight, std::int32_t centre,
                      std::int32_t distanceWeight, std::int32_t maxCandidates, bool straight);
  // Replaces the candidates by one horizontal run of the whole text whose
  // left end is at `point`.
  void setHorizontal(std::int32_t width, std::int32_t height, TmPoint<int> point);
  // The candidate to try next; the case must have one.
  const candidate& current() const { return candidates.back(); }
  // The current candidate's score; 0 without candidates.
  std::int32_t currentScore() const { return candidates.empty() ? 0 : candidates.back().score; }
  // Drops the current candidate; whether any remain (false, and nothing
  // changes, when there was none).
  bool popCandidate();
  // Keeps only the current candidate.
  void keepCurrent();
  // Draws the current candidate with the label's text; nothing without
  // candidates.
  void draw(laytext::category& category) const;

  std::vector<candidate> candidates;
  std::u16string text;
};

}  // namespace laytext_engine

#endif  // AMBREL_RENDER_LABEL_CANDIDATES_H_
