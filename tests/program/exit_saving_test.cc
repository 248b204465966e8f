// Saving at exit over the application in this process: a step that fails
// is logged once, names its file and the reason, and the steps after it
// still save what they hold.
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/ResourceContainer.h"
#include "mapview/map_view.h"
#include "program/KorvaneApplication.h"
#include "program/program_rig.h"
#include "support/log_capture.h"
#include "support/test_support.h"
#include "userobjects/user_object_manager.h"

namespace korvane {
namespace {

using apptest::kSample;
using apptest::ProgramProcess;
using apptest::sampleSettings;

std::string xpath(const std::string& file, const std::string& expression) {
  return testsupport::runCommand("xmllint --xpath " + testsupport::shellQuote(expression) + " " +
                                 testsupport::shellQuote(file))
      .output;
}

TEST(ExitSavingTest, AFailedOdometerKeepsTheFavouritesAndTheSettings) {
  ProgramProcess process(kSample + "/atlas.xml");
  process.writeUserSettings(sampleSettings(false));
  // A folder where the odometer's document goes: its save cannot succeed.
  ASSERT_EQ(mkdir(process.userFile("odometer.xml").c_str(), 0700), 0);
  const std::string settings = process.userFile("settings.xml");
  const std::string zoom = xpath(settings, "string(/settings/APP/zoom)");
  {
    KorvaneApplication application(std::vector<std::string>{});
    usr::AUserObjectManager& favourites = *application.context().userObjects();
    ASSERT_TRUE(favourites.addCategory(u"Trip"));
    const usr::FavouriteCategories groups = favourites.favouriteCategories();
    ASSERT_EQ(groups.size(), 1u);
    // Changed, not yet saved: only the exit saves them.
    ASSERT_TRUE(favourites.addPoint(groups[0].id, u"Lake", {100, 200}));
    application.context().mapView()->zoomTo(mapview::MapView::kZoomOut, nullptr, nullptr, 0, {INT32_MAX, INT32_MAX});

    testsupport::LogFileCapture log(process.folder);
    EXPECT_FALSE(application.saveState());
    EXPECT_EQ(log.count("odometer.xml"), 1u) << log.text();
    EXPECT_EQ(log.count(process.userFile("odometer.xml") + "': Is a directory."), 1u) << log.text();
    // The routing points and the other steps saved without a word.
    EXPECT_EQ(log.count("ERR"), 2u) << log.text();  // the throw site and the one catch
  }
  EXPECT_NE(xpath(settings, "string(/settings/APP/zoom)"), zoom);
  const std::string listed = testsupport::runCommand(std::string(AMBREL_DEV_TOOL) + " favourites list " +
                                                     testsupport::shellQuote(process.userFile("favourites")))
                                 .output;
  EXPECT_NE(listed.find("Trip\n\t"), std::string::npos) << listed;
  EXPECT_NE(listed.find("\tLake\t100\t200\n"), std::string::npos) << listed;
}

}  // namespace
}  // namespace korvane
