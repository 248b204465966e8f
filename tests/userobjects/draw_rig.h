// The map view's stack for the user-entity drawing tests: an empty map at
// scale 8000 (map x from -1280 to 1280, y from -960 to 960) on a 320 x 240
// memory canvas, the meat holder and both map effectors over it, and a tube
// holding them with the "whole" store. Pictures of the frame are read back
// by oracle scripts of this folder.
#ifndef AMBREL_TESTS_USEROBJECTS_DRAW_RIG_H_
#define AMBREL_TESTS_USEROBJECTS_DRAW_RIG_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mapdata/CategorySet.h"
#include "mapdata/DataProvider.h"
#include "render/canvas.h"
#include "render/renderer_setup.h"
#include "render/view_core.h"
#include "support/test_support.h"
#include "userobjects/attribute_set.h"
#include "userobjects/map_effectors.h"
#include "userobjects/meat_holder.h"
#include "userobjects/tube.h"
#include "userobjects/user_entity_icon_profile.h"
#include "userobjects/user_entity_line_profile.h"
#include "userobjects/user_entity_text_profile.h"
#include "userobjects/whole_simple.h"

namespace uotest {

struct DrawRig {
  DrawRig() : provider(categories), view(provider, canvas, setup) {
    UserEntityCoreProfile::resetCategories();
    UserEntityLineProfile::resetStyles();
    UserEntityIconProfile::resetStyles();
    UserEntityTextProfile::resetStyles();
    view.setProjection("[Null()]", {-100000, -100000, 100000, 100000});
    view.setViewportSize(320, 240);
    view.setViewState(TmPoint<int>{0, 0}, 8000, 0.0);
    view.draw();
    holder = std::make_unique<kanagom::PdaMeatHolder>(provider, categories, view, setup);
    meat = std::make_unique<kanagom::MhEffectorMeat>(*holder);
    find = std::make_unique<kanagom::MhEffectorFind>(*holder);
    engine.registerEffector(&whole);
    engine.registerEffector(meat.get());
    engine.registerEffector(find.get());
  }
  // The objects leave the tube while their profile still lives.
  ~DrawRig() {
    engine.deleteMatching(kanagom::usrObjectLoose());
    profile.reset();
  }

  // Keeps `made` as the rig's profile; answers it.
  template <typename Profile>
  Profile* use(std::unique_ptr<Profile> made) {
    Profile* kept = made.get();
    profile = std::move(made);
    return kept;
  }
  // Draws the map's next frame, which shows what the holder was given;
  // answers the frames drawn so far.
  int nextFrame() {
    view.draw();
    return canvas.endCount();
  }
  // Writes the frame as it is now to `name` in the rig's folder; answers
  // the path.
  std::string picture(const std::string& name) {
    const std::string path = folder.file(name);
    EXPECT_TRUE(canvas.writePng(path));
    return path;
  }
  // The output of `script` (a python script of this folder) run on the
  // frame as it is now and the screen points.
  std::string oracle(const std::string& script, const std::vector<TmPoint<int>>& screen) {
    std::string command = "/usr/bin/python3 " + testsupport::shellQuote(std::string(AMBREL_TEST_DATA_DIR) + "/" + script) +
                          " " + testsupport::shellQuote(picture("frame.png"));
    for (const TmPoint<int>& p : screen) command += " " + std::to_string(p.x) + "," + std::to_string(p.y);
    testsupport::CommandResult result = testsupport::runCommand(command);
    EXPECT_EQ(result.exitCode, 0) << command;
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
  testsupport::TempDir folder;
  std::unique_ptr<UserEntityCoreProfile> profile;
};

}  // namespace uotest

#endif  // AMBREL_TESTS_USEROBJECTS_DRAW_RIG_H_
