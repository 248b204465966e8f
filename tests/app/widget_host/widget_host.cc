// The program with driver commands that open screens. A command only posts
// to a window of the host; its handler runs the screen modally over the
// main window, so no modal loop runs inside a driver command. A finished
// screen prints "SCREEN <command> <result> <text>" on standard output.
//   open-message MODE STYLE TITLEID TEXTID
//   open-wizard PAGES CYCLIC HOST CONFIRM   (static pages 94 titled "Page n")
//   open-static TEMPLATE PICTURE            (each static shows its control id)
//   open-input ALLOWEMPTY VARIANT SPECIAL BUILTIN TEXT
//   night on|off, cursor wait|arrow
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/ClassicWizard.h"
#include "app/EntryPoint.h"
#include "app/InputDialog.h"
#include "app/MessageDialog.h"
#include "app/ResourceContainer.h"
#include "app/ScreenMetrics.h"
#include "app/StaticPage.h"
#include "app/program/KorvaneApplication.h"
#include "foundation/synchronization/application_mutex.h"
#include "platform/gui/display.h"
#include "platform/text_codec.h"

namespace {

const bool g_screenSizeRead = (korvane::initScreenSize(), true);
synchronization::ApplicationMutex g_applicationMutex("Ambrel");

constexpr uint32_t kOpenScreen = platform::kWmUser + 1;

korvane::KorvaneApplication* g_application = nullptr;
platform::WindowHandle g_hostWindow = platform::kNoWindow;
std::string g_pending;  // the command line of the screen to open

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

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
    korvane::StaticPage& added = *page;
    addPage(std::move(page));
    for (platform::WindowHandle control : platform::childWindows(added.window())) {
      const int id = platform::dialogControlId(control);
      added.setItemText(id, platform::utf8ToUtf16(std::to_string(id)));
    }
  }

 private:
  int templateId_;
  int picture_;
};

void finish(const std::string& command, long long result, const std::u16string& text) {
  std::printf("SCREEN %s %lld %s\n", command.c_str(), result, platform::utf16ToUtf8(text).c_str());
  std::fflush(stdout);
}

void openScreen(const std::string& line) {
  korvane::ResourceContainer& context = g_application->context();
  const platform::WindowHandle main = context.mainWindow;
  const std::vector<std::string> w = words(line);
  const std::string& command = w[0];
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
    if (text == "\"\"") text.clear();
    korvane::InputDialog dialog(context, u"Input", number(3) != 0, number(4) != 0, platform::utf8ToUtf16(text),
                                number(1) != 0, number(2) != 0);
    const int result = dialog.showModal(main);
    finish(command, result, dialog.text());
  }
}

intptr_t hostProcedure(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == kOpenScreen) {
    const std::string line = std::move(g_pending);
    openScreen(line);
    return 0;
  }
  return platform::defaultWindowProcedure(window, message, wParam, lParam);
}

// Queues a screen; one at a time.
std::string queueScreen(const std::string& name, std::string_view arguments) {
  if (g_hostWindow == platform::kNoWindow) return "no application";
  g_pending = name + " " + std::string(arguments);
  platform::postMessage(g_hostWindow, kOpenScreen, 0, 0);
  return "";
}

void registerCommands() {
  for (const char* name : {"open-message", "open-wizard", "open-static", "open-input"}) {
    platform::registerDriverCommand(name, [name](std::string_view arguments) { return queueScreen(name, arguments); });
  }
  platform::registerDriverCommand("night", [](std::string_view arguments) -> std::string {
    if (g_application == nullptr) return "no application";
    g_application->setNightMode(arguments == "on");
    for (platform::WindowHandle top : platform::childWindows(platform::kNoWindow)) {
      platform::invalidateRect(top, nullptr, true);
    }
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
  registerCommands();
  return korvane::winMainGuarded(
      korvane::commandLineOf(argc, argv),
      [](const std::vector<std::string>& words) {
        auto application = std::make_unique<korvane::KorvaneApplication>(words);
        g_application = application.get();
        platform::registerClass(u"WidgetHost", hostProcedure);
        g_hostWindow = platform::createWindow(u"WidgetHost", u"", nullptr);
        return application;
      },
      g_applicationMutex);
}
