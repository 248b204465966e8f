/*
 * Checks how one process-wide work area, its framed flag and a dpi pair turn into sizes, fonts and
 * window positions. A test first stores that state through setWorkArea and setScreenDpi, then asks
 * for the answers and compares them with a Python script's output or with literal numbers. The
 * state stays until it is set again, so the order of the calls inside a test decides what each
 * answer means. The later tests also use platform windows, to see where they are placed and how
 * their queued messages are dispatched.
 */
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/FontFactory.h"
#include "app/ScreenMetrics.h"
#include "platform/dc.h"
#include "platform_gui/fonts.h"
#include "platform/window.h"
#include "support/test_support.h"

namespace {

using korvane::setScreenDpi;
using korvane::setWorkArea;
using platform::Rect;

// The script takes all the cases as one text and its whole output is compared as one string, so a
// test has to write its own answers in the script's order and format, one line for each case.
std::string oracle(const std::string& input) {
  return testsupport::runPython(testsupport::readFile(AMBREL_TEST_DATA_DIR "/metrics_oracle.py"), input);
}

// The metrics are process-wide; each test starts from an unframed 800 x 480
// area at 96 dpi and leaves it so.
class ScreenMetricsTest : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    setWorkArea(Rect{0, 0, 800, 480}, false);
    setScreenDpi(96, 96);
  }
};

TEST_F(ScreenMetricsTest, ScaledLengthsMatchTheRule) {
  const int dpis[] = {96, 120, 144, 192};
  std::string input, ours;
  // Four dpi values times 201 lengths give 804 lines, gathered first so that a single run of the
  // script answers them all.
  for (int dpi : dpis) {
    for (int n = 0; n <= 200; ++n) {
      input += "scaled " + std::to_string(n) + " " + std::to_string(dpi) + "\n";
      ours += std::to_string(korvane::scaled(n, dpi)) + "\n";
    }
  }
  EXPECT_EQ(ours, oracle(input));
  // scaled() is handed its dpi, while these two take it from the stored state: at 192 dpi a length
  // of 5 becomes 20, four times as much.
  setScreenDpi(192, 192);
  EXPECT_EQ(korvane::mapButtonSize(), 160);
  EXPECT_EQ(korvane::scaledY(5), 20);
}

TEST_F(ScreenMetricsTest, OrientationLargeScreenAndElementSizesFollowTheTables) {
  const std::pair<int, int> areas[] = {{480, 480}, {800, 480}, {640, 480}, {480, 600}, {240, 320},
                                       {481, 273}, {480, 272}, {272, 480}, {320, 240}, {480, 640}};
  const std::pair<int, int> dpis[] = {{96, 96}, {120, 120}, {144, 144}, {192, 192}, {96, 192}, {192, 96}};
  std::string input, ours;
  // Ten areas times six dpi pairs make 60 lines. The pairs 96 x 192 and 192 x 96 show up a size
  // that is scaled by the dpi of the wrong axis.
  for (auto [w, h] : areas) {
    for (auto [dx, dy] : dpis) {
      setWorkArea(Rect{0, 0, w, h}, false);
      setScreenDpi(dx, dy);
      input += std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(dx) + " " +
               std::to_string(dy) + "\n";
      std::ostringstream line;
      // The order of the fields is part of the comparison, and the bool prints as 1 or 0.
      line << korvane::screenOrientation() << " " << korvane::isLargeScreen() << " "
           << korvane::titleBarHeight() << " " << korvane::buttonBarHeight() << " "
           << korvane::inputLineHeight() << " " << korvane::menuButtonHeight() << " "
           << korvane::mapButtonSize() << " " << korvane::infoHeaderHeight() << " "
           << korvane::listButtonSize() << " " << korvane::keyboardHeight(false) << " "
           << korvane::keyboardHeight(true) << " " << korvane::compactKeyboardHeight(false) << " "
           << korvane::compactKeyboardHeight(true) << "\n";
      ours += line.str();
    }
  }
  EXPECT_EQ(ours, oracle(input));

  // The cases the layout depends on most, stated outright.
  struct Case {
    int w, h, orientation;
    bool large;
  };
  // Orientation follows the shape and not the size: 640 x 480 and 320 x 240 both give 3, though
  // only the first is large. The pair 480 x 272 and 481 x 273 sits on either side of the
  // large-screen limit.
  const Case cases[] = {{480, 480, 0, false}, {800, 480, 1, true},  {640, 480, 3, true},
                        {480, 600, 2, true},  {240, 320, 4, false}, {481, 273, 1, true},
                        {480, 272, 1, false}, {272, 480, 4, false}, {320, 240, 3, false},
                        {480, 640, 4, true}};
  // The dpi is still the 192 x 96 at which the loops above ended; only the area changes here.
  for (const Case& c : cases) {
    setWorkArea(Rect{0, 0, c.w, c.h}, false);
    EXPECT_EQ(korvane::screenOrientation(), c.orientation) << c.w << "x" << c.h;
    EXPECT_EQ(korvane::isLargeScreen(), c.large) << c.w << "x" << c.h;
  }
}

TEST_F(ScreenMetricsTest, FramedAreasAnswerForTheClientPart) {
  // The frame takes 3 pixels at each side and at the bottom and 20 at the top: 800 - 6 = 794 and
  // 480 - 23 = 457. With false as argument the outer size comes back even though the area is
  // framed.
  setWorkArea(Rect{0, 0, 800, 480}, true);
  EXPECT_EQ(korvane::workAreaLeft(true), 3);
  EXPECT_EQ(korvane::workAreaTop(true), 20);
  EXPECT_EQ(korvane::workAreaWidth(true), 794);
  EXPECT_EQ(korvane::workAreaHeight(true), 457);
  EXPECT_EQ(korvane::workAreaWidth(false), 800);
  EXPECT_EQ(korvane::workAreaHeight(false), 480);
  // The page rectangle starts at (0, 0), not at the client offset (3, 20), and is 50 rows shorter
  // than the client part.
  Rect page;
  korvane::pageClientRect(page);
  EXPECT_EQ(page, (Rect{0, 0, 794, 457 - 50}));

  // The large-screen test takes the client sizes: framed, a 482 x 274
  // window falls below the limits.
  setWorkArea(Rect{0, 0, 482, 274}, false);
  // Unframed, the sizes are 482 x 274; framed, they are 476 x 251.
  EXPECT_TRUE(korvane::isLargeScreen());
  setWorkArea(Rect{0, 0, 482, 274}, true);
  EXPECT_FALSE(korvane::isLargeScreen());

  // An empty rectangle keeps the area and still sets the flag; a resize
  // changes every later answer.
  setWorkArea(Rect{10, 10, 10, 10}, false);
  // 482 proves both halves: the old area is still there, and with the flag now off the client
  // width no longer loses the 6 pixels of the frame.
  EXPECT_EQ(korvane::workAreaWidth(true), 482);
  EXPECT_FALSE(korvane::isFramed());
  korvane::setWorkAreaSize(480, 800);
  EXPECT_EQ(korvane::screenOrientation(), 4);
  EXPECT_FALSE(korvane::isLandscapeArea());
}

intptr_t plainProcedure(platform::WindowHandle w, uint32_t m, uintptr_t wp, intptr_t lp) {
  return platform::defaultWindowProcedure(w, m, wp, lp);
}

platform::WindowHandle makeWindow(uint32_t style, Rect rect, platform::WindowHandle parent) {
  // The static runs the registration on the first call only; later windows reuse the class.
  static const bool registered = platform::registerClass(u"MetricsTestWindow", plainProcedure);
  (void)registered;
  platform::CreateParameters p;
  p.className = u"MetricsTestWindow";
  p.style = style;
  p.rect = rect;
  p.parent = parent;
  return platform::createWindow(p);
}

TEST_F(ScreenMetricsTest, WindowsAreFittedOverTheWorkArea) {
  using namespace platform;
  struct Case {
    const char* name;
    bool framed;
    Rect ownerRect;
    Rect expectedPopup;  // an owned popup
    Rect expectedChild;  // a child of the owner
  };
  // The popup is expected in screen coordinates at the owner's client origin, 3 right and 23 down
  // from its corner: an owner at (10, 40) gives (13, 63). The child is expected relative to that
  // origin, so moving the owner leaves it at (0, 0).
  const Case cases[] = {
      {"framed", true, Rect{0, 0, 800, 480}, Rect{3, 23, 3 + 794, 23 + 457}, Rect{0, 0, 794, 457}},
      {"framed, moved owner", true, Rect{10, 40, 810, 520}, Rect{13, 63, 13 + 794, 63 + 457},
       Rect{0, 0, 794, 457}},
      {"plain", false, Rect{0, 0, 800, 480}, Rect{0, 0, 800, 480}, Rect{0, 0, 800, 480}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setWorkArea(Rect{0, 0, 800, 480}, c.framed);
    // The owner has a caption just when the area is framed, so that its real client part agrees
    // with the flag.
    WindowHandle owner = makeWindow(kWsPopup | (c.framed ? kWsCaption : 0u), c.ownerRect, kNoWindow);
    WindowHandle popup = makeWindow(kWsPopup, Rect{50, 50, 60, 60}, owner);
    WindowHandle child = makeWindow(kWsChild, Rect{50, 50, 60, 60}, owner);
    korvane::fitWindowToWorkArea(popup);
    korvane::fitWindowToWorkArea(child);
    EXPECT_EQ(windowRect(popup), c.expectedPopup);
    Rect childRect = windowRect(child);
    // windowRect answers in screen coordinates; subtracting the owner's client origin makes the
    // child's rectangle comparable with the table.
    Point origin = clientToScreen(owner, Point{0, 0});
    EXPECT_EQ((Rect{childRect.left - origin.x, childRect.top - origin.y, childRect.right - origin.x,
                    childRect.bottom - origin.y}),
              c.expectedChild);
    // Fitting moves and sizes the windows without activating one.
    EXPECT_EQ(getActiveWindow(), kNoWindow);
    destroyWindow(owner);
  }
  // A window without owner covers the whole work area from (0, 0).
  setWorkArea(Rect{0, 0, 800, 480}, true);
  WindowHandle alone = makeWindow(kWsPopup, Rect{5, 5, 6, 6}, kNoWindow);
  korvane::fitWindowToWorkArea(alone);
  EXPECT_EQ(windowRect(alone), (Rect{0, 0, 800, 480}));
  EXPECT_EQ(korvane::windowClientTop(alone, true), 23);
  destroyWindow(alone);
  // The handle is dead by now, and the answer for it is 0 instead of the 23 above.
  EXPECT_EQ(korvane::windowClientTop(alone, true), 0);
}

TEST_F(ScreenMetricsTest, EveryScaledSizeIsZeroBeforeTheDpiIsRead) {
  // A dpi of 0 stands for "not read yet": sizes come out as 0, and readScreenDpi fills the value
  // in from the platform.
  setScreenDpi(0, 0);
  const int sizes[] = {korvane::titleBarHeight(), korvane::buttonBarHeight(), korvane::inputLineHeight(),
                       korvane::menuButtonHeight(), korvane::mapButtonSize(), korvane::infoHeaderHeight(),
                       korvane::listButtonSize(), korvane::keyboardHeight(false),
                       korvane::compactKeyboardHeight(true), korvane::scaledX(5)};
  for (int size : sizes) EXPECT_EQ(size, 0);
  korvane::readScreenDpi();
  EXPECT_EQ(korvane::screenDpiX(), platform::screenDpi());
  // Read once: a value already there stays.
  setScreenDpi(120, 120);
  korvane::readScreenDpi();
  EXPECT_EQ(korvane::screenDpiY(), 120);
}

TEST_F(ScreenMetricsTest, TextRowsAndFontsScaleWithTheDpi) {
  struct Case {
    int dpi, single, twice, fontHeight;
  };
  // Doubling the dpi doubles each figure exactly. Two rows take less than twice one row, 74
  // against 80 at 96 dpi.
  for (const Case& c : {Case{96, 40, 74, 32}, Case{192, 80, 148, 64}}) {
    setScreenDpi(c.dpi, c.dpi);
    EXPECT_EQ(korvane::textRowHeight(false), c.single) << c.dpi;
    EXPECT_EQ(korvane::textRowHeight(true), c.twice) << c.dpi;
    EXPECT_EQ(korvane::createGdiFont(1)->cellHeight(), c.fontHeight) << c.dpi;
  }
  setScreenDpi(96, 96);
  // Kind 1 is the bold face: it measures as a bold font of its height does.
  std::unique_ptr<platform::Font> kind1 = korvane::createGdiFont(1);
  std::unique_ptr<platform::Font> bold = platform::createFont(32, platform::kFwBold, u"tahoma");
  std::unique_ptr<platform::Font> normal = platform::createFont(32, platform::kFwNormal, u"tahoma");
  EXPECT_EQ(kind1->advance(u"Wide TEXT"), bold->advance(u"Wide TEXT"));
  // Without this the equality above would prove little: it shows that the sample text is wide
  // enough to tell the two weights apart.
  EXPECT_NE(kind1->advance(u"Wide TEXT"), normal->advance(u"Wide TEXT"));
  const std::pair<int, int> heights[] = {{0, 28}, {2, 26}, {3, 48}, {4, 64}, {7, 16}, {-1, 16}};
  for (auto [kind, height] : heights) EXPECT_EQ(korvane::createGdiFont(kind)->cellHeight(), height) << kind;
  EXPECT_EQ(korvane::createGdiFont(0)->advance(u"Wide TEXT"),
            platform::createFont(28, platform::kFwNormal, u"")->advance(u"Wide TEXT"));
}

// Records user messages and timer ticks in the vector whose address is the window's user data.
// That address has to be set before the first such message arrives, and the vector has to outlive
// the window.
intptr_t countingProcedure(platform::WindowHandle w, uint32_t m, uintptr_t wp, intptr_t lp) {
  if (m >= platform::kWmUser || m == platform::kWmTimer) {
    reinterpret_cast<std::vector<uint32_t>*>(platform::windowUserData(w))->push_back(m);
    return 0;
  }
  return platform::defaultWindowProcedure(w, m, wp, lp);
}

TEST_F(ScreenMetricsTest, PumpingDispatchesWhatIsQueuedWithoutWaitingForTimers) {
  // Time stands still unless the test moves this clock, so the 100 ms timer set below does not
  // fall due.
  testsupport::ScopedManualClock clock;
  platform::registerClass(u"MetricsPumpWindow", countingProcedure);
  platform::WindowHandle window = platform::createWindow(u"MetricsPumpWindow", u"", nullptr);
  std::vector<uint32_t> seen;
  platform::setWindowUserData(window, reinterpret_cast<intptr_t>(&seen));
  platform::setTimer(window, 1, 100);
  for (uint32_t i = 1; i <= 3; ++i) platform::postMessage(window, platform::kWmUser + i, 0, 0);
  korvane::pumpPendingMessages();
  EXPECT_EQ(seen, (std::vector<uint32_t>{platform::kWmUser + 1, platform::kWmUser + 2, platform::kWmUser + 3}));
  // The clock is still at 0 and no timer message was seen: pumping returned once the queue was
  // empty.
  EXPECT_EQ(clock.clock().tickCount(), 0u);

  // A quit met while pumping stays for the loop that waits for it.
  platform::postMessage(window, platform::kWmUser + 4, 0, 0);
  platform::postQuitMessage(9);
  korvane::pumpPendingMessages();
  platform::Message message;
  // getMessage answers false for the quit and hands over its code, 9, so the pump did not swallow
  // it.
  EXPECT_FALSE(platform::getMessage(message));
  EXPECT_EQ(message.wParam, 9u);
  EXPECT_EQ(seen.back(), platform::kWmUser + 4);
  platform::destroyWindow(window);
}

}  // namespace
