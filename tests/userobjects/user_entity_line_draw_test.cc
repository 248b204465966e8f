// A user line drawn through the real meat holder and map effectors into a
// memory canvas; where its pixels lie is read back by line_pixels_oracle.py
// (PIL).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw_rig.h"
#include "userobjects/attribute.h"
#include "userobjects/object.h"
#include "userobjects/user_entity_line_profile.h"

namespace {

using kanagom::usrObject;
using P = TmPoint<int>;
using uotest::DrawRig;

// The oracle gets the points in screen coordinates, so the drawing is checked against the same
// projection that the view applies.
TEST(UserEntityLineDrawTest, ABlueLineIsDrawnAlongItsPointsAndGoesWithHide) {
  DrawRig rig;
  auto* line = rig.use(std::make_unique<UserEntityLineProfile>(&rig.engine, nullptr));
  const std::vector<P> points = {{-900, 600}, {300, 500}, {800, -600}};
  std::vector<P> screen;
  // Each point is taken by value because projectionQuery overwrites its argument; `points` must
  // keep the map coordinates for the object.
  for (P p : points) {
    rig.view.projectionQuery(p, magma::ViewBase::kMapToScreen);
    screen.push_back(p);
  }
  usrObject object;
  object.attrOrCreate("coordinates").setCoordArray(points);
  object.attrOrCreate("fill_color").setUint(0x0000FF);
  object.attrOrCreate("line_width").setUint(5);
  const int before = rig.canvas.endCount();
  object.setProf(line);
  ASSERT_TRUE(rig.engine.put(object));
  EXPECT_EQ(rig.nextFrame(), before + 1);
  const std::string drawn = rig.oracle("line_pixels_oracle.py", screen);
  EXPECT_NE(drawn.find(" far=0 gaps=0"), std::string::npos) << drawn;
  // Asked as well as the line above, so that a frame with no blue pixel at all cannot pass. The
  // space after the 0 makes it match a count of exactly zero.
  EXPECT_EQ(drawn.find("blue=0 "), std::string::npos) << drawn;

  ASSERT_TRUE(object.apply("hide", nullptr));
  EXPECT_EQ(rig.nextFrame(), before + 2);
  const std::string hidden = rig.oracle("line_pixels_oracle.py", screen);
  EXPECT_EQ(hidden.find("blue=0 "), 0u) << hidden;
}

}  // namespace
