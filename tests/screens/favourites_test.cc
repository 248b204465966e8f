// The favourites screens over the real user-object manager (favourites in
// a temporary per-user folder) and a recording application: the locale
// order of groups and points against python3-icu, the action pages and
// their titles, the actions, the failures' messages, and what the
// favourites folder holds after each way out (read by ambrel-dev).
#include "screens/FavouritesGui.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/MenuPage.h"
#include "app/screen_fixture.h"
#include "platform/message_box.h"
#include "screens/FavouriteNewManager.h"
#include "screens/FavouritesGroupManager.h"
#include "screens/recording_doubles.h"
#include "support/failing_writes.h"
#include "support/test_support.h"
#include "manager_rig.h"

namespace {

using korvane::FavouritesGui;
using korvane::ListViewPage;
using screenstest::Journal;

// Drives the favourites dialogs with simulated taps and typed characters. Each test queues its
// steps with `then()` before calling `doModal()`; they run in that order while the dialog is open,
// and the last one has to make it close. `SetUp` gives the manager in `rig_` these six groups and
// five points and saves them. The tests then compare three views of the same data: the rows on
// screen, what the manager holds, and what a separate tool reads from the folder.
const std::vector<std::string> kGroups = {"beta", "Alpha", "gamma", "Öl", "Zug", "alpha2"};

// The names in python3-icu's en_US collation order.
std::vector<std::string> icuOrder(const std::vector<std::string>& names) {
  // One name a line; the script splits at any white space, so a name containing a blank would come
  // back as two.
  std::string input;
  for (const std::string& name : names) input += name + "\n";
  const std::string out = testsupport::runPython(
      "import sys, icu\n"
      "c = icu.Collator.createInstance(icu.Locale('en_US'))\n"
      "print('\\n'.join(sorted(sys.stdin.read().split(), key=c.getSortKey)))\n",
      input);
  std::vector<std::string> sorted;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) sorted.push_back(line);
  return sorted;
}

// The context holds plain pointers to the manager in `rig_` and to `application_`, so both have to
// outlive every screen a test opens.
class FavouritesTest : public apptest::ScreenTest {
 protected:
  static void SetUpTestSuite() {
    // The collation is read from the environment once per process.
    setenv("LC_ALL", "en_US.UTF-8", 1);
    // Runs after the variable is set, so that nothing in the base set-up can fix another collation
    // first.
    ScreenTest::SetUpTestSuite();
  }
  void SetUp() override {
    ScreenTest::SetUp();
    rig_.start();
    // Points at the manager that `start()` has just set up; a test that restarts the rig has to
    // set this pointer again.
    context_.servicesForTests(kServicesTestKey).userObjects = &rig_.m();
    context_.servicesForTests(kServicesTestKey).application = &application_;
    for (const std::string& name : kGroups) rig_.m().addCategory(platform::utf8ToUtf16(name));
    const uint32_t beta = groupId(u"beta");
    for (const char16_t* name : {u"p2", u"P3", u"p1", u"Öp"}) {
      // Only "p1" has '1' as its second character and lies at 100, 200, which lets the navigation
      // test recognise it. "p2", "P3" and "Öp" share 7, 8.
      rig_.m().addPoint(beta, name, TmPoint<int>{name[1] == u'1' ? 100 : 7, name[1] == u'1' ? 200 : 8});
    }
    rig_.m().addPoint(groupId(u"gamma"), u"g1", TmPoint<int>{5, 6});
    // Puts the points on disk, since `stored()` reads the folder and not the manager's memory.
    rig_.m().save();
  }

  // Compares the exact name and returns 0 when no group has it, which the tests also use to show
  // that a group is absent.
  uint32_t groupId(const std::u16string& name) {
    for (const usr::FavouriteCategory& group : rig_.m().favouriteCategories()) {
      if (group.name == name) return group.id;
    }
    return 0;
  }
  // What `ambrel-dev favourites list` reads from the folder: each group's
  // points as "<name> <x> <y>", sorted.
  using Stored = std::map<std::string, std::set<std::string>>;
  // Runs the tool as a separate process, so the result shows what was really written. The points
  // form a set: two with the same name and place in one group would count as one.
  Stored stored() {
    const testsupport::CommandResult result = testsupport::runCommand(
        std::string(AMBREL_DEV_TOOL) + " favourites list " + testsupport::shellQuote(rig_.favourites));
    Stored groups;
    std::string group;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::string> fields;
      std::istringstream parts(line);
      for (std::string field; std::getline(parts, field, '\t');) fields.push_back(field);
      // Fields are separated by tabs. A point's line starts with a tab, which makes its first
      // field empty, and belongs to the last group line before it; name, x and y are fields 2 to
      // 4. On a group's line the name is field 1.
      if (fields[0].empty()) {
        groups[group].insert(fields[2] + " " + fields[3] + " " + fields[4]);
      } else {
        group = fields[1];
        // The bare lookup creates the entry, so a group without points still appears, with an
        // empty set.
        groups[group];
      }
    }
    return groups;
  }
  static std::vector<std::string> rowTexts(ListViewPage& page) {
    std::vector<std::string> texts;
    // Takes every row of the list, including those scrolled out of view.
    for (const korvane::ListViewRow& row : page.list().rows()) texts.push_back(platform::utf16ToUtf8(row.text));
    return texts;
  }
  // Pages the list down until the row shows.
  static void tapRow(ListViewPage& page, const std::string& text) {
    const auto& rows = page.list().rows();
    for (size_t i = 0; i < rows.size(); ++i) {
      if (platform::utf16ToUtf8(rows[i].text) != text) continue;
      // The slot is negative while the row is out of view. Counting the pages against the number
      // of rows ends the loop even if the row never shows.
      for (size_t pages = 0; page.list().slotOfRow(i) < 0 && pages < rows.size(); ++pages) page.list().pageDown();
      // The rectangle is asked for by slot on screen, not by row index, so it is right after
      // paging too.
      const platform::Rect r = page.list().rowRect(page.list().slotOfRow(i));
      const platform::Point p = platform::clientToScreen(page.list().window(), {r.left + 20, r.top + 10});
      tap(p.x, p.y);
      return;
    }
    // The failure does not stop the test: the later steps still run, only without this selection.
    ADD_FAILURE() << "no row " << text;
  }
  static void tapItem(korvane::Wizard& screen, size_t page, int item) {
    // `item` counts from 0 on its own page, so page 2, item 5 is the sixth action there.
    tapControl(platform::getDlgItem(screen.page(page).window(), korvane::MenuPage::controlOfItem(item)));
  }
  static void tapHost(platform::WindowHandle host, int id) { tapControl(platform::getDlgItem(host, id)); }
  static bool enabled(platform::WindowHandle host, int id) {
    return platform::isWindowEnabled(platform::getDlgItem(host, id));
  }
  // Walks the browser to the actions of point `point` of group `group`.
  void openPoint(FavouritesGui& screen, const std::string& group, const std::string& point) {
    // The names are captured by copy because the step runs later, inside `doModal()`, when the
    // caller's temporary strings are gone. The screen is captured by reference and has to live
    // until then.
    then([&, group] { tapRow(static_cast<ListViewPage&>(screen.page(0)), group); });
    then([&] { tapHost(screen.hostWindow(), korvane::kNextButton); });
    // Tapping a point leads to its first action page by itself, whereas a group needs Next as
    // well.
    then([&, point] { tapRow(static_cast<ListViewPage&>(screen.page(1)), point); });
  }
  // Types `text` over the selected entry of the input dialog in front and
  // accepts it.
  void enterText(const std::u16string& text) {
    // An empty text types nothing, so the entry is accepted as it stands.
    then([text] {
      for (char16_t unit : text) platform::injectChar(unit);
    });
    // Goes to whichever window is active when the step runs, which must be the input dialog by
    // then.
    then([] { tapHost(platform::getActiveWindow(), korvane::kNextButton); });
  }

  uotest::ManagerRig rig_;
  Journal journal_;
  // Built from `journal_`, which therefore has to be declared before it.
  screenstest::JournalApplication application_{journal_};
};

TEST_F(FavouritesTest, ListsInLocaleOrderTitlesThePointAndNavigates) {
  FavouritesGui screen(context_);
  then([&] {
    EXPECT_EQ(rowTexts(static_cast<ListViewPage&>(screen.page(0))), icuOrder(kGroups));
    // Guards the comparison above against a plain byte order. That would put capitals first and
    // give "Alpha", "Zug", "alpha2"; in the locale's order "alpha2" comes second.
    EXPECT_NE(icuOrder(kGroups)[1], "Zug");
    EXPECT_FALSE(enabled(screen.hostWindow(), korvane::kNextButton));
    EXPECT_EQ(screen.pageCount(), 4u);
    // The eight actions are split six and two on this screen; the square one splits them four and
    // four.
    EXPECT_EQ(static_cast<korvane::MenuPage&>(screen.page(2)).items().size(), 6u);
    EXPECT_EQ(static_cast<korvane::MenuPage&>(screen.page(3)).items().size(), 2u);
  });
  openPoint(screen, "beta", "p1");
  then([&] {
    EXPECT_EQ(rowTexts(static_cast<ListViewPage&>(screen.page(1))), icuOrder({"p2", "P3", "p1", "Öp"}));
    EXPECT_EQ(screen.page(1).drawnTitle(), translator_->translateId(130) + u" : beta");
    EXPECT_EQ(screen.currentPage(), 2u);
    EXPECT_EQ(screen.page(2).drawnTitle(), u"beta : p1 - 1/2");
    tapHost(screen.hostWindow(), korvane::kNextButton);
  });
  then([&] {
    EXPECT_EQ(screen.page(3).drawnTitle(), u"beta : p1 - 2/2");
    tapHost(screen.hostWindow(), korvane::kBackButton);
  });
  then([&] {
    application_.watched = {screen.hostWindow()};
    // The first action sends the point's stored place, 100, 200, to the application and closes the
    // browser with `kIdOk`.
    tapItem(screen, 2, 0);
  });
  EXPECT_EQ(screen.doModal(owner_), platform::kIdOk);
  EXPECT_EQ(journal_, (Journal{"setRoutingPointAt 100,200 1 1 [p1]"}));
}

TEST_F(FavouritesTest, SquareScreenHasFourAndFourActions) {
  apptest::useScreen(480, 480);
  // The owner window was opened for the previous screen size, so it is replaced before the browser
  // is built on it.
  platform::destroyWindow(owner_);
  openOwner();
  FavouritesGui screen(context_);
  then([&] {
    EXPECT_EQ(static_cast<korvane::MenuPage&>(screen.page(2)).items().size(), 4u);
    EXPECT_EQ(static_cast<korvane::MenuPage&>(screen.page(3)).items().size(), 4u);
    tapHost(screen.hostWindow(), korvane::kCloseButton);
  });
  EXPECT_EQ(screen.doModal(owner_), 0);
}

// The steps depend on where each action leaves the browser: a deletion or a successful rename
// returns to the list of points (page 1), a refused rename stays on the action page (page 3), and
// a move returns to the groups (page 0).
TEST_F(FavouritesTest, DeletesRenamesAndMovesPoints) {
  FavouritesGui screen(context_);
  openPoint(screen, "beta", "p1");
  then([&] { tapItem(screen, 2, 5); });  // Delete
  then([&] {
    EXPECT_EQ(screen.currentPage(), 1u);
    EXPECT_EQ(rowTexts(static_cast<ListViewPage&>(screen.page(1))), icuOrder({"p2", "P3", "Öp"}));
    tapRow(static_cast<ListViewPage&>(screen.page(1)), "p2");
  });
  then([&] { tapHost(screen.hostWindow(), korvane::kNextButton); });
  then([&] { tapItem(screen, 3, 0); });  // Rename
  // Another point of the group already has this name, so a message appears and "p2" keeps its own.
  enterText(u"P3");
  then([&] {
    EXPECT_EQ(frontTitle(), platform::utf16ToUtf8(translator_->translateId(227)));
    tapHost(platform::getActiveWindow(), korvane::kNextButton);
  });
  then([&] {
    EXPECT_EQ(screen.currentPage(), 3u);
    tapItem(screen, 3, 0);
  });
  enterText(u"p9");
  then([&] {
    EXPECT_EQ(screen.currentPage(), 1u);
    EXPECT_EQ(rowTexts(static_cast<ListViewPage&>(screen.page(1))), icuOrder({"p9", "P3", "Öp"}));
    tapRow(static_cast<ListViewPage&>(screen.page(1)), "P3");
  });
  then([&] { tapHost(screen.hostWindow(), korvane::kNextButton); });
  then([&] { tapItem(screen, 3, 1); });  // Move to
  // The chooser's group list lies where the browser's does; its first row
  // is "Alpha".
  then([&] {
    // Only the geometry is borrowed from page 0; the tap lands on the chooser lying over it.
    korvane::ListView& list = static_cast<ListViewPage&>(screen.page(0)).list();
    const platform::Rect r = list.rowRect(0);
    const platform::Point p = platform::clientToScreen(list.window(), {r.left + 20, r.top + 10});
    tap(p.x, p.y);
  });
  then([] { tapHost(platform::getActiveWindow(), korvane::kNextButton); });
  then([&] {
    EXPECT_EQ(screen.currentPage(), 0u);
    // The move leaves no group selected, so there is nowhere for Next to go.
    EXPECT_FALSE(enabled(screen.hostWindow(), korvane::kNextButton));
    tapHost(screen.hostWindow(), korvane::kCloseButton);
  });
  EXPECT_EQ(screen.doModal(owner_), 0);
  // "p9" is the renamed "p2". Both it and the moved "P3" keep their place 7, 8.
  EXPECT_EQ(stored(), (Stored{{"Alpha", {"P3 7 8"}},
                              {"alpha2", {}},
                              {"beta", {"p9 7 8", "Öp 7 8"}},
                              {"gamma", {"g1 5 6"}},
                              {"Zug", {}},
                              {"Öl", {}}}));
}

TEST_F(FavouritesTest, GroupButtonsAskForASelectionAndIgnoreTakenNames) {
  FavouritesGui screen(context_);
  const auto groups = [&]() -> ListViewPage& { return static_cast<ListViewPage&>(screen.page(0)); };
  // No group is selected yet, so the button brings up text 171 instead of the group manager.
  then([&] { tapControl(platform::getDlgItem(groups().window(), 1049)); });  // Manage group
  then([&] {
    EXPECT_EQ(frontTitle(), platform::utf16ToUtf8(translator_->translateId(171)));
    tapHost(platform::getActiveWindow(), korvane::kNextButton);
  });
  then([&] { tapControl(platform::getDlgItem(groups().window(), 1048)); });  // Add group
  // Adding a group that exists leaves the list as it was, and the next step can use the browser
  // straight away without dismissing a message.
  enterText(u"Zug");
  then([&] {
    EXPECT_EQ(groups().list().rows().size(), kGroups.size());
    tapControl(platform::getDlgItem(groups().window(), 1048));
  });
  enterText(u"Neu");
  then([&] {
    EXPECT_EQ(groups().list().rows().size(), kGroups.size() + 1);
    tapHost(screen.hostWindow(), korvane::kCloseButton);
  });
  screen.doModal(owner_);
  EXPECT_EQ(stored().count("Neu"), 1u);
}

TEST_F(FavouritesTest, GroupManagerRenamesAndDeletesWithTheFile) {
  const std::string file =
      rig_.favourites + testsupport::runCommand(std::string(AMBREL_DEV_TOOL) + " favourites filename gamma").output;
  // The tool ends its output with a line break, which is cut off to get the path.
  ASSERT_TRUE(std::filesystem::exists(file.substr(0, file.size() - 1)));
  {
    korvane::FavouritesGroupManager manager(context_, u"gamma", groupId(u"gamma"));
    then([&] {
      EXPECT_EQ(manager.page(0).drawnTitle(), u"gamma");
      tapItem(manager, 0, 1);  // Rename
    });
    // The name belongs to another group, so the rename is refused and the manager stays open; the
    // deletion below still applies to "gamma".
    enterText(u"Zug");
    then([&] {
      EXPECT_EQ(frontTitle(), platform::utf16ToUtf8(translator_->translateId(227)));
      tapHost(platform::getActiveWindow(), korvane::kNextButton);
    });
    then([&] { tapItem(manager, 0, 0); });  // Delete
    EXPECT_EQ(manager.doModal(owner_), platform::kIdOk);
  }
  // The group's file itself has to go, not just its entry in the list.
  EXPECT_FALSE(std::filesystem::exists(file.substr(0, file.size() - 1)));
  EXPECT_EQ(stored().count("gamma"), 0u);
  {
    korvane::FavouritesGroupManager manager(context_, u"Zug", groupId(u"Zug"));
    // This time the new name is free, and the successful rename alone closes the manager with
    // `kIdOk`.
    then([&] { tapItem(manager, 0, 1); });
    enterText(u"Bahn");
    EXPECT_EQ(manager.doModal(owner_), platform::kIdOk);
  }
  EXPECT_EQ(stored().count("Bahn"), 1u);
  EXPECT_EQ(stored().count("Zug"), 0u);
}

TEST_F(FavouritesTest, ChooserAddsANewFavouriteAndRefusesATakenName) {
  korvane::FavouriteNewManager chooser(context_);
  chooser.prepare(u"p1", TmPoint<int>{11, 22}, {});
  then([&] {
    EXPECT_EQ(chooser.page(0).drawnTitle(), translator_->translateId(korvane::FavouriteNewManager::kTitle));
    EXPECT_FALSE(enabled(chooser.hostWindow(), korvane::kNextButton));
    tapRow(static_cast<ListViewPage&>(chooser.page(0)), "beta");
  });
  then([&] { tapHost(chooser.hostWindow(), korvane::kNextButton); });
  then([] { tapHost(platform::getActiveWindow(), korvane::kNextButton); });  // "p1" is taken
  then([&] {
    EXPECT_EQ(frontTitle(), platform::utf16ToUtf8(translator_->translateId(227)));
    tapHost(platform::getActiveWindow(), korvane::kNextButton);
  });
  // "beta" is still selected after the refusal, so Next leads straight back to the name entry.
  then([&] { tapHost(chooser.hostWindow(), korvane::kNextButton); });
  enterText(u"new");
  EXPECT_EQ(chooser.doModal(owner_), platform::kIdOk);
  EXPECT_EQ(stored().at("beta").count("new 11 22"), 1u);
}

// With the disk full the chooser says so and why, keeps the place out of
// its group and stays open; once there is room again the place is saved.
TEST_F(FavouritesTest, ChooserTellsAFailedSaveAndStaysOpen) {
  const Stored before = stored();
  std::string message;
  bool open = false;
  // Writes fail for as long as this holds a value, so a step can fill the disk with `emplace()`
  // and make room again with `reset()`.
  std::optional<testsupport::FailingWrites> full;
  korvane::FavouriteNewManager chooser(context_);
  chooser.prepare(u"p9", TmPoint<int>{11, 22}, {});
  then([&] { tapRow(static_cast<ListViewPage&>(chooser.page(0)), "beta"); });
  then([&] {
    // Filled only now, so the set-up and the reading of `before` are not affected.
    full.emplace();
    tapHost(chooser.hostWindow(), korvane::kNextButton);
  });
  then([] { tapHost(platform::getActiveWindow(), korvane::kNextButton); });
  then([&] {
    // Room is made before the message is dismissed, so the second attempt can succeed.
    full.reset();
    // Control 1078 of the message box holds its text; it is kept here and compared after the
    // screen has closed.
    message = platform::utf16ToUtf8(platform::windowText(platform::getDlgItem(platform::getActiveWindow(), 1078)));
    tapHost(platform::getActiveWindow(), korvane::kNextButton);
  });
  then([&] {
    open = platform::isWindowVisible(chooser.hostWindow());
    // The manager still has just the four points of the set-up, so the failed place is not left in
    // memory either.
    EXPECT_EQ(rig_.m().categoryPoints(groupId(u"beta")).size(), 4u);
    tapHost(chooser.hostWindow(), korvane::kNextButton);
  });
  // Nothing is typed this time: the entry still offers "p9" and is accepted as it is.
  then([] { tapHost(platform::getActiveWindow(), korvane::kNextButton); });
  EXPECT_EQ(chooser.doModal(owner_), platform::kIdOk);
  EXPECT_EQ(message, platform::utf16ToUtf8(translator_->translateId(500)) + "\n" + std::strerror(ENOSPC));
  EXPECT_TRUE(open);
  Stored after = before;
  after["beta"].insert("p9 11 22");
  EXPECT_EQ(stored(), after);
}

// Deleting or renaming a place and adding a group save at once: on a full
// disk each tells text 500 with the reason, the screen stays, and what it
// shows (and the manager holds) is what the folder stores.
TEST_F(FavouritesTest, EditsThatCannotBeSavedAreToldAndUndone) {
  const Stored before = stored();
  // The expected message is text 500, a line break and the system's own wording for a full disk.
  const std::string told = platform::utf16ToUtf8(translator_->translateId(500)) + "\n" + std::strerror(ENOSPC);
  std::vector<std::string> messages;
  std::optional<testsupport::FailingWrites> full;
  FavouritesGui screen(context_);
  const auto page = [&](size_t i) -> ListViewPage& { return static_cast<ListViewPage&>(screen.page(i)); };
  // The message in front read and dismissed.
  const auto dismiss = [&] {
    then([&] {
      messages.push_back(
          platform::utf16ToUtf8(platform::windowText(platform::getDlgItem(platform::getActiveWindow(), 1078))));
      tapHost(platform::getActiveWindow(), korvane::kNextButton);
    });
  };
  // The disk stays full through all three edits, from the deletion until the last step, so each
  // has to be undone without any successful write in between.
  openPoint(screen, "beta", "p1");
  then([&] {
    full.emplace();
    tapItem(screen, 2, 5);  // Delete
  });
  dismiss();
  then([&] {
    EXPECT_EQ(screen.currentPage(), 1u);
    // All four points are listed again, "p1" among them, so it can be selected for the next
    // attempt.
    EXPECT_EQ(rowTexts(page(1)), icuOrder({"p2", "P3", "p1", "Öp"}));
    tapRow(page(1), "p1");
  });
  then([&] { tapHost(screen.hostWindow(), korvane::kNextButton); });
  then([&] { tapItem(screen, 3, 0); });  // Rename
  enterText(u"p9");
  dismiss();
  then([&] {
    // A rename that could not be saved stays on the action page; three steps back from there reach
    // the groups.
    EXPECT_EQ(screen.currentPage(), 3u);
    tapHost(screen.hostWindow(), korvane::kBackButton);
  });
  then([&] { tapHost(screen.hostWindow(), korvane::kBackButton); });
  then([&] { tapHost(screen.hostWindow(), korvane::kBackButton); });
  then([&] { tapControl(platform::getDlgItem(page(0).window(), 1048)); });  // Add group
  enterText(u"Neu");
  dismiss();
  then([&] {
    EXPECT_EQ(rowTexts(page(0)), icuOrder(kGroups));
    full.reset();
    tapHost(screen.hostWindow(), korvane::kCloseButton);
  });
  EXPECT_EQ(screen.doModal(owner_), 0);
  // One message for each of the deletion, the rename and the new group, all with the same text.
  EXPECT_EQ(messages, std::vector<std::string>(3, told));
  std::set<std::u16string> beta;
  // Gathered as a set because the manager's order of points does not matter here. With the check
  // of the folder below, it shows that memory and disk agree.
  for (const usr::FavouritePoint& point : rig_.m().categoryPoints(groupId(u"beta"))) beta.insert(point.name);
  EXPECT_EQ(beta, (std::set<std::u16string>{u"p2", u"P3", u"p1", u"Öp"}));
  EXPECT_EQ(groupId(u"Neu"), 0u);
  EXPECT_EQ(stored(), before);
}

// A name too long to store and, on renaming, another group's name each get
// their own message.
TEST_F(FavouritesTest, TakenAndOverlongGroupNamesAreTold) {
  // At 128 characters this is beyond what a group name may have.
  const std::u16string overlong(128, u'x');
  std::vector<std::string> messages;
  const auto keepMessage = [&] {
    messages.push_back(
        platform::utf16ToUtf8(platform::windowText(platform::getDlgItem(platform::getActiveWindow(), 1078))));
    tapHost(platform::getActiveWindow(), korvane::kNextButton);
  };
  {
    FavouritesGui screen(context_);
    then([&] { tapControl(platform::getDlgItem(screen.page(0).window(), 1048)); });  // Add group
    enterText(overlong);
    then(keepMessage);
    then([&] { tapHost(screen.hostWindow(), korvane::kCloseButton); });
    screen.doModal(owner_);
  }
  korvane::FavouritesGroupManager manager(context_, u"gamma", groupId(u"gamma"));
  // Both rounds are queued before the manager runs. `enterText` copies the name, since the loop's
  // variable is gone by the time the step types it.
  for (const std::u16string& name : {std::u16string(u"Zug"), overlong}) {
    then([&] { tapItem(manager, 0, 1); });  // Rename
    enterText(name);
    then(keepMessage);
  }
  // Neither refused rename closes the manager, so this deletion is what ends `doModal()`.
  then([&] { tapItem(manager, 0, 0); });  // Delete
  manager.doModal(owner_);
  const std::string taken = platform::utf16ToUtf8(translator_->translateId(501));
  const std::string tooLong = platform::utf16ToUtf8(translator_->translateId(502));
  // In the order of the steps: the overlong new group, then the rename to "Zug", then the overlong
  // rename.
  EXPECT_EQ(messages, (std::vector<std::string>{tooLong, taken, tooLong}));
}

TEST_F(FavouritesTest, RefusedGroupNamesAreExplained) {
  FavouritesGui screen(context_);
  const auto groups = [&]() -> ListViewPage& { return static_cast<ListViewPage&>(screen.page(0)); };
  // An empty name and ".." are each answered with a message, and the browser stays open for the
  // next attempt.
  for (const char16_t* name : {u"", u".."}) {
    then([&] { tapControl(platform::getDlgItem(groups().window(), 1048)); });  // Add group
    enterText(name);
    then([&] {
      EXPECT_EQ(frontTitle(), platform::utf16ToUtf8(translator_->translateId(227)));
      tapHost(platform::getActiveWindow(), korvane::kNextButton);
    });
  }
  then([&] {
    // Neither attempt added a group.
    EXPECT_EQ(groups().list().rows().size(), kGroups.size());
    tapHost(screen.hostWindow(), korvane::kCloseButton);
  });
  screen.doModal(owner_);
}

TEST_F(FavouritesTest, UnreadableTablesAreShownOnceARun) {
  // Stopped before the file is changed, so that the manager meets the damaged table when it starts
  // again.
  rig_.stop();
  const std::string gamma = rig_.favourites + "gamma.ttr";
  std::string bytes = testsupport::readFile(gamma);
  // Cuts the last 40 bytes off, leaving a table that breaks off before its end.
  bytes.resize(bytes.size() - 40);
  testsupport::writeFile(gamma, bytes);
  rig_.start();
  // The restart leaves the context with the earlier pointer, so it is set to the present manager.
  context_.servicesForTests(kServicesTestKey).userObjects = &rig_.m();
  std::vector<std::string> readable = kGroups;
  // The damaged group is missing from the list, while the other five are still offered.
  std::erase(readable, "gamma");
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening);
    // Each round opens a new browser, so having shown the message must be remembered outside the
    // screen. Only the first round queues a step to dismiss it.
    FavouritesGui screen(context_);
    if (opening == 0) {
      then([&] {
        EXPECT_EQ(frontTitle(), platform::utf16ToUtf8(translator_->translateId(227)));
        tapHost(platform::getActiveWindow(), korvane::kNextButton);
      });
    }
    then([&] {
      EXPECT_EQ(rowTexts(static_cast<ListViewPage&>(screen.page(0))), icuOrder(readable));
      tapHost(screen.hostWindow(), korvane::kCloseButton);
    });
    screen.doModal(owner_);
  }
}

}  // namespace
