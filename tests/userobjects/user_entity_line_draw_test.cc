// A user line drawn through the real meat holder and map effectors into a
// memory canvas; where its pixels lie is read back by line_pixels_oracle.py
// (PIL).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mapdata/CategorySet.h"
#include "mapdata/DataProvider.h"
#include "render/canvas.h"
#include "render/renderer_setup.h"
#include "render/view_core.h"
#include "support/test_support.h"
#include "userobjects/attribute.h"
#include "userobjects/attribute_set.h"
#include "userobjects/map_effectors.h"
#include "userobjects/meat_holder.h"
#include "userobjects/object.h"
#include "userobjects/tube.h"
#include "userobjects/user_entity_line_profile.h"
#include "userobjects/whole_simple.h"

namespace {

using kanagom::usrObject;
using P = TmPoint<int>;

// The map view's stack over an empty map at scale 8000 (map x from -1280
// to 1280, y from -960 to 960) on a 320 x 240
// memory canvas, the meat holder and both map effectors over it, and a tube
// holding them with the "whole" store.
struct DrawRig {
  DrawRig() : provider(categories), view(provider, canvas, setup) {
    UserEntityCoreProfile::resetCategories();
    UserEntityLineProfile::resetStyles();
    view.setProjection("[Null()]", {-100000, -100000, 100000, 100000});
    view.setViewportSize(320, 240);
    view.setViewState(P{0, 0}, 8000, 0.0);
    view.draw();
    holder = std::make_unique<kanagom::PdaMeatHolder>(provider, categories, view, setup);
    meat = std::make_unique<kanagom::MhEffectorMeat>(*holder);
    find = std::make_unique<kanagom::MhEffectorFind>(*holder);
    engine.registerEffector(&whole);
    engine.registerEffector(meat.get());
    engine.registerEffector(find.get());
  }
  ~DrawRig() { engine.deleteMatching(kanagom::usrObjectLoose()); }

  // The oracle's verdict on the frame as it is now.
  std::string pixels(const std::vector<P>& screen) {
    const std::string frame = folder.file("frame.png");
    EXPECT_TRUE(canvas.writePng(frame));
    std::string command = "/usr/bin/python3 " +
                          testsupport::shellQuote(std::string(AMBREL_TEST_DATA_DIR) + "/line_pixels_oracle.py") + " " +
                          testsupport::shellQuote(frame);
    for (const P& p : screen) command += " " + std::to_string(p.x) + "," + std::to_string(p.y);
    testsupport::CommandResult result = testsupport::runCommand(command);
    EXPECT_EQ(result.exitCode, 0);
    return result.output;
  }

  magma::CategorySet categories;
  magma::DataProvider provider;
  ptolemaios::RendererSetup setup;
  ptolemaios::MemoryCanvas canvas;
  crust::ViewCore view;
  std::unique_ptr<kanagom::PdaMeatHolder> holder;
  std::unique_ptr<kanagom::MhEffectorMeat> meat;
  std::unique_ptr<kanagom::MhEffectorFind> find;
  kanagom::tube engine;
  kanagom::wholeSimple whole;
  UserEntityLineProfile line{&engine, nullptr};
  testsupport::TempDir folder;
};

TEST(UserEntityLineDrawTest, ABlueLineIsDrawnAlongItsPointsAndGoesWithHide) {
  DrawRig rig;
  const std::vector<P> points = {{-900, 600}, {300, 500}, {800, -600}};
  std::vector<P> screen;
  for (P p : points) {
    rig.view.projectionQuery(p, magma::ViewBase::kMapToScreen);
    screen.push_back(p);
  }
  usrObject object;
  object.attrOrCreate("coordinates").setCoordArray(points);
  object.attrOrCreate("fill_color").setUint(0x0000FF);
  object.attrOrCreate("line_width").setUint(5);
  const int before = rig.canvas.endCount();
  object.setProf(&rig.line);
  ASSERT_TRUE(rig.engine.put(object));
  EXPECT_EQ(rig.canvas.endCount(), before + 1);
  const std::string drawn = rig.pixels(screen);
  EXPECT_NE(drawn.find(" far=0 gaps=0"), std::string::npos) << drawn;
  EXPECT_EQ(drawn.find("blue=0 "), std::string::npos) << drawn;

  ASSERT_TRUE(object.apply("hide", nullptr));
  EXPECT_EQ(rig.canvas.endCount(), before + 2);
  const std::string hidden = rig.pixels(screen);
  EXPECT_EQ(hidden.find("blue=0 "), 0u) << hidden;
}

}  // namespace
