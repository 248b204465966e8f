#include "render/paver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/geometry/vector.h"
#include "foundation/geometry/vector_unitor.h"
#include "platform/text_codec.h"
#include "render/collider.h"
#include "render/label_candidates.h"
#include "render/label_polyline.h"
#include "render/text_category.h"

namespace {

using laytext::paver;
using laytext_engine::fragment;
using laytext_engine::layVector;
using laytext_engine::labelCase;
using P = TmPoint<int>;

// A text category of fixed advances (26.6) that writes its drawing calls
// into a shared log. Each growth step takes one pixel off the advance.
class FixedCategory : public laytext::category {
 public:
  FixedCategory(std::string name, std::vector<std::string>& log, std::int32_t advance = 640)
      : name_(std::move(name)), log_(&log), advance_(advance) {}

  std::int32_t lineHeight() override { return 12 * 64; }
  std::int32_t textWidth(std::u16string_view text) override {
    return static_cast<std::int32_t>(text.size()) * advance_;
  }
  std::int32_t charWidth(char16_t) override { return advance_; }
  std::int32_t textGap() override { return gap; }
  std::int32_t haloX() override { return halo; }
  std::int32_t haloY() override { return 0; }
  bool canGrow() override { return grownSteps < maxSteps; }
  void grow() override {
    ++grownSteps;
    advance_ -= 64;
    name_ += "+";
  }
  std::unique_ptr<laytext::category> clone() override {
    ++*clones;
    return std::make_unique<FixedCategory>(*this);
  }
  void place(const geometry::Box&) override { log_->push_back("place " + name_); }
  void drawText(std::u16string_view text, P from, P to) override {
    log_->push_back("draw " + name_ + " " + platform::utf16ToUtf8(text) + " " + std::to_string(from.x) + "," +
                    std::to_string(from.y) + " " + std::to_string(to.x) + "," + std::to_string(to.y));
  }
  void touch() override { log_->push_back("touch " + name_); }

  std::int32_t gap = 0;
  std::int32_t halo = 0;
  std::int32_t maxSteps = 0;
  std::int32_t grownSteps = 0;
  std::shared_ptr<std::int32_t> clones = std::make_shared<std::int32_t>(0);

 private:
  std::string name_;
  std::vector<std::string>* log_;
  std::int32_t advance_;
};

// One polyline per slot.
class Lines : public geometry::VectorUnitor {
 public:
  Lines(std::initializer_list<std::vector<P>> lines) {
    for (const std::vector<P>& line : lines) {
      if (line.empty()) {
        slots_.push_back(std::make_unique<geometry::VectorC>());
      } else {
        addPolyline(line.data(), static_cast<std::uint32_t>(line.size()));
      }
    }
  }
};

// The labels placed under `kind`; none when it has no group.
std::vector<labelCase> groupOf(const paver& placer, const laytext::category& kind) {
  for (const paver::PlacedGroup& group : placer.placed()) {
    if (group.kind == &kind) return group.labels;
  }
  return {};
}

// The placed labels of `kind` as "text ax,ay-bx,by" of their first and last
// fragments.
std::vector<std::string> labelsOf(const paver& placer, laytext::category& kind) {
  std::vector<std::string> out;
  for (const labelCase& label : groupOf(placer, kind)) {
    const std::vector<fragment>& pieces = label.current().fragments;
    if (pieces.empty()) {
      out.push_back(platform::utf16ToUtf8(label.text) + " none");
      continue;
    }
    const fragment& a = pieces.front();
    const fragment& b = pieces.back();
    out.push_back(platform::utf16ToUtf8(label.text) + " " + std::to_string(a.ax) + "," + std::to_string(a.ay) + "-" +
                  std::to_string(b.bx) + "," + std::to_string(b.by));
  }
  return out;
}

struct PaverTest : ::testing::Test {
  PaverTest() { placer.beginFrame({0, 0, 2000, 1000}); }

  std::vector<std::string> log;
  FixedCategory names{"names", log};
  paver placer;
};

TEST_F(PaverTest, LineNamesRepeatAlongLongLinesOrGoThroughTheFallbackChain) {
  // Ten units of 10 pixels: 100 wide; repeatGap 300.
  struct Case {
    const char* what;
    std::u16string text;
    std::int32_t length;
    std::vector<std::string> placed;
  } cases[] = {
      {"two copies centred at 250 and 750", u"Abcdefghij", 1000, {"Abcdefghij 200,100-300,100", "Abcdefghij 700,100-800,100"}},
      {"one copy at the middle", u"Abcdefghij", 300, {"Abcdefghij 100,100-200,100"}},
      {"width + 6 fits", u"Mill Street", 116, {"Mill Street 5,100-115,100"}},
      {"width + 5 goes to the abbreviation", u"Mill Street", 115, {"Mill St 20,100-90,100"}},
  };
  for (const Case& c : cases) {
    placer.beginFrame({0, 0, 2000, 1000});
    placer.placeLineName(names, c.text, Lines{{{0, 100}, {c.length, 100}}});
    EXPECT_EQ(labelsOf(placer, names), c.placed) << c.what;
  }
}

// Along a straight line the best start is the one nearest the wanted
// centre; a name whose best place is taken goes to the best free one of the
// ranked candidates, and nowhere when none is free.
TEST_F(PaverTest, ANameWhoseBestPlaceIsTakenTakesTheBestFreeOne) {
  FixedCategory blockers{"blockers", log};
  struct Case {
    const char* what;
    std::int32_t blockerX;
    std::vector<std::string> placed;
  } cases[] = {
      {"free at the centre", 900, {"Abcdefghij 100,100-200,100"}},
      {"the nearer side of a blocker", 157, {"Abcdefghij 45,100-145,100"}},
      {"no free place", 150, {}},
  };
  for (const Case& c : cases) {
    placer.beginFrame({0, 0, 2000, 1000});
    placer.placePointLabel(blockers, c.blockerX == 150 ? u"Abcdefghijklmn" : u"Ab", {c.blockerX, 100});
    placer.placeLineName(names, u"Abcdefghij", Lines{{{0, 100}, {300, 100}}});
    EXPECT_EQ(labelsOf(placer, names), c.placed) << c.what;
  }
}

// Among blockers, a name takes the candidate that building every ranked
// candidate and trying them in order gives (keepBest's order among equal
// scores included), though the placer builds and ranks only what it needs.
TEST_F(PaverTest, ANameAmongBlockersTakesTheFirstFreeOfTheFullRanking) {
  FixedCategory blockers{"blockers", log};
  std::mt19937 random(7);
  const auto uniform = [&](int lowest, int highest) {
    return std::uniform_int_distribution<int>(lowest, highest)(random);
  };
  const std::u16string text = u"Abcdefghij";  // 100 pixels
  const std::vector<std::int32_t> advances(text.size(), 640);
  // The blockers alone, for the full ranking.
  laytext_engine::collider reference;
  reference.setView({0, 0, 2000, 1000});
  std::int32_t placed = 0;
  for (int trial = 0; trial < 400; ++trial) {
    // A level or upright line, whose positions at equal distances from the
    // wanted start share scores (a length of whole tens puts that start on
    // a position), or one of 3 to 6 points; short enough for one copy of
    // the name.
    std::vector<P> points{{uniform(300, 700), uniform(300, 500)}};
    const int shape = uniform(0, 2);
    if (shape == 0) points.push_back({points[0].x + 10 * uniform(-30, 30), points[0].y});
    if (shape == 1) points.push_back({points[0].x, points[0].y + 10 * uniform(-30, 30)});
    while (shape == 2 && points.size() < static_cast<std::size_t>(uniform(3, 6))) {
      points.push_back({points.back().x + uniform(-80, 80), points.back().y + uniform(-80, 80)});
    }
    const Lines lines{points};
    const layVector line(lines.view(0), placer.param(paver::kSampleStep));
    if (line.length() <= 105 || line.length() >= 400) continue;

    placer.beginFrame({0, 0, 2000, 1000});
    // Blockers about the middle of the line, where the best places are.
    const P middle = line.midPoint();
    for (int b = uniform(0, 3); b > 0; --b) {
      placer.placePointLabel(blockers, std::u16string(static_cast<std::size_t>(uniform(1, 5)), u'X'),
                             {middle.x + uniform(-90, 90), middle.y + uniform(-15, 15)});
    }
    reference.clear();
    for (const labelCase& blocker : groupOf(placer, blockers)) reference.insert(blocker);
    placer.placeLineName(names, text, lines);

    labelCase expected{text};
    expected.buildAlongLine(advances, 100, 12, line, placer.param(paver::kQualityWeight), line.length() / 2,
                            placer.param(paver::kDistanceWeight), placer.param(paver::kMaxCandidates), false);
    bool free = !expected.candidates.empty();
    while (free && reference.collides(expected)) free = expected.popCandidate() && expected.currentScore() >= 0;
    const std::vector<labelCase> got = groupOf(placer, names);
    ASSERT_EQ(got.size(), free ? 1u : 0u) << trial;
    if (!free) continue;
    ++placed;
    const std::vector<fragment>& want = expected.current().fragments;
    const std::vector<fragment>& have = got.front().current().fragments;
    ASSERT_EQ(have.size(), want.size()) << trial;
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(have[i].a(), want[i].a()) << trial;
      EXPECT_EQ(have[i].b(), want[i].b()) << trial;
    }
  }
  // Enough placements to mean something.
  EXPECT_GT(placed, 50);
}

// Abbreviations are kept from frame to frame, and follow the language:
// "Sankt" is Swedish only, elsewhere the name goes on to two lines.
TEST_F(PaverTest, AbbreviationsFollowTheLanguage) {
  struct Case {
    std::u16string_view language;
    std::vector<std::string> placed;
  } cases[] = {
      {u"sv", {"S:t Eriks 5,100-95,100"}},
      {u"sv", {"S:t Eriks 5,100-95,100"}},
      {u"de", {"Sankt 25,94-75,94", "Eriks 25,106-75,106"}},
      {u"sv", {"S:t Eriks 5,100-95,100"}},
  };
  for (const Case& c : cases) {
    placer.setLanguage(c.language);
    placer.beginFrame({0, 0, 2000, 1000});
    placer.placeLineName(names, u"Sankt Eriks", Lines{{{0, 100}, {100, 100}}});
    EXPECT_EQ(labelsOf(placer, names), c.placed) << platform::utf16ToUtf8(c.language);
  }
}

TEST_F(PaverTest, FallbackChainEndsAtTheFirstStageThatTries) {
  // Without the chain a name too long is dropped untried.
  placer.setParam(paver::kFallbackChain, 0);
  names.maxSteps = 3;
  placer.placeLineName(names, u"Mill Street", Lines{{{0, 100}, {60, 100}}});
  EXPECT_TRUE(placer.placed().empty());
  EXPECT_EQ(*names.clones, 0);
  placer.setParam(paver::kFallbackChain, 1);

  // A fitting abbreviation that collides ends the chain: no variant tried.
  placer.placePointLabel(names, u"Blocker", {50, 100});
  placer.placeLineName(names, u"Mill Street", Lines{{{0, 100}, {100, 100}}});
  EXPECT_EQ(labelsOf(placer, names), std::vector<std::string>{"Blocker 15,100-85,100"});
  EXPECT_EQ(*names.clones, 0);
}

TEST_F(PaverTest, AFallbackUnderACategoryThatCannotGrowCopiesNoVariant) {
  // "Mill Street" on 60 pixels fits neither abbreviated (70) nor in two
  // lines ("Street", 60), and `names` has no smaller font.
  placer.placeLineName(names, u"Mill Street", Lines{{{0, 100}, {60, 100}}});
  EXPECT_TRUE(placer.placed().empty());
  EXPECT_EQ(*names.clones, 0);
}

TEST_F(PaverTest, TwoLinesGoAboveAndBelowAndAHalfPlacedNameIsDroppedButBlocks) {
  // "Abcde Fghij" (110) does not fit 100 pixels, has no abbreviation and
  // splits into two lines of 50, shifted 6 pixels up and down.
  names.maxSteps = 3;
  placer.placeLineName(names, u"Abcde Fghij", Lines{{{0, 100}, {100, 100}}});
  EXPECT_EQ(labelsOf(placer, names), (std::vector<std::string>{"Abcde 25,94-75,94", "Fghij 25,106-75,106"}));
  // Right to left the first line still goes on top.
  placer.beginFrame({0, 0, 2000, 1000});
  placer.placeLineName(names, u"Abcde Fghij", Lines{{{100, 100}, {0, 100}}});
  EXPECT_EQ(labelsOf(placer, names).front(), "Abcde 25,94-75,94");
  EXPECT_EQ(*names.clones, 0);

  // A label where the second line would go: the first is dropped from the
  // drawing but still blocks its space, and no variant is tried.
  placer.beginFrame({0, 0, 2000, 1000});
  placer.placePointLabel(names, u"Xxxxxxxxxx", {50, 110});
  placer.placeLineName(names, u"Abcde Fghij", Lines{{{0, 100}, {100, 100}}});
  placer.placePointLabel(names, u"Y", {50, 94});
  EXPECT_EQ(labelsOf(placer, names), std::vector<std::string>{"Xxxxxxxxxx 0,110-100,110"});
  EXPECT_EQ(*names.clones, 0);
}

TEST_F(PaverTest, NamesNeedingEqualGrowthShareOneVariantAndAreDrawnUnderIt) {
  names.maxSteps = 3;
  // 100 wide on 95 pixels: two steps (80 wide) fit; on 96 one step does.
  placer.placeLineName(names, u"Abcdefghij", Lines{{{0, 100}, {95, 100}}});
  placer.placeLineName(names, u"Klmnopqrst", Lines{{{0, 300}, {95, 300}}});
  placer.placeLineName(names, u"Uvwxyzabcd", Lines{{{0, 500}, {96, 500}}});
  // "Mill Street" on 60 pixels: neither the abbreviation (70), the two
  // lines ("Street", 60) nor three steps (77) fit; the abbreviation after
  // three steps (49) does.
  placer.placeLineName(names, u"Mill Street", Lines{{{0, 700}, {60, 700}}});
  EXPECT_EQ(*names.clones, 4);
  EXPECT_TRUE(labelsOf(placer, names).empty());

  placer.drawAll();
  std::vector<std::string> places;
  for (const std::string& line : log) {
    if (line.rfind("place ", 0) == 0 || line.rfind("touch ", 0) == 0) places.push_back(line);
  }
  // Variants are drawn in the order of their first placements.
  EXPECT_EQ(places, (std::vector<std::string>{"place names++", "touch names++", "place names+", "touch names+",
                                              "place names+++", "touch names+++"}));
  std::string drawn;
  for (const std::string& line : log) {
    if (line.rfind("draw names++ ", 0) == 0) drawn += line.substr(13, 4) + " ";
    if (line.rfind("draw names+++ ", 0) == 0) drawn += line.substr(14) + " ";
  }
  EXPECT_NE(drawn.find("Abcd"), std::string::npos);
  EXPECT_NE(drawn.find("Klmn"), std::string::npos);
  EXPECT_NE(drawn.find("Mill St "), std::string::npos);
  // Each category is opened, drawn and closed in one go.
  for (std::size_t i = 0; i + 1 < log.size(); ++i) {
    if (log[i].rfind("place ", 0) == 0) {
      EXPECT_EQ(log[i + 1].rfind("draw " + log[i].substr(6) + " ", 0), 0u) << log[i];
    }
  }
}

TEST_F(PaverTest, CategoriesAreDrawnInTheOrderOfTheirFirstPlacementsNotOfTheirAddresses) {
  // The category placed first lies at the higher address.
  std::array<FixedCategory, 2> kinds{FixedCategory{"low", log}, FixedCategory{"high", log}};
  placer.placePointLabel(kinds[1], u"Ab", {100, 100});
  placer.placePointLabel(kinds[0], u"Cd", {300, 100});
  placer.placePointLabel(kinds[1], u"Ef", {500, 100});
  ASSERT_EQ(placer.placed().size(), 2u);
  EXPECT_EQ(placer.placed()[0].kind, &kinds[1]);
  EXPECT_EQ(placer.placed()[1].kind, &kinds[0]);

  placer.drawAll();
  std::vector<std::string> texts;
  for (std::string line : log) {
    // The calls and texts; not the coordinates.
    if (line.rfind("draw ", 0) == 0) line.resize(line.find(' ', line.find(' ', 5) + 1));
    texts.push_back(line);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"place high", "draw high Ab", "draw high Ef", "touch high", "place low",
                                             "draw low Cd", "touch low"}));
}

TEST_F(PaverTest, OncePerNamePlacesEachNameOnceAboveItsFirstLine) {
  placer.setParam(paver::kOncePerName, 1);
  placer.setParam(paver::kOnceLift, 24);
  placer.placeLineName(names, u"Abcdefghij", Lines{{}, {{0, 100}, {200, 100}}, {{0, 300}, {400, 300}}});
  placer.placeLineName(names, u"Abcdefghij", Lines{{{0, 600}, {400, 600}}});
  placer.placeLineName(names, u"Klm", Lines{{{0, 10}, {100, 10}}});
  EXPECT_EQ(labelsOf(placer, names), (std::vector<std::string>{"Abcdefghij 100,76-200,76", "Klm 50,10-80,10"}));

  // A name whose first attempt failed is not tried again in the frame.
  placer.beginFrame({0, 0, 2000, 1000});
  placer.placePointLabel(names, u"Blocker", {135, 76});
  placer.placeLineName(names, u"Abcdefghij", Lines{{{0, 100}, {200, 100}}});
  placer.placeLineName(names, u"Abcdefghij", Lines{{{0, 600}, {400, 600}}});
  EXPECT_EQ(labelsOf(placer, names), std::vector<std::string>{"Blocker 100,76-170,76"});
}

TEST_F(PaverTest, HorizontalLabelsStartFromTheirPointsOrLineMiddles) {
  names.halo = 128;  // 2 pixels
  // "Abcd" is 40 wide, 44 with its halo.
  placer.placePointLabel(names, u"Abcd", {100, 50});
  placer.placeAtLineMiddles(names, u"A1", Lines{{{0, 200}, {200, 200}}, {}, {{0, 300}, {100, 300}, {100, 400}}});
  EXPECT_EQ(labelsOf(placer, names),
            (std::vector<std::string>{"Abcd 80,50-124,50", "A1 98,200-122,200", "A1 98,300-122,300"}));
}

TEST_F(PaverTest, EndTextsNeedRoomForBothEndsAndSitOnEitherSide) {
  // Texts of 20 pixels: e = d = 24.
  struct Case {
    const char* what;
    std::int32_t gap;
    std::int32_t length;
    std::array<std::u16string, 4> texts;
    std::vector<std::int32_t> ys;  // of the labels placed, in order
  } cases[] = {
      {"1.2 w0 + 1.2 w2 exceeds the length", 0, 47, {u"12", u"14", u"97", u"99"}, {}},
      {"and with twice the gap", 128, 51, {u"12", u"14", u"97", u"99"}, {}},
      {"all four, 2 pixels off their neighbours", 128, 52, {u"12", u"14", u"97", u"99"}, {108, 92, 108, 92}},
      // Without a text gap the pieces' rectangles touch along the line;
      // touching is no overlap.
      {"all four, touching their neighbours", 0, 48, {u"12", u"14", u"97", u"99"}, {106, 94, 106, 94}},
      {"an empty partner is skipped", 0, 48, {u"", u"14", u"97", u""}, {94, 106}},
  };
  for (const Case& c : cases) {
    placer.beginFrame({0, 0, 2000, 1000});
    names.gap = c.gap;
    placer.placeEndTexts(names, c.texts, geometry::Vector(2, {0, 100, c.length, 100}));
    std::vector<std::int32_t> ys;
    for (const labelCase& label : groupOf(placer, names)) ys.push_back(label.current().fragments.at(0).ay);
    EXPECT_EQ(ys, c.ys) << c.what;
  }
}

TEST_F(PaverTest, ParametersOutsideTheTableAreIgnored) {
  for (std::int32_t index : {-1, 15, 1000}) placer.setParam(index, 7);
  paver fresh;
  for (std::int32_t i = 0; i < paver::kParamCount; ++i) EXPECT_EQ(placer.param(i), fresh.param(i)) << i;
  placer.setParam(paver::kRepeatGap, 7);
  EXPECT_EQ(placer.param(paver::kRepeatGap), 7);
}

}  // namespace
