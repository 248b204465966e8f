// The navigation controller's routing core: the progress it shows during a
// search (damped, against python3's own halvings), nothing counted without
// a bar, and the route-computed flag.
#include "screens/RtgProxy.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/ResourceContainer.h"
#include "foundation/progress_bar.h"
#include "routing/guidance_fixture.h"
#include "support/test_support.h"
#include "userobjects/object.h"
#include "userobjects/rtg_point_profile.h"

namespace korvane {
namespace {

using guidance_fixture::GuidanceRig;
using guidance_fixture::gridPoint;

// Drives the proxy on the rig's tube and atlas and checks what it reports. The bar keeps its
// percents in order of arrival, so a test can compare the latest one, or their number, with the
// proxy's own call count. The damping is checked apart, by putting the same counts through
// dampedProgress and the python script. For the flag, two points built on the proxy's own profile
// are routed and the flag is then taken twice.
class RecordingBar : public nolt::AProgressBar {
 public:
  void setPercent(unsigned percent) override { percents.push_back(percent); }
  void setText(const std::u16string&) override {}
  void hide() override {}
  void show() override {}
  std::vector<unsigned> percents;
};

// The damped progress, written again in python: past each of the stages 30,
// 40, 50 and 60 the excess is halved, and the result is capped at 70.
constexpr char kHalvings[] = R"(
import sys
for count in map(int, sys.stdin.read().split()):
    shown = count
    for stage in (30, 40, 50, 60):
        if shown > stage:
            shown = stage + (shown - stage) // 2
    print(min(shown, 70))
)";

TEST(DampedProgressTest, MatchesThePythonHalvings) {
  // 329 and 330 lie on either side of the cap: 329 goes 179, 109, 79, 69, while 330 goes 180, 110,
  // 80, 70. With 31 the excess of 1 halves down to 0, so 30 is shown.
  const std::vector<int> counts = {1, 30, 31, 50, 100, 200, 329, 330, 1000};
  std::string input;
  for (int count : counts) input += std::to_string(count) + "\n";
  std::istringstream oracle(testsupport::runPython(kHalvings, input));
  std::vector<unsigned> expected;
  for (unsigned value; oracle >> value;) expected.push_back(value);
  std::vector<unsigned> shown;
  for (int count : counts) shown.push_back(dampedProgress(count));
  EXPECT_EQ(shown, expected);
  // The literal values pin the curve even if script and function were changed together; 100, for
  // instance, goes 65, 52, 51.
  EXPECT_EQ(shown, (std::vector<unsigned>{1, 30, 30, 40, 51, 61, 69, 70, 70}));
}

// A proxy beside the rig's own core, on the rig's tube and grid.
class RtgProxyTest : public testing::Test {
 protected:
  RtgProxyTest() { proxy.init(true, 0, 0, *rig.settings, nullptr); }

  // The coordinate pair is stored y first, then x; swapping them would put the point elsewhere.
  kanagom::usrObject point(const std::string& type, TmPoint<int> at) {
    return kanagom::usrObject::build(proxy.pointProfile(),
                                     {{"type", 7, {profileRtgPoint::typeEnumText(), type}},
                                      {"unsnapped_coordinate", 10, {int64_t{at.y}, int64_t{at.x}}},
                                      {"conversion", 8, {std::string()}},
                                      {"rtg_points_set_name", 9, {std::u16string(u"proxy")}}});
  }

  GuidanceRig rig{2, 4};
  ResourceContainer context;
  // Built from the context and the rig, so it must stay declared after both.
  RtgProxy proxy{context, rig.tube, *rig.atlas};
};

TEST_F(RtgProxyTest, ProgressOnlyWithABar) {
  EXPECT_FALSE(proxy.onSearchProgress());
  EXPECT_EQ(proxy.progressCalls(), 0);
  RecordingBar bar;
  proxy.attachBar(&bar);
  for (int call = 0; call < 100; ++call) EXPECT_FALSE(proxy.onSearchProgress());
  EXPECT_EQ(proxy.progressCalls(), 100);
  EXPECT_EQ(bar.percents.back(), 51u);
  proxy.attachBar(nullptr);
  // Detaching the bar also puts the count back to 0.
  EXPECT_EQ(proxy.progressCalls(), 0);
  EXPECT_FALSE(proxy.onSearchProgress());
  // Still 100: the call made after detaching did not reach the bar.
  EXPECT_EQ(bar.percents.size(), 100u);
}

TEST_F(RtgProxyTest, EveryComputationSetsTheFlagOnce) {
  EXPECT_FALSE(proxy.takeRouteComputed());
  RecordingBar bar;
  proxy.attachBar(&bar);
  const uint32_t id = proxy.computeRoute({point("departure", gridPoint(0, 0)), point("destination", gridPoint(1, 3))},
                                         0, 0, rtg::RtgCore::kNoHeading);
  EXPECT_NE(proxy.routeById(id), nullptr);
  EXPECT_TRUE(proxy.takeRouteComputed());
  EXPECT_FALSE(proxy.takeRouteComputed());
  proxy.removeRoute(id);
}

}  // namespace
}  // namespace korvane
