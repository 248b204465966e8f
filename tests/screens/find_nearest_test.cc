// Find nearest over the user's imported data sets: an atlas with one or two
// imports offers the imports row, their data sets (with a row for all of
// them when there are several) and searches each data set's map id with the
// limits for one or for several; the searches go to a recording user-object
// manager.
#include "screens/FindNearestDialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ListViewPage.h"
#include "app/screen_fixture.h"
#include "foundation/map_data_sets.h"
#include "mapdata/AtlasTree.h"
#include "mapdata/DbsConfig.h"
#include "platform/text_codec.h"
#include "screens/camera_objects_double.h"
#include "support/mapdata/convert_fixture.h"

namespace {

using korvane::FindNearestDialog;
using korvane::ListViewPage;

constexpr TmPoint<int> kCentre{34251561, 169723628};

// The context is handed raw pointers to atlas_, config_ and objects_, so the fixture keeps
// ownership and a dialog must not outlive the test body that built it.
class FindNearestImportsTest : public apptest::ScreenTest {
 protected:
  // Builds the data folders first and opens the atlas from them second, so the atlas sees the
  // imports. Call this before constructing the dialog, which takes its services from the context.
  void openAtlas(int imports) {
    folders_.writeImports(imports);
    atlas_ = folders_.open();
    context_.servicesForTests(kServicesTestKey).atlas = atlas_.get();
    context_.servicesForTests(kServicesTestKey).searchConfig = &config_;
    context_.servicesForTests(kServicesTestKey).userObjects = &objects_;
  }

  // The cast is unchecked: pass only the index of a page that really is a ListViewPage.
  static ListViewPage& listPage(FindNearestDialog& screen, size_t index) {
    return static_cast<ListViewPage&>(screen.page(index));
  }
  // The (text, key, icon) of each row of a list page.
  static std::vector<std::string> rows(FindNearestDialog& screen, size_t index) {
    // The rows are flattened into strings so that a step can copy them while the dialog is up and
    // the test can compare them after doModal has returned.
    std::vector<std::string> out;
    for (const korvane::ListViewRow& row : listPage(screen, index).list().rows()) {
      out.push_back(platform::utf16ToUtf8(row.text) + "|" + row.key + "|" + std::to_string(row.icon));
    }
    return out;
  }
  // Acts on whichever page is current, so the same call serves the groups and the data sets. Next
  // is called directly on the screen rather than tapped. A failed ASSERT_TRUE leaves only this
  // helper, not the calling step.
  static void choose(FindNearestDialog& screen, size_t row) {
    ASSERT_TRUE(listPage(screen, screen.currentPage()).list().selectRow(row));
    screen.onNext(screen.hostWindow());
  }
  std::string text(uint32_t id) const { return platform::utf16ToUtf8(translator_->translateId(id)); }

  convert_fixture::ConvertAtlas folders_;
  std::unique_ptr<AtlasTree> atlas_;
  tie_deps::DbsConfig config_;
  screenstest::CameraObjects objects_;
};

TEST_F(FindNearestImportsTest, OneImportIsSearchedAloneWithTheLimitsOfOne) {
  openAtlas(1);
  FindNearestDialog screen(context_, kCentre);
  std::vector<std::string> groups, sets, results;
  then([&] {
    groups = rows(screen, FindNearestDialog::kGroupsPage);
    // Row 0 is the "any" row, so row 1 is the imports row; the groups comparison below pins that
    // order.
    choose(screen, 1);
  });
  then([&] {
    sets = rows(screen, FindNearestDialog::kCategoriesPage);
    // With a single import there is no row for all of them, so row 0 is the data set itself.
    choose(screen, 0);
  });
  then([&] {
    EXPECT_EQ(screen.currentPage(), FindNearestDialog::kResultsPage);
    results = rows(screen, FindNearestDialog::kResultsPage);
    platform::endDialog(screen.hostWindow(), 0);
  });
  EXPECT_EQ(screen.doModal(owner_), 0);
  EXPECT_EQ(groups, (std::vector<std::string>{text(319) + "|any|161", text(415) + "|imp|161"}));
  EXPECT_EQ(sets, (std::vector<std::string>{"Import 0|import_0|161"}));
  // Fatal on purpose, because the next line indexes the vector.
  ASSERT_EQ(objects_.searches.size(), 1u);
  const screenstest::CameraObjects::Search& search = objects_.searches[0];
  EXPECT_EQ(search.category, 0);
  EXPECT_EQ(search.modelClass, 0xFFFFu);
  EXPECT_EQ(search.sheet, nolt::mapSetId("import_0"));
  EXPECT_EQ(search.point, kCentre);
  EXPECT_EQ(search.count, 10u);
  EXPECT_EQ(search.maxDistance, 100000);
  EXPECT_EQ(results, (std::vector<std::string>{text(302) + "||0"}));
}

TEST_F(FindNearestImportsTest, TwoImportsAreSearchedTogetherThreeEachAndNotAgainAfterBack) {
  openAtlas(2);
  FindNearestDialog screen(context_, kCentre);
  std::vector<std::string> sets;
  size_t searchesAfterBack = 0;
  then([&] { choose(screen, 1); });
  then([&] {
    sets = rows(screen, FindNearestDialog::kCategoriesPage);
    choose(screen, 0);
  });
  // Back returns to the data sets, where choose picks row 0 a second time because it follows the
  // current page.
  then([&] {
    screen.onBack(screen.hostWindow());
    choose(screen, 0);
  });
  then([&] {
    searchesAfterBack = objects_.searches.size();
    platform::endDialog(screen.hostWindow(), 0);
  });
  EXPECT_EQ(screen.doModal(owner_), 0);
  // The row for all data sets comes first and joins their keys with a comma. Choosing it leads to
  // two searches, one for import_0 and one for import_1.
  EXPECT_EQ(sets, (std::vector<std::string>{text(319) + "|import_0,import_1|161", "Import 0|import_0|161",
                                            "Import 1|import_1|161"}));
  // One pass makes two searches; had the second choice searched again, the count would be four.
  ASSERT_EQ(searchesAfterBack, 2u) << "the same choice after Back searches no more";
  EXPECT_EQ(objects_.searches[0].sheet, nolt::mapSetId("import_0"));
  EXPECT_EQ(objects_.searches[1].sheet, nolt::mapSetId("import_1"));
  for (const screenstest::CameraObjects::Search& search : objects_.searches) {
    EXPECT_EQ(search.count, 3u);
    EXPECT_EQ(search.maxDistance, 10000);
  }
}

TEST_F(FindNearestImportsTest, WithoutImportsThereIsNoImportsRow) {
  openAtlas(0);
  FindNearestDialog screen(context_, kCentre);
  std::vector<std::string> groups;
  then([&] {
    groups = rows(screen, FindNearestDialog::kGroupsPage);
    platform::endDialog(screen.hostWindow(), 0);
  });
  EXPECT_EQ(screen.doModal(owner_), 0);
  EXPECT_EQ(groups, (std::vector<std::string>{text(319) + "|any|161"}));
}

}  // namespace
