#include <mutex>
#include <unordered_map>

#include "platform/dc.h"
#include "platform_gui/dialog_class.h"
#include "platform_gui/dialogs.h"
#include "platform_gui/fonts.h"

namespace platform {
namespace {

// The colour of a dialog's background when its procedure gives no brush.
constexpr uint32_t kDialogFace = 0xC0C0C0;

struct DialogState {
  DialogProcedure procedure = nullptr;
  bool ended = false;
  intptr_t result = 0;
  intptr_t messageResult = 0;
  WindowHandle firstTabStop = kNoWindow;
  // The control that had the focus when the dialog last lost activation,
  // given it back when the dialog is active again.
  WindowHandle lostFocus = kNoWindow;
  bool awaitsFocus = false;
};

// Dialogs live on the GUI thread.
std::unordered_map<uint64_t, DialogState> g_dialogs;
int g_modalDepth = 0;

DialogState* dialogState(WindowHandle dialog) {
  auto found = g_dialogs.find(static_cast<uint64_t>(dialog));
  return found == g_dialogs.end() ? nullptr : &found->second;
}

// Notes which of the dialog's controls has the focus, before the dialog
// loses activation or its owner role takes the focus away.
void rememberFocus(WindowHandle dialog) {
  DialogState* s = dialogState(dialog);
  if (s == nullptr) return;
  WindowHandle focus = getFocus();
  if (focus != kNoWindow && isChild(dialog, focus)) s->lostFocus = focus;
  s->awaitsFocus = true;
}

bool canTakeFocus(WindowHandle dialog, WindowHandle control) {
  return control != kNoWindow && isWindow(control) && isChild(dialog, control) && isWindowVisible(control) &&
         isWindowEnabled(control);
}

// Gives the focus back to the control that had it, if it still can take
// it, else to the first tab stop.
void restoreFocus(WindowHandle dialog) {
  DialogState* s = dialogState(dialog);
  if (s == nullptr || !s->awaitsFocus) return;
  s->awaitsFocus = false;
  WindowHandle control = canTakeFocus(dialog, s->lostFocus) ? s->lostFocus : s->firstTabStop;
  if (canTakeFocus(dialog, control)) setFocus(control);
}

bool answersDirectly(uint32_t message) {
  return message == kWmInitDialog || (message >= kWmCtlColorEdit && message <= kWmCtlColorStatic);
}

intptr_t dialogWindowProcedure(WindowHandle window, uint32_t message, uintptr_t wParam,
                               intptr_t lParam) {
  DialogState* s = dialogState(window);
  if (s == nullptr || s->procedure == nullptr) {
    return defaultWindowProcedure(window, message, wParam, lParam);
  }
  s->messageResult = 0;
  if (message == kWmActivate && wParam == kWaInactive) rememberFocus(window);
  intptr_t answer = s->procedure(window, message, wParam, lParam);
  if (message == kWmActivate && wParam != kWaInactive) restoreFocus(window);
  if (message == kWmDestroy) {
    g_dialogs.erase(static_cast<uint64_t>(window));
    // A modal loop waiting for input learns that its dialog is gone.
    postMessage(getOwner(window), kWmNull, 0, 0);
    return 0;
  }
  s = dialogState(window);
  if (answersDirectly(message)) return answer;
  if (answer != 0) return s != nullptr ? s->messageResult : 0;
  if (message == kWmEraseBkgnd) {
    auto* dc = reinterpret_cast<Dc*>(wParam);
    const Brush* brush = reinterpret_cast<const Brush*>(
        sendMessage(window, kWmCtlColorDlg, wParam, static_cast<intptr_t>(window)));
    Brush face{false, kDialogFace};
    dc->fillRect(clientRect(window), brush != nullptr ? brush : &face);
    return 1;
  }
  return defaultWindowProcedure(window, message, wParam, lParam);
}

// Makes the dialog window and its controls and sends kWmInitDialog; the
// window stays hidden.
WindowHandle build(const DialogTemplates& templates, int id, WindowHandle owner,
                   DialogProcedure procedure, intptr_t parameter) {
  registerControlClasses();
  const DialogTemplate* dialog = templates.find(id);
  if (dialog == nullptr || procedure == nullptr) return kNoWindow;
  if (dialog->page && owner == kNoWindow) return kNoWindow;
  CreateParameters p;
  p.className = kDialogClass;
  p.style = dialog->page ? kWsChild : kWsPopup;
  p.rect = dialog->page ? clientRect(owner) : windowRect(owner);
  if (!dialog->page && owner == kNoWindow) {
    p.rect = Rect{0, 0, systemMetric(kCxScreen), systemMetric(kCyScreen)};
  }
  p.parent = owner;
  p.id = id;
  WindowHandle window = createWindow(p);
  if (window == kNoWindow) return kNoWindow;
  g_dialogs[static_cast<uint64_t>(window)] = DialogState{procedure};
  WindowHandle firstTabStop = kNoWindow;
  for (const ControlTemplate& c : dialog->controls) {
    CreateParameters cp;
    cp.className = c.className;
    cp.title = c.text;
    cp.style = c.style;
    cp.parent = window;
    cp.id = c.id;
    WindowHandle control = createWindow(cp);
    if (control != kNoWindow) {
      sendMessage(control, kWmSetFont, reinterpret_cast<uintptr_t>(guiDefaultFont()), 0);
    }
    if (firstTabStop == kNoWindow && (c.style & kWsTabStop) != 0) firstTabStop = control;
  }
  g_dialogs[static_cast<uint64_t>(window)].firstTabStop = firstTabStop;
  if (sendMessage(window, kWmInitDialog, static_cast<uintptr_t>(firstTabStop), parameter) != 0 &&
      firstTabStop != kNoWindow) {
    setFocus(firstTabStop);
  }
  return window;
}

}  // namespace

void registerDialogClass() {
  registerClass(WindowClass{kDialogClass, dialogWindowProcedure, 0, kDialogFace, Cursor::kArrow});
}

namespace {

// What running a dialog modally changes, undone when the run ends, also when
// a handler's exception leaves the loop: the modal depth, the disabled owner
// and the dialog window itself (destroyed while whatever its procedure
// points to is still alive on the caller's stack).
class ModalRun {
 public:
  ModalRun(WindowHandle window, WindowHandle owner)
      : window_(window), owner_(owner), ownerWasEnabled_(owner != kNoWindow && isWindowEnabled(owner)) {
    // Disabling the owner takes the focus from its controls.
    rememberFocus(owner_);
    if (ownerWasEnabled_) enableWindow(owner_, false);
    ++g_modalDepth;
  }
  ~ModalRun() {
    --g_modalDepth;
    if (ownerWasEnabled_ && isWindow(owner_)) {
      enableWindow(owner_, true);
      setActiveWindow(owner_);
    }
    if (isWindow(window_)) destroyWindow(window_);
  }
  ModalRun(const ModalRun&) = delete;
  ModalRun& operator=(const ModalRun&) = delete;

 private:
  WindowHandle window_;
  WindowHandle owner_;
  bool ownerWasEnabled_;
};

}  // namespace

intptr_t dialogBox(const DialogTemplates& templates, int id, WindowHandle owner,
                   DialogProcedure procedure, intptr_t parameter) {
  const DialogTemplate* dialog = templates.find(id);
  if (dialog == nullptr || dialog->page) return -1;
  WindowHandle window = build(templates, id, owner, procedure, parameter);
  if (window == kNoWindow) return -1;
  ModalRun run(window, getOwner(window));
  DialogState* s = dialogState(window);
  if (s != nullptr && !s->ended) showWindow(window, kSwShow);
  Message message;
  while ((s = dialogState(window)) != nullptr && !s->ended) {
    if (!getMessage(message)) {
      postQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    translateMessage(message);
    dispatchMessage(message);
  }
  return s != nullptr && s->ended ? s->result : 0;
}

WindowHandle createDialog(const DialogTemplates& templates, int id, WindowHandle owner,
                          DialogProcedure procedure, intptr_t parameter) {
  WindowHandle window = build(templates, id, owner, procedure, parameter);
  const DialogTemplate* dialog = templates.find(id);
  if (window != kNoWindow && !dialog->page) showWindow(window, kSwShow);
  return window;
}

bool endDialog(WindowHandle dialog, intptr_t result) {
  DialogState* s = dialogState(dialog);
  if (s == nullptr) return false;
  s->ended = true;
  s->result = result;
  showWindow(dialog, kSwHide);
  // Wakes the modal loop, which looks at `ended` after each message.
  postMessage(dialog, kWmNull, 0, 0);
  return true;
}

void setDialogResult(WindowHandle dialog, intptr_t result) {
  if (DialogState* s = dialogState(dialog)) s->messageResult = result;
}

int modalDepth() { return g_modalDepth; }

}  // namespace platform
