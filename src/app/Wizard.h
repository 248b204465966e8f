// The screen framework: every screen is a modal host dialog from a skin
// template with a button bar at the bottom of the work area (Back 1007, a
// close button 1006 or 1057, Next 1008 and, in the four-button host 109,
// Extra 1009) and an ordered list of pages, modeless child dialogs of the
// host of which one is shown at a time, each drawing a title bar on top.
//
// Running a screen: doModal builds the host; at its initialisation the
// screen adds its pages (createPages: each page's window is made at once),
// then onInit runs, the host is placed over the work area, the Enter hot
// key is registered and a private message is posted to the host. When that
// message arrives the buttons are laid out, every page gets its size and
// layout() in list order, and the current page is shown and activated. The
// screen ends when a handler ends the host dialog.
//
// Colours are GDI's 0x00BBGGRR. Pages and the host are drawn in day or
// night colours by the context's night flag read at each drawing.
#ifndef AMBREL_APP_WIZARD_H_
#define AMBREL_APP_WIZARD_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dc.h"
#include "platform_gui/dialogs.h"
#include "platform/window.h"

namespace korvane {

class ResourceContainer;

// Host control ids.
constexpr int kCloseButton = 1006;
constexpr int kBackButton = 1007;
constexpr int kNextButton = 1008;
constexpr int kExtraButton = 1009;
constexpr int kWideCloseButton = 1057;  // the close button of host 109

// The host templates: three buttons, or four with Extra.
constexpr int kThreeButtonHost = 101;
constexpr int kFourButtonHost = 109;

// The private message that lays the screen out once the host is placed.
constexpr uint32_t kWmLayoutScreen = platform::kWmUser + 47;

// The system hot key that turns Enter into a press of the focused button,
// or of the default button while the driver types.
constexpr int kEnterHotKey = 333;

// Day and night backgrounds of pages and hosts, and the night text colour.
constexpr uint32_t kDayBackground = 0x845100;
constexpr uint32_t kNightBackground = 0x000000;
constexpr uint32_t kNightText = 0x0080FF;

class Wizard {
 public:
  class WizardPage {
   public:
    explicit WizardPage(ResourceContainer& context);
    virtual ~WizardPage();
    WizardPage(const WizardPage&) = delete;
    WizardPage& operator=(const WizardPage&) = delete;

    // Places the page's controls once the page has its final size.
    virtual void layout() = 0;
    virtual void onInitDialog() {}
    // The title bar: a gradient with the title centred in the kind-1 font.
    virtual void drawTitle(platform::Dc& hdc, const platform::Rect& rect);
    // `rect` is the page area below the title bar.
    virtual void onPaint(platform::Dc&, const platform::Rect&) {}
    // The title bar, then the background brush below it.
    virtual void eraseBackground(platform::Dc& hdc);
    // The night brush while the context's night flag is set, else the day one.
    virtual const platform::Brush* backgroundBrush();
    virtual void onCommand(int /*id*/, int /*notifyCode*/, intptr_t /*lParam*/) {}
    virtual void onDrawItem(uintptr_t /*wParam*/, intptr_t /*lParam*/) {}
    virtual void onClose() {}
    // Gives the focus to the host's close button unless the page or the
    // host already holds it.
    virtual void activate();
    // The colours of an entry line; the page message handler never asks.
    virtual const platform::Brush* colourHook(platform::Dc&) { return nullptr; }
    // Makes the page window as a child of `parent` from the template.
    virtual platform::WindowHandle create(platform::WindowHandle parent) = 0;
    // The page's own controls as a JSON value for the screens dump (empty:
    // none to show).
    virtual std::string dumpItems() const { return std::string(); }

    // Store the title (the id translated), forget any title id and redraw
    // the title bar at once when the window exists.
    void setTitle(std::u16string_view text);
    void setTitleById(uint32_t id);
    void setItemText(int controlId, std::u16string_view text);
    void setItemTextById(int controlId, uint32_t id);

    platform::WindowHandle window() const { return window_; }
    int templateId() const { return templateId_; }
    // What the title bar showed last (for the dump).
    const std::u16string& drawnTitle() const { return drawnTitle_; }
    // The picture drawn last and where (0: none).
    int drawnPicture() const { return drawnPicture_; }
    const platform::Rect& drawnPictureRect() const { return drawnPictureRect_; }

    // The system dialog procedure of pages: keeps the page (the creation
    // parameter) with the window at its initialisation and hands every
    // message to it; answers FALSE before that.
    static intptr_t pageDialogProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                                   intptr_t lParam);

   protected:
    // A modeless page dialog of templateId_ under `parent`.
    platform::WindowHandle createFromTemplate(platform::WindowHandle parent);
    void notePicture(int pictureId, const platform::Rect& placed);
    ResourceContainer& context() { return context_; }

    uint32_t titleId_ = 0;  // 0: the title text is shown
    std::u16string title_;
    int templateId_ = 0;

   private:
    intptr_t handleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    void redrawTitle();

    ResourceContainer& context_;
    platform::WindowHandle window_ = platform::kNoWindow;
    std::unique_ptr<platform::Brush> dayBrush_;
    std::unique_ptr<platform::Brush> nightBrush_;
    std::unique_ptr<platform::Font> titleFont_;  // kind 1, made at the first title
    std::u16string drawnTitle_;
    int drawnPicture_ = 0;
    platform::Rect drawnPictureRect_;
  };

  Wizard(ResourceContainer& context, int templateId);
  virtual ~Wizard();
  Wizard(const Wizard&) = delete;
  Wizard& operator=(const Wizard&) = delete;

  // Takes the page and makes its window under the host.
  virtual void addPage(std::unique_ptr<WizardPage> page);
  virtual void createPages() = 0;
  virtual void deletePages();
  virtual void onInit(platform::WindowHandle /*host*/) {}
  virtual void onNext(platform::WindowHandle /*host*/) {}   // Next 1008
  virtual void onBack(platform::WindowHandle /*host*/) {}   // Back 1007
  virtual void onOk(platform::WindowHandle /*host*/) {}     // close 1006 or 1057
  virtual void onExtra(platform::WindowHandle /*host*/) {}  // Extra 1009
  virtual intptr_t dialogProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

  // Runs the host modally over `parent`; answers what it was ended with.
  // An exception out of the screen's handlers closes the screen (its host
  // destroyed while the screen is alive), is logged, shown in a message
  // (texts 480 and 481 with the exception's text) and answers 0.
  intptr_t doModal(platform::WindowHandle parent);
  // Shows or hides the page (nothing without pages); a shown page is activated.
  void showPage(size_t index, bool show);
  void enableButton1007(bool enable);
  void enableButton1008(bool enable);
  void enableButton1009(bool enable);
  // On this page Next shows the confirm icon (-1: none).
  void setConfirmPage(int index) { confirmPage_ = index; }
  // Places the bar's buttons for host `templateId`.
  void layoutButtons(int templateId);

  static intptr_t hostDialogProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                                 intptr_t lParam);

  platform::WindowHandle hostWindow() const { return host_; }
  size_t currentPage() const { return current_; }
  size_t pageCount() const { return pages_.size(); }
  WizardPage& page(size_t index) { return *pages_[index]; }

  // The running screens in opening order, as JSON for the test driver's dump.
  static std::string dumpJson();
  // After a change of the work area: every running screen is placed over it
  // again and lays itself out anew.
  static void fitRunningScreens();

 protected:
  ResourceContainer& context() { return context_; }
  void setCurrentPage(size_t index) { current_ = index; }
  // Draws a host button with `icon` (-1: none) and remembers it for the dump.
  void drawHostButton(const platform::DrawItem& item, int icon);

 private:
  void initHost();
  void layoutScreen();
  void endHost();
  void reportScreenError(platform::WindowHandle parent, const char* what);
  int buttonIcon(const platform::DrawItem& item) const;
  static void pressEnter();
  // False when the screen shows neither Next nor a close button.
  bool pressDefaultButton();

  int templateId_;
  platform::WindowHandle host_ = platform::kNoWindow;
  ResourceContainer& context_;
  size_t current_ = 0;
  std::vector<std::unique_ptr<WizardPage>> pages_;
  int confirmPage_ = -1;
  std::map<int, int> drawnIcons_;  // control id -> icon drawn last (-1: none)
};

}  // namespace korvane

#endif  // AMBREL_APP_WIZARD_H_
