// Templates, modal and modeless dialogs and the controls, driven through
// the message backend's idle hook the way the test driver drives them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/dc.h"
#include "platform_gui/dialogs.h"
#include "platform/input.h"
#include "support/step_backend.h"

namespace {

using namespace platform;

using testsupport::StepBackend;

struct Seen {
  WindowHandle window;
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
};
// Needs no lock: dialogs, steps and checks run on the test's thread.
std::vector<Seen> g_seen;
// The dialog procedure's answers for the current test; while it is empty the procedure answers 0.
std::function<intptr_t(WindowHandle, uint32_t, uintptr_t, intptr_t)> g_answer;

// Records before it answers, so the arguments are kept even when the answer opens a loop or ends
// the dialog.
intptr_t recordingDialog(WindowHandle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  g_seen.push_back({dialog, message, wParam, lParam});
  return g_answer ? g_answer(dialog, message, wParam, lParam) : 0;
}

intptr_t ownerProcedure(WindowHandle w, uint32_t m, uintptr_t wp, intptr_t lp) {
  return defaultWindowProcedure(w, m, wp, lp);
}

DialogTemplates demoTemplates() {
  DialogTemplates t;
  auto control = [](int id, const char16_t* cls, uint32_t style) {
    return ControlTemplate{id, cls, u"", kWsChild | kWsVisible | style};
  };
  // Template 10 is a dialog of its own and 20 below is a page. Control 1 has no kWsTabStop, which
  // makes control 2 the first tab stop although it comes second.
  t.add(DialogTemplate{10, false,
                       {control(1, u"button", kBsOwnerDraw), control(2, u"button", kWsTabStop),
                        control(3, u"edit", kWsTabStop), control(4, u"static", 0)}});
  t.add(DialogTemplate{20, true, {control(5, u"edit", 0)}});
  return t;
}

class DialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    registerClass(WindowClass{u"dialog_owner", ownerProcedure, 0, 0x000000, Cursor::kArrow});
  }
  void SetUp() override {
    // Installed before the first window is made; TearDown removes it because it is a member of the
    // fixture.
    setMessageBackend(&backend_);
    CreateParameters p;
    p.className = u"dialog_owner";
    p.style = kWsVisible;
    p.rect = Rect{0, 0, 400, 300};
    owner_ = createWindow(p);
    g_seen.clear();
    g_answer = nullptr;
  }
  void TearDown() override {
    destroyWindow(owner_);
    // Destroying the owner can leave messages queued, so they are dispatched while the step
    // backend is still in place.
    Message m;
    while (peekMessage(m)) dispatchMessage(m);
    setMessageBackend(nullptr);
    g_answer = nullptr;
  }

  // Runs dialog 10 modally with the steps (the last one must end it).
  intptr_t runModal(std::vector<std::function<void()>> steps) {
    // dialogBox blocks until the dialog ends, so the test's actions are queued up front and run
    // from inside its loop. What a step injects is checked in the next step, once the loop has
    // dispatched it.
    backend_.steps.assign(steps.begin(), steps.end());
    // The 77 arrives as lParam of kWmInitDialog; the result is the value that a step hands to
    // endDialog.
    return dialogBox(templates_, 10, owner_, recordingDialog, 77);
  }

  // Returns copies, so the result stays valid when later messages make g_seen grow and move its
  // elements.
  static std::vector<Seen> seen(uint32_t message) {
    std::vector<Seen> out;
    for (const Seen& s : g_seen) {
      if (s.message == message) out.push_back(s);
    }
    return out;
  }

  StepBackend backend_;
  DialogTemplates templates_ = demoTemplates();
  WindowHandle owner_ = kNoWindow;
  // Set by a test's first step from the recorded kWmInitDialog, because dialogBox gives no handle
  // to its caller.
  WindowHandle dialog_ = kNoWindow;
};

TEST_F(DialogTest, TemplatesLoadAndBadOnesAreRefused) {
  namespace fs = std::filesystem;
  // The process id keeps test runs at the same time from writing to one another's files.
  fs::path folder = fs::temp_directory_path() / ("dialogs_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  struct Case {
    const char* name;
    const char* xml;
    bool loads;
  };
  // The first case must load. The others each hold one fault, named by the case, and must be
  // refused.
  const Case cases[] = {
      {"good",
       "<dialogs><template id=\"101\" kind=\"page\"><control id=\"7\" class=\"edit\" "
       "style=\"password tabstop hidden\" text=\"a &amp; b\"/></template></dialogs>",
       true},
      {"unknown kind", "<dialogs><template id=\"1\" kind=\"sheet\"/></dialogs>", false},
      {"repeated template", "<dialogs><template id=\"1\" kind=\"host\"/><template id=\"1\" kind=\"host\"/></dialogs>", false},
      {"unknown class", "<dialogs><template id=\"1\" kind=\"host\"><control id=\"2\" class=\"listbox\"/></template></dialogs>", false},
      {"unknown style", "<dialogs><template id=\"1\" kind=\"host\"><control id=\"2\" class=\"edit\" style=\"bold\"/></template></dialogs>", false},
      {"repeated control", "<dialogs><template id=\"1\" kind=\"host\"><control id=\"2\" class=\"edit\"/><control id=\"2\" class=\"edit\"/></template></dialogs>", false},
      {"id not a number", "<dialogs><template id=\"x1\" kind=\"host\"/></dialogs>", false},
      {"not XML", "<dialogs><template", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = (folder / "dialogs.xml").string();
    // The temporary stream closes at the end of this statement, so the text is on disk before load
    // reads it. Each case overwrites the file of the one before.
    std::ofstream(path) << c.xml;
    std::string error;
    std::optional<DialogTemplates> loaded = DialogTemplates::load(path, error);
    EXPECT_EQ(loaded.has_value(), c.loads) << error;
    if (!c.loads) {
      // A refusal has to name the file, or the user couldn't tell which one is bad.
      EXPECT_NE(error.find(path), std::string::npos);
    }
    if (loaded && c.loads) {
      const DialogTemplate* t = loaded->find(101);
      ASSERT_NE(t, nullptr);
      EXPECT_TRUE(t->page);
      ASSERT_EQ(t->controls.size(), 1u);
      EXPECT_EQ(t->controls[0].text, u"a & b");
      // kWsVisible is in the mask but not in the expected value, so this also checks that "hidden"
      // removed it.
      EXPECT_EQ(t->controls[0].style & (kEsPassword | kWsTabStop | kWsVisible),
                kEsPassword | kWsTabStop);
    }
  }
  std::string error;
  EXPECT_FALSE(DialogTemplates::load((folder / "missing.xml").string(), error));
  fs::remove_all(folder);
}

TEST_F(DialogTest, ModalLoopDisablesTheOwnerUntilEndDialog) {
  // Starts with the opposite of the expected value, so the check fails if the step doesn't run.
  bool ownerEnabledInside = true;
  WindowHandle firstTabStop = kNoWindow;
  // Answering 1 to kWmInitDialog lets the dialog set the focus to its first tab stop.
  g_answer = [](WindowHandle, uint32_t message, uintptr_t, intptr_t) -> intptr_t {
    return message == kWmInitDialog ? 1 : 0;
  };
  intptr_t result = runModal({[&] {
    dialog_ = seen(kWmInitDialog)[0].window;
    ownerEnabledInside = isWindowEnabled(owner_);
    EXPECT_EQ(modalDepth(), 1);
    firstTabStop = getDlgItem(dialog_, 2);
    EXPECT_EQ(getFocus(), firstTabStop);  // TRUE focused the first tab stop
    EXPECT_EQ(getOwner(dialog_), owner_);
    // Ends the loop but doesn't destroy the dialog yet: here it is hidden, and once dialogBox has
    // returned its handle is no longer a window.
    endDialog(dialog_, 42);
    EXPECT_FALSE(isWindowVisible(dialog_));  // hidden at once
  }});
  EXPECT_EQ(result, 42);
  EXPECT_FALSE(ownerEnabledInside);
  EXPECT_TRUE(isWindowEnabled(owner_));
  EXPECT_EQ(getActiveWindow(), owner_);
  EXPECT_FALSE(isWindow(dialog_));
  EXPECT_EQ(modalDepth(), 0);
  Seen init = seen(kWmInitDialog)[0];
  // wParam of kWmInitDialog names the control that is to get the focus.
  EXPECT_EQ(init.wParam, static_cast<uintptr_t>(firstTabStop));
  EXPECT_EQ(init.lParam, 77);
  // An unknown template and a page both answer -1 without starting a loop; no steps are left that
  // could end one.
  EXPECT_EQ(dialogBox(templates_, 99, owner_, recordingDialog, 0), -1);
  EXPECT_EQ(dialogBox(templates_, 20, owner_, recordingDialog, 0), -1);  // a page is not modal
}

TEST_F(DialogTest, QuitEndsTheModalLoopAndStaysPending) {
  // The modal loop must end on the quit but not swallow it, or the program's outer loop would go
  // on running.
  intptr_t result = runModal({[] { postQuitMessage(3); }});
  EXPECT_EQ(result, 0);
  Message m;
  // Skips null messages that may lie ahead of the quit. The assertion stops the loop if the queue
  // runs out first.
  do {
    ASSERT_TRUE(peekMessage(m));
  } while (m.message == kWmNull);
  EXPECT_EQ(m.message, kWmQuit);
  EXPECT_EQ(m.wParam, 3u);
  EXPECT_TRUE(isWindowEnabled(owner_));
}

TEST_F(DialogTest, DestroyedDialogAnswersZero) {
  // Destroyed without endDialog, so there is no result to pass on; the loop still has to end and
  // enable the owner again.
  intptr_t result = runModal({[] { destroyWindow(seen(kWmInitDialog)[0].window); }});
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(isWindowEnabled(owner_));
}

TEST_F(DialogTest, ButtonsClickOnReleaseInsideAndOnSpace) {
  WindowHandle button = kNoWindow;
  // Turns an offset within the button into the coordinates injectMouse takes. It reads the
  // rectangle on each call, so it follows the move in the first step.
  auto at = [&](int dx, int dy) {
    Rect r = windowRect(button);
    return Point{r.left + dx, r.top + dy};
  };
  intptr_t result = runModal({
      [&] {
        dialog_ = seen(kWmInitDialog)[0].window;
        button = getDlgItem(dialog_, 1);
        setWindowPos(dialog_, 10, 10, 300, 200, kSwpNoActivate);
        setWindowPos(button, 10, 10, 50, 20, kSwpNoActivate);
        injectMouse(MouseAction::kLeftDown, at(5, 5).x, at(5, 5).y);
      },
      [&] {
        // The capture is what brings the release below to the button, although the pointer has
        // left it by then.
        EXPECT_EQ(getCapture(), button);
        EXPECT_EQ(getFocus(), button);
        // The button is 50 wide, so an offset of 80 lies 30 beyond its right edge.
        injectMouse(MouseAction::kMove, at(80, 5).x, at(80, 5).y);
        injectMouse(MouseAction::kLeftUp, at(80, 5).x, at(80, 5).y);
      },
      [&] {
        EXPECT_EQ(getCapture(), kNoWindow);
        EXPECT_TRUE(seen(kWmCommand).empty());  // released outside
        injectMouse(MouseAction::kLeftDown, at(5, 5).x, at(5, 5).y);
        injectMouse(MouseAction::kLeftUp, at(5, 5).x, at(5, 5).y);
      },
      [&] { injectKey(kVkSpace, true); },
      [&] { injectKey(kVkSpace, false); },
      [&] { endDialog(dialog_, 1); },
  });
  EXPECT_EQ(result, 1);
  std::vector<Seen> commands = seen(kWmCommand);
  // One command for the click released inside and one for Space; the release outside adds none.
  ASSERT_EQ(commands.size(), 2u);
  for (const Seen& c : commands) {
    EXPECT_EQ(c.wParam, 1u);  // id 1, BN_CLICKED
    EXPECT_EQ(c.lParam, static_cast<intptr_t>(button));
  }
}

TEST_F(DialogTest, OwnerDrawnButtonsReportTheirState) {
  std::vector<DrawItem> items;
  g_answer = [&items](WindowHandle, uint32_t message, uintptr_t, intptr_t lParam) -> intptr_t {
    // Copies the item, since lParam only points to the sender's structure and the checks run in
    // later steps.
    if (message == kWmDrawItem) items.push_back(*reinterpret_cast<const DrawItem*>(lParam));
    return 0;
  };
  WindowHandle button = kNoWindow;
  runModal({
      [&] {
        dialog_ = seen(kWmInitDialog)[0].window;
        button = getDlgItem(dialog_, 1);
        setWindowPos(button, 10, 10, 50, 20, kSwpNoActivate);
        setFocus(button);
      },
      [&] {
        ASSERT_FALSE(items.empty());
        DrawItem last = items.back();
        EXPECT_EQ(last.type, kOdtButton);
        EXPECT_EQ(last.id, 1);
        EXPECT_EQ(last.action, kOdaDrawEntire);
        EXPECT_EQ(last.state, kOdsFocus);
        EXPECT_EQ(last.window, button);
        // The rectangle is relative to the button itself: it starts at 0, 0 although the button
        // stands at 10, 10 in the dialog.
        EXPECT_EQ(last.rect, (Rect{0, 0, 50, 20}));
        injectKey(kVkSpace, true);
      },
      [&] {
        EXPECT_EQ(items.back().state, kOdsFocus | kOdsSelected);
        // Disabling during the press must clear both flags: the next step expects kOdsDisabled
        // alone, without focus or selection.
        enableWindow(button, false);
      },
      [&] {
        EXPECT_EQ(items.back().state, kOdsDisabled);
        endDialog(dialog_, 1);
      },
  });
}

TEST_F(DialogTest, EditsKeepTextAndSelectionAndNotifyEveryChange) {
  WindowHandle edit = kNoWindow;
  auto selection = [&] {
    uint32_t from = 0, to = 0;
    // The edit writes both ends of the selection through the pointers packed into wParam and
    // lParam.
    sendMessage(edit, kEmGetSel, reinterpret_cast<uintptr_t>(&from), reinterpret_cast<intptr_t>(&to));
    return std::make_pair(from, to);
  };
  runModal({
      [&] {
        dialog_ = seen(kWmInitDialog)[0].window;
        edit = getDlgItem(dialog_, 3);
        setFocus(edit);
        for (char16_t c : std::u16string(u"hello")) injectChar(c);
      },
      [&] {
        EXPECT_EQ(windowText(edit), u"hello");
        EXPECT_EQ(selection(), std::make_pair(5u, 5u));
        // Home and Delete turn "hello" into "ello". End puts the caret at 4 and Left at 3, so
        // Backspace removes the second "l", which leaves "elo" with the caret at 2.
        injectKey(kVkHome, true);
        injectKey(kVkDelete, true);
        injectKey(kVkEnd, true);
        injectKey(kVkLeft, true);
        injectKey(kVkBack, true);  // deletes through the loop's translated character
      },
      [&] {
        EXPECT_EQ(windowText(edit), u"elo");
        EXPECT_EQ(selection(), std::make_pair(2u, 2u));
        // A backspace character with no key behind it deletes as well: "elo" with the caret at 2
        // becomes "eo".
        injectChar(u'\b');
      },
      [&] {
        EXPECT_EQ(windowText(edit), u"eo");
        // From 0 to -1 selects the whole text. The replacement then leaves the caret behind "xy",
        // at 2, while setWindowText puts it back to 0.
        sendMessage(edit, kEmSetSel, 0, -1);
        EXPECT_EQ(selection(), std::make_pair(0u, 2u));
        sendMessage(edit, kEmReplaceSel, 0, reinterpret_cast<intptr_t>(u"xy"));
        EXPECT_EQ(windowText(edit), u"xy");
        EXPECT_EQ(selection(), std::make_pair(2u, 2u));
        setWindowText(edit, u"new");
        EXPECT_EQ(selection(), std::make_pair(0u, 0u));
        endDialog(dialog_, 1);
      },
  });
  int changes = 0;
  for (const Seen& c : seen(kWmCommand)) {
    // The low word holds the control's id, 3, and the high word the notification, so commands from
    // the buttons and other notifications aren't counted.
    if (c.wParam == (3u | static_cast<uintptr_t>(kEnChange) << 16)) ++changes;
  }
  // Five characters, Delete, two Backspaces, the replacement and the new text.
  EXPECT_EQ(changes, 10);
}

TEST_F(DialogTest, StaticsAndDialogsTakeTheBrushesTheProcedureAnswers) {
  // Static because the procedure answers with its address, which has to stay valid after the
  // lambda returns.
  static const Brush kGreen{false, 0x00FF00};
  g_answer = [](WindowHandle, uint32_t message, uintptr_t, intptr_t) -> intptr_t {
    if (message == kWmCtlColorStatic || message == kWmCtlColorDlg) {
      return reinterpret_cast<intptr_t>(&kGreen);
    }
    return 0;
  };
  std::vector<uint32_t> frame(400 * 300);
  runModal({
      [&] {
        dialog_ = seen(kWmInitDialog)[0].window;
        // The dialog covers 100 to 200 both ways and the static 100 to 120, so pixel 105, 105
        // belongs to the static and 150, 150 to the bare dialog.
        setWindowPos(dialog_, 100, 100, 100, 100, kSwpNoActivate);
        setWindowPos(getDlgItem(dialog_, 4), 0, 0, 20, 20, kSwpNoActivate);
      },
      [&] {
        compose(frame.data(), 400, 300, 400);
        endDialog(dialog_, 1);
      },
  });
  // Pixels are found as row * 400 + column. Pure green reads the same whether red or blue comes
  // first in the value.
  EXPECT_EQ(frame[105 * 400 + 105], 0x00FF00u);  // the static
  EXPECT_EQ(frame[150 * 400 + 150], 0x00FF00u);  // the dialog's background
  EXPECT_FALSE(seen(kWmCtlColorStatic).empty());
}

TEST_F(DialogTest, ModelessPagesAreHiddenChildrenUntilShown) {
  // Returns at once with the handle, unlike dialogBox. The template decides the tie: a page
  // becomes a hidden child of owner_, while template 10 below gives a visible window that owner_
  // owns.
  WindowHandle page = createDialog(templates_, 20, owner_, recordingDialog, 5);
  ASSERT_NE(page, kNoWindow);
  EXPECT_EQ(getParent(page), owner_);
  EXPECT_FALSE(isWindowVisible(page));
  EXPECT_NE(getDlgItem(page, 5), kNoWindow);
  showWindow(page, kSwShow);
  EXPECT_TRUE(isWindowVisible(page));
  WindowHandle host = createDialog(templates_, 10, owner_, recordingDialog, 5);
  EXPECT_TRUE(isWindowVisible(host));
  EXPECT_EQ(getOwner(host), owner_);
  // Unlike the modal case, the owner keeps taking input while the dialog is open.
  EXPECT_TRUE(isWindowEnabled(owner_));
  destroyWindow(host);
  destroyWindow(page);
}

// A double tap queues both clicks at once, each aimed at the window under
// the point then. When the first click opens a modal dialog, or hides the
// window, the second must not reach it: the window no longer takes input.
TEST_F(DialogTest, InputQueuedBeforeItsWindowStopsTakingItIsDropped) {
  // The buttons the window saw, and what its first release does.
  static std::vector<uint32_t> buttons;
  // Static like buttons, because the window procedure is a lambda without captures and can't reach
  // the test's locals. Each round of the loop below replaces it.
  static std::function<void(WindowHandle)> onFirstRelease;
  registerClass(u"clicked", [](WindowHandle w, uint32_t m, uintptr_t wp, intptr_t lp) -> intptr_t {
    // Relies on the numeric order of the messages: those after the mouse move, up to the right
    // button's release, are the button messages.
    if (m > kWmMouseMove && m <= kWmRButtonUp) buttons.push_back(m);
    // The release was just added, so a size of 2 means the first press and release. A second click
    // that got through would make it 4 and not run this again.
    if (m == kWmLButtonUp && buttons.size() == 2) onFirstRelease(w);
    return defaultWindowProcedure(w, m, wp, lp);
  });
  struct Case {
    const char* name;
    bool modal;  // else the first release hides the window
  };
  for (const Case& c : {Case{"a modal dialog disables its owner", true}, Case{"the window is hidden", false}}) {
    SCOPED_TRACE(c.name);
    buttons.clear();
    onFirstRelease = [&](WindowHandle target) {
      if (!c.modal) {
        showWindow(target, kSwHide);
        return;
      }
      // The step ends the dialog from within its loop. That loop also takes the second click off
      // the queue while the owner, the parent of target, is disabled.
      backend_.steps.assign({[] { endDialog(seen(kWmInitDialog).back().window, 1); }});
      EXPECT_EQ(dialogBox(templates_, 10, owner_, recordingDialog, 0), 1);
    };
    CreateParameters p;
    p.className = u"clicked";
    p.style = kWsChild | kWsVisible;
    p.parent = owner_;
    p.rect = Rect{10, 10, 110, 60};
    WindowHandle target = createWindow(p);
    const Rect at = windowRect(target);
    // Queues both clicks before anything is dispatched, so the second was aimed at the window
    // while it still took input.
    for (int i = 0; i < 2; ++i) {
      injectMouse(MouseAction::kLeftDown, at.left + 5, at.top + 5);
      injectMouse(MouseAction::kLeftUp, at.left + 5, at.top + 5);
    }
    Message m;
    while (peekMessage(m)) dispatchMessage(m);
    // One press and one release: the second click was dropped in both cases, though its window
    // still exists.
    EXPECT_EQ(buttons, (std::vector<uint32_t>{kWmLButtonDown, kWmLButtonUp}));
    EXPECT_TRUE(isWindowEnabled(owner_));
    destroyWindow(target);
  }
}

}  // namespace
