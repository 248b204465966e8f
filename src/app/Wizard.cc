// The host side of the screen framework: running, laying out and drawing
// the host, its button bar and the Enter hot key with its default button.
#include "app/Wizard.h"

#include <algorithm>
#include <sstream>

#include "app/Aurora.h"
#include "app/JsonRect.h"
#include "app/MessageDialog.h"
#include "app/ResourceContainer.h"
#include "app/Rounding.h"
#include "app/ScreenMetrics.h"
#include "app/TranslatorRC.h"
#include "foundation/site_log.h"
#include "foundation/text_conversion.h"
#include "platform_gui/dialogs.h"
#include "platform_gui/display.h"
#include "platform_gui/skin_library.h"
#include "platform/input.h"
#include "platform/text_codec.h"

namespace korvane {
namespace {

// Button icons of the skin (the second of each pair when disabled).
constexpr int kWizardCloseIcon = 200;
constexpr int kCloseIconDisabled = 201;
constexpr int kBackIcon = 206;
constexpr int kBackIconDisabled = 207;
constexpr int kNextIcon = 203;
constexpr int kNextIconDisabled = 204;
constexpr int kExtraIcon = 212;
constexpr int kExtraIconDisabled = 213;
constexpr int kWizardConfirmIcon = 150;
constexpr int kWizardNoIcon = -1;

// The message of a screen closed by an error: title and lead text.
constexpr uint32_t kScreenErrorTitle = 480;
constexpr uint32_t kScreenErrorText = 481;

// The screens running now, in opening order; the host that holds the Enter
// hot key. GUI thread only.
std::vector<Wizard*> g_running;
// Set only after a successful registration. It keeps its value while the key is released for
// another program, so that activation knows which window to register again.
platform::WindowHandle g_hotKeyWindow = platform::kNoWindow;

// Called by every constructor; the static flag lets the first call alone add the dump section.
void registerScreensDump() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  platform::registerDumpSection("screens", [] { return Wizard::dumpJson(); });
}

}  // namespace

Wizard::Wizard(ResourceContainer& context, int templateId) : templateId_(templateId), context_(context) {
  registerScreensDump();
}

// A virtual call from a destructor runs this class's deletePages, not an override in a derived
// screen.
Wizard::~Wizard() { deletePages(); }

// Needs host_, so it belongs in createPages, which runs after hostDialogProc has stored the
// handle. The page joins the list before its window is made, and is reached through the list
// because the parameter is empty after the move.
void Wizard::addPage(std::unique_ptr<WizardPage> page) {
  pages_.push_back(std::move(page));
  pages_.back()->create(host_);
}

void Wizard::deletePages() { pages_.clear(); }

// The object's address travels as the creation parameter and is kept with the window, so the
// screen must outlive this call.
intptr_t Wizard::doModal(platform::WindowHandle parent) {
  try {
    return platform::dialogBox(context_.skinLibrary()->templates(), templateId_, parent, hostDialogProc,
                               reinterpret_cast<intptr_t>(this));
  } catch (const std::exception& e) {
    NOLT_LOG_CAUGHT("const std::exception& e", e.what());
    reportScreenError(parent, e.what());
  } catch (...) {
    NOLT_LOG_CAUGHT("...", "N/A");
    reportScreenError(parent, "N/A");
  }
  return 0;
}

void Wizard::reportScreenError(platform::WindowHandle parent, const char* what) {
  // A message box that fails in turn is only logged, by its own doModal.
  static bool reporting = false;
  // Without this guard, a message dialog that fails through doModal would come back here and open
  // another one, over and over.
  if (reporting) return;
  reporting = true;
  // The block also covers fetching the texts, so no exception gets past it and the flag is cleared
  // afterwards.
  try {
    MessageDialog dialog(context_, Dialog::kNextOnly, 0);
    dialog.setTexts(context_.translator()->translateId(kScreenErrorTitle),
                    context_.translator()->translateId(kScreenErrorText) + u"\n" + nolt::toWide(what));
    dialog.showModal(parent);
  } catch (...) {
    NOLT_LOG_CAUGHT("...", "N/A");
  }
  reporting = false;
}

intptr_t Wizard::hostDialogProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                                intptr_t lParam) {
  // The window data and host_ are set before the message is passed on, because initHost and the
  // pages it creates use them. Messages that arrive earlier find no screen and are answered with
  // 1.
  if (message == platform::kWmInitDialog) {
    auto* wizard = reinterpret_cast<Wizard*>(lParam);
    platform::setWindowUserData(window, lParam);
    wizard->host_ = window;
  }
  auto* wizard = reinterpret_cast<Wizard*>(platform::windowUserData(window));
  if (wizard == nullptr) return 1;
  return wizard->dialogProc(window, message, wParam, lParam);
}

intptr_t Wizard::dialogProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case platform::kWmInitDialog:
      initHost();
      return 0;
    case platform::kWmCommand:
      // The low 16 bits hold the control id; the notification code above them is not looked at.
      switch (static_cast<int>(wParam & 0xFFFF)) {
        case kCloseButton:
        case kWideCloseButton: onOk(window); return 0;
        case kBackButton: onBack(window); return 0;
        case kNextButton: onNext(window); return 0;
        case kExtraButton: onExtra(window); return 0;
        default: return 1;
      }
    case platform::kWmDrawItem: {
      const auto& item = *reinterpret_cast<const platform::DrawItem*>(lParam);
      drawHostButton(item, buttonIcon(item));
      return 0;
    }
    case platform::kWmEraseBkgnd: {
      // The brush is made at each erase, so a change of the night flag takes effect with the next
      // one. Answering 1 tells the system that the background is done.
      std::unique_ptr<platform::Brush> brush =
          platform::createSolidBrush(context_.nightMode() ? kNightBackground : kDayBackground);
      reinterpret_cast<platform::Dc*>(wParam)->fillRect(platform::clientRect(window), brush.get());
      return 1;
    }
    case platform::kWmCtlColorBtn:
      // The null brush keeps the system from filling behind the buttons, which are drawn in full
      // by drawHostButton.
      return reinterpret_cast<intptr_t>(platform::stockBrush(platform::StockBrush::kNull));
    case platform::kWmActivate:
      // lParam names the other window of the change. Enter is released or taken back only when
      // none is named, so moving between windows that name each other leaves the hot key alone.
      // The key belongs to the holder in g_hotKeyWindow, which need not be the window receiving
      // this message.
      if (lParam == 0 && g_hotKeyWindow != platform::kNoWindow) {
        if (wParam == platform::kWaInactive) {
          platform::unregisterHotKey(g_hotKeyWindow, kEnterHotKey);
        } else {
          platform::registerHotKey(g_hotKeyWindow, kEnterHotKey, 0, platform::kVkReturn);
        }
      }
      return 0;
    case platform::kWmHotKey:
      if (static_cast<int>(wParam) == kEnterHotKey) pressEnter();
      return 0;
    case kWmLayoutScreen:
      layoutScreen();
      return 1;
    case platform::kWmDestroy:
      endHost();
      return 0;
    default:
      return 0;
  }
}

// The screen is listed first, then gets its pages, so onInit can already use them. The layout is
// posted rather than called, so it runs after this initialisation has returned and the host has
// been placed. If the hot key cannot be registered, the previous holder stays recorded.
void Wizard::initHost() {
  g_running.push_back(this);
  createPages();
  onInit(host_);
  fitWindowToWorkArea(host_);
  platform::postMessage(host_, kWmLayoutScreen, 0, 0);
  if (platform::registerHotKey(host_, kEnterHotKey, 0, platform::kVkReturn)) g_hotKeyWindow = host_;
}

void Wizard::layoutScreen() {
  layoutButtons(templateId_);
  const int width = workAreaWidth(true);
  const int height = workAreaHeight(true) - buttonBarHeight();
  // Each page is sized before its layout(), which relies on the final size. Hidden pages are laid
  // out too, so showPage can switch to them without a new layout.
  for (const std::unique_ptr<WizardPage>& page : pages_) {
    platform::setWindowPos(page->window(), 0, 0, width, height, platform::kSwpNoZOrder | platform::kSwpNoActivate);
    page->layout();
  }
  if (!pages_.empty()) showPage(current_, true);
}

// The layouts run later, as each host handles its posted message, and they activate the current
// page again.
void Wizard::fitRunningScreens() {
  for (Wizard* screen : g_running) {
    fitWindowToWorkArea(screen->host_);
    platform::postMessage(screen->host_, kWmLayoutScreen, 0, 0);
  }
}

// The host's hot key does not outlive it; the screens below keep theirs.
void Wizard::endHost() {
  // A screen that never got the hot key must not release it for the one that holds it.
  if (g_hotKeyWindow == host_) {
    platform::unregisterHotKey(host_, kEnterHotKey);
    g_hotKeyWindow = platform::kNoWindow;
  }
  g_running.erase(std::remove(g_running.begin(), g_running.end(), this), g_running.end());
}

// While the driver types (the focus in an entry line or on the on-screen
// keyboard) Enter presses the default button of the screen typed in;
// anywhere else it is Space for the focused control, which presses a
// focused button.
void Wizard::pressEnter() {
  const platform::WindowHandle focus = platform::getFocus();
  const std::u16string focusClass = platform::windowClassName(focus);
  if (focusClass == u"edit" || focusClass == u"KorvaneKeyboard") {
    // Climbs from the focused control through its parents to the first window that is a running
    // host, since the control itself usually sits inside a page. If that screen has no default
    // button, the loop ends and Space is sent instead.
    for (platform::WindowHandle w = focus; w != platform::kNoWindow; w = platform::getParent(w)) {
      const auto screen = std::find_if(g_running.begin(), g_running.end(), [w](Wizard* s) { return s->host_ == w; });
      if (screen == g_running.end()) continue;
      if ((*screen)->pressDefaultButton()) return;
      break;
    }
  }
  // Space is pressed and then released. Sending Enter here would trigger the hot key again.
  platform::sendInput({{platform::kVkSpace, false}, {platform::kVkSpace, true}});
}

// The default button is Next where it shows, else the close button; a
// default button that is disabled takes the press and does nothing.
bool Wizard::pressDefaultButton() {
  // The icon drawn last decides whether a visible button counts, since a blank one is still a
  // window. On a one-page screen without a confirm page, Next was drawn with -1 and is skipped, so
  // close button 1006 takes the press. A button not drawn yet is skipped as well.
  for (int id : {kNextButton, kCloseButton, kWideCloseButton}) {
    const platform::WindowHandle button = platform::getDlgItem(host_, id);
    const auto drawn = drawnIcons_.find(id);
    if (button == platform::kNoWindow || !platform::isWindowVisible(button) || drawn == drawnIcons_.end() ||
        drawn->second == kWizardNoIcon) {
      continue;
    }
    if (platform::isWindowEnabled(button)) {
      // Builds the same message as a real click: the id in the low half, the click code in the
      // high half. It is sent synchronously and the handler may end the screen, so no member is
      // touched afterwards.
      platform::sendMessage(host_, platform::kWmCommand,
                            static_cast<uintptr_t>(id) | static_cast<uintptr_t>(platform::kBnClicked) << 16,
                            static_cast<intptr_t>(button));
    }
    return true;
  }
  return false;
}

int Wizard::buttonIcon(const platform::DrawItem& item) const {
  const bool disabled = (item.state & platform::kOdsDisabled) != 0;
  switch (item.id) {
    case kCloseButton:
    case kWideCloseButton: return disabled ? kCloseIconDisabled : kWizardCloseIcon;
    case kBackButton:
      if (pages_.size() == 1) return kWizardNoIcon;
      return disabled ? kBackIconDisabled : kBackIcon;
    case kNextButton:
      // Tested before the page count, so a one-page screen with confirm page 0 shows icon 150
      // instead of a blank button. This icon is the same whether Next is enabled or disabled.
      if (confirmPage_ >= 0 && current_ == static_cast<size_t>(confirmPage_)) return kWizardConfirmIcon;
      if (pages_.size() == 1) return kWizardNoIcon;
      return disabled ? kNextIconDisabled : kNextIcon;
    case kExtraButton: return disabled ? kExtraIconDisabled : kExtraIcon;
    default: return kWizardNoIcon;
  }
}

void Wizard::drawHostButton(const platform::DrawItem& item, int icon) {
  Aurora::drawButton(*item.dc, item.rect, icon, (item.state & platform::kOdsSelected) != 0,
                     (item.state & platform::kOdsDisabled) != 0, *context_.skinLibrary(),
                     (item.state & platform::kOdsFocus) != 0, context_.nightMode(), false);
  // pressDefaultButton and dumpJson both read this record, so a host button drawn by other means
  // would not count for Enter.
  drawnIcons_[item.id] = icon;
}

// Does not change current_ or hide the page shown before; a caller that switches pages does both
// itself. The index must be below the page count.
void Wizard::showPage(size_t index, bool show) {
  if (pages_.empty()) return;
  platform::showWindow(pages_[index]->window(), show ? platform::kSwShow : platform::kSwHide);
  if (show) pages_[index]->activate();
}

void Wizard::enableButton1007(bool enable) { platform::enableWindow(platform::getDlgItem(host_, kBackButton), enable); }
void Wizard::enableButton1008(bool enable) { platform::enableWindow(platform::getDlgItem(host_, kNextButton), enable); }
void Wizard::enableButton1009(bool enable) { platform::enableWindow(platform::getDlgItem(host_, kExtraButton), enable); }

void Wizard::layoutButtons(int templateId) {
  const int width = workAreaWidth(true);
  const int height = buttonBarHeight();
  const int y = workAreaHeight(true) - height;
  struct Slot {
    int id;
    int width;
  };
  std::vector<Slot> slots;
  // Slots run from left to right, and the sides share what the middle leaves. At width 1000 the
  // four-button host gets 330, 140, 200 and 330; any other template gets 375, 250 and 375.
  if (templateId == kFourButtonHost) {
    const int close = nint(width * 0.2);
    const int extra = nint(width * 0.14);
    const int side = nint((width - extra - close) * 0.5);
    slots = {{kBackButton, side}, {kExtraButton, extra}, {kWideCloseButton, close}, {kNextButton, side}};
  } else {
    const int close = nint(width * 0.25);
    const int side = nint((width - close) * 0.5);
    slots = {{kBackButton, side}, {kCloseButton, close}, {kNextButton, side}};
  }
  // The moves are collected and applied together by end(), so the bar changes in one go.
  platform::DeferredPositions moves;
  int x = 0;
  for (const Slot& slot : slots) {
    platform::WindowHandle button = platform::getDlgItem(host_, slot.id);
    moves.add(button, x, y, slot.width, height, platform::kSwpNoZOrder | platform::kSwpNoActivate);
    platform::showWindow(button, platform::kSwShow);
    x += slot.width;
  }
  moves.end();
}

std::string Wizard::dumpJson() {
  std::ostringstream out;
  out << '[';
  for (size_t i = 0; i < g_running.size(); ++i) {
    const Wizard& w = *g_running[i];
    if (i > 0) out << ',';
    out << "{\"host\":" << static_cast<uint64_t>(w.host_) << ",\"template\":" << w.templateId_
        << ",\"current\":" << w.current_ << ",\"confirm\":" << w.confirmPage_ << ",\"icons\":{";
    bool first = true;
    for (int id : {kBackButton, kCloseButton, kWideCloseButton, kNextButton, kExtraButton}) {
      // A button the template lacks is left out, while one that is blank or not drawn yet is
      // written as null. A drawn one-page, three-button screen with close enabled and no confirm
      // page gives 1007 null, 1006 as 200 and 1008 null.
      if (platform::getDlgItem(w.host_, id) == platform::kNoWindow) continue;
      if (!first) out << ',';
      first = false;
      auto drawn = w.drawnIcons_.find(id);
      out << '"' << id << "\":";
      if (drawn == w.drawnIcons_.end() || drawn->second == kWizardNoIcon) {
        out << "null";
      } else {
        out << drawn->second;
      }
    }
    out << "},\"pages\":[";
    for (size_t p = 0; p < w.pages_.size(); ++p) {
      const WizardPage& page = *w.pages_[p];
      if (p > 0) out << ',';
      out << "{\"template\":" << page.templateId()
          << ",\"title\":" << platform::jsonString(platform::utf16ToUtf8(page.drawnTitle()))
          << ",\"visible\":" << (platform::isWindowVisible(page.window()) ? "true" : "false")
          << ",\"picture\":" << page.drawnPicture() << ",\"pictureRect\":" << rectJson(page.drawnPictureRect());
      // The page's text is inserted unescaped, so it must already be valid JSON; an empty one
      // leaves the key out.
      const std::string items = page.dumpItems();
      if (!items.empty()) out << ",\"items\":" << items;
      out << '}';
    }
    out << "]}";
  }
  out << ']';
  return out.str();
}

}  // namespace korvane
