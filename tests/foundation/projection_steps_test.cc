/*
 * Runs projection recipes, strings of bracketed steps such as "[Null()][Linear(2,0,0,2,10,20)]",
 * and compares the results with fixed values. Some tests go through PlanarProjector, which takes a
 * whole recipe and changes an integer point in place. Others create a single step with createStep
 * and drive it through a ProjectionContext: the test sets x, y or the texts, calls forward or
 * inverse, and reads the answer from the same context. Values therefore carry over from one call
 * to the next, and the order of statements within a test matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "foundation/convertor/planar_projector.h"
#include "foundation/convertor/projection_context.h"
#include "foundation/convertor/steps.h"
#include "foundation/coordinate_text.h"
#include "platform/text_codec.h"
#include "support/test_support.h"

namespace {

using convertor::PlanarProjector;
using convertor::ProjectionContext;
using convertor_private::createStep;
using P = TmPoint<int>;

// The recipe has to be set before the point is converted. The point comes in by value, so the
// caller's copy stays as it was, and a recipe that changes nothing returns its input.
P forward(const char* recipe, P p) {
  PlanarProjector projector;
  projector.setRecipe(recipe);
  projector.forward(p);
  return p;
}

P inverse(const char* recipe, P p) {
  PlanarProjector projector;
  projector.setRecipe(recipe);
  projector.inverse(p);
  return p;
}

int kindOf(const char* recipe) {
  PlanarProjector projector;
  projector.setRecipe(recipe);
  return projector.kind();
}

TEST(ProjectionStepsTest, KnownPointsAndKinds) {
  // Geographic inputs are milliseconds of arc: 36000000 is 10 degrees, which Miller on a radius of
  // 6380935.276 m turns into x = 1113683. The TMercator() row feeds in the projection's own
  // origin, 8 degrees west and 53.5 north, and gets its false origin back. Linear computes 2 * 5 +
  // 10 = 20 and 2 * 7 + 20 = 34; with a zero determinant or a wrong number of values it leaves the
  // point alone.
  struct Case {
    const char* recipe;
    P in;
    P out;
  } cases[] = {
      {"[Miller(0)]", {36000000, 162000000}, {1113683, 5378135}},
      {"[Miller(0)]", {0, 0}, {0, 0}},
      {"[miller(10)]", {36000000, 0}, {0, 0}},
      {"[Miller(1,2)]", {36000000, 0}, {1113683, 0}},  // two values: the default meridian
      {"[TMercator()]", {-28800000, 192600000}, {200000, 250000}},
      {"[TMercator(6377563.396,6356256.910,0.9996012717,49,-2,-100000,400000)]", {6184518, 189567253},
       {651410, 313177}},
      {"[JTSKD()]", {54000000, 180000000}, {-703012, -1058147}},
      {"[Flatten(0)]", {3600000, 3600000}, {111368, 111368}},
      {"[Null()][Linear(2,0,0,2,10,20)]", {5, 7}, {20, 34}},
      {"[Null()][Linear(1,1,1,1,10,20)]", {5, 7}, {5, 7}},  // singular
      {"[Null()][Linear(2,0,0,2,10)]", {5, 7}, {5, 7}},     // five values
  };
  for (const Case& c : cases) EXPECT_EQ(forward(c.recipe, c.in), c.out) << c.recipe;
  // The parameters run across the brackets: Miller about 5 degrees east, then Null.
  EXPECT_EQ(kindOf("[Miller(5][Null()]"), 3);
  EXPECT_EQ(forward("[Miller(5][Null()]", {18000000, 0}).x, 0);
  // The inverse undoes the offset first, then the scale: (20 - 10) / 2 = 5 and (34 - 20) / 2 = 7.
  EXPECT_EQ(inverse("[Null()][Linear(2,0,0,2,10,20)]", {20, 34}), (P{5, 7}));
  // A singular matrix has no inverse, so the point passes through here as well.
  EXPECT_EQ(inverse("[Null()][Linear(1,1,1,1,10,20)]", {20, 34}), (P{20, 34}));

  // Wrong counts give all the defaults.
  P tm{-25000000, 190000000};
  EXPECT_EQ(forward("[TMercator(1,2)]", tm), forward("[TMercator()]", tm));
  P europe{36000000, 180000000};
  EXPECT_EQ(forward("[Albers(6380935.276,42.05,55.55)]", europe), forward("[Albers()]", europe));
  // Four values are accepted as given, so the result must differ from the defaults; the three
  // values above were dropped as a whole.
  EXPECT_NE(forward("[Albers(6380935.276,42.05,55.55,0)]", europe), forward("[Albers()]", europe));

  // In these recipes the kind is 3 as soon as Miller or TMercator takes part and 1 otherwise; a
  // Delta in front or a Linear behind does not change that.
  EXPECT_EQ(kindOf("[Delta()]"), 1);
  EXPECT_EQ(kindOf("[Delta()][Miller(0)]"), 3);
  EXPECT_EQ(kindOf("[Format(1)]"), 1);
  EXPECT_EQ(kindOf("[OSGrid()]"), 1);
  EXPECT_EQ(kindOf("[Null()][OSGrid()]"), 1);
  EXPECT_EQ(kindOf("[TMercator()][Linear()]"), 3);
}

TEST(ProjectionStepsTest, ConstructionDetails) {
  ProjectionContext context;
  auto flatten = createStep(context, "[Flatten(90)]");
  ASSERT_NE(flatten, nullptr);
  // The cosine of 90 degrees is practically zero, so the scale is held at 0.001 and stays usable
  // as a divisor.
  EXPECT_EQ(static_cast<convertor_private::StepFlatten&>(*flatten).xScale(), 0.001);
  auto miller = createStep(context, "[Miller(1,2)]");
  EXPECT_EQ(static_cast<convertor_private::StepMiller&>(*miller).centralMeridian(), 0);
  auto format = createStep(context, "[Format(2.5)]");
  // The style is rounded to a whole number, with 2.5 going up to 3.
  EXPECT_EQ(static_cast<convertor_private::StepFormat&>(*format).style(), 3);

  // Albers far outside the cone clamps the latitude.
  auto albers = createStep(context, "[Albers()]");
  context.x = 0;
  context.y = 1e9;
  albers->inverse();
  EXPECT_EQ(context.y, -1.5707963267948966);
  context.x = 0;
  context.y = 1.5707963267948966;  // the north pole, then 1 km nearer the apex
  albers->forward();
  // forward has replaced the latitude in the context with planar metres, so the shift is applied
  // to those.
  context.y += 1000;
  albers->inverse();
  EXPECT_EQ(context.y, 1.5707963267948966);
}

TEST(ProjectionStepsTest, OSGridReferences) {
  ProjectionContext context;
  auto grid = createStep(context, "[OSGrid()]");
  ASSERT_NE(grid, nullptr);
  struct Forward {
    double x, y;
    // An empty text marks a position that gets no reference. 512344.6 and 156788.5 round to 512345
    // and 156789, and the digits after the letters are the remainders within the 100 km square.
    const char16_t* text;
  } forwards[] = {
      {512345, 156789, u"TQ1234556789"}, {512344.6, 156788.5, u"TQ1234556789"},
      {0, 0, u"SV0000000000"},           {-50, 156789, u""},
      {512345, -1, u""},                 {700000, 0, u""},
      {699999, 399999, u"TG9999999999"},
  };
  for (const Forward& f : forwards) {
    context.x = f.x;
    context.y = f.y;
    // The whole reference goes into the x text, so forward has to clear whatever the y text held.
    context.setTextY(u"stale");
    grid->forward();
    EXPECT_EQ(context.textX(), std::u16string_view(f.text)) << f.x << "," << f.y;
    EXPECT_TRUE(context.textY().empty());
    EXPECT_EQ(context.x, f.x);
  }
  // The digits split evenly between east and north, and missing places count as zeros: in
  // TQ12345678, 1234 becomes 12340 and 5678 becomes 56780, added to the square's corner at 500000,
  // 100000.
  struct Inverse {
    const char16_t* text;
    double x, y;
  } inverses[] = {
      {u"TQ12345678", 512340, 156780}, {u"tq12345678", 512340, 156780}, {u"TQ1234556789", 512345, 156789},
      {u"TQ1256", 512000, 156000},     {u"NA123456", 12300, 945600},    {u"TQ12345", -1, -1},
      {u"XX1234512345", -1, -1},       {u"TQ", -1, -1},
  };
  for (const Inverse& i : inverses) {
    // -1 shows whether inverse wrote anything: an odd number of digits, unknown letters or no
    // digits at all must leave both values alone.
    context.x = -1;
    context.y = -1;
    context.setTextX(i.text);
    grid->inverse();
    EXPECT_EQ(context.x, i.x) << platform::utf16ToUtf8(i.text);
    EXPECT_EQ(context.y, i.y) << platform::utf16ToUtf8(i.text);
  }
}

// The National Grid's lettering: a 500 km letter, then a 100 km letter, each
// from the 25-letter alphabet without I laid out 5 x 5 from the north-west.
const char kGridLetters[] = R"PY(
import sys
alphabet = 'ABCDEFGHJKLMNOPQRSTUVWXYZ'
def letters(e, n):
    # false origin of the 500 km squares: S is at (0, 0)
    e500, n500 = e // 5 + 2, n // 5 + 1
    first = alphabet[(4 - n500) * 5 + e500]
    e100, n100 = e % 5, n % 5
    second = alphabet[(4 - n100) * 5 + e100]
    return first + second
for line in sys.stdin:
    e, n = map(int, line.split())
    print(letters(e, n))
)PY";

TEST(ProjectionStepsTest, GridSquareLettersFollowTheNationalGrid) {
  std::ostringstream input;
  const convertor_private::GridSquare* squares = convertor_private::gridSquares();
  // The loops below index 53 entries directly, so a different count has to stop the test here.
  ASSERT_EQ(convertor_private::gridSquareCount(), 53);
  for (int i = 0; i < 53; ++i) {
    input << squares[i].e << ' ' << squares[i].n << '\n';
    if (i > 0) {
      // Strictly rising (e, n) pairs also rule out duplicate squares.
      EXPECT_LT(std::make_pair(squares[i - 1].e, squares[i - 1].n), std::make_pair(squares[i].e, squares[i].n));
    }
  }
  // The script answers line by line in input order, so the i-th word belongs to squares[i]. For e
  // = 5, n = 1 it picks letter 18, T, then letter 15, Q.
  std::istringstream expected(testsupport::runPython(kGridLetters, input.str()));
  for (int i = 0; i < 53; ++i) {
    std::string letters;
    expected >> letters;
    EXPECT_EQ(platform::utf16ToUtf8(squares[i].letters), letters) << squares[i].e << "," << squares[i].n;
  }
}

TEST(ProjectionStepsTest, FormatTexts) {
  ProjectionContext context;
  auto dms = createStep(context, "[Format(1)]");
  const double lon = -0.12345, lat = 0.9;
  context.x = lon;
  context.y = lat;
  dms->forward();
  char16_t expected[64];
  ASSERT_TRUE(nolt::formatCoordinate(expected, 64, lon, 1, true));
  EXPECT_EQ(context.textX(), std::u16string_view(expected));
  ASSERT_TRUE(nolt::formatCoordinate(expected, 64, lat, 1, true));
  EXPECT_EQ(context.textY(), std::u16string_view(expected));
  EXPECT_EQ(context.x, lon);  // the values stay

  // The flag in the context takes effect on the next forward call, without creating the step
  // again.
  context.styleFlags = 0x10;  // no signs
  dms->forward();
  ASSERT_TRUE(nolt::formatCoordinate(expected, 64, lon, 1, false));
  EXPECT_EQ(context.textX(), std::u16string_view(expected));

  dms->inverse();
  // A tenth of a second is about 4.8e-7 radians, so 1e-6 leaves room for the rounding in the text.
  EXPECT_NEAR(context.x, lon, 1e-6);  // tenths of a second
  EXPECT_NEAR(context.y, lat, 1e-6);

  auto style4 = createStep(context, "[Format(4)]");
  std::u16string before(context.textX());
  // With x changed, any newly written text would differ; style 4 must leave the earlier one in
  // place.
  context.x = 1.0;
  style4->forward();
  EXPECT_EQ(context.textX(), before);

  auto mas = createStep(context, "[Format(0)]");
  context.x = 0.5;
  context.y = -0.25;
  mas->forward();
  mas->inverse();
  // One millisecond of arc is about 4.85e-9 radians, just under this tolerance.
  EXPECT_NEAR(context.x, 0.5, 5e-9);
  EXPECT_NEAR(context.y, -0.25, 5e-9);
}

}  // namespace
