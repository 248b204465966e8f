// The screen framework: the button bar per host, paging, icons, Enter, the
// dialogs' modes and results, the message box and the colours.
#include <gtest/gtest.h>

#include <string>

#include "app/ClassicWizard.h"
#include "app/MessageDialog.h"
#include "app/StaticPage.h"
#include "app/screen_fixture.h"
#include "foundation/exception.h"

namespace {

using apptest::ScreenTest;
using korvane::kBackButton;
using korvane::kCloseButton;
using korvane::kNextButton;
using platform::Rect;
using platform::WindowHandle;

// Classic wizard of static message pages titled "Page n".
class PagesWizard : public korvane::ClassicWizard {
 public:
  // A confirmPage of -1 matches no page index, so no page is the confirm page.
  PagesWizard(korvane::ResourceContainer& context, int pages, bool cyclic, int confirmPage)
      : ClassicWizard(context), pages_(pages) {
    setCyclic(cyclic);
    setConfirmPage(confirmPage);
  }
  void createPages() override {
    for (int i = 0; i < pages_; ++i) {
      auto page = std::make_unique<korvane::StaticPage>(context(), 94, 0);
      // Builds a single digit from the index, which holds for up to ten pages.
      page->setTitle(u"Page " + std::u16string(1, static_cast<char16_t>(u'0' + i)));
      addPage(std::move(page));
    }
  }

 private:
  int pages_;
};

// A screen of one page on any host; close ends it with 7.
class HostWizard : public korvane::Wizard {
 public:
  HostWizard(korvane::ResourceContainer& context, int templateId) : Wizard(context, templateId) {}
  void createPages() override { addPage(std::make_unique<korvane::StaticPage>(context(), 94, 0)); }
  // Being the answer to the close button, 7 can be told from the 0 and 5 with which the tests end
  // screens themselves.
  void onOk(WindowHandle host) override { platform::endDialog(host, 7); }
};

// Next replaces the one page by a new one.
class RebuildingWizard : public HostWizard {
 public:
  explicit RebuildingWizard(korvane::ResourceContainer& context) : HostWizard(context, korvane::kThreeButtonHost) {}
  // The old page goes first, so the new one takes index 0 and page(0) below means the new page. It
  // is then shown explicitly.
  void onNext(WindowHandle) override {
    deletePages();
    addPage(std::make_unique<korvane::StaticPage>(context(), 94, 0));
    page(0).setTitle(u"Rebuilt");
    showPage(0, true);
  }
};

// Next throws, as a screen whose settings write fails does.
class ThrowingWizard : public HostWizard {
 public:
  explicit ThrowingWizard(korvane::ResourceContainer& context) : HostWizard(context, korvane::kThreeButtonHost) {}
  // The narrow string fills the %hs; the exception test below expects the completed text in the
  // message shown to the user.
  void onNext(WindowHandle) override { throw nolt::exception("Path '%hs' not found.", "/TRACKING/server_port"); }
};

// Looks in the host window, so it is of use only while the screen is running.
WindowHandle control(korvane::Wizard& screen, int id) { return platform::getDlgItem(screen.hostWindow(), id); }

// Id, key and window must all match, so a hot key still held by another screen does not count.
bool holdsEnter(WindowHandle window) {
  for (const platform::HotKey& key : platform::hotKeys()) {
    if (key.id == korvane::kEnterHotKey && key.virtualKey == platform::kVkReturn && key.window == window) return true;
  }
  return false;
}

// Ignores the window: used to show that no screen at all has kept the Enter key.
bool anyEnterHotKey() {
  for (const platform::HotKey& key : platform::hotKeys()) {
    if (key.id == korvane::kEnterHotKey) return true;
  }
  return false;
}

// One screen size and host template with the expected bar. The bar reaches from barTop to the
// bottom of the screen, and the page takes everything above it.
struct BarCase {
  int width, height, host;
  std::vector<std::array<int, 3>> buttons;  // id, left, right
  int barTop;
};

class ButtonBarTest : public ScreenTest, public ::testing::WithParamInterface<BarCase> {};

TEST_P(ButtonBarTest, ButtonsFollowTheHostAndThePageFillsTheRest) {
  const BarCase& c = GetParam();
  // The size has to change before the owner is made, so the owner the fixture already opened is
  // destroyed and opened anew.
  apptest::useScreen(c.width, c.height);
  platform::destroyWindow(owner_);
  openOwner();
  HostWizard screen(context_, c.host);
  // doModal returns only when the screen has ended, so the checks are queued beforehand and run
  // while it is up.
  then([&] {
    for (const auto& [id, left, right] : c.buttons) {
      EXPECT_EQ(platform::windowRect(control(screen, id)), (Rect{left, c.barTop, right, c.height})) << id;
    }
    EXPECT_EQ(platform::windowRect(screen.page(0).window()), (Rect{0, 0, c.width, c.barTop}));
    EXPECT_TRUE(holdsEnter(screen.hostWindow()));
    platform::endDialog(screen.hostWindow(), 5);
  });
  EXPECT_EQ(screen.doModal(owner_), 5);
  // The hot key has to be released together with the screen.
  EXPECT_FALSE(anyEnterHotKey());
}

// The buttons join without gaps. The narrow edges are the wide ones times 240/800, rounded to the
// nearest pixel: 300 gives 90, 376 gives 112.8 and so 113, 536 gives 160.8 and so 161. The bar is
// 50 high on the wide screen and 60 on the narrow one.
INSTANTIATE_TEST_SUITE_P(
    Hosts, ButtonBarTest,
    ::testing::Values(BarCase{800, 480, 101, {{1007, 0, 300}, {1006, 300, 500}, {1008, 500, 800}}, 430},
                      BarCase{800, 480, 109, {{1007, 0, 264}, {1009, 264, 376}, {1057, 376, 536}, {1008, 536, 800}}, 430},
                      BarCase{240, 320, 101, {{1007, 0, 90}, {1006, 90, 150}, {1008, 150, 240}}, 260},
                      BarCase{240, 320, 109, {{1007, 0, 79}, {1009, 79, 113}, {1057, 113, 161}, {1008, 161, 240}}, 260}));

using WizardTest = ScreenTest;

TEST_F(WizardTest, ClassicWizardStopsAtBothEndsAndEnterPressesTheFocusedButton) {
  PagesWizard screen(context_, 3, false, -1);
  then([&] {
    EXPECT_TRUE(platform::isWindowVisible(screen.page(0).window()));
    EXPECT_FALSE(platform::isWindowVisible(screen.page(1).window()));
    EXPECT_FALSE(platform::isWindowEnabled(control(screen, kBackButton)));
    // Back is disabled on the first page and Next holds the focus, so the Enter below presses
    // Next.
    EXPECT_EQ(platform::getFocus(), control(screen, kNextButton));
    EXPECT_EQ(screen.page(0).drawnTitle(), u"Page 0");
    apptest::ScreenTest::pressKey(platform::kVkReturn);
  });
  then([&] {
    EXPECT_EQ(screen.currentPage(), 1u);
    EXPECT_TRUE(platform::isWindowEnabled(control(screen, kBackButton)));
    pressKey(platform::kVkReturn);
  });
  then([&] {
    EXPECT_EQ(screen.currentPage(), 2u);
    EXPECT_TRUE(platform::isWindowVisible(screen.page(2).window()));
    EXPECT_FALSE(platform::isWindowVisible(screen.page(1).window()));
    EXPECT_FALSE(platform::isWindowEnabled(control(screen, kNextButton)));
    // Next is disabled on the last page and so cannot keep the focus, which is now on Back.
    EXPECT_EQ(platform::getFocus(), control(screen, kBackButton));
    tapControl(control(screen, kCloseButton));
  });
  // Closing a classic wizard yields 0.
  EXPECT_EQ(screen.doModal(owner_), 0);
}

TEST_F(WizardTest, CyclicWizardWrapsFromTheLastPageToTheFirst) {
  PagesWizard screen(context_, 3, true, -1);
  // Two taps lead from page 0 over 1 to 2; the third, made on the last page, has to arrive at 0
  // again.
  then([&] { tapControl(control(screen, kNextButton)); });
  then([&] { tapControl(control(screen, kNextButton)); });
  then([&] {
    EXPECT_EQ(screen.currentPage(), 2u);
    tapControl(control(screen, kNextButton));
  });
  then([&] {
    EXPECT_EQ(screen.currentPage(), 0u);
    EXPECT_TRUE(platform::isWindowVisible(screen.page(0).window()));
    tapControl(control(screen, kCloseButton));
  });
  screen.doModal(owner_);
}

TEST_F(WizardTest, BackAndNextIconsFollowThePagesAndTheConfirmPage) {
  {
    PagesWizard single(context_, 1, false, -1);
    then([&] {
      // With a single page there is nowhere to go, so Back and Next carry no icon while the close
      // button keeps its own.
      EXPECT_NE(korvane::Wizard::dumpJson().find(R"("1007":null,"1006":200,"1008":null)"), std::string::npos)
          << korvane::Wizard::dumpJson();
      platform::endDialog(single.hostWindow(), 0);
    });
    single.doModal(owner_);
  }
  // Page 1 is both the last and the confirm page: Next shows 203 on page 0 and 150 once page 1 is
  // reached.
  PagesWizard screen(context_, 2, false, 1);
  then([&] {
    EXPECT_NE(korvane::Wizard::dumpJson().find(R"("1008":203)"), std::string::npos) << korvane::Wizard::dumpJson();
    tapControl(control(screen, kNextButton));
  });
  then([&] {
    EXPECT_NE(korvane::Wizard::dumpJson().find(R"("1008":150)"), std::string::npos) << korvane::Wizard::dumpJson();
    platform::endDialog(screen.hostWindow(), 0);
  });
  screen.doModal(owner_);
  // The dump covers running screens only, so it is empty after the last one has ended.
  EXPECT_EQ(korvane::Wizard::dumpJson(), "[]");
}

TEST_F(WizardTest, EnterInANestedScreenPressesTheInnerFocusedButton) {
  PagesWizard outer(context_, 1, false, -1);
  int innerResult = 0;
  then([&] {
    korvane::MessageDialog inner(context_, korvane::Dialog::kCloseOnly, 0);
    // Blocks inside this step until the inner dialog closes. The next step therefore runs in the
    // inner loop, and only its Enter lets the result be stored for the third step.
    innerResult = inner.showModal(outer.hostWindow());
  });
  then([&] { pressKey(platform::kVkReturn); });
  then([&] {
    EXPECT_EQ(innerResult, korvane::kAnswerNo);
    // Closing the inner dialog must give the hot key back to the outer screen.
    EXPECT_TRUE(holdsEnter(outer.hostWindow()));
    platform::endDialog(outer.hostWindow(), 0);
  });
  outer.doModal(owner_);
}

TEST_F(WizardTest, PagesDeletedWhileTheScreenRunsTakeTheirWindowsAlong) {
  RebuildingWizard screen(context_);
  WindowHandle first = platform::kNoWindow;
  then([&] {
    // The handle is noted before the tap, since the tap deletes the page it belongs to.
    first = screen.page(0).window();
    tapControl(control(screen, kNextButton));
  });
  then([&] {
    EXPECT_FALSE(platform::isWindow(first));
    EXPECT_TRUE(platform::isWindowVisible(screen.page(0).window()));
    // Asks for a repaint here and checks the drawn title one step later, so that the painting can
    // take place in between.
    platform::invalidateRect(screen.hostWindow(), nullptr, true);
  });
  then([&] {
    EXPECT_EQ(screen.page(0).drawnTitle(), u"Rebuilt");
    platform::endDialog(screen.hostWindow(), 0);
  });
  screen.doModal(owner_);
}

TEST_F(WizardTest, EnterHotKeyLeavesWithTheApplicationAndComesBack) {
  HostWizard screen(context_, korvane::kThreeButtonHost);
  then([&] {
    const WindowHandle host = screen.hostWindow();
    // A hot key works regardless of the focus, so a screen that kept it while inactive would take
    // Enter away from other programs.
    platform::sendMessage(host, platform::kWmActivate, platform::kWaInactive, 0);
    EXPECT_FALSE(anyEnterHotKey());
    platform::sendMessage(host, platform::kWmActivate, platform::kWaActive, 0);
    EXPECT_TRUE(holdsEnter(host));
    platform::endDialog(host, 0);
  });
  screen.doModal(owner_);
}

TEST_F(WizardTest, ShowModalGivesTheFocusBackToTheWindowThatHadIt) {
  // The "edit" class has to be registered before a window of it can be created.
  platform::registerControlClasses();
  platform::CreateParameters p;
  p.className = u"edit";
  p.style = platform::kWsChild | platform::kWsVisible;
  p.rect = Rect{10, 10, 200, 40};
  p.parent = owner_;
  const WindowHandle edit = platform::createWindow(p);
  platform::setFocus(edit);
  korvane::MessageDialog dialog(context_, korvane::Dialog::kNextOnly, 0);
  then([&] {
    // The dialog has taken the focus from the edit field; otherwise the check after showModal
    // would prove nothing.
    EXPECT_EQ(platform::getFocus(), control(dialog, kNextButton));
    pressKey(platform::kVkReturn);
  });
  dialog.showModal(owner_);
  EXPECT_EQ(platform::getFocus(), edit);
}

struct ModeCase {
  int mode;
  bool closeEnabled;
  bool nextEnabled;
  int focused;
  // A piece of the JSON dump, searched for as it stands, so spacing and button order matter.
  const char* icons;
  int answer;  // to Enter
};

class DialogModeTest : public ScreenTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(DialogModeTest, ButtonsIconsAndEnterFollowTheMode) {
  const ModeCase& c = GetParam();
  korvane::MessageDialog dialog(context_, c.mode, 0);
  dialog.setTexts(u"Title", u"Message");
  then([&] {
    // Back is disabled in each of the modes, so it is not a field of the case.
    EXPECT_FALSE(platform::isWindowEnabled(control(dialog, kBackButton)));
    EXPECT_EQ(platform::isWindowEnabled(control(dialog, kCloseButton)), c.closeEnabled);
    EXPECT_EQ(platform::isWindowEnabled(control(dialog, kNextButton)), c.nextEnabled);
    EXPECT_EQ(platform::getFocus(), control(dialog, c.focused));
    EXPECT_NE(korvane::Wizard::dumpJson().find(c.icons), std::string::npos) << korvane::Wizard::dumpJson();
    pressKey(platform::kVkReturn);
  });
  EXPECT_EQ(dialog.showModal(owner_), c.answer);
}

// Enter goes to Next wherever Next is enabled and answers 42; in mode 2 only close is left and the
// answer is 43. A disabled button has a null icon.
INSTANTIATE_TEST_SUITE_P(Modes, DialogModeTest,
                         ::testing::Values(ModeCase{0, false, true, kNextButton, R"("1007":null,"1006":null,"1008":150)", 42},
                                           ModeCase{1, true, true, kNextButton, R"("1007":null,"1006":200,"1008":150)", 42},
                                           ModeCase{2, true, false, kCloseButton, R"("1007":null,"1006":200,"1008":null)", 43}));

TEST_F(WizardTest, AScreenThatMeetsAnExceptionClosesAndSaysSo) {
  // Inside an outer screen, so the failed one's owner is a screen too.
  HostWizard outer(context_, korvane::kThreeButtonHost);
  ThrowingWizard failing(context_);
  WindowHandle failedHost = platform::kNoWindow;
  intptr_t answer = -1;
  then([&] {
    // Blocks until the failing screen and the message about it are done. The two steps below run
    // inside this call, before the checks that follow it here.
    answer = failing.doModal(outer.hostWindow());
    // The failed screen is gone, its owner usable again.
    EXPECT_FALSE(platform::isWindow(failedHost));
    EXPECT_TRUE(platform::isWindowEnabled(outer.hostWindow()));
    EXPECT_TRUE(holdsEnter(outer.hostWindow()));
    tapControl(control(outer, kCloseButton));
  });
  then([&] {
    // Noted while the screen still runs, so that the later steps can ask whether this window is
    // gone.
    failedHost = failing.hostWindow();
    tapControl(control(failing, kNextButton));
  });
  then([&] {
    // The message over the owner, naming the cause; the failed host is
    // already destroyed.
    EXPECT_FALSE(platform::isWindow(failedHost));
    const WindowHandle message = platform::getActiveWindow();
    std::u16string text;
    // The text control sits on a page of the message and not directly on its host, so the children
    // are searched for it.
    for (WindowHandle page : platform::childWindows(message)) {
      const WindowHandle item = platform::getDlgItem(page, 1078);
      if (item != platform::kNoWindow) text = platform::windowText(item);
    }
    EXPECT_EQ(text,
              u"This screen was closed after an error:\n"
              u"brastovel exception: Path '/TRACKING/server_port' not found.");
    pressKey(platform::kVkReturn);
  });
  // The outer screen was not harmed by the inner failure: its close button still gives its own
  // result.
  EXPECT_EQ(outer.doModal(owner_), 7);
  // A screen closed by an exception answers 0; the starting value -1 shows that doModal really
  // returned.
  EXPECT_EQ(answer, 0);
  EXPECT_TRUE(platform::isWindowEnabled(owner_));
  EXPECT_FALSE(anyEnterHotKey());
}

TEST_F(WizardTest, TwoButtonDialogAnswersByTheButtonTapped) {
  for (const auto& [button, answer] : {std::pair{kCloseButton, 43}, std::pair{kNextButton, 42}}) {
    korvane::MessageDialog dialog(context_, korvane::Dialog::kNextAndClose, 0);
    // The lambda copies the value under a new name, because C++17 does not let a lambda capture a
    // structured binding.
    then([&, id = button] { tapControl(control(dialog, id)); });
    EXPECT_EQ(dialog.showModal(owner_), answer);
  }
}

TEST_F(WizardTest, MessagePagePlacesItsTextBelowThePictureOfItsStyle) {
  for (const auto& [style, picture] : {std::pair{0, 152}, std::pair{1, 153}, std::pair{7, 151}}) {
    korvane::MessageDialog dialog(context_, korvane::Dialog::kNextOnly, style);
    dialog.setTexts(u"Warning", u"Drive safely");
    then([&, expected = picture] {
      korvane::Wizard::WizardPage& page = dialog.page(0);
      EXPECT_EQ(page.templateId(), 86);
      EXPECT_EQ(page.drawnTitle(), u"Warning");
      EXPECT_EQ(page.drawnPicture(), expected);
      // The picture is 96 wide and centred on the 800 pixels: (800 - 96) / 2 = 352, and 352 + 96 =
      // 448.
      EXPECT_EQ(page.drawnPictureRect(), (Rect{352, 54, 448, 150}));
      const WindowHandle text = platform::getDlgItem(page.window(), 1078);
      // The text starts 16 below the picture, at 150 + 16 = 166, and keeps 20 pixels from both
      // sides and from the button bar at 430.
      EXPECT_EQ(platform::windowRect(text), (Rect{20, 166, 780, 410}));
      EXPECT_EQ(platform::windowText(text), u"Drive safely");
      pressKey(platform::kVkReturn);
    });
    EXPECT_EQ(dialog.showModal(owner_), korvane::kAnswerYes);
  }
}

TEST_F(WizardTest, MessageShowsTheArrowAndRestoresTheCursorItReplaced) {
  // Set to something other than the arrow first, so that both the change and the restoring can be
  // seen.
  platform::setCursor(platform::Cursor::kWait);
  {
    korvane::MessageDialog dialog(context_, korvane::Dialog::kNextOnly, 0);
    then([&] {
      EXPECT_EQ(platform::currentCursor(), platform::Cursor::kArrow);
      pressKey(platform::kVkReturn);
    });
    dialog.showModal(owner_);
  }
  EXPECT_EQ(platform::currentCursor(), platform::Cursor::kWait);
  // The cursor is shared state, so it is put back for the tests that follow.
  platform::setCursor(platform::Cursor::kArrow);
}

// The brightest pixel of a screen rectangle.
uint32_t brightest(const Rect& r, const ScreenTest::Screen& screen) {
  uint32_t best = 0;
  // Starts below any possible sum, so even a black first pixel is taken. Among equals the first
  // one stays, and an empty rectangle gives 0.
  int bestSum = -1;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      const uint32_t p = screen.at(x, y);
      // Adds up red, green and blue: 0xFF8000 counts 255 + 128 + 0 = 383.
      const int sum = static_cast<int>((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF));
      if (sum > bestSum) {
        bestSum = sum;
        best = p;
      }
    }
  }
  return best;
}

TEST_F(WizardTest, PagesTakeDayOrNightColoursAtEachPaint) {
  korvane::MessageDialog dialog(context_, korvane::Dialog::kNextOnly, 0);
  dialog.setTexts(u"Title", u"TEXT");
  // Declared outside the steps, because the first one fills it and the second one reads it again.
  Rect textRect;
  then([&] {
    textRect = platform::windowRect(platform::getDlgItem(dialog.page(0).window(), 1078));
    const Screen day = composeScreen();
    EXPECT_EQ(day.at(30, 300), 0x005184u);
    // Three samples down the title strip, at rows 0, 24 and 49, show a gradient that darkens
    // towards the bottom.
    EXPECT_EQ(day.at(2, 0), 0xEFF7FFu);
    EXPECT_EQ(day.at(2, 24), 0xADC2D2u);
    EXPECT_EQ(day.at(2, 49), 0x698BA4u);
    // Where light text stands on a darker ground, the brightest pixel is the full text colour,
    // whatever the shades at the edges of the letters.
    EXPECT_EQ(brightest(textRect, day), 0xFFFFFFu);
    // Switched while the dialog is open: the same page must take the new colours at its next
    // paint, without being built again.
    context_.servicesForTests(kServicesTestKey).nightMode = true;
    platform::invalidateRect(dialog.hostWindow(), nullptr, true);
  });
  then([&] {
    const Screen night = composeScreen();
    EXPECT_EQ(night.at(30, 300), 0x000000u);
    EXPECT_EQ(night.at(2, 0), 0xFF8000u);
    EXPECT_EQ(night.at(2, 24), 0xCD5C00u);
    EXPECT_EQ(brightest(textRect, night), 0xFF8000u);
    pressKey(platform::kVkReturn);
  });
  dialog.showModal(owner_);
}

}  // namespace
