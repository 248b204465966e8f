// Label candidates: glyph runs along a line, scoring and ordering of the
// candidates, the horizontal candidate.
#include "render/label_candidates.h"
#include "render/text_category.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using laytext_engine::candidate;
using laytext_engine::fragment;
using laytext_engine::labelCase;
using laytext_engine::layPosition;
using laytext_engine::layVector;
using Points = std::vector<TmPoint<int>>;

layVector line(const Points& points) { return layVector(geometry::VectorC(points), 10); }

// `count` glyphs of 10 pixels each.
std::vector<std::int32_t> glyphs(int count) { return std::vector<std::int32_t>(static_cast<std::size_t>(count), 640); }

std::vector<fragment> built(const Points& points, int count, layPosition position, bool straight = false) {
  candidate c;
  std::vector<laytext_engine::glyphPoint> scratch;
  c.buildAlong(glyphs(count), 12, line(points), position, straight, scratch);
  EXPECT_EQ(c.score, position.score);
  return c.fragments;
}

struct Run {
  int first, last;
  TmPoint<int> a, b;
};

void expectRuns(const std::vector<fragment>& fragments, const std::vector<Run>& runs) {
  ASSERT_EQ(fragments.size(), runs.size());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(fragments[i].firstGlyph, runs[i].first) << i;
    EXPECT_EQ(fragments[i].lastGlyph, runs[i].last) << i;
    EXPECT_EQ(fragments[i].a(), runs[i].a) << i;
    EXPECT_EQ(fragments[i].b(), runs[i].b) << i;
  }
}

TEST(LabelCandidatesTest, RunsAlongTheLine) {
  // At most 8 glyphs a run on one segment.
  expectRuns(built({{0, 100}, {1000, 100}}, 20, {0, false, 7}),
             {{0, 7, {0, 100}, {80, 100}}, {8, 15, {80, 100}, {160, 100}}, {16, 19, {160, 100}, {200, 100}}});
  // A vertex starts a new run.
  expectRuns(built({{0, 0}, {25, 0}, {100, 0}}, 6, {0, false, 0}),
             {{0, 2, {0, 0}, {30, 0}}, {3, 5, {30, 0}, {60, 0}}});
  // Past the last vertex the label goes on straight.
  expectRuns(built({{0, 0}, {50, 0}}, 8, {20, false, 0}), {{0, 7, {20, 0}, {100, 0}}});
  // Read backwards from the last point.
  expectRuns(built({{0, 0}, {100, 0}}, 3, {10, true, 0}), {{0, 2, {90, 0}, {60, 0}}});
}

TEST(LabelCandidatesTest, BendsAndStraightRuns) {
  // 30 degrees: one straight run from the first glyph point towards the last.
  std::vector<fragment> bent = built({{0, 0}, {40, 0}, {127, 50}}, 8, {0, false, 0});
  ASSERT_EQ(bent.size(), 1u);
  EXPECT_EQ(bent[0].firstGlyph, 0);
  EXPECT_EQ(bent[0].lastGlyph, 7);
  EXPECT_EQ(bent[0].a(), (TmPoint<int>{0, 0}));
  EXPECT_NEAR(std::hypot(bent[0].bx, bent[0].by), 80, 1);
  // A sharp turn whose ends lie closer than the width / 1.3: no fragments.
  EXPECT_TRUE(built({{0, 0}, {40, 0}, {20, 35}}, 8, {0, false, 0}).empty());
  // Doubling back (170 degrees) is no bend.
  std::vector<fragment> back = built({{0, 0}, {40, 0}, {0, 7}}, 8, {0, false, 0});
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].lastGlyph, 4);
  EXPECT_EQ(back[1].firstGlyph, 5);
  EXPECT_TRUE(candidate::bendTooSharp({0, 0}, {10, 0}, {10, 0}, {19, 5}));
  EXPECT_FALSE(candidate::bendTooSharp({0, 0}, {10, 0}, {10, 0}, {20, 3}));
  EXPECT_FALSE(candidate::bendTooSharp({0, 0}, {10, 0}, {10, 0}, {10, 0}));
}

TEST(LabelCandidatesTest, OneCharacterAndStraightMode) {
  // One character: from the chord's midpoint one advance along the chord,
  // scaled by chord / line length, left to right, wherever the position.
  for (const Points& points : {Points{{0, 0}, {30, 40}, {60, 0}}, Points{{60, 0}, {30, 40}, {0, 0}}}) {
    for (const layPosition& position : {layPosition{0, false, 0}, layPosition{40, true, 0}}) {
      expectRuns(built(points, 1, position), {{0, 0, {24 + 6 * (points[0].x == 0), 0}, {30 + 6 * (points[0].x == 0), 0}}});
    }
  }
  // Straight: one run from the start segment's first vertex.
  expectRuns(built({{0, 0}, {30, 0}, {30, 100}}, 8, {10, false, 0}, true), {{0, 7, {0, 0}, {80, 0}}});
  expectRuns(built({{50, 100}, {50, 0}}, 8, {0, false, 0}, true), {{0, 7, {50, 20}, {50, 100}}});
  // A start segment shorter than a fifth of the width: glyph by glyph.
  EXPECT_EQ(built({{0, 0}, {15, 0}, {15, 100}}, 8, {0, false, 0}, true).size(), 1u);
  EXPECT_EQ(candidate::pointToward({0, 0}, {10, 0}, 51, 5.0), (TmPoint<int>{INT_MAX, INT_MAX}));
  EXPECT_EQ(candidate::pointToward({0, 0}, {10, 0}, 50, 5.0), (TmPoint<int>{50, 0}));
  EXPECT_EQ(candidate::pointToward({3, 3}, {3, 3}, 0, 5.0), (TmPoint<int>{3, 3}));
}

TEST(LabelCandidatesTest, RepeatedPointsGiveNoNaN) {
  // A repeated point inside the line is stepped over; a repeated last point
  // that the text would have to continue past leaves the candidate empty.
  EXPECT_FALSE(built({{0, 0}, {0, 0}, {100, 0}}, 4, {0, false, 0}).empty());
  EXPECT_TRUE(built({{0, 0}, {20, 0}, {20, 0}}, 4, {0, false, 0}).empty());
}

TEST(LabelCandidatesTest, BestCandidatesLastAndPoppedInScoreOrder) {
  labelCase label(u"Hauptstr");
  // 50 samples each way and a text of one sample: 100 positions.
  const layVector lv = line({{0, 0}, {300, 0}, {500, 20}});
  ASSERT_EQ(lv.candidatePositions(10).size(), 100u);
  label.buildAlongLine(glyphs(8), 10, 12, lv, 300, 200, 100, 30, false);
  ASSERT_EQ(label.candidates.size(), 30u);
  // Samples lie 10 pixels apart. The text should start at 195 (the centre
  // 200 less half the width 10 it is placed with): the best reads forward
  // from 190 on the straight part, which progresses 10 pixels under it, and
  // scores 10 x 300 - |190 - 195| x 100.
  EXPECT_EQ(label.currentScore(), 2500);
  EXPECT_EQ(label.current().fragments.front().a(), (TmPoint<int>{190, 0}));
  EXPECT_EQ(label.current().fragments.front().b(), (TmPoint<int>{270, 0}));  // eight glyphs of 10 pixels
  std::int32_t previous = label.currentScore();
  int popped = 1;
  while (label.popCandidate()) {
    EXPECT_LE(label.currentScore(), previous);
    previous = label.currentScore();
    ++popped;
  }
  EXPECT_EQ(popped, 30);
  EXPECT_EQ(label.currentScore(), 0);
  EXPECT_FALSE(label.popCandidate());

  labelCase few(u"Hauptstr");
  few.buildAlongLine(glyphs(8), 10, 12, line({{0, 0}, {55, 0}}), 300, 0, 100, 30, false);
  EXPECT_EQ(few.candidates.size(), 12u);
  few.keepCurrent();
  ASSERT_EQ(few.candidates.size(), 1u);
}

TEST(LabelCandidatesTest, RightToLeftLineReadsReversed) {
  labelCase label(u"Hauptstr");
  label.buildAlongLine(glyphs(8), 80, 12, line({{500, 0}, {0, 0}}), 300, 250, 0, 30, false);
  ASSERT_FALSE(label.candidates.empty());
  EXPECT_GT(label.currentScore(), 0);
  for (const fragment& f : label.current().fragments) EXPECT_LT(f.ax, f.bx);
}

TEST(LabelCandidatesTest, HorizontalAndEmptyCases) {
  labelCase label(u"Ring");
  EXPECT_EQ(label.currentScore(), 0);
  EXPECT_FALSE(label.popCandidate());
  label.setHorizontal(7, 12, {10, 50});
  ASSERT_EQ(label.candidates.size(), 1u);
  expectRuns(label.current().fragments, {{0, 3, {10, 50}, {16, 50}}});
  EXPECT_EQ(label.current().fragments[0].textOf(label.text), u"Ring");
}

// Records what a label case draws; measures nothing.
class RecordingCategory : public laytext::category {
 public:
  struct Call {
    std::u16string text;
    TmPoint<int> from, to;
  };
  std::int32_t lineHeight() override { return 0; }
  std::int32_t textWidth(std::u16string_view) override { return 0; }
  std::int32_t charWidth(char16_t) override { return 0; }
  std::int32_t textGap() override { return 0; }
  std::int32_t haloX() override { return 0; }
  std::int32_t haloY() override { return 0; }
  bool canGrow() override { return false; }
  void grow() override {}
  std::unique_ptr<laytext::category> clone() override { return std::make_unique<RecordingCategory>(*this); }
  void place(const geometry::Box&) override {}
  void drawText(std::u16string_view text, TmPoint<int> from, TmPoint<int> to) override {
    calls.push_back({std::u16string(text), from, to});
  }
  void touch() override {}

  std::vector<Call> calls;
};

TEST(LabelCandidatesTest, DrawsTheCurrentCandidateFragmentByFragment) {
  labelCase label(u"Kirchstrasse");
  RecordingCategory category;
  label.draw(category);
  EXPECT_TRUE(category.calls.empty());

  candidate worse;
  worse.setHorizontal(120, 12, {500, 500}, 1, 12);
  candidate best;
  std::vector<laytext_engine::glyphPoint> scratch;
  best.buildAlong(glyphs(12), 12, line({{0, 100}, {1000, 100}}), {0, false, 7}, false, scratch);
  label.candidates = {worse, best};
  label.draw(category);
  ASSERT_EQ(category.calls.size(), 2u);
  EXPECT_EQ(category.calls[0].text, u"Kirchstr");
  EXPECT_EQ(category.calls[0].from, (TmPoint<int>{0, 100}));
  EXPECT_EQ(category.calls[0].to, (TmPoint<int>{80, 100}));
  EXPECT_EQ(category.calls[1].text, u"asse");
  EXPECT_EQ(category.calls[1].from, (TmPoint<int>{80, 100}));
  EXPECT_EQ(category.calls[1].to, (TmPoint<int>{120, 100}));
}

}  // namespace
