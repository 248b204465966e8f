// Window places, z order, destruction order, focus, input routing and
// painting, on the test thread's queue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dc.h"
#include "platform/input.h"
#include "platform/window.h"
#include "support/test_support.h"

namespace {

using namespace platform;

// One message as the window procedure got it. The parameters stay packed, so that tests can check
// the packing itself.
struct Seen {
  WindowHandle window;
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
};
// Shared by the windows of both classes and filled in order of arrival, whether a message was sent
// or dispatched. Tests clear it just before the step they look at, since creating windows and
// moving the focus add entries too.
std::vector<Seen> g_seen;
// Messages the recording procedure leaves to the defaults.
std::vector<uint32_t> g_unrecorded = {kWmCreate, kWmShowWindow, kWmEnable, kWmEraseBkgnd, kWmPaint,
                                      kWmActivate};

// The window procedure of both test classes. It records a message before handing it on, so
// whatever the default procedure sends in turn is listed after its cause. Messages left out of the
// recording still get their default handling, which erasing and painting depend on.
intptr_t recorder(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (std::find(g_unrecorded.begin(), g_unrecorded.end(), message) == g_unrecorded.end()) {
    g_seen.push_back({window, message, wParam, lParam});
  }
  return defaultWindowProcedure(window, message, wParam, lParam);
}

// Blue is in the high byte here, while composed pixels have red there: a window filled with kRed,
// 0x0000FF, reads as 0xFF0000 from composedAt.
constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000;  // GDI

class WindowLayoutTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Only the red class asks for double clicks; the double-click test needs the blue one to lack
    // that style.
    registerClass(WindowClass{u"layout_red", recorder, kCsDblClks, kRed, Cursor::kArrow});
    registerClass(WindowClass{u"layout_blue", recorder, 0, kBlue, Cursor::kArrow});
  }
  // Windows go in reverse order of creation, so children and owned windows go before those they
  // hang on. A test may have destroyed some itself, so destroyWindow meets handles that are
  // already gone. Pumping before the clear keeps both queued messages and their records out of the
  // next test, which uses the same thread's queue.
  void TearDown() override {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) destroyWindow(*it);
    pump();
    g_seen.clear();
  }

  // Creates a window and notes it for TearDown. The parent argument plays two parts: with kWsChild
  // it is the real parent and rect is relative to its client area; with kWsPopup it becomes the
  // owner and rect is in screen coordinates.
  WindowHandle make(const char16_t* cls, Rect rect, uint32_t style = kWsVisible,
                    WindowHandle parent = kNoWindow, int id = 0) {
    CreateParameters p;
    p.className = cls;
    p.rect = rect;
    p.style = style;
    p.parent = parent;
    p.id = id;
    WindowHandle w = createWindow(p);
    made_.push_back(w);
    return w;
  }

  // Takes and dispatches messages until none is left, and returns them in the order taken. The
  // dispatch is needed for the loop to end: kWmPaint is offered again until the window is
  // validated, which here falls to the default procedure.
  static std::vector<Message> pump() {
    std::vector<Message> taken;
    Message m;
    while (peekMessage(m)) {
      taken.push_back(m);
      dispatchMessage(m);
    }
    return taken;
  }

  // The entries are copies, so they stay good when g_seen is cleared afterwards.
  static std::vector<Seen> seen(uint32_t message) {
    std::vector<Seen> out;
    for (const Seen& s : g_seen) {
      if (s.message == message) out.push_back(s);
    }
    return out;
  }

  // Composes the whole screen afresh on each call, so it shows the state at that moment. x must be
  // below 200 and y below 100, as the index is not checked.
  static uint32_t composedAt(int x, int y) {
    std::vector<uint32_t> frame(200 * 100);
    compose(frame.data(), 200, 100, 200);
    return frame[y * 200 + x];
  }

  // In order of creation, including handles a test has since destroyed.
  std::vector<WindowHandle> made_;
};

TEST_F(WindowLayoutTest, FramesChildrenAndScreenCoordinates) {
  WindowHandle framed = make(u"layout_red", Rect{10, 20, 110, 90}, kWsVisible | kWsCaption);
  WindowHandle child = make(u"layout_blue", Rect{5, 6, 25, 16}, kWsChild | kWsVisible, framed, 7);
  // A caption window loses 3 pixels of frame on each side and 20 of caption at the top: 100 - 2 *
  // 3 = 94 wide, 70 - 2 * 3 - 20 = 44 high.
  EXPECT_EQ(clientRect(framed), (Rect{0, 0, 100 - 6, 70 - 26}));
  // The parent's client area starts at (10 + 3, 20 + 23) = (13, 43), and the child's rectangle
  // counts from there: its left edge is at 13 + 5 = 18.
  EXPECT_EQ(windowRect(child), (Rect{10 + 3 + 5, 20 + 23 + 6, 10 + 3 + 25, 20 + 23 + 16}));
  EXPECT_EQ(clientToScreen(child, Point{1, 2}).x, 19);
  EXPECT_EQ(screenToClient(framed, Point{13, 43}).y, 0);
  EXPECT_EQ(getDlgItem(framed, 7), child);
  EXPECT_TRUE(isChild(framed, child));
  EXPECT_EQ(getParent(child), framed);
  EXPECT_EQ(systemMetric(kCyCaption), 20);
  EXPECT_EQ(systemMetric(kCxDlgFrame), 3);
  showWindow(framed, kSwHide);
  EXPECT_FALSE(isWindowVisible(child));  // a hidden parent hides its children
  // The child's own style bit stays set; its visibility is answered with the parent taken into
  // account.
  EXPECT_NE(windowStyle(child) & kWsVisible, 0u);
}

TEST_F(WindowLayoutTest, MovesAndSizesAreReportedWhenTheyChange) {
  WindowHandle w = make(u"layout_red", Rect{0, 0, 50, 40});
  g_seen.clear();
  struct Case {
    int x, y, width, height;
    uint32_t flags;
    std::vector<uint32_t> messages;
    Rect rect;
  };
  // The rows build on each other: each starts from the rectangle the row before it left, so their
  // order matters. The third asks for the place and size the window already has and expects no
  // message. Zeros under kSwpNoSize or kSwpNoMove are ignored.
  const Case cases[] = {
      {5, 6, 0, 0, kSwpNoSize | kSwpNoActivate, {kWmMove}, Rect{5, 6, 55, 46}},
      {0, 0, 30, 20, kSwpNoMove | kSwpNoActivate, {kWmSize}, Rect{5, 6, 35, 26}},
      {5, 6, 30, 20, kSwpNoActivate, {}, Rect{5, 6, 35, 26}},
      {-3, -4, 31, 20, kSwpNoActivate, {kWmMove, kWmSize}, Rect{-3, -4, 28, 16}},
  };
  for (const Case& c : cases) {
    g_seen.clear();
    ASSERT_TRUE(setWindowPos(w, c.x, c.y, c.width, c.height, c.flags));
    std::vector<uint32_t> messages;
    for (const Seen& s : g_seen) {
      if (s.message == kWmMove || s.message == kWmSize) messages.push_back(s.message);
    }
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(windowRect(w), c.rect);
  }
  // The last move: origin (-3, -4) as signed 16-bit words, size 31 x 20.
  EXPECT_EQ(seen(kWmMove).back().lParam, static_cast<intptr_t>(0xFFFCFFFD));
  EXPECT_EQ(seen(kWmSize).back().lParam, (20 << 16) | 31);
  // Adding moves nothing; the rectangle changes at end(). Both entries name the same window and
  // the later one holds, giving (2, 2) to (12, 12).
  DeferredPositions moves;
  moves.add(w, 1, 1, 10, 10, kSwpNoActivate);
  moves.add(w, 2, 2, 10, 10, kSwpNoActivate);
  EXPECT_EQ(windowRect(w), (Rect{-3, -4, 28, 16}));
  EXPECT_TRUE(moves.end());
  EXPECT_EQ(windowRect(w), (Rect{2, 2, 12, 12}));
}

// A new owned window goes on top of all, as a message raised over an open
// screen must, whoever owns it.
TEST_F(WindowLayoutTest, OwnedWindowsGoOnTopAndComposeOverTheirOwner) {
  WindowHandle main = make(u"layout_red", Rect{0, 0, 200, 100});
  WindowHandle first = make(u"layout_blue", Rect{10, 10, 60, 60}, kWsVisible | kWsPopup, main);
  WindowHandle second = make(u"layout_red", Rect{40, 40, 90, 90}, kWsVisible | kWsPopup, main);
  // Created last but without an owner, so it goes below the windows already there, unlike the two
  // owned ones.
  WindowHandle unowned = make(u"layout_blue", Rect{150, 0, 200, 100});
  pump();
  std::vector<WindowHandle> order = childWindows(kNoWindow);
  // The list runs from the top down, so a smaller index means nearer the viewer.
  auto at = [&](WindowHandle w) { return std::find(order.begin(), order.end(), w) - order.begin(); };
  EXPECT_LT(at(second), at(first));
  EXPECT_LT(at(first), at(main));
  EXPECT_LT(at(main), at(unowned));
  EXPECT_EQ(getOwner(second), main);
  EXPECT_EQ(composedAt(5, 5), 0xFF0000u);    // main, red
  EXPECT_EQ(composedAt(20, 20), 0x0000FFu);  // the first owned window, blue
  EXPECT_EQ(composedAt(50, 50), 0xFF0000u);  // the second on top of it, red
  EXPECT_EQ(composedAt(160, 5), 0xFF0000u);  // below main
  showWindow(main, kSwHide);
  EXPECT_EQ(composedAt(5, 5), 0u);  // black where nothing is shown
}

TEST_F(WindowLayoutTest, DestroyingTakesOwnedWindowsFirstThenTheWindowThenItsChildren) {
  WindowHandle a = make(u"layout_red", Rect{0, 0, 10, 10});
  WindowHandle b = make(u"layout_red", Rect{0, 0, 10, 10}, kWsVisible | kWsPopup, a);
  WindowHandle c = make(u"layout_red", Rect{0, 0, 10, 10}, kWsVisible | kWsPopup, b);
  WindowHandle d = make(u"layout_red", Rect{0, 0, 5, 5}, kWsVisible | kWsChild, a);
  WindowHandle e = make(u"layout_red", Rect{0, 0, 5, 5}, kWsVisible | kWsChild, d);
  // Focus sits in the innermost child, so destroying its top-level ancestor has to clear both the
  // focus and the active window.
  setFocus(e);
  g_seen.clear();
  EXPECT_TRUE(destroyWindow(a));
  std::vector<WindowHandle> order;
  for (const Seen& s : seen(kWmDestroy)) order.push_back(s.window);
  // c is owned by b and b by a, so the chain unwinds from its far end before a itself. The
  // children d and e come after a, the outer one first.
  EXPECT_EQ(order, (std::vector<WindowHandle>{c, b, a, d, e}));
  for (WindowHandle w : {a, b, c, d, e}) EXPECT_FALSE(isWindow(w));
  EXPECT_EQ(getFocus(), kNoWindow);
  EXPECT_EQ(getActiveWindow(), kNoWindow);
}

TEST_F(WindowLayoutTest, PaintComesAfterOtherMessagesParentsFirstUntilValidated) {
  WindowHandle parent = make(u"layout_red", Rect{0, 0, 50, 50});
  WindowHandle child = make(u"layout_red", Rect{0, 0, 10, 10}, kWsVisible | kWsChild, parent);
  pump();
  // Timers run on this clock, so the timer falls due when the test advances it, not while the test
  // happens to run.
  testsupport::ScopedManualClock clock;
  setTimer(parent, 1, 10);
  clock.clock().advance(10);
  // The child is invalidated first, yet the parent must paint first: the order comes from the
  // window tree, not from the calls. In the same way the message posted last below is expected
  // ahead of the mouse move, and the timer, due before all of them, comes last.
  invalidateRect(child, nullptr, false);
  invalidateRect(parent, nullptr, false);
  injectMouse(MouseAction::kMove, 30, 30);
  postMessage(parent, kWmUser, 0, 0);
  std::vector<std::pair<WindowHandle, uint32_t>> order;
  for (const Message& m : pump()) order.push_back({m.window, m.message});
  EXPECT_EQ(order, (std::vector<std::pair<WindowHandle, uint32_t>>{{parent, kWmUser},
                                                                   {parent, kWmMouseMove},
                                                                   {parent, kWmPaint},
                                                                   {child, kWmPaint},
                                                                   {parent, kWmTimer}}));
  killTimer(parent, 1);
  // A procedure that does not validate gets kWmPaint again.
  invalidateRect(parent, nullptr, false);
  Message m;
  ASSERT_TRUE(peekMessage(m));
  EXPECT_EQ(m.message, kWmPaint);
  ASSERT_TRUE(peekMessage(m));  // not dispatched, still there
  EXPECT_EQ(m.message, kWmPaint);
  Rect band{0, 0, 50, 20};
  validateRect(parent, &band);
  // Validating the top 20 rows of a 50 x 50 area leaves the rows from 20 to 50 waiting.
  EXPECT_EQ(updateRect(parent), (Rect{0, 20, 50, 50}));
  validateRect(parent, nullptr);
  ASSERT_TRUE(peekMessage(m));  // the child was invalidated with its parent
  EXPECT_EQ(m.window, child);
  validateRect(child, nullptr);
  EXPECT_FALSE(peekMessage(m));
}

TEST_F(WindowLayoutTest, InvalidatingCoversVisibleChildrenAndPaintingIsClipped) {
  WindowHandle parent = make(u"layout_red", Rect{0, 0, 60, 60});
  WindowHandle child = make(u"layout_blue", Rect{20, 20, 40, 40}, kWsVisible | kWsChild, parent);
  pump();
  // In the parent's coordinates. The child covers 20 to 40, so the overlap is 30 to 40, which is
  // 10 to 20 in the child's own coordinates.
  Rect corner{30, 30, 60, 60};
  invalidateRect(parent, &corner, true);
  EXPECT_EQ(updateRect(child), (Rect{10, 10, 20, 20}));
  PaintStruct paint;
  Dc* dc = beginPaint(parent, paint);  // erases the corner only
  EXPECT_EQ(paint.paint, corner);
  Brush white{false, 0xFFFFFF};
  // The fill asks for the whole client area, but the paint clip holds it to the corner: (45, 45)
  // turns white and (10, 10) stays red.
  dc->fillRect(Rect{0, 0, 60, 60}, &white);
  endPaint(parent, paint);
  EXPECT_EQ(composedAt(10, 10), 0xFF0000u);
  EXPECT_EQ(composedAt(45, 45), 0xFFFFFFu);
  pump();  // the child repaints its part of the corner
  EXPECT_EQ(composedAt(35, 35), 0x0000FFu);
  EXPECT_EQ(composedAt(25, 25), 0x0000FFu);
}

TEST_F(WindowLayoutTest, MouseGoesToTheDeepestEnabledChildOrTheCapture) {
  WindowHandle main = make(u"layout_red", Rect{0, 0, 100, 100});
  WindowHandle panel = make(u"layout_red", Rect{10, 10, 90, 90}, kWsVisible | kWsChild, main);
  WindowHandle button = make(u"layout_red", Rect{10, 10, 30, 30}, kWsVisible | kWsChild, panel);
  WindowHandle off = make(u"layout_red", Rect{40, 40, 60, 60}, kWsVisible | kWsChild | kWsDisabled, panel);
  pump();
  struct Case {
    int x, y;
    WindowHandle target;
    intptr_t lParam;
  };
  // lParam is in the target's client coordinates. The button starts at 10 + 10 = 20 on the screen,
  // so (25, 25) reaches it as (5, 5); the panel starts at 10, so (50, 50) reaches it as (40, 40).
  const Case cases[] = {{5, 5, main, (5 << 16) | 5},
                        {25, 25, button, (5 << 16) | 5},
                        {50, 50, panel, (40 << 16) | 40},  // the disabled child lets it through
                        {15, 15, panel, (5 << 16) | 5}};
  for (const Case& c : cases) {
    g_seen.clear();
    injectMouse(MouseAction::kMove, c.x, c.y);
    pump();
    ASSERT_EQ(seen(kWmMouseMove).size(), 1u);
    EXPECT_EQ(seen(kWmMouseMove)[0].window, c.target);
    EXPECT_EQ(seen(kWmMouseMove)[0].lParam, c.lParam);
  }
  // With the capture set the button gets moves outside itself, and the coordinates may be
  // negative: 5 - 20 = -15, which is 0xFFF1 as a 16-bit word.
  setCapture(button);
  g_seen.clear();
  injectMouse(MouseAction::kMove, 5, 5);
  pump();
  EXPECT_EQ(seen(kWmMouseMove)[0].window, button);
  EXPECT_EQ(seen(kWmMouseMove)[0].lParam, static_cast<intptr_t>(0xFFF1FFF1));  // (-15, -15)
  releaseCapture();
  enableWindow(main, false);
  g_seen.clear();
  injectMouse(MouseAction::kLeftDown, 25, 25);
  pump();
  // Disabling the top-level window cuts off the children under it too: the click lands on the
  // button's place, and any recorded message is a failure.
  for (const Seen& s : g_seen) ADD_FAILURE() << "message " << s.message;
  // Matches the press above, so that no button is left held for later tests.
  injectMouse(MouseAction::kLeftUp, 25, 25);
  enableWindow(main, true);
  (void)off;
}

TEST_F(WindowLayoutTest, FocusMessagesNameTheOtherWindow) {
  WindowHandle main = make(u"layout_red", Rect{0, 0, 100, 100});
  WindowHandle a = make(u"layout_red", Rect{0, 0, 10, 10}, kWsVisible | kWsChild, main);
  WindowHandle b = make(u"layout_red", Rect{0, 0, 10, 10}, kWsVisible | kWsChild, main);
  g_seen.clear();
  EXPECT_EQ(setFocus(a), kNoWindow);
  EXPECT_EQ(setFocus(b), a);
  // Just one loss is expected, because the first setFocus took the focus from nobody. wParam names
  // the window gaining the focus in kWmKillFocus and the one losing it in kWmSetFocus.
  ASSERT_EQ(seen(kWmKillFocus).size(), 1u);
  EXPECT_EQ(seen(kWmKillFocus)[0].window, a);
  EXPECT_EQ(seen(kWmKillFocus)[0].wParam, static_cast<uintptr_t>(b));
  EXPECT_EQ(seen(kWmSetFocus).back().wParam, static_cast<uintptr_t>(a));
  enableWindow(a, false);
  EXPECT_EQ(setFocus(a), kNoWindow);  // refused
  EXPECT_EQ(getFocus(), b);
  enableWindow(main, false);  // takes the focus from its child
  EXPECT_EQ(getFocus(), kNoWindow);
}

TEST_F(WindowLayoutTest, KeysGoToTheFocusAndHotKeysToTheirHolder) {
  WindowHandle main = make(u"layout_red", Rect{0, 0, 100, 100});
  WindowHandle other = make(u"layout_red", Rect{0, 0, 100, 100});
  setFocus(main);
  EXPECT_TRUE(registerHotKey(other, 5, 0, kVkReturn));
  // A key has one holder at a time, so another window is refused even under a different id.
  EXPECT_FALSE(registerHotKey(main, 6, 0, kVkReturn));
  g_seen.clear();
  injectKey(kVkReturn, true);
  injectKey(kVkReturn, false);
  injectKey('A', true);
  // pump has already dispatched these messages; translating may queue characters, and the second
  // pump delivers them. The list below has no kWmChar for the A key, whereas Enter makes one
  // further down.
  for (const Message& m : pump()) translateMessage(m);
  pump();
  std::vector<std::pair<WindowHandle, uint32_t>> got;
  for (const Seen& s : g_seen) got.push_back({s.window, s.message});
  // The hot key replaces the key-down alone: Enter's release still goes to the focus window.
  EXPECT_EQ(got, (std::vector<std::pair<WindowHandle, uint32_t>>{
                     {other, kWmHotKey}, {main, kWmKeyUp}, {main, kWmKeyDown}}));
  EXPECT_TRUE(unregisterHotKey(other, 5));
  EXPECT_TRUE(registerHotKey(main, 6, 0, kVkReturn));
  // Released again so that the Enter typed next arrives as an ordinary key.
  EXPECT_TRUE(unregisterHotKey(main, 6));
  // Enter typed: the key-down makes kWmChar 13 with the key-down's lParam.
  g_seen.clear();
  injectKey(kVkReturn, true);
  for (const Message& m : pump()) translateMessage(m);
  pump();
  ASSERT_EQ(seen(kWmChar).size(), 1u);
  EXPECT_EQ(seen(kWmChar)[0].wParam, 13u);
  EXPECT_EQ(seen(kWmChar)[0].lParam, 0x001C0001);
}

// Typed characters carry their key's scan code; a character we know no
// key of still carries one, so none has the lParam 1 of a made-up one.
TEST_F(WindowLayoutTest, TypedCharactersCarryAScanCode) {
  WindowHandle main = make(u"layout_red", Rect{0, 0, 100, 100});
  setFocus(main);
  // The low word is a repeat count of 1 and the scan code starts at bit 16: 0x001E0001 is scan
  // code 0x1E. The last two characters share the fallback 0x56.
  const std::pair<char16_t, uint32_t> cases[] = {{u'a', 0x001E0001}, {u'7', 0x00080001}, {u'-', 0x000C0001},
                                                 {u',', 0x00330001}, {u'.', 0x00340001}, {u'\u00e4', 0x00560001},
                                                 {u'\u00b0', 0x00560001}};
  for (const auto& [unit, lParam] : cases) {
    g_seen.clear();
    injectChar(unit);
    pump();
    ASSERT_EQ(seen(kWmChar).size(), 1u);
    EXPECT_EQ(seen(kWmChar)[0].wParam, unit);
    EXPECT_EQ(static_cast<uint32_t>(seen(kWmChar)[0].lParam), lParam) << static_cast<int>(unit);
  }
}

TEST_F(WindowLayoutTest, KeyParametersAndStateFollowWin32) {
  struct Case {
    uint32_t vk;
    bool down;
    uint32_t lParam;
  };
  // A release sets the two top bits: 0xC0000000 with scan code 0x1C and count 1 makes 0xC01C0001.
  const Case cases[] = {{kVkReturn, true, 0x001C0001}, {kVkReturn, false, 0xC01C0001},
                        {'A', true, 0x001E0001},       {kVkBack, true, 0x000E0001},
                        {kVkLeft, false, 0xC04B0001}};
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<uint32_t>(keyLParam(c.vk, c.down)), c.lParam) << c.vk;
  }
  // Asking clears the mark for a press since the last ask, so one left by earlier input cannot
  // colour the answers below.
  getAsyncKeyState('Q');
  injectKey('Q', true);
  // 0x8000 means down now and 0x0001 pressed since the last ask; the second call finds the latter
  // used up.
  EXPECT_EQ(getAsyncKeyState('Q'), 0x8001);
  EXPECT_EQ(getAsyncKeyState('Q'), 0x8000);
  injectKey('Q', false);
  EXPECT_EQ(getAsyncKeyState('Q'), 0);
  // The flag in KeyInput runs opposite to the one of injectKey: false presses and true releases,
  // so this is a full press.
  sendInput({KeyInput{'Q', false}, KeyInput{'Q', true}});
  EXPECT_EQ(getAsyncKeyState('Q'), 0x0001);  // pressed since the last ask, up now
}

TEST_F(WindowLayoutTest, DoubleClicksNeedTheClassTheTimeAndThePlace) {
  WindowHandle red = make(u"layout_red", Rect{0, 0, 100, 100});
  WindowHandle blue = make(u"layout_blue", Rect{100, 0, 200, 100});
  testsupport::ScopedManualClock clock;
  struct Case {
    const char* name;
    int x1, x2;
    uint32_t gap;
    uint32_t second;
  };
  // Of the pairs, 500 on the clock and 2 pixels apart still count as a double click, while 501 or
  // 5 pixels do not. x = 110 falls in the blue window.
  const Case cases[] = {{"double", 10, 12, 500, kWmLButtonDblClk},
                        {"too late", 10, 10, 501, kWmLButtonDown},
                        {"too far", 10, 15, 0, kWmLButtonDown},
                        {"class without double clicks", 110, 110, 0, kWmLButtonDown}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sets each case well apart from the one before, whose last press could otherwise pair with
    // this one's first.
    clock.clock().advance(1000);
    g_seen.clear();
    injectMouse(MouseAction::kLeftDown, c.x1, 10);
    injectMouse(MouseAction::kLeftUp, c.x1, 10);
    clock.clock().advance(c.gap);
    injectMouse(MouseAction::kLeftDown, c.x2, 10);
    injectMouse(MouseAction::kLeftUp, c.x2, 10);
    pump();
    std::vector<uint32_t> messages;
    for (const Seen& s : g_seen) {
      // Relies on the down, up and double-click codes being consecutive, and leaves out other
      // messages such as those about focus.
      if (s.message >= kWmLButtonDown && s.message <= kWmLButtonDblClk) messages.push_back(s.message);
    }
    EXPECT_EQ(messages, (std::vector<uint32_t>{kWmLButtonDown, kWmLButtonUp, c.second, kWmLButtonUp}));
  }
  (void)red;
  (void)blue;
}

}  // namespace
