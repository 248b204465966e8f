// The page side of the screen framework: the page message handler, the
// title bar and the page colours.
#include "app/Aurora.h"
#include "app/FontFactory.h"
#include "app/MemoryPicture.h"
#include "app/ResourceContainer.h"
#include "app/ScreenMetrics.h"
#include "app/TranslatorRC.h"
#include "app/Wizard.h"
#include "platform_gui/dialogs.h"
#include "platform_gui/skin_library.h"

namespace korvane {
namespace {

// The title bar's gradient, top to bottom, by day and at night.
constexpr uint32_t kTitleDayTop = 0xFFF7EF;
constexpr uint32_t kTitleDayBottom = 0xA48B69;
constexpr uint32_t kTitleNightTop = 0x0080FF;
constexpr uint32_t kTitleNightBottom = 0x003798;
constexpr uint32_t kDayText = 0xFFFFFF;

}  // namespace

// Both brushes live as long as the page, because handleMessage answers the colour messages with
// the raw pointer of one of them. A switch of night mode only changes which pointer
// backgroundBrush() picks.
Wizard::WizardPage::WizardPage(ResourceContainer& context)
    : context_(context),
      dayBrush_(platform::createSolidBrush(kDayBackground)),
      nightBrush_(platform::createSolidBrush(kNightBackground)) {}

// A page deleted while its screen runs takes its window along, which must
// not call back into the page any more.
Wizard::WizardPage::~WizardPage() {
  // Covers a page whose window was never created or is already gone.
  if (!platform::isWindow(window_)) return;
  // Must come before destroyWindow: messages sent during the destruction then find no page in
  // pageDialogProc and get 0 instead of reaching an object that is being torn down.
  platform::setWindowUserData(window_, 0);
  platform::destroyWindow(window_);
}

// Passes the page itself as the dialog's init parameter. pageDialogProc stores it and sets window_
// while the dialog is being created, so window_ does not depend on the handle returned here.
platform::WindowHandle Wizard::WizardPage::createFromTemplate(platform::WindowHandle parent) {
  return platform::createDialog(context_.skinLibrary()->templates(), templateId_, parent, pageDialogProc,
                                reinterpret_cast<intptr_t>(this));
}

intptr_t Wizard::WizardPage::pageDialogProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                                            intptr_t lParam) {
  if (message == platform::kWmInitDialog) {
    auto* page = reinterpret_cast<WizardPage*>(lParam);
    platform::setWindowUserData(window, lParam);
    // Set before the message is passed on, since the init branch of handleMessage already
    // positions window_.
    page->window_ = window;
  }
  auto* page = reinterpret_cast<WizardPage*>(platform::windowUserData(window));
  if (page == nullptr) return 0;
  return page->handleMessage(message, wParam, lParam);
}

intptr_t Wizard::WizardPage::handleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case platform::kWmInitDialog:
      // The page fills the work area down to the button bar. It gets this size before
      // onInitDialog(), so the hook can lay out controls by the final dimensions.
      platform::setWindowPos(window_, 0, 0, workAreaWidth(true), workAreaHeight(true) - buttonBarHeight(),
                             platform::kSwpNoZOrder | platform::kSwpNoActivate);
      onInitDialog();
      return 0;
    case platform::kWmPaint: {
      platform::PaintStruct paint;
      platform::Dc* dc = platform::beginPaint(window_, paint);
      platform::Rect area;
      pageClientRect(area);
      // The strip above belongs to drawTitle, so onPaint is handed only the area below the title
      // bar.
      area.top = titleBarHeight();
      onPaint(*dc, area);
      platform::endPaint(window_, paint);
      return 1;
    }
    case platform::kWmEraseBkgnd:
      eraseBackground(*reinterpret_cast<platform::Dc*>(wParam));
      // A nonzero answer tells the system that the background is done.
      return 1;
    case platform::kWmCommand:
      // The low word is the control's id and the high word its notification code: 0x00010064 gives
      // id 100 and code 1.
      onCommand(static_cast<int>(wParam & 0xFFFF), static_cast<int>(wParam >> 16 & 0xFFFF), lParam);
      return 0;
    case platform::kWmDrawItem:
      onDrawItem(wParam, lParam);
      return 0;
    case platform::kWmClose:
      onClose();
      return 0;
    case platform::kWmCtlColorBtn:
      return reinterpret_cast<intptr_t>(backgroundBrush());
    case platform::kWmCtlColorDlg:
      // The null brush leaves the dialog's surface alone, as eraseBackground paints all of it.
      return reinterpret_cast<intptr_t>(platform::stockBrush(platform::StockBrush::kNull));
    case platform::kWmCtlColorStatic: {
      auto* dc = reinterpret_cast<platform::Dc*>(wParam);
      dc->setBkMode(platform::kTransparent);
      dc->setTextColor(context_.nightMode() ? kNightText : kDayText);
      return reinterpret_cast<intptr_t>(backgroundBrush());
    }
    default:
      return 0;
  }
}

// Composes the bar in an off-screen picture, in coordinates starting at 0, and copies it over in
// one step, so the gradient never shows without its text.
void Wizard::WizardPage::drawTitle(platform::Dc& hdc, const platform::Rect& rect) {
  MemoryPicture picture(rect);
  const platform::Rect box{0, 0, rect.width(), rect.height()};
  if (context_.nightMode()) {
    Aurora::gradientFill(picture.dc, box, kTitleNightTop, kTitleNightBottom);
  } else {
    Aurora::gradientFill(picture.dc, box, kTitleDayTop, kTitleDayBottom);
  }
  if (!titleFont_) titleFont_ = createGdiFont(1);
  // A nonzero titleId_ wins over title_ and is looked up afresh at each drawing.
  drawnTitle_ = titleId_ != 0 ? context_.translator()->translateId(titleId_) : title_;
  picture.dc.selectFont(titleFont_.get());
  picture.dc.setTextColor(0x000000);
  picture.dc.setBkMode(platform::kTransparent);
  platform::Rect textBox = box;
  picture.dc.drawText(drawnTitle_, textBox, platform::kDtCenter | platform::kDtVCenter | platform::kDtSingleLine);
  picture.copyTo(hdc);
}

void Wizard::WizardPage::eraseBackground(platform::Dc& hdc) {
  const platform::Rect client = platform::clientRect(window_);
  const int titleHeight = titleBarHeight();
  drawTitle(hdc, platform::Rect{0, 0, client.width(), titleHeight});
  hdc.fillRect(platform::Rect{0, titleHeight, client.right, client.bottom}, backgroundBrush());
}

const platform::Brush* Wizard::WizardPage::backgroundBrush() {
  return context_.nightMode() ? nightBrush_.get() : dayBrush_.get();
}

// Leaves the focus where it is when it sits on a direct child of the page or of its host.
// Otherwise it goes to the host's close button, or to the wide one when the former is not visible.
void Wizard::WizardPage::activate() {
  const platform::WindowHandle focus = platform::getFocus();
  const platform::WindowHandle host = platform::getParent(window_);
  const platform::WindowHandle focusParent = platform::getParent(focus);
  if (focus != platform::kNoWindow && (focusParent == window_ || focusParent == host)) return;
  const platform::WindowHandle close = platform::getDlgItem(host, kCloseButton);
  platform::setFocus(platform::isWindowVisible(close) ? close : platform::getDlgItem(host, kWideCloseButton));
}

void Wizard::WizardPage::setTitle(std::u16string_view text) {
  title_ = text;
  // The id has to be cleared before the redraw, or drawTitle would go on preferring it to the new
  // text.
  titleId_ = 0;
  redrawTitle();
}

// The id is resolved once and kept as plain text, so a later change of language does not reach
// this title until it is set again.
void Wizard::WizardPage::setTitleById(uint32_t id) { setTitle(context_.translator()->translateId(id)); }

void Wizard::WizardPage::redrawTitle() {
  // Without a window the title is only stored; eraseBackground draws it once there is one.
  if (!platform::isWindow(window_)) return;
  std::unique_ptr<platform::Dc> dc = platform::getDc(window_);
  drawTitle(*dc, platform::Rect{0, 0, platform::clientRect(window_).width(), titleBarHeight()});
}

void Wizard::WizardPage::setItemText(int controlId, std::u16string_view text) {
  platform::setWindowText(platform::getDlgItem(window_, controlId), text);
}

void Wizard::WizardPage::setItemTextById(int controlId, uint32_t id) {
  setItemText(controlId, context_.translator()->translateId(id));
}

void Wizard::WizardPage::notePicture(int pictureId, const platform::Rect& placed) {
  drawnPicture_ = pictureId;
  drawnPictureRect_ = placed;
}

}  // namespace korvane
