/*
 * Checks how map entities are cut to a box, how point runs are built and joined, and which point
 * stands for a whole entity. The clipping tests wrap a point vector in an MpvData, pass it to a
 * clipper whose box was set beforehand, and read the result back from clipped(). The point array
 * tests edit a PointArray in place and compare its full contents, so order and repeated points
 * count. Entities here only borrow their points, so the vectors must outlive them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mapdata/MpvClipper.h"
#include "mapdata/MpvData.h"
#include "mapdata/PointArrayOps.h"

namespace {

using P = TmPoint<int>;
using Points = std::vector<P>;

// The record points into the caller's vector and text. Taking the vector by non-const reference
// keeps a temporary from being passed by mistake. Sheet 4 is a marker that the clipping test looks
// for in the output.
magma::MpvData entity(std::int32_t kind, Points& points, const char16_t* text = nullptr) {
  magma::MpvData r;
  r.category = 3;
  r.sheet = 4;
  r.geometryKind = kind;
  r.points = points.data();
  r.pointCount = static_cast<std::int32_t>(points.size());
  r.text = text;
  return r;
}

// Copies the points, so the result stays valid when the clipper is used again.
Points outputOf(const magma::MpvData& r) { return Points(r.points, r.points + r.pointCount); }

TEST(MpvClipperTest, ClipsEachKindToTheBox) {
  struct Case {
    const char* name;
    std::int32_t kind;
    Points in;
    bool kept;
    // For rejected entities only the verdict and the copied ids are compared, not the points left
    // in the clipper.
    Points out;  // checked when not empty
  } cases[] = {
      {"line along the left border", magma::kKindLine, {{0, 10}, {0, 90}}, false, {}},
      {"line along the top border", magma::kKindLine, {{-5, 0}, {50, 0}}, false, {}},
      {"diagonal line clipped to two points", magma::kKindLine, {{-10, -10}, {110, 110}}, true, {{0, 0}, {100, 100}}},
      {"line outside", magma::kKindLine, {{200, 200}, {300, 250}}, false, {}},
      {"line of three points inside", magma::kKindLine, {{10, 10}, {20, 10}, {20, 20}}, true, {{10, 10}, {20, 10}, {20, 20}}},
      {"area clipped to three points", magma::kKindArea, {{10, 10}, {50, 50}, {10, 10}}, false, {}},
      {"area over a corner", magma::kKindArea, {{-50, -50}, {50, -50}, {50, 50}, {-50, 50}, {-50, -50}}, true,
       {{0, 0}, {50, 0}, {50, 50}, {0, 50}, {0, 0}}},
      {"icon inside on the border", magma::kKindIcon, {{100, 0}}, true, {{100, 0}}},
      {"icon outside", magma::kKindIcon, {{101, 50}}, false, {}},
      {"another kind", 5, {{50, 50}, {60, 60}}, false, {}},
  };
  // One clipper serves all cases, so state left over from one entity would show up in the next.
  // The border counts differently by kind: an icon on it is kept, a line running along it is not.
  // An area also needs more than three points, closing point included.
  magma::MpvClipper clipper;
  clipper.clip.setCorners({0, 0, 100, 100});
  for (Case& c : cases) {
    bool kept = clipper.clipEntity(entity(c.kind, c.in));
    EXPECT_EQ(kept, c.kept) << c.name;
    EXPECT_EQ(clipper.visible, c.kept) << c.name;
    // Kind and sheet are carried over even when the entity is rejected.
    EXPECT_EQ(clipper.clipped().geometryKind, c.kind) << c.name;
    EXPECT_EQ(clipper.clipped().sheet, 4) << c.name;
    if (!c.out.empty()) {
      EXPECT_EQ(outputOf(clipper.clipped()), c.out) << c.name;
    }
  }
}

TEST(MpvClipperTest, TextKeepsACopyOfItsText) {
  magma::MpvClipper clipper;
  clipper.clip.setCorners({0, 0, 100, 100});
  Points at = {{40, 60}, {45, 60}};
  std::u16string text = u"Market Square";
  ASSERT_TRUE(clipper.clipEntity(entity(magma::kKindText, at, text.c_str())));
  const magma::MpvData& r = clipper.clipped();
  // Of the two points given, only the first, the text's position, is kept.
  EXPECT_EQ(outputOf(r), (Points{{40, 60}}));
  EXPECT_NE(r.text, text.c_str());
  // Changing the source afterwards proves that the clipper holds its own characters and not the
  // caller's pointer.
  text[0] = u'X';
  EXPECT_EQ(std::u16string(r.text), u"Market Square");
}

TEST(MpvClipperTest, EmptyRectangleKeepsNothing) {
  // No corners are set, and the initial rectangle holds nothing, not even an icon at the origin.
  magma::MpvClipper clipper;
  Points one = {{0, 0}};
  Points line = {{-10, -10}, {10, 10}};
  EXPECT_FALSE(clipper.clipEntity(entity(magma::kKindIcon, one)));
  EXPECT_FALSE(clipper.clipEntity(entity(magma::kKindLine, line)));
}

TEST(PointArrayTest, JoinPolylineAtASharedEnd) {
  // The shared point appears once in the result. When it is the first point of the array, the
  // array is reversed before the rest is added: A, B joined with A, D becomes B, A, D. A single
  // added point reports success without changing the array, and an empty array takes over the
  // added run.
  const P A{0, 0}, B{10, 0}, C{10, 10}, D{-10, 0}, E{50, 50};
  struct Case {
    const char* name;
    Points array;
    Points added;
    bool joined;
    Points result;
  } cases[] = {
      {"last meets first", {A, B}, {B, C}, true, {A, B, C}},
      {"last meets last", {A, B}, {C, B}, true, {A, B, C}},
      {"first meets first", {A, B}, {A, D}, true, {B, A, D}},
      {"first meets last", {A, B}, {D, A}, true, {B, A, D}},
      {"no shared end", {A, B}, {C, E}, false, {A, B}},
      {"one point", {A, B}, {E}, true, {A, B}},
      {"empty array", {}, {C, E}, true, {C, E}},
  };
  for (Case& c : cases) {
    geometry::PointArray array;
    for (const P& p : c.array) array.append(p);
    EXPECT_EQ(geometry::joinPolyline(array, c.added.data(), static_cast<std::int32_t>(c.added.size())), c.joined)
        << c.name;
    EXPECT_EQ(Points(array.begin(), array.end()), c.result) << c.name;
  }
}

TEST(PointArrayTest, RunFromDeltasClosedAndReversed) {
  geometry::PointArray array;
  array.append({7, 7});
  // Restarting drops the earlier (7, 7). Each delta counts from the last point, so (5, -3) leads
  // to (105, 197) and (-5, -1) from there to (100, 196).
  geometry::restartWith(array, {100, 200});
  geometry::appendDelta(array, {5, -3});
  geometry::appendDelta(array, {-5, -1});
  geometry::closeRing(array);
  EXPECT_EQ(Points(array.begin(), array.end()), (Points{{100, 200}, {105, 197}, {100, 196}, {100, 200}}));
  geometry::closeRing(array);  // already closed
  EXPECT_EQ(array.count(), 4u);
  geometry::reverse(array);
  EXPECT_EQ(Points(array.begin(), array.end()), (Points{{100, 200}, {100, 196}, {105, 197}, {100, 200}}));
  geometry::PointArray empty;
  // An empty array has no first point to repeat and must stay empty.
  geometry::closeRing(empty);
  EXPECT_EQ(empty.count(), 0u);
}

TEST(MpvDataTest, RepresentativePoint) {
  Points line = {{0, 0}, {10, 0}, {20, 5}, {30, 5}};
  // For four points this is the one at index 4 / 2 = 2, an existing vertex and not a computed
  // middle.
  EXPECT_EQ(entity(magma::kKindLine, line).representativePoint(), (P{20, 5}));
  // Mean of all five points, the closing one included: (30/5, 31/5) rounded.
  Points area = {{0, 0}, {10, 0}, {10, 10}, {0, 11}, {0, 0}};
  // The x values sum to 20 and the y values to 21; divided by five points that gives 4 and 4.2,
  // rounded to (4, 4). Without the closing point the mean would be (5, 5).
  EXPECT_EQ(entity(magma::kKindArea, area).representativePoint(), (P{4, 4}));
  Points none;
  // With no points there is nothing to average or index, so a marker value is returned that
  // callers have to test for.
  EXPECT_EQ(entity(magma::kKindArea, none).representativePoint(), kMissingPoint);
  EXPECT_EQ(entity(magma::kKindLine, none).representativePoint(), kMissingPoint);
}

}  // namespace
