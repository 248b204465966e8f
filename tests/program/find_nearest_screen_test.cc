// Find nearest in the program over the sample atlas, around its Agip
// station: the fuel stations of the Car group listed nearest first, then
// the chosen one's actions: adding it to the favourites keeps the screen
// open with an unknown position; navigating to it hands its entity to the
// application as the point to navigate to and closes the screen. The
// stations described again read the same.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ListViewPage.h"
#include "app/MenuPage.h"
#include "app/ResourceContainer.h"
#include "mapdata/FindProcessor.h"
#include "platform/input.h"
#include "program/KorvaneApplication.h"
#include "program/in_process_program.h"
#include "screens/BubbleGui.h"
#include "screens/FindNearestDialog.h"
#include "screens/recording_doubles.h"
#include "support/services_key.h"
#include "userobjects/user_object_manager.h"

namespace korvane {
namespace {

constexpr TmPoint<int> kAgip{34251561, 169723628};
constexpr uint16_t kPoiCategory = 10;
constexpr uint32_t kFuelStation = 1;
constexpr int kNavigateItem = 0;
constexpr int kAddToFavouritesItem = 5;

class FindNearestScreenTest : public apptest::InProcessProgramTest {
 protected:
  static ListViewPage& listPage(FindNearestDialog& screen, size_t index) {
    return static_cast<ListViewPage&>(screen.page(index));
  }
  // Selects the row of `key` on the current list page and goes on.
  static void choose(FindNearestDialog& screen, const std::string& key) {
    ListView& list = listPage(screen, screen.currentPage()).list();
    for (size_t i = 0; i < list.rows().size(); ++i) {
      if (list.rows()[i].key != key) continue;
      ASSERT_TRUE(list.selectRow(i));
      screen.onNext(screen.hostWindow());
      return;
    }
    ADD_FAILURE() << "no row " << key;
  }
  static void tapItem(FindNearestDialog& screen, int item) {
    const platform::WindowHandle control =
        platform::getDlgItem(screen.page(FindNearestDialog::kActionsPage).window(), MenuPage::controlOfItem(item));
    const platform::Rect r = platform::windowRect(control);
    platform::injectMouse(platform::MouseAction::kLeftDown, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    platform::injectMouse(platform::MouseAction::kLeftUp, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
};

TEST_F(FindNearestScreenTest, FavouritesKeepTheScreenAndNavigateClosesIt) {
  ResourceContainer& context = application->context();
  screenstest::Journal journal;
  screenstest::JournalApplication recorder(journal);
  AKorvaneApplication* own = context.application();
  context.servicesForTests(kServicesTestKey).application = &recorder;
  FindNearestDialog screen(context, kAgip);
  std::vector<ListViewRow> results;
  bool openAfterFavourite = false;
  backend.steps.push_back([&] { choose(screen, "1"); });
  backend.steps.push_back([&] { choose(screen, "1"); });
  backend.steps.push_back([&] {
    results = listPage(screen, FindNearestDialog::kResultsPage).list().rows();
    choose(screen, "0");
  });
  backend.steps.push_back([&] {
    EXPECT_EQ(screen.currentPage(), FindNearestDialog::kActionsPage);
    tapItem(screen, kAddToFavouritesItem);
  });
  backend.steps.push_back([&] {
    openAfterFavourite = platform::isWindowVisible(screen.hostWindow());
    tapItem(screen, kNavigateItem);
  });
  const intptr_t result = screen.doModal(application->mainWindow());
  context.servicesForTests(kServicesTestKey).application = own;

  ASSERT_FALSE(results.empty());
  EXPECT_EQ(platform::utf16ToUtf8(results[0].text), "Agip; Point of interest");
  EXPECT_EQ(results[0].key, "0");
  EXPECT_FALSE(results[0].rightText.empty());
  EXPECT_TRUE(openAfterFavourite);
  EXPECT_NE(result, 0);
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_EQ(journal[0], "addFavourite window Agip 2147483647,2147483647 1");
  EXPECT_EQ(journal[1].rfind("setRoutingPointHere 10/", 0), 0u) << journal[1];
  EXPECT_EQ(journal[1].substr(journal[1].size() - 4), " 1 1") << journal[1];
}

// The context keeps its description tables from one description to the
// next: the fuel stations around the Agip station described again, in the
// opposite order, read the same lines in that order.
TEST_F(FindNearestScreenTest, DescribingAgainReadsTheSameLines) {
  ResourceContainer& context = application->context();
  std::vector<magma::FindProcessor::MpvDistance> found;
  ASSERT_TRUE(context.userObjects()->findNearest(kPoiCategory, kFuelStation, magma::FindProcessor::kAllSheets, kAgip, 3,
                                                 10000, found));
  std::vector<magma::MpvIdsEx> entities;
  for (const magma::FindProcessor::MpvDistance& hit : found) entities.push_back(hit.id);
  const std::vector<ObjectDescription> first = describeMapObjects(context, entities);
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(platform::utf16ToUtf8(first[0].text), "Agip; Point of interest");
  const std::vector<magma::MpvIdsEx> reversed(entities.rbegin(), entities.rend());
  const std::vector<ObjectDescription> again = describeMapObjects(context, reversed);
  ASSERT_EQ(again.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) {
    const ObjectDescription& same = again[first.size() - 1 - i];
    EXPECT_EQ(same.text, first[i].text);
    EXPECT_EQ(same.icon, first[i].icon);
    EXPECT_TRUE(magma::sameIds(same.entity, first[i].entity));
  }
}

}  // namespace
}  // namespace korvane
