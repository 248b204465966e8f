// The program with driver commands that open screens. A command only posts
// to a window of the host; its handler runs the screen modally over the
// main window, so no modal loop runs inside a driver command. A finished
// screen prints "SCREEN <command> <result> <text>" on standard output.
//   open-message MODE STYLE TITLEID TEXTID
//   open-wizard PAGES CYCLIC HOST CONFIRM   (static pages 94 titled "Page n")
//   open-static TEMPLATE PICTURE            (each static shows its control id)
//   open-input ALLOWEMPTY VARIANT SPECIAL BUILTIN TEXT
//   open-list MODE ROWS [kbd] [tall] [pageevents] [icons=I,I,...] [long=N] [info=TEXT]
//                                           (rows "Row n" keyed "n")
//   open-choice ROWS PRESELECT, open-order ROWS, open-menu ITEMS,
//   open-menulist ITEMS
//   open-navmenu ELEMENT ENABLED            (the road tool's slots 2 and 3 answer 0|1)
//   open-routemenu ROUTE VISIBLE            (the route tool's slots 2 and 3 answer 0|1)
//   open-goto X Y                           (prints the point text)
//   progress show|hide|P|text T             (one progress bar over the map)
//   rows N, enable KEY 0|1, filter TEXT     (on the open list page)
//   night on|off, cursor wait|arrow
// List and menu events, and the tool doubles' slots, print
// "EVENT <name> <key or text>".
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/ClassicWizard.h"
#include "app/EntryPoint.h"
#include "app/InfoListPage.h"
#include "app/InputDialog.h"
#include "app/ListViewDialog.h"
#include "app/ListViewPage.h"
#include "app/MenuBuilder.h"
#include "app/MenuListPage.h"
#include "app/MessageDialog.h"
#include "app/NavigationMenu.h"
#include "app/OrderListViewPage.h"
#include "app/ProgressBar.h"
#include "app/ResourceContainer.h"
#include "app/RouteMenu.h"
#include "app/ScreenMetrics.h"
#include "app/StaticPage.h"
#include "foundation/synchronization/application_mutex.h"
#include "platform_gui/display.h"
#include "platform/text_codec.h"
#include "program/KorvaneApplication.h"
#include "screens/GotoDialog.h"

namespace {

// The comma expression runs initScreenSize during static initialisation, before main and before
// the mutex below is built; the bool merely gives the call a place to stand.
const bool g_screenSizeRead = (korvane::initScreenSize(), true);
synchronization::ApplicationMutex g_applicationMutex("Ambrel");

// A private message number: queueScreen posts it and hostProcedure answers it.
constexpr uint32_t kOpenScreen = platform::kWmUser + 1;

// The application that removes the progress bar while its drawing layer
// still exists.
class HostApplication : public korvane::KorvaneApplication {
 public:
  using KorvaneApplication::KorvaneApplication;
  ~HostApplication() override { progress.reset(); }
  std::unique_ptr<korvane::ProgressBar> progress;
};

// Not an owner: the application belongs to the pointer that main's factory returns. It is null
// until that factory has run, so commands test it first.
HostApplication* g_application = nullptr;
platform::WindowHandle g_hostWindow = platform::kNoWindow;
std::string g_pending;  // the command line of the screen to open
// Set at the end of a list screen's createPages and cleared by openScreen once the modal run is
// over; in between, the commands rows, enable and filter work on it.
korvane::ListViewPage* g_listPage = nullptr;  // the open screen's list page

// Splits at white space, so a single argument cannot contain a blank and no word is ever empty.
std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

// Pages are numbered from 0, unlike the rows and menu items further down, which start at 1.
class PagesWizard : public korvane::ClassicWizard {
 public:
  PagesWizard(korvane::ResourceContainer& context, int pages) : ClassicWizard(context), pages_(pages) {}
  void createPages() override {
    for (int i = 0; i < pages_; ++i) {
      auto page = std::make_unique<korvane::StaticPage>(context(), 94, 0);
      page->setTitle(platform::utf8ToUtf16("Page " + std::to_string(i)));
      addPage(std::move(page));
    }
  }

 private:
  int pages_;
};

class StaticScreen : public korvane::Dialog {
 public:
  StaticScreen(korvane::ResourceContainer& context, int templateId, int picture)
      : Dialog(context, kNextAndClose), templateId_(templateId), picture_(picture) {}
  void createPages() override {
    auto page = std::make_unique<korvane::StaticPage>(context(), templateId_, picture_);
    // The reference is taken before the move; moving the unique_ptr does not move the page, so it
    // stays valid after addPage.
    korvane::StaticPage& added = *page;
    addPage(std::move(page));
    // The controls are looked up only after addPage, through the window of the added page.
    for (platform::WindowHandle control : platform::childWindows(added.window())) {
      const int id = platform::dialogControlId(control);
      added.setItemText(id, platform::utf8ToUtf16(std::to_string(id)));
    }
  }

 private:
  int templateId_;
  int picture_;
};

// Leaves out the separating blank when there is no data, giving "EVENT pageup" but "EVENT selected
// 3". The flush hands each line to a reader on a pipe at once, even while a screen is still open.
void event(const std::string& name, const std::string& data) {
  std::printf("EVENT %s%s%s\n", name.c_str(), data.empty() ? "" : " ", data.c_str());
  std::fflush(stdout);
}

// One class serves several list events; the name given at construction tells them apart in the
// output.
class PrintKey : public korvane::ADataEvent {
 public:
  explicit PrintKey(std::string name) : name_(std::move(name)) {}
  void handle(platform::WindowHandle, const std::string& key) override { event(name_, key); }

 private:
  std::string name_;
};

class PrintText : public korvane::AWDataEvent {
 public:
  void handle(platform::WindowHandle, const std::u16string& text) override {
    event("text", platform::utf16ToUtf8(text));
  }
};

// For events that carry neither key nor text; the empty data keeps the line free of a trailing
// blank.
class PrintName : public korvane::AEvent {
 public:
  explicit PrintName(std::string name) : name_(std::move(name)) {}
  void handle(platform::WindowHandle) override { event(name_, ""); }

 private:
  std::string name_;
};

// The road tool of the navigation menu: answers as told and, like the
// navigation controller's, ends the menu with 6.
class RoadToolsDouble : public korvane::NavigationMenu::AEnableForRoutingTools {
 public:
  RoadToolsDouble(bool element, bool enabled) : element_(element), enabled_(enabled) {}
  void handle(platform::WindowHandle pageWindow) override {
    event("roadTool", "handle");
    // Printing alone would leave the menu open; this call closes the screen that the page belongs
    // to.
    korvane::endScreenOfPage(pageWindow, 6);
  }
  bool hasElement() override { return element_; }
  bool isEnabledForRouting() override { return enabled_; }
  void disable() override { event("roadTool", "disable"); }
  void enable() override { event("roadTool", "enable"); }

 private:
  bool element_;
  bool enabled_;
};

// Stands in for the route tool with two fixed answers. Its handle only prints and, unlike the road
// tool's, does not end the menu.
class RouteToolsDouble : public korvane::RouteMenu::AShowHideRouteTools {
 public:
  RouteToolsDouble(bool route, bool visible) : route_(route), visible_(visible) {}
  void handle(platform::WindowHandle) override { event("routeTool", "handle"); }
  bool hasRoute() override { return route_; }
  bool isRouteVisible() override { return visible_; }
  // The flag becomes part of the printed text, so the output shows which of the two variants the
  // menu asked for.
  void showRoute(bool keep) override { event("routeTool", keep ? "showRoute keep" : "showRoute"); }
  bool showRouteOnMap() override {
    event("routeTool", "showRouteOnMap");
    return true;
  }

 private:
  bool route_;
  bool visible_;
};

// The itinerary, routing point and disabled street slots are distinct types with the same two
// methods, so one template covers them and the name tells their output apart.
template <typename Tools>
class OpenToolsDouble : public Tools {
 public:
  explicit OpenToolsDouble(std::string name) : name_(std::move(name)) {}
  void handle(platform::WindowHandle) override { event(name_, "handle"); }
  // Reports the call and answers false without opening anything.
  bool open(platform::WindowHandle) override {
    event(name_, "open");
    return false;
  }

 private:
  std::string name_;
};

// Returns an empty string on success and otherwise the text of the complaint, as the other driver
// commands here do.
std::string progressCommand(std::string_view arguments) {
  if (g_application == nullptr) return "no application";
  // The bar is created by the first progress command and kept by the application, so its text and
  // percentage carry over from one command to the next.
  if (!g_application->progress) g_application->progress = std::make_unique<korvane::ProgressBar>(g_application->context());
  korvane::ProgressBar& bar = *g_application->progress;
  const std::string text(arguments);
  if (text == "show") {
    bar.show();
  } else if (text == "hide") {
    bar.hide();
  } else if (text.rfind("text ", 0) == 0) {
    // Drops the five characters of "text ", so "text Loading" shows "Loading". The blank is part
    // of the test: a bare "text" ends in the error answer.
    bar.setText(platform::utf8ToUtf16(text.substr(5)));
  } else if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) {
    // Only plain digits get here; a sign or a decimal point falls through to the error answer. No
    // upper limit is applied here.
    bar.setPercent(static_cast<unsigned>(std::stoul(text)));
  } else {
    return "expected progress show|hide|P|text T";
  }
  // Reached after each accepted command; a rejected one has returned before.
  g_application->update();
  return "";
}

std::u16string rowText(int n) { return platform::utf8ToUtf16("Row " + std::to_string(n)); }

// Appends rows with keys "1" to "n" and clears nothing. As rows count from 1, a longRow of 0 makes
// no row long.
void fillRows(korvane::ListViewPage& page, int rows, const std::vector<int>& icons, int longRow) {
  for (int n = 1; n <= rows; ++n) {
    std::u16string text = rowText(n);
    // "Row 3" has 5 characters, so 195 x's are added to reach 200.
    if (n == longRow) text.resize(200, u'x');
    // icons[0] belongs to row 1. With icons 157 and 158 and three rows, the third row gets 0.
    const int icon = n <= static_cast<int>(icons.size()) ? icons[n - 1] : 0;
    page.addRow(text, std::to_string(n), u"", icon, 0, {});
  }
}

// One list page in a dialog with Next and close.
class ListScreen : public korvane::Dialog {
 public:
  // Word 0 is the command, word 1 the mode and word 2 the number of rows; at() throws if either
  // number is absent. The options after them may come in any order, and unknown ones are ignored.
  ListScreen(korvane::ResourceContainer& context, const std::vector<std::string>& w)
      : Dialog(context, kNextAndClose) {
    mode_ = std::stoi(w.at(1));
    rows_ = std::stoi(w.at(2));
    for (size_t i = 3; i < w.size(); ++i) {
      const std::string& option = w[i];
      if (option == "kbd") keyboard_ = true;
      if (option == "tall") tall_ = true;
      if (option == "pageevents") pageEvents_ = true;
      if (option.rfind("long=", 0) == 0) longRow_ = std::stoi(option.substr(5));
      if (option.rfind("info=", 0) == 0) info_ = option.substr(5);
      // Cuts the list at its commas: "icons=157,0,158" gives three entries, of which the 0 holds
      // the place of row 2.
      if (option.rfind("icons=", 0) == 0) {
        std::istringstream in(option.substr(6));
        for (std::string icon; std::getline(in, icon, ',');) icons_.push_back(std::stoi(icon));
      }
    }
  }
  void createPages() override {
    std::unique_ptr<korvane::ListViewPage> page;
    // A non-empty info text selects the page type. The kbd option reaches only the plain page,
    // since the info page is built without it.
    if (info_.empty()) {
      page = std::make_unique<korvane::ListViewPage>(context(), keyboard_);
    } else {
      // Kept as an InfoListPage until its text is set, because the base pointer it then moves into
      // does not offer that setter.
      auto info = std::make_unique<korvane::InfoListPage>(context());
      info->setText(platform::utf8ToUtf16(info_));
      page = std::move(info);
    }
    // After the move `page` is empty, so all further settings go through this reference.
    korvane::ListViewPage& added = *page;
    addPage(std::move(page));
    added.setListMode(mode_);
    if (tall_) added.list().setStyle(true);
    // The page receives plain pointers to members of this screen, which stay in place for the
    // whole modal run.
    added.setRowSelectedEvent(&selected_);
    added.setRowClickedEvent(&clicked_);
    added.setRowActivatedEvent(&activated_);
    added.setTextChangedEvent(&text_);
    if (pageEvents_) {
      added.setPageUpEvent(&pageUp_);
      added.setPageDownEvent(&pageDown_);
      // The owner pages: here it always offers the next page.
      added.enableUp(false);
      added.enableDown(true);
    }
    fillRows(added, rows_, icons_, longRow_);
    // In page event mode the two button states set above are left as they are.
    if (!pageEvents_) added.updateButtons();
    // Published last, so that a driver command meets only a page that is already filled.
    g_listPage = &added;
  }

 private:
  int mode_ = 0;
  int rows_ = 0;
  bool keyboard_ = false;
  bool tall_ = false;
  bool pageEvents_ = false;
  int longRow_ = 0;
  std::string info_;
  std::vector<int> icons_;
  PrintKey selected_{"selected"};
  PrintKey clicked_{"clicked"};
  PrintKey activated_{"activated"};
  PrintText text_;
  PrintName pageUp_{"pageup"};
  PrintName pageDown_{"pagedown"};
};

// An order page whose move actions swap the selected row with its
// neighbour.
class OrderScreen : public korvane::Dialog {
 public:
  OrderScreen(korvane::ResourceContainer& context, int rows) : Dialog(context, kNextAndClose), rows_(rows) {}
  void createPages() override {
    auto page = std::make_unique<korvane::OrderListViewPage>(context());
    // Kept as a member because moving and selecting need the page long after createPages has
    // returned.
    page_ = page.get();
    addPage(std::move(page));
    page_->setMoveUpAction(&up_);
    page_->setMoveDownAction(&down_);
    page_->setRowSelectedEvent(&selected_);
    fillRows(*page_, rows_, {}, 0);
    // Sets the buttons once for the freshly filled list; from then on each selection event does
    // it.
    page_->updateMoveButtons();
    g_listPage = page_;
  }

 private:
  // One class serves both directions: by_ is -1 for up and 1 for down. Being nested, it may call
  // the private move.
  class Move : public korvane::AEvent {
   public:
    Move(OrderScreen& screen, int by) : screen_(screen), by_(by) {}
    void handle(platform::WindowHandle) override { screen_.move(by_); }

   private:
    OrderScreen& screen_;
    int by_;
  };
  class Selected : public korvane::ADataEvent {
   public:
    explicit Selected(OrderScreen& screen) : screen_(screen) {}
    void handle(platform::WindowHandle, const std::string& key) override {
      event("selected", key);
      // Whether a row can go up or down depends on which one is selected, so the buttons are
      // brought up to date with each selection.
      screen_.page_->updateMoveButtons();
    }

   private:
    OrderScreen& screen_;
  };

  // Moves the selected row by taking it out and putting it back. With keys 1, 2, 3, index 1
  // selected and by = 1, `to` is 2: removing "2" leaves 1, 3, and inserting at 2 gives 1, 3, 2.
  // The target index needs no correction for the removed row.
  void move(int by) {
    const int from = page_->list().selectedIndex();
    const int to = from + by;
    const auto& rows = page_->list().rows();
    // A negative `from` has to be tested on its own: -1 moved down would give the valid-looking
    // target 0. The other two tests stop a move past either end.
    if (from < 0 || to < 0 || to >= static_cast<int>(rows.size())) return;
    // A copy, not a reference: `rows` refers to the page's own list, which removeRow is about to
    // change.
    const korvane::ListViewRow row = rows[from];
    // Comes after the range test, so only moves that really take place are printed.
    event(by < 0 ? "moveup" : "movedown", row.key);
    page_->removeRow(row.key);
    page_->insertRow(to, row.text, row.key, row.rightText, row.icon, row.colour);
    // The selection goes along with the row, so pressing the same button again moves the same row
    // on.
    page_->selectIndex(to);
  }

  int rows_;
  korvane::OrderListViewPage* page_ = nullptr;
  // The helpers merely store the reference to the screen and use it later, so passing *this during
  // construction is fine.
  Move up_{*this, -1};
  Move down_{*this, 1};
  Selected selected_{*this};
};

// Menu items "Item n" titled "T": item 1 without icon, item 2 a toggle.
std::vector<std::unique_ptr<PrintName>> menuEvents(int items) {
  // Held by pointer so that each event keeps its address when the vector grows or moves; the menus
  // are given these raw addresses.
  std::vector<std::unique_ptr<PrintName>> events;
  for (int n = 1; n <= items; ++n) events.push_back(std::make_unique<PrintName>("menu " + std::to_string(n)));
  return events;
}

// The events are members and not locals of createPages, because the menu items refer to them after
// the builder is gone.
class MenuScreen : public korvane::ClassicWizard {
 public:
  MenuScreen(korvane::ResourceContainer& context, int items)
      : ClassicWizard(context), items_(items), events_(menuEvents(items)) {}
  void createPages() override {
    korvane::MenuBuilder builder(context(), *this);
    builder.setTitle(u"T");
    for (int n = 1; n <= items_; ++n) {
      const std::u16string text = platform::utf8ToUtf16("Item " + std::to_string(n));
      // Only item 2 passes a second text and icon. Item 1 passes icon 0 and items from 3 on pass
      // 157.
      if (n == 2) {
        builder.addItem(events_[n - 1].get(), text, 157, u"Item 2 on", 158, 0);
      } else {
        builder.addItem(events_[n - 1].get(), text, n == 1 ? 0 : 157, u"", 0, 0);
      }
    }
  }

 private:
  int items_;
  std::vector<std::unique_ptr<PrintName>> events_;
};

// Combines both kinds of content on one page: the menu items and, below in the code, a fixed set
// of three rows that the list commands can change.
class MenuListScreen : public korvane::Dialog {
 public:
  MenuListScreen(korvane::ResourceContainer& context, int items)
      : Dialog(context, kNextAndClose), items_(items), events_(menuEvents(items)) {}
  void createPages() override {
    auto page = std::make_unique<korvane::MenuListPage>(context());
    korvane::MenuListPage& added = *page;
    addPage(std::move(page));
    // All items get the same two numbers; they differ in the output through their event, "menu 1",
    // "menu 2" and so on.
    for (int n = 1; n <= items_; ++n) added.addListItem(events_[n - 1].get(), 227, 157);
    fillRows(added, 3, {}, 0);
    g_listPage = &added;
  }

 private:
  int items_;
  std::vector<std::unique_ptr<PrintName>> events_;
};

// Takes long long so that the int of showModal and the intptr_t of doModal both fit. With an empty
// text the line ends in a blank after the result.
void finish(const std::string& command, long long result, const std::u16string& text) {
  std::printf("SCREEN %s %lld %s\n", command.c_str(), result, platform::utf16ToUtf8(text).c_str());
  std::fflush(stdout);
}

// Runs one screen from start to end. Each branch builds its dialog on the stack, blocks in the
// modal call and prints the result while the dialog still exists. A name that matches no branch
// does nothing.
void openScreen(const std::string& line) {
  korvane::ResourceContainer& context = g_application->context();
  const platform::WindowHandle main = context.mainWindow();
  const std::vector<std::string> w = words(line);
  const std::string& command = w[0];
  // An absent argument counts as 0, so "open-message 2" leaves style, title id and text id at 0. A
  // word that does not start with a number makes stoi throw.
  auto number = [&](size_t i) { return i < w.size() ? std::stoi(w[i]) : 0; };
  if (command == "open-message") {
    korvane::MessageDialog dialog(context, number(1), number(2));
    dialog.setTextIds(number(3), number(4));
    finish(command, dialog.showModal(main), u"");
  } else if (command == "open-wizard") {
    PagesWizard wizard(context, number(1));
    wizard.setCyclic(number(2) != 0);
    wizard.setConfirmPage(number(4));
    finish(command, wizard.doModal(main), u"");
  } else if (command == "open-static") {
    StaticScreen screen(context, number(1), number(2));
    finish(command, screen.showModal(main), u"");
  } else if (command == "open-input") {
    std::string text = w.size() > 5 ? w[5] : "";
    // As splitting cannot yield an empty word, a literal pair of quotes stands for the empty text.
    if (text == "\"\"") text.clear();
    // The constructor's order differs from the command's: words 3 and 4 come first, then the text,
    // then words 1 and 2.
    korvane::InputDialog dialog(context, u"Input", number(3) != 0, number(4) != 0, platform::utf8ToUtf16(text),
                                number(1) != 0, number(2) != 0);
    const int result = dialog.showModal(main);
    finish(command, result, dialog.text());
  } else if (command == "open-list") {
    ListScreen screen(context, w);
    const int result = screen.showModal(main);
    // The page belongs to the screen, which ends with this branch, so the pointer must not outlive
    // it.
    g_listPage = nullptr;
    finish(command, result, u"");
  } else if (command == "open-choice") {
    korvane::ListViewDialog dialog(context, 0);
    for (int n = 1; n <= number(1); ++n) dialog.choiceListAdd(rowText(n), std::to_string(n));
    // PRESELECT is a row key such as "3", not an index. Left out or given as a pair of quotes, it
    // sets no preselection.
    if (w.size() > 2 && w[2] != "\"\"") dialog.setPreselectedKey(w[2]);
    const int result = dialog.showModal(main);
    finish(command, result, platform::utf8ToUtf16(dialog.chosenKey()));
  } else if (command == "open-order") {
    OrderScreen screen(context, number(1));
    const int result = screen.showModal(main);
    g_listPage = nullptr;
    finish(command, result, u"");
  } else if (command == "open-menu") {
    MenuScreen wizard(context, number(1));
    finish(command, wizard.doModal(main), u"");
  } else if (command == "open-navmenu") {
    // Declared before the menu that refers to it, so it is destroyed after the menu. The doubles
    // of the route menu below follow the same order.
    RoadToolsDouble tools(number(1) != 0, number(2) != 0);
    korvane::NavigationMenu menu(context, tools);
    finish(command, menu.doModal(main), u"");
  } else if (command == "open-routemenu") {
    OpenToolsDouble<korvane::RouteMenu::AItineraryTools> itinerary("itinerary");
    OpenToolsDouble<korvane::RouteMenu::ARoutingPointTools> points("routingPoints");
    OpenToolsDouble<korvane::RouteMenu::ADisabledStreetsTools> streets("disabledStreets");
    RouteToolsDouble route(number(1) != 0, number(2) != 0);
    // The route double goes second here, although it is declared last.
    korvane::RouteMenu menu(context, itinerary, route, points, streets);
    finish(command, menu.doModal(main), u"");
  } else if (command == "open-goto") {
    korvane::GotoDialog dialog(context, TmPoint<int>{number(1), number(2)});
    const intptr_t result = dialog.doModal(main);
    // The text is read after the modal run but before the dialog is destroyed.
    finish(command, result, dialog.pointText());
  } else if (command == "open-menulist") {
    MenuListScreen screen(context, number(1));
    const int result = screen.showModal(main);
    g_listPage = nullptr;
    finish(command, result, u"");
  }
}

intptr_t hostProcedure(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == kOpenScreen) {
    // Moves the line out first: openScreen returns only when the screen closes, and until then
    // another command may fill g_pending again.
    const std::string line = std::move(g_pending);
    openScreen(line);
    return 0;
  }
  return platform::defaultWindowProcedure(window, message, wParam, lParam);
}

// Queues a screen; one at a time.
std::string queueScreen(const std::string& name, std::string_view arguments) {
  // The window is made by main's factory, while the commands are registered earlier, so a command
  // may arrive too soon.
  if (g_hostWindow == platform::kNoWindow) return "no application";
  g_pending = name + " " + std::string(arguments);
  // Posting returns at once, so the driver has its answer before the screen opens; sending would
  // hold the command until the screen closes.
  platform::postMessage(g_hostWindow, kOpenScreen, 0, 0);
  return "";
}

void registerCommands() {
  for (const char* name : {"open-message", "open-wizard", "open-static", "open-input", "open-list", "open-choice",
                           "open-order", "open-menu", "open-menulist", "open-navmenu", "open-routemenu",
                           "open-goto"}) {
    // Captures the pointer by value; it points to a string literal, so it stays good after the
    // loop has ended.
    platform::registerDriverCommand(name, [name](std::string_view arguments) { return queueScreen(name, arguments); });
  }
  platform::registerDriverCommand("night", [](std::string_view arguments) -> std::string {
    if (g_application == nullptr) return "no application";
    // Anything other than exactly "on" switches night mode off.
    g_application->setNightMode(arguments == "on");
    // The children of kNoWindow are the top-level windows. Pages choose their colours when they
    // paint, so each window has to be invalidated for the change to show.
    for (platform::WindowHandle top : platform::childWindows(platform::kNoWindow)) {
      platform::invalidateRect(top, nullptr, true);
    }
    return "";
  });
  platform::registerDriverCommand("progress", progressCommand);
  platform::registerDriverCommand("rows", [](std::string_view arguments) -> std::string {
    if (g_listPage == nullptr) return "no list";
    g_listPage->refresh();
    // Numbers the rows from 1 again, this time without icons and without a long row.
    fillRows(*g_listPage, std::stoi(std::string(arguments)), {}, 0);
    g_listPage->updateButtons();
    return "";
  });
  platform::registerDriverCommand("enable", [](std::string_view arguments) -> std::string {
    const std::vector<std::string> w = words(std::string(arguments));
    if (g_listPage == nullptr) return "no list";
    if (w.size() != 2) return "expected enable KEY 0|1";
    // The row is named by its key. Only "0" disables it; any other second word enables it.
    g_listPage->setRowEnabled(w[0], w[1] != "0");
    platform::invalidateRect(g_listPage->list().window(), nullptr, true);
    return "";
  });
  platform::registerDriverCommand("filter", [](std::string_view arguments) -> std::string {
    if (g_listPage == nullptr) return "no list";
    // The argument is passed on whole, so a filter may contain blanks, and an empty argument sets
    // an empty filter.
    g_listPage->setFilterText(platform::utf8ToUtf16(std::string(arguments)));
    return "";
  });
  platform::registerDriverCommand("cursor", [](std::string_view arguments) -> std::string {
    platform::setCursor(arguments == "wait" ? platform::Cursor::kWait : platform::Cursor::kArrow);
    return "";
  });
}

}  // namespace

int main(int argc, char** argv) {
  (void)g_screenSizeRead;
  // Registered before the application exists; this is why the commands that need it, its host
  // window or a list test for them first.
  registerCommands();
  return korvane::winMainGuarded(
      korvane::commandLineOf(argc, argv),
      [](const std::vector<std::string>& words) {
        // The order matters: the application comes first, its raw pointer is stored while the
        // local still owns it, and the window class is registered before a window of that class is
        // created. Returning the pointer passes ownership to winMainGuarded.
        auto application = std::make_unique<HostApplication>(words);
        g_application = application.get();
        platform::registerClass(u"WidgetHost", hostProcedure);
        g_hostWindow = platform::createWindow(u"WidgetHost", u"", nullptr);
        return application;
      },
      g_applicationMutex);
}
