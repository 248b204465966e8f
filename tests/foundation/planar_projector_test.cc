/*
 * Checks a projector that converts points through a chain of steps described by a text recipe such
 * as "[Miller(10)][Null()]". The first tests cover parsing: locating a step, reading its
 * parameters and matching its name. Then setRecipe is followed through building, replacing and
 * refusing chains. The remaining tests cover the conversions, single and in bulk, the boundary,
 * rectangles and copying. Subclasses that override virtual methods count the builds and record the
 * points passed through.
 */
#include "foundation/convertor/planar_projector.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/convertor/projection_context.h"
#include "foundation/geometry/point_array.h"
#include "foundation/convertor/step.h"
#include "foundation/logger.h"
#include "support/test_support.h"

namespace {

using convertor::PlanarProjector;
using convertor_private::findStepType;
using convertor_private::locateStep;
using convertor_private::parseStepParameters;
using P = TmPoint<int>;

TEST(RecipeTest, ParameterParsing) {
  struct Case {
    const char* recipe;
    int count;
    double first;
  } cases[] = {
      {"[Miller(5)]", 1, 5},    {"[Miller()]", 1, 0},          {"[Miller(1,2)]", 2, 1},
      {"[Miller(5", 0, -1},     {"[ Miller ( 5 )]", 1, 5},     {"[Miller(5][Null()]", 1, 5},
      {"[Miller(x)]", 1, 0},    {"[Miller(-2.5e1,3)]", 2, -25},
  };
  for (const Case& c : cases) {
    const char* name;
    const char* parameters;
    ASSERT_TRUE(locateStep(c.recipe, &name, &parameters)) << c.recipe;
    // -1 is a marker that shows whether the parser wrote to the output at all.
    double first = -1;
    EXPECT_EQ(parseStepParameters(parameters, {&first}), c.count) << c.recipe;
    EXPECT_EQ(first, c.first) << c.recipe;
  }
  const char* name;
  const char* parameters;
  // Each of these lacks the opening bracket, a name, or anything after the parenthesis, so there
  // is no step to locate.
  for (const char* bad : {"Miller(5)", "[", "[  ", "[Miller", "[Miller(", "[Miller(  "}) {
    EXPECT_FALSE(locateStep(bad, &name, &parameters)) << bad;
  }
  // Values beyond the outputs are counted, never stored.
  double a = 0;
  EXPECT_EQ(parseStepParameters("1,2,3)", {&a}), 3);
  EXPECT_EQ(a, 1);
  // A single value may have up to 31 characters; at 32 the whole list is rejected with -1. Passing
  // no outputs still validates and counts.
  EXPECT_EQ(parseStepParameters((std::string(31, '1') + ")").c_str(), {}), 1);
  EXPECT_EQ(parseStepParameters((std::string(32, '1') + ")").c_str(), {}), -1);
}

TEST(RecipeTest, NamesMatchCaseInsensitivelyAsPrefixes) {
  struct Case {
    const char* name;
    const char* selected;
  } cases[] = {
      {"miller(", "Miller"}, {"null", "Null"},     {"NULLIFY", "Null"},     {"JTSKD", "JTSKD"},
      {"JTSK", "JTSK"},      {"JTSKX", "JTSK"},    {"tmercator", "TMercator"}, {"Foo", nullptr},
      {"Mill", nullptr},     {"osgrid", "OSGrid"}, {"Delta", "Delta"},
  };
  for (const Case& c : cases) {
    const convertor_private::StepType* type = findStepType(c.name);
    if (c.selected == nullptr) {
      EXPECT_EQ(type, nullptr) << c.name;
    } else {
      ASSERT_NE(type, nullptr) << c.name;
      EXPECT_STREQ(type->name, c.selected);
    }
  }
  // The result is the index of the next character that is not blank, or npos when the text ends
  // first or the start lies past its end.
  EXPECT_EQ(convertor_private::skipBlanks(" \t\r\nx", 0), 4u);
  EXPECT_EQ(convertor_private::skipBlanks("[ ", 1), std::string::npos);
  EXPECT_EQ(convertor_private::skipBlanks("ab", 9), std::string::npos);
}

// Counts build calls.
class CountingProjector : public PlanarProjector {
 public:
  std::int32_t build() override {
    // setRecipe and copyFrom reach this override through the virtual call, which is what makes the
    // count meaningful.
    ++builds;
    return PlanarProjector::build();
  }
  int builds = 0;
};

TEST(RecipeTest, BuildingChains) {
  CountingProjector projector;
  EXPECT_EQ(projector.kind(), 0);
  projector.setRecipe("[Null()]");
  EXPECT_EQ(projector.kind(), 3);
  projector.setRecipe("[Null()]");
  // Setting the recipe already in use must not build again.
  EXPECT_EQ(projector.builds, 1);

  projector.setRecipe("[Null(5][Null()]");
  EXPECT_EQ(projector.builds, 2);
  EXPECT_EQ(projector.kind(), 3);
  convertor::ProjectionContext& context = projector.context();
  ASSERT_NE(context.firstStep, nullptr);
  ASSERT_NE(context.firstStep->next, nullptr);
  // Each step owns the next one, while lastStep and previous are plain pointers into the same
  // chain.
  EXPECT_EQ(context.firstStep->next.get(), context.lastStep);
  EXPECT_EQ(context.lastStep->previous, context.firstStep.get());
  EXPECT_STREQ(context.lastStep->name(), "Null");
  P p{1, 0};
  projector.forward(p);
  // Each Null multiplies by 648000000 / pi, about 206264806.25. One Null cancels the initial
  // conversion to radians; the second leaves the factor in the result.
  EXPECT_EQ(p, (P{206264806, 0}));

  // An empty recipe answers 0 and keeps the chain.
  projector.setRecipe("");
  EXPECT_EQ(projector.kind(), 0);
  EXPECT_NE(context.lastStep, nullptr);
  p = {1, 0};
  projector.forward(p);
  EXPECT_EQ(p, (P{206264806, 0}));
}

TEST(RecipeTest, BadRecipesAreRefusedAndLogged) {
  testsupport::TempDir dir;
  std::string logPath = dir.file("log.txt");
  // The logger is shared by the whole process, so it has to be sent back to standard error before
  // the directory goes away.
  ASSERT_TRUE(Logger::instance().openFile(std::u16string(logPath.begin(), logPath.end())));
  PlanarProjector projector;
  projector.setRecipe("[Null()]");
  // Comparing this address later shows that the old chain itself survived, not an equal one built
  // anew.
  convertor_private::Step* chain = projector.context().firstStep.get();
  const std::string longValue = "[Null(" + std::string(40, '1') + ")]";
  // Some of these start with a valid step. A recipe is accepted whole or not at all, so the good
  // first step must not replace the chain.
  for (const std::string& bad : {std::string("[Foo()]"), longValue, std::string("[Null()][Null"),
                                 std::string("no step"), std::string("[Null()][")}) {
    projector.setRecipe(bad.c_str());
    EXPECT_EQ(projector.kind(), 3) << bad;
    EXPECT_EQ(projector.context().firstStep.get(), chain) << bad;
    EXPECT_EQ(projector.recipe(), "[Null()]") << bad;
  }
  Logger::instance().useStandardError();
  std::string log = testsupport::readFile(logPath);
  EXPECT_NE(log.find("WRN "), std::string::npos);
  EXPECT_NE(log.find("'[Foo()]'"), std::string::npos);
  EXPECT_NE(log.find("'no step'"), std::string::npos);
}

TEST(PlanarProjectorTest, NullLeavesPointsAndRoundsHalvesUp) {
  PlanarProjector projector;
  projector.setRecipe("[Null()]");
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> coord(-648000000, 648000000);
  for (int i = 0; i < 10000; ++i) {
    // Halving keeps the second coordinate within a quarter turn either side of zero.
    P original{coord(rng), coord(rng) / 2};
    P p = original;
    projector.forward(p);
    ASSERT_EQ(p, original);
    projector.inverse(p);
    ASSERT_EQ(p, original);
  }
  // The rule is floor(x + 0.5): -2.5 gives -2 and 2.5 gives 3. A value outside the int range gives
  // INT32_MIN.
  EXPECT_EQ(convertor::roundToInt(-2.5), -2);
  EXPECT_EQ(convertor::roundToInt(2.5), 3);
  EXPECT_EQ(convertor::roundToInt(1e300), INT32_MIN);

  PlanarProjector bare;  // no chain: radians, rounded
  P p{1000000000, -1000000000};
  bare.forward(p);
  // 1000000000 * pi / 648000000 is about 4.85 radians, which rounds to 5.
  EXPECT_EQ(p, (P{5, -5}));
  p = {1, 0};
  bare.inverse(p);
  EXPECT_EQ(p, (P{206264806, 0}));

  geometry::PointArray points;
  points.append({1000000000, 0});
  points.append({-1000000000, 1});
  bare.forwardAll(points, 3);
  EXPECT_EQ(points[0], (P{5, 0}));
  EXPECT_EQ(points[1], (P{-5, 0}));
  bare.inverseAll(points, 3);
  // The bulk call starts from the rounded 5, so the result is 5 * 206264806.25 and not the
  // original 1000000000.
  EXPECT_EQ(points[0], (P{1031324031, 0}));
}

// forwardAll keeps its results by point: repeated and colliding points,
// projected again and again, give what forward gives, and a new chain
// gives the new chain's results.
TEST(PlanarProjectorTest, ForwardAllEqualsForwardThroughRecipeChanges) {
  std::mt19937 random(11);
  std::vector<P> points;
  for (int i = 0; i < 40000; ++i) {
    points.push_back({static_cast<int>(random() % 64000000) - 32000000, static_cast<int>(random() % 300000000)});
  }
  // Repeated points exercise the case where a result has already been kept.
  for (int i = 0; i < 2000; ++i) points.push_back(points[random() % points.size()]);
  PlanarProjector projector;
  // The first recipe returns at the end, after others have been used, so results kept for an
  // earlier chain would show up as mismatches.
  for (const char* recipe : {"[Miller(0)]", "[Miller(10)]", "[Miller(10)][Null()]", "[Miller(0)]"}) {
    projector.setRecipe(recipe);
    ASSERT_EQ(projector.kind(), 3) << recipe;
    // The second pass projects the same points with the chain unchanged, so it may be answered
    // from kept results.
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(testing::Message() << recipe << " pass " << pass);
      geometry::PointArray all;
      for (const P& p : points) all.append(p);
      projector.forwardAll(all, 0);
      for (std::size_t i = 0; i < points.size(); ++i) {
        P expected = points[i];
        // toPlanar converts one point at a time and serves as the reference for the bulk call.
        projector.toPlanar(expected);
        ASSERT_EQ(all[static_cast<std::uint32_t>(i)], expected) << i;
      }
    }
  }
}

TEST(PlanarProjectorTest, Boundary) {
  PlanarProjector projector;
  // An empty box has its low corner at the maximum and its high corner at the minimum, so it
  // contains nothing.
  EXPECT_EQ(projector.boundary(), (geometry::Box{0x7FFFFFFF, 0x7FFFFFFF, INT32_MIN, INT32_MIN}));
  // Corners given in the wrong order are swapped into place.
  projector.setBoundary({10, 20, -10, -20});
  EXPECT_EQ(projector.boundary(), (geometry::Box{-10, -20, 10, 20}));
  // The empty box is also inverted, but it must be kept as it is; swapping its corners would turn
  // it into the whole plane.
  projector.setBoundary(geometry::emptyBox);
  EXPECT_EQ(projector.boundary(), geometry::emptyBox);
  EXPECT_TRUE(projector.context().boundary.empty);
}

// Records the points handed to the virtual conversions.
class RecordingProjector : public PlanarProjector {
 public:
  void forward(P& point) override {
    seen.push_back(point);
    PlanarProjector::forward(point);
  }
  void inverse(P& point) override {
    seen.push_back(point);
    PlanarProjector::inverse(point);
  }
  std::vector<P> seen;
};

TEST(PlanarProjectorTest, RectanglesSampleEightPointsInOrder) {
  RecordingProjector projector;
  projector.setRecipe("[Null()]");
  EXPECT_EQ(projector.forwardRect({1, 1, 5, 5}), (geometry::Box{1, 1, 5, 5}));
  // The samples go round the edge, corners and middles in turn, starting and ending next to the
  // first corner. The middle is (1 + 5) / 2 = 3.
  const std::vector<P> forwardSamples = {{1, 1}, {3, 1}, {5, 1}, {5, 3}, {5, 5}, {3, 5}, {1, 5}, {1, 3}};
  EXPECT_EQ(projector.seen, forwardSamples);
  projector.seen.clear();
  EXPECT_EQ(projector.inverseRect({1, 1, 5, 5}), (geometry::Box{1, 1, 5, 5}));
  // The inverse takes its middle samples at 2 instead of 3, so the two lists cannot be shared.
  const std::vector<P> inverseSamples = {{1, 1}, {2, 1}, {5, 1}, {5, 2}, {5, 5}, {2, 5}, {1, 5}, {1, 2}};
  EXPECT_EQ(projector.seen, inverseSamples);
  // forwardAll does not go through the virtual forward.
  projector.seen.clear();
  geometry::PointArray points;
  points.append({7, 7});
  projector.forwardAll(points, 3);
  EXPECT_TRUE(projector.seen.empty());
  // toPlanar and toMap bypass the virtual methods too, so an override of forward or inverse does
  // not see these points.
  projector.toPlanar(points[0]);
  projector.toMap(points[0]);
  EXPECT_TRUE(projector.seen.empty());
}

TEST(PlanarProjectorTest, CopyFromRebuildsTheChain) {
  PlanarProjector source;
  source.setRecipe("[Null()]");
  source.setBoundary({0, 0, 100, 100});
  // 0x10 differs from the default 0x20, so a copy that left the flags out would be noticed.
  source.context().styleFlags = 0x10;
  CountingProjector copy;
  copy.copyFrom(source);
  EXPECT_EQ(copy.builds, 1);
  EXPECT_EQ(copy.kind(), 3);
  EXPECT_EQ(copy.recipe(), "[Null()]");
  EXPECT_NE(copy.context().firstStep, nullptr);
  // The steps are owned by their context, so the copy needs a chain of its own, built from the
  // recipe text.
  EXPECT_NE(copy.context().firstStep.get(), source.context().firstStep.get());
  EXPECT_EQ(copy.boundary(), (geometry::Box{0, 0, 100, 100}));
  EXPECT_EQ(copy.context().styleFlags, 0x10);
  P p{123, 456};
  copy.forward(p);
  EXPECT_EQ(p, (P{123, 456}));
}

TEST(ProjectionContextTest, TextFieldsHoldSixtyThreeCharacters) {
  convertor::ProjectionContext context;
  EXPECT_EQ(context.styleFlags, 0x20);
  EXPECT_TRUE(context.textX().empty());
  context.setTextX(std::u16string(80, u'a'));
  // Longer text is cut to 63 characters without an error.
  EXPECT_EQ(context.textX().size(), 63u);
  context.setTextY(u"N 49");
  EXPECT_EQ(context.textY(), u"N 49");
}

}  // namespace
