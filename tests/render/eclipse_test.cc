// The paint context: lines, areas, labels and the fade toggle, read back
// from the frame.
#include "render/eclipse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "render/font_fixture.h"
#include "render/layer_canvas.h"
#include "render/paint_fixture.h"
#include "render/renderer.h"
#include "render/text_atom.h"
#include "support/test_support.h"

namespace ptolemaios {
namespace {

using rendertest::LineStyle;
using rendertest::PaintRig;
using rendertest::Points;
using P = TmPoint<int>;
using PixelSet = std::set<std::pair<int, int>>;

// The first word of the input selects the script's task: caps, areas, mix or fade. The shape of
// the reply depends on that word (named pixel lists, one integer, one hex word, or pairs of hex
// words), so each caller parses its own.
std::string eclipseOracle(const std::string& input) {
  return testsupport::runPython(testsupport::readFile(std::string(AMBREL_TEST_DATA_DIR) + "/paint_oracle.py"), input);
}

// "x,y x,y ..." after the name on the eclipseOracle's line for `name`.
PixelSet oraclePixels(const std::string& output, const std::string& name) {
  // A name that no line carries ends in the empty set, so a comparison with drawn pixels then
  // fails instead of throwing.
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first != name) continue;
    PixelSet out;
    // stoi stops at the comma, so the whole word yields x and the part behind the comma yields y:
    // "12,7" gives 12 and then 7.
    for (std::string word; words >> word;) out.insert({std::stoi(word), std::stoi(word.substr(word.find(',') + 1))});
    return out;
  }
  return {};
}

constexpr std::int32_t kDepth = 220;
// The product comes first and the division truncates: 9240 / 64 gives 144. Dividing first would
// give 42 * 3 = 126.
constexpr std::int32_t kScale = 42 * 220 / 64;

// Four segments with three sharp inner corners, so that join styles have something to act on. The
// points keep clear of the edges of the 128 x 80 frames used with them.
const Points kZigzag{{8, 10}, {40, 50}, {70, 14}, {110, 60}, {112, 20}};

// The expected pixels come from stroking the same points with a LayerCanvas, which makes the flat
// view a pixel-exact comparison. The tilted view is only required to differ from it.
TEST(EclipseLinesTest, WidthThreeIsTheThinBrushFlatAndQuadrilateralsTilted) {
  PaintRig flat(128, 80);
  flat.lines({kZigzag}, {.width = 3});
  LayerCanvas brush(128, 80);
  brush.stroke(kZigzag, 3);
  PixelSet expected;
  for (const P& p : brush.setPixels()) expected.insert({p.x, p.y});
  EXPECT_EQ(flat.covered(), expected);

  PaintRig tilted(128, 80);
  tilted.paint.setViewState(kDepth, kScale);
  tilted.lines({kZigzag}, {.width = 3});
  // An empty frame would also differ from the brush, so this check is what gives the next one its
  // meaning.
  EXPECT_FALSE(tilted.covered().empty());
  EXPECT_NE(tilted.covered(), expected);
  // Without size shrinking the tilted view strokes like the flat one.
  PaintRig unshrunk(128, 80);
  // The view state is the same as for the tilted rig; shrinking = 0 is the one difference, so it
  // alone accounts for the return to the flat pixels.
  unshrunk.paint.setViewState(kDepth, kScale);
  unshrunk.lines({kZigzag}, {.width = 3, .shrinking = 0});
  EXPECT_EQ(unshrunk.covered(), expected);
}

// Runs eight combinations, two views by four end types, and compares whole frame words rather than
// just the covered pixels. The round rig is the control: if the join setting never reached the
// pixels, bevel and miter would be equal as well, but round would not differ.
TEST(EclipseLinesTest, BevelAndMiterJoinsGiveIdenticalFrames) {
  for (bool tilted : {false, true}) {
    for (std::int32_t end = 0; end <= 3; ++end) {
      PaintRig bevel(128, 80), miter(128, 80), round(128, 80);
      for (PaintRig* rig : {&bevel, &miter, &round}) {
        if (tilted) rig->paint.setViewState(kDepth, kScale);
      }
      bevel.lines({kZigzag}, {.width = 9, .join = 1, .end = end});
      miter.lines({kZigzag}, {.width = 9, .join = 2, .end = end});
      round.lines({kZigzag}, {.width = 9, .join = 0, .end = end});
      EXPECT_EQ(bevel.words(), miter.words()) << tilted << " " << end;
      EXPECT_NE(bevel.words(), round.words()) << tilted << " " << end;
    }
  }
}

TEST(EclipseLinesTest, EndTypesOfAWideSegment) {
  // The request carries neither the segment nor the width nor the frame size, so the script has
  // its own copy of that geometry. Changing the values here without changing the script makes the
  // comparisons fail.
  const std::string expected = eclipseOracle("caps\n");
  const Points segment{{10, 20}, {50, 20}};
  std::map<std::int32_t, PixelSet> drawn;
  // The end types are told apart by what they are compared with below: 0 is round, 1 square, 2
  // trapezium and 3 flat. The frames are kept in a map because the later checks compare them with
  // each other.
  for (std::int32_t end = 0; end <= 3; ++end) {
    PaintRig rig(64, 40);
    rig.lines({segment}, {.width = 10, .join = 0, .end = end});
    drawn[end] = rig.covered();
  }
  EXPECT_EQ(drawn[3], oraclePixels(expected, "flat"));
  EXPECT_EQ(drawn[0], oraclePixels(expected, "round"));
  EXPECT_EQ(drawn[1], oraclePixels(expected, "square"));
  // The trapezium caps lie inside the square ones and add to the body.
  const PixelSet& square = drawn[1];
  for (const auto& p : drawn[2]) EXPECT_TRUE(square.count(p)) << p.first << "," << p.second;
  EXPECT_GT(drawn[2].size(), drawn[3].size());
  // Bevelled joins put round caps only at the two ends: the same here.
  PaintRig bevel(64, 40);
  bevel.lines({segment}, {.width = 10, .join = 1, .end = 0});
  EXPECT_EQ(bevel.covered(), drawn[0]);
}

TEST(EclipseLinesTest, WidthZeroOrLessAndShortLinesDrawNothing) {
  for (std::int32_t width : {0, -1, -7}) {
    for (bool tilted : {false, true}) {
      PaintRig rig(64, 40);
      if (tilted) rig.paint.setViewState(kDepth, kScale);
      rig.lines({kZigzag}, {.width = width});
      EXPECT_TRUE(rig.covered().empty()) << width << " " << tilted;
    }
  }
  PaintRig single(64, 40);
  // One point makes no segment, so even a valid width of 5 leaves the frame untouched.
  single.lines({{{5, 5}}}, {.width = 5});
  EXPECT_TRUE(single.covered().empty());
}

// Random star-shaped (hence simple) rings inside a frame of w x h.
std::vector<Points> randomRings(int count, int w, int h, unsigned seed) {
  // A fixed seed repeats the engine's sequence everywhere, but the standard leaves the algorithms
  // of the distributions to the library, so the rings may differ between standard libraries. That
  // is why a test should send the rings to the oracle rather than store results for them.
  std::mt19937 rng(seed);
  std::vector<Points> rings;
  for (int k = 0; k < count; ++k) {
    int n = std::uniform_int_distribution<int>(3, 9)(rng);
    // Centres stay 30 pixels from the edges and radii reach at most 26, so corners keep at least 4
    // pixels inside the frame and nothing is clipped. Both w and h must be at least 60, or the
    // range of the distribution is reversed.
    double cx = std::uniform_int_distribution<int>(30, w - 30)(rng);
    double cy = std::uniform_int_distribution<int>(30, h - 30)(rng);
    std::vector<double> angles;
    for (int i = 0; i < n; ++i) angles.push_back(std::uniform_real_distribution<double>(0, 2 * M_PI)(rng));
    // Taken as drawn, the angles would jump back and forth around the centre and the edges would
    // cross; sorted, the ring goes round once.
    std::sort(angles.begin(), angles.end());
    Points ring;
    for (double a : angles) {
      double r = std::uniform_int_distribution<int>(6, 26)(rng);
      ring.push_back({static_cast<int>(std::lround(cx + r * std::cos(a))), static_cast<int>(std::lround(cy + r * std::sin(a)))});
    }
    // Areas need their first point repeated at the end. With n at least 3 a ring therefore has
    // four points or more, while three unclosed points draw nothing.
    ring.push_back(ring.front());
    rings.push_back(ring);
  }
  return rings;
}

// Paints twenty rings of one class and compares the number of coloured pixels with Cairo's count
// for the same rings. Pixel equality is not asked for; the exact checks concern the outline and
// the absence of other colours.
TEST(EclipseAreasTest, OneClassOfRandomPolygonsAgainstCairo) {
  const int w = 200, h = 150;
  const std::vector<Points> rings = randomRings(20, w, h, 38);
  FarmSettings settings;
  // The largest 32-bit value keeps outlines switched on at the zoom of 1000 passed to beginFrame,
  // which the frame count below relies on.
  settings.frameZoom = 2147483647;
  DrawerFarm farm(5, &settings);
  PaintRig rig(w, h);
  Drawer& drawer = rendertest::addDrawer(rig.pool, farm, drawer_kind::kArea, 0,
                                         {.fill = 0x80A0E0, .frame = 0x203060});
  farm.beginFrame(1000);
  rig.paint.setFarm(drawer_kind::kArea, &farm);
  rig.paint.setDrawer(&drawer);
  std::string input = "areas " + std::to_string(w) + " " + std::to_string(h) + "\n";
  for (const Points& ring : rings) {
    // Each ring goes to the paint context and, as one line of x y pairs with its closing point, to
    // the oracle, so both sides see identical input.
    rig.paint.drawArea(ring.data(), static_cast<int>(ring.size()));
    for (const P& p : ring) input += std::to_string(p.x) + " " + std::to_string(p.y) + " ";
    input += "\n";
  }
  // A ring of three points (no closing point) draws nothing.
  const Points triangle{{2, 2}, {40, 2}, {2, 40}};
  rig.paint.drawArea(triangle.data(), 3);
  rig.paint.flush();
  const int cairo = std::stoi(eclipseOracle(input));
  int fill = 0, frame = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint32_t c = rig.at(x, y);
      if (c == 0x80A0E0) ++fill;
      if (c != 0x203060) continue;
      ++frame;
      bool besideBackground = false;
      // An outline pixel must touch the background on one of its four sides. Where rings of the
      // class overlap, their inner edges must therefore show no outline. The rings keep 4 pixels
      // from the frame's edges, so the neighbours read here exist.
      for (P d : {P{1, 0}, P{-1, 0}, P{0, 1}, P{0, -1}}) besideBackground |= rig.at(x + d.x, y + d.y) == rendertest::kWhite;
      EXPECT_TRUE(besideBackground) << x << "," << y;
    }
  }
  // Each covered pixel has exactly the fill or the frame colour; a blended edge pixel would break
  // the sum.
  EXPECT_EQ(fill + frame, static_cast<int>(rig.covered().size()));
  EXPECT_GT(frame, 0);
  EXPECT_GT(cairo, 3000);
  // Multiplying by 50 allows a deviation of 2 percent without rounding: for a Cairo count of 5000,
  // up to 100 pixels.
  EXPECT_LE(std::abs(fill + frame - cairo) * 50, cairo) << fill + frame << " vs " << cairo;
  // This point lies inside the unclosed triangle and out of reach of the rings: the nearest
  // possible centre, 30,30, is about 35 pixels away and radii end at 26. Colour here could come
  // only from the triangle.
  EXPECT_EQ(rig.at(5, 5), rendertest::kWhite);
}

// Two squares of classes 0 and 2 overlap from 25 to 40 in both directions, so 30,30 lies in both
// and 12,12 in the lower one alone. Opaque, the higher class must replace the lower; translucent,
// the result is checked against the oracle's mix.
TEST(EclipseAreasTest, OverlappingClassesOpaqueAndTranslucent) {
  const Points lower{{10, 10}, {40, 10}, {40, 40}, {10, 40}, {10, 10}};
  const Points upper{{25, 25}, {55, 25}, {55, 55}, {25, 55}, {25, 25}};
  for (std::int32_t opacity : {255, 160}) {
    FarmSettings settings;
    settings.opacity = opacity;
    DrawerFarm farm(5, &settings);
    PaintRig rig(64, 64, 0x808080);
    Drawer& d0 = rendertest::addDrawer(rig.pool, farm, drawer_kind::kArea, 0, {.fill = 0x2040C0});
    Drawer& d2 = rendertest::addDrawer(rig.pool, farm, drawer_kind::kArea, 2, {.fill = 0xE0A020});
    farm.beginFrame(1000);
    rig.paint.setFarm(drawer_kind::kArea, &farm);
    // The upper class first: the layer bits, not the order, decide.
    rig.paint.setDrawer(&d2);
    rig.paint.drawArea(upper.data(), 5);
    rig.paint.setDrawer(&d0);
    rig.paint.drawArea(lower.data(), 5);
    rig.paint.flush();
    std::uint32_t overlap = rig.at(30, 30);
    if (opacity == 255) {
      EXPECT_EQ(overlap, 0xE0A020u);
      EXPECT_EQ(rig.at(12, 12), 0x2040C0u);
    } else {
      // The request lists the opacity, the background, the lower fill and the upper fill, and
      // repeats the values set above as text, so both places must change together.
      std::string expected = eclipseOracle("mix 160 808080 2040C0 E0A020\n");
      EXPECT_EQ(overlap, std::stoul(expected, nullptr, 16)) << expected;
    }
  }
}

// A category of several classes drawn in the order of its shapes, and
// whether it reached the pixels before flush (only the layer-free path
// does). `layered` gives it outlines in the fill colours, which force the
// layer buffer and change no pixel.
struct Category {
  // The cases below fill this struct by position, so the order of the fields matters: a trailing
  // "false, 160" means not ascending, at opacity 160.
  const char* name;
  std::int32_t kind;
  std::vector<LineStyle> classes;  // class i's style
  std::vector<std::pair<std::int32_t, Points>> shapes;  // class, points
  // Handed to setFarm as the caller's word that class numbers do not fall from shape to shape.
  // Areas need it to be drawn directly; the same ascending shapes without it go through the
  // buffer.
  bool ascending = false;
  std::int32_t opacity = 255;
  bool tilted = false;
};

// Draws the category once and returns the finished frame. Calling it with and without `layered`
// gives two frames that differ in frameZoom alone, so equal words show that both paths paint
// alike.
std::vector<std::uint32_t> drawCategory(const Category& c, bool layered, bool& early) {
  FarmSettings settings;
  settings.opacity = c.opacity;
  if (layered) settings.frameZoom = 2147483647;
  DrawerFarm farm(7, &settings);
  PaintRig rig(96, 64, 0x808080);
  if (c.tilted) rig.paint.setViewState(kDepth, kScale);
  std::vector<Drawer*> drawers;
  for (std::size_t i = 0; i < c.classes.size(); ++i) {
    LineStyle style = c.classes[i];
    // Set in both runs, so that switching the outlines on cannot change a colour.
    style.frame = style.fill;
    drawers.push_back(&rendertest::addDrawer(rig.pool, farm, c.kind, static_cast<std::int32_t>(i), style));
  }
  farm.beginFrame(1000);
  rig.paint.setFarm(c.kind, &farm, c.ascending);
  const std::vector<std::uint32_t> before = rig.words();
  for (std::size_t i = 0; i < c.shapes.size(); ++i) {
    const auto& [modelClass, points] = c.shapes[i];
    // A drawer is set when the class changes, not for each shape: classes 0, 0, 1, 2 make three
    // calls. The test for i == 0 must come first, since there is no shape before the first.
    if (i == 0 || modelClass != c.shapes[i - 1].first) rig.paint.setDrawer(drawers[static_cast<std::size_t>(modelClass)]);
    const auto count = static_cast<std::int32_t>(points.size());
    if (c.kind == drawer_kind::kLine) {
      rig.paint.drawLine(points.data(), count);
    } else {
      rig.paint.drawArea(points.data(), count);
    }
  }
  // Must be read before flush, after which both paths have painted. It works because no class used
  // here has the background's 0x808080 as its fill, so direct painting is sure to show.
  early = rig.words() != before;
  rig.paint.flush();
  return rig.words();
}

// Random polylines over a frame of 96 x 64, reaching past its edges, each
// of a random class below `classes`.
std::vector<std::pair<std::int32_t, Points>> randomLines(int count, int classes, unsigned seed) {
  std::mt19937 rng(seed);
  // The coordinates run 14 pixels past each edge of the frame (96 + 14 = 110, 64 + 14 = 78), so
  // clipping is covered too. Two points at least give each line a segment.
  std::uniform_int_distribution<int> xs(-14, 110), ys(-14, 78), points(2, 6), classOf(0, classes - 1);
  std::vector<std::pair<std::int32_t, Points>> lines;
  for (int i = 0; i < count; ++i) {
    Points line;
    // Braces evaluate their elements from left to right, so x is drawn before y with every
    // compiler. As arguments of an ordinary call the order would be open and the lines could
    // differ.
    for (int n = points(rng); n > 0; --n) line.push_back({xs(rng), ys(rng)});
    lines.emplace_back(classOf(rng), line);
  }
  return lines;
}

// A category that would compose to nothing but its classes' opaque fill
// colours is drawn straight onto the pixels, to the pixels of the layer
// buffer's path; every other stays in the buffer.
TEST(EclipseDirectTest, StraightOntoThePixelsAsThroughTheBuffer) {
  // Seven styles for classes 0 to 6. The class count given to randomLines must not exceed the
  // number of styles, because drawCategory uses the class as an index into its drawers.
  const std::vector<LineStyle> widths{{.width = 1, .fill = 0x102030}, {.width = 2, .fill = 0x405060},
                                      {.width = 3, .fill = 0x708090}, {.width = 4, .fill = 0xA0B0C0},
                                      {.width = 5, .fill = 0xD0E0F0}, {.width = 8, .fill = 0x203010},
                                      {.width = 9, .fill = 0x506040}};
  const std::vector<LineStyle> bevels{{.width = 6, .join = 1, .fill = 0x600000}, {.width = 7, .join = 1, .fill = 0x006000}};
  const std::vector<LineStyle> flatEnds{{.width = 10, .end = 3, .fill = 0x000060}, {.width = 5, .end = 3, .fill = 0x606000}};
  const std::vector<LineStyle> squareEnds{{.width = 10, .end = 1, .fill = 0x000060}};
  const std::vector<LineStyle> areaClasses{{.fill = 0x2040C0}, {.fill = 0xE0A020}, {.fill = 0x20C040}};
  const Points big{{-10, -8}, {60, -4}, {70, 50}, {-6, 70}, {-10, -8}};
  const Points middle{{20, 10}, {90, 14}, {84, 60}, {24, 56}, {20, 10}};
  // Lies wholly inside `big` and shares its class, so it repeats a colour already there and tests
  // two shapes in a row with one drawer.
  const Points inner{{30, 20}, {50, 20}, {50, 40}, {30, 40}, {30, 20}};
  const Points edge{{80, 30}, {120, 30}, {120, 80}, {80, 80}, {80, 30}};
  const std::vector<std::pair<std::int32_t, Points>> ascendingAreas{{0, big}, {0, inner}, {1, middle}, {2, edge}};
  // Painted straight away in this order, class 0 would end on top of classes 1 and 2, which is why
  // this case must wait in the buffer.
  const std::vector<std::pair<std::int32_t, Points>> descendingAreas{{2, edge}, {1, middle}, {0, big}, {0, inner}};
  struct Case {
    Category category;
    bool direct;
  };
  const std::vector<Case> cases{
      {{"lines of every width, classes overlapping", drawer_kind::kLine, widths, randomLines(40, 7, 5)}, true},
      {{"bevelled joins", drawer_kind::kLine, bevels, randomLines(12, 2, 6)}, true},
      {{"flat ends", drawer_kind::kLine, flatEnds, randomLines(12, 2, 7)}, true},
      {{"square ends reach past the half width", drawer_kind::kLine, squareEnds, {{0, {{30, 20}, {50, 40}}}}}, false},
      {{"translucent lines", drawer_kind::kLine, widths, randomLines(20, 7, 9), false, 160}, false},
      // The tilted view widens lines towards the frame's bottom and beyond.
      {{"tilted lines", drawer_kind::kLine, widths, {{6, {{40, 40}, {44, 100}}}}, false, 255, true}, false},
      {{"areas of ascending classes", drawer_kind::kArea, areaClasses, ascendingAreas, true}, true},
      {{"areas tilted", drawer_kind::kArea, areaClasses, ascendingAreas, true, 255, true}, true},
      {{"areas not known to ascend", drawer_kind::kArea, areaClasses, ascendingAreas}, false},
      {{"areas of descending classes", drawer_kind::kArea, areaClasses, descendingAreas}, false},
      {{"translucent areas", drawer_kind::kArea, areaClasses, ascendingAreas, true, 200}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.category.name);
    bool early = false, layeredEarly = false;
    const std::vector<std::uint32_t> plain = drawCategory(c.category, false, early);
    const std::vector<std::uint32_t> layered = drawCategory(c.category, true, layeredEarly);
    EXPECT_EQ(early, c.direct);
    // The layered run is the reference, so it must really have used the buffer; otherwise the
    // comparison below could set the direct path against itself.
    EXPECT_FALSE(layeredEarly);
    EXPECT_EQ(plain, layered);
  }
}

// Labels are drawn with three distinct colours for fill, frame and text, so a test can tell from a
// pixel's colour which part painted it. The tests read the frame right after drawLabel, without a
// flush.
class EclipseLabelsTest : public testing::Test {
 protected:
  void SetUp() override { rendertest::scanFolders(rig_.pool.fonts, {rendertest::fontFolders().dejavu}); }

  // A text drawer of DejaVu Sans with the text flags and colours.
  Drawer& drawer(std::uint32_t flags) {
    // Each call replaces the previous drawer and destroys it, so a returned reference is good
    // until the next call. label() passes the new drawer to the paint context before it draws.
    drawer_ = std::make_unique<Drawer>(rig_.pool, drawer_kind::kText, drawer_purpose::kMain, 0);
    drawer_->setResource(402, u"DejaVu Sans");
    drawer_->setResource(403, u"Book");
    drawer_->setStyleValue(105, 14);
    drawer_->setStyleValue(108, static_cast<std::int32_t>(flags));
    drawer_->setColour(200, nolt::Colour::fromRgbValue(kFill));
    drawer_->setColour(201, nolt::Colour::fromRgbValue(kFrame));
    drawer_->setColour(202, nolt::Colour::fromRgbValue(kInk));
    return *drawer_;
  }
  void label(PaintRig& rig, std::uint32_t flags, std::u16string_view text = u"Mill Lane") {
    rig.paint.setDrawer(&drawer(flags));
    rig.paint.drawLabel(text, kAnchor, nullptr);
  }
  std::map<std::uint32_t, int> histogram(const PaintRig& rig) {
    std::map<std::uint32_t, int> out;
    for (std::uint32_t word : rig.words()) ++out[word];
    return out;
  }

  static constexpr std::uint32_t kFill = 0x40C040;
  static constexpr std::uint32_t kFrame = 0x2020A0;
  static constexpr std::uint32_t kInk = 0xC02020;
  static constexpr std::uint32_t kLeftMiddle = 0x09000000;
  // The box style occupies the bits from 28 up and kLeftMiddle uses bits 24 and 27, so the two
  // combine with a plain or: 0x29000000 for the box.
  static constexpr std::uint32_t kBox = 2u << 28;
  static constexpr std::uint32_t kBubble = 4u << 28;
  static constexpr std::uint32_t kNone = 1u << 28;
  static constexpr P kAnchor{30, 40};
  PaintRig rig_{160, 90};
  std::unique_ptr<Drawer> drawer_;
};

TEST_F(EclipseLabelsTest, BoxComposesOpaqueWithAFrameColouredBorder) {
  label(rig_, kLeftMiddle | kBox);
  const TextAtom::Corners c = rig_.paint.textAtom().corners();
  const int mid = (c.topLeft.y + c.bottomLeft.y) / 2;
  EXPECT_EQ(rig_.at(c.bottomLeft.x, mid), kFrame);
  // The right corner is exclusive: the border's last column is one to the left of it, while the
  // left border lies on the corner's own column.
  EXPECT_EQ(rig_.at(c.bottomRight.x - 1, mid), kFrame);
  EXPECT_EQ(rig_.at(c.bottomLeft.x + 1, c.topLeft.y + 1), kFill);
  EXPECT_GT(histogram(rig_)[kFill], 100);
  // Nothing outside the box.
  for (const auto& [x, y] : rig_.covered()) {
    EXPECT_TRUE(x >= c.bottomLeft.x - 1 && x <= c.bottomRight.x + 1 && y >= c.topLeft.y - 1 && y <= c.bottomLeft.y + 1)
        << x << "," << y;
  }
}

TEST_F(EclipseLabelsTest, BubbleComposesAtTwoHundredOnlyInTheTiltedView) {
  label(rig_, kLeftMiddle | kNone);
  const std::vector<std::uint32_t> none = rig_.words();
  // Clearing removes the first label; otherwise the comparison would see both labels on top of
  // each other.
  rig_.paint.attachTarget(rig_.canvas, true);
  label(rig_, kLeftMiddle | kBubble);
  EXPECT_EQ(rig_.words(), none);

  rig_.paint.attachTarget(rig_.canvas, true);
  rig_.paint.setViewState(kDepth, kScale);
  label(rig_, kLeftMiddle | kBubble);
  // Each channel c * 200 / 255 + 255 * 55 / 255 over the white frame.
  std::uint32_t mixed = 0;
  // Both terms truncate separately. For kFill, red and blue give 64 * 200 / 255 = 50, plus 55 is
  // 105; green gives 150 + 55 = 205, so the expected word is 0x69CD69.
  for (int shift : {16, 8, 0}) mixed |= (((kFill >> shift) & 0xFF) * 200 / 255 + 255 * 55 / 255) << shift;
  EXPECT_GT(histogram(rig_)[mixed], 100);
  // The stem reaches down to the anchor's row + 24.
  bool stem = false;
  // Searches row 62 from x 28 to 38, since the stem's exact column is left open. Row 66 at the
  // anchor's column must be white again, which bounds the stem's length.
  for (int x = kAnchor.x - 2; x <= kAnchor.x + 8; ++x) stem |= rig_.at(x, kAnchor.y + 22) != rendertest::kWhite;
  EXPECT_TRUE(stem);
  EXPECT_EQ(rig_.at(kAnchor.x, kAnchor.y + 26), rendertest::kWhite);
}

TEST_F(EclipseLabelsTest, UnderlineIsABrushOfThreeInTheTextColour) {
  label(rig_, kLeftMiddle | kNone | 0x10000);
  P ends[2];
  ASSERT_GE(rig_.paint.textAtom().underline(ends), 4);
  LayerCanvas brush(160, 90);
  brush.stroke({ends[0], ends[1]}, 3);
  // A blank brush would let the loop below pass without checking a single pixel.
  ASSERT_FALSE(brush.blank());
  for (const P& p : brush.setPixels()) EXPECT_EQ(rig_.at(p.x, p.y), kInk) << p.x << "," << p.y;
}

TEST_F(EclipseLabelsTest, GlyphsStayInsideTheBoxAndEmptyTextDrawsNothing) {
  // The box flag is set on purpose: without text even the box is left out. The frame stays blank,
  // so the next label needs no clearing.
  label(rig_, kLeftMiddle | kBox, u"");
  EXPECT_TRUE(rig_.covered().empty());

  label(rig_, kLeftMiddle | kNone);
  const TextAtom::Corners c = rig_.paint.textAtom().corners();
  ASSERT_FALSE(rig_.covered().empty());
  for (const auto& [x, y] : rig_.covered()) {
    EXPECT_TRUE(x >= c.bottomLeft.x - 1 && x <= c.bottomRight.x + 1 && y >= c.topLeft.y - 1 && y <= c.bottomLeft.y + 1)
        << x << "," << y;
  }
}

// Feeds 128 random pixels, some with the bit 0x40000000 that allows fading, through marking and
// unmarking. Pixels without the bit must never change; the others must match the oracle. setMarked
// answers whether it changed the state, so repeated calls return false and must not fade twice.
TEST(EclipseFadeTest, TogglesExactlyThePixelsAllowedToFade) {
  PaintRig rig(16, 8);
  std::mt19937 rng(7);
  for (std::uint32_t& word : std::span(rig.canvas.pixels, 128)) {
    word = rng() & 0x00FFFFFF;
    if (rng() % 3 == 0) word |= 0x40000000;
    if (rng() % 5 == 0) word |= 0x80000000;
  }
  std::string input = "fade";
  char hex[16];
  for (std::uint32_t word : rig.words()) {
    std::snprintf(hex, sizeof hex, " %08X", word);
    input += hex;
  }
  std::istringstream expected(eclipseOracle(input + "\n"));
  const std::vector<std::uint32_t> before = rig.words();
  EXPECT_FALSE(rig.paint.setMarked(false));
  ASSERT_TRUE(rig.paint.setMarked(true));
  const std::vector<std::uint32_t> on = rig.words();
  EXPECT_FALSE(rig.paint.setMarked(true));
  EXPECT_EQ(rig.words(), on);
  ASSERT_TRUE(rig.paint.setMarked(false));
  const std::vector<std::uint32_t> off = rig.words();
  for (std::size_t i = 0; i < before.size(); ++i) {
    std::string wantOn, wantOff;
    // Each pixel has its pair in the reply, also those that may not fade, so the pair is read
    // before the bit is tested; skipping it would shift the later values. The unmarked value is
    // the oracle's too, so the toggle is not required to restore the original colour.
    expected >> wantOn >> wantOff;
    if ((before[i] & 0x40000000) == 0) {
      EXPECT_EQ(on[i], before[i]) << i;
      EXPECT_EQ(off[i], before[i]) << i;
    } else {
      EXPECT_EQ(on[i], std::stoul(wantOn, nullptr, 16)) << i;
      EXPECT_EQ(off[i], std::stoul(wantOff, nullptr, 16)) << i;
    }
  }
  // A frame without pixels has nothing to toggle, and the call reports that no change took place.
  PaintRig empty(0, 0);
  EXPECT_FALSE(empty.paint.setMarked(true));
}

}  // namespace
}  // namespace ptolemaios
