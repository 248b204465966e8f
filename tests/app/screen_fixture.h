// Screens driven the way the test driver drives them: each step runs when
// the message loop has nothing else to do, so a modal screen runs its steps
// from inside its own loop. The context holds the build's VGA skin, the
// English translator and a settings document the test writes.
#ifndef AMBREL_TESTS_APP_SCREEN_FIXTURE_H_
#define AMBREL_TESTS_APP_SCREEN_FIXTURE_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/layer_fixture.h"
#include "app/recording_application.h"
#include "app/ResourceContainer.h"
#include "app/TranslatorRC.h"
#include "app/ListViewPage.h"
#include "app/Wizard.h"
#include "foundation/settings/doc.h"
#include "platform/clock.h"
#include "platform/dc.h"
#include "platform_gui/dialogs.h"
#include "platform/input.h"
#include "support/services_key.h"
#include "support/step_backend.h"

namespace apptest {

using testsupport::StepBackend;

inline void useScreen(int width, int height) {
  korvane::setWorkArea(platform::Rect{0, 0, width, height}, false);
  korvane::setScreenDpi(96, 96);
}

// The settings document every keyboard setting is read from.
inline constexpr const char* kDefaultSettings =
    "<settings><APP><kbd_layout>abcdef</kbd_layout><kbd_visible>yes</kbd_visible></APP></settings>";

class ScreenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    skin_ = openSkin("gfxVGA").release();
    language_ = openLanguage().release();
    translator_ = new korvane::TranslatorRC(language_);
    platform::registerClass(platform::WindowClass{u"screen_owner", ownerProcedure, 0, 0x000000,
                                                  platform::Cursor::kArrow});
  }
  static void TearDownTestSuite() {
    delete translator_;
    delete language_;
    delete skin_;
  }

  void SetUp() override {
    useScreen(800, 480);
    platform::setMessageBackend(&backend_);
    platform::setClockSource(&clock_);
    context_.servicesForTests(kServicesTestKey).skinLibrary = skin_;
    context_.servicesForTests(kServicesTestKey).translator = translator_;
    writeSettings(kDefaultSettings);
    openOwner();
  }
  void TearDown() override {
    platform::destroyWindow(owner_);
    platform::Message m;
    while (platform::peekMessage(m)) platform::dispatchMessage(m);
    platform::setClockSource(nullptr);
    platform::setMessageBackend(nullptr);
    std::filesystem::remove(settingsPath());
  }

  void openOwner() {
    platform::CreateParameters p;
    p.className = u"screen_owner";
    p.title = u"Ambrel";
    p.style = platform::kWsVisible;
    p.rect = platform::Rect{0, 0, korvane::workAreaWidth(false), korvane::workAreaHeight(false)};
    owner_ = platform::createWindow(p);
    context_.servicesForTests(kServicesTestKey).mainWindow = owner_;
  }

  std::string settingsPath() const {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    return ::testing::TempDir() + "screens_" + name + ".xml";
  }
  // Replaces the settings document with `xml` (its root element and below).
  void writeSettings(const std::string& xml) {
    std::ofstream(settingsPath()) << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" << xml;
    settings_ = std::make_unique<beacon::Doc>();
    const std::string path = settingsPath();
    settings_->open(std::u16string(path.begin(), path.end()));
    context_.servicesForTests(kServicesTestKey).settingsDocument = settings_.get();
  }

  // Queues steps to run one by one whenever the loop is idle.
  void then(std::function<void()> step) { backend_.steps.push_back(std::move(step)); }

  // Clicks at a screen point.
  static void tap(int x, int y) {
    platform::injectMouse(platform::MouseAction::kLeftDown, x, y);
    platform::injectMouse(platform::MouseAction::kLeftUp, x, y);
  }
  // The list page that is a screen's first page, its row keys, and a
  // double tap on its row `index`.
  static korvane::ListViewPage& list(korvane::Wizard& screen) {
    return static_cast<korvane::ListViewPage&>(screen.page(0));
  }
  static std::vector<std::string> keys(korvane::Wizard& screen) {
    std::vector<std::string> keys;
    for (const korvane::ListViewRow& row : list(screen).list().rows()) keys.push_back(row.key);
    return keys;
  }
  static void activateRow(korvane::Wizard& screen, size_t index) {
    korvane::ListView& view = list(screen).list();
    const platform::Rect r = view.rowRect(view.slotOfRow(index));
    const platform::Point p = platform::clientToScreen(view.window(), {r.left + 20, r.top + 10});
    tap(p.x, p.y);
    tap(p.x, p.y);
  }
  // The title of the running screen in front.
  static std::string frontTitle() {
    const std::string dump = korvane::Wizard::dumpJson();
    const size_t at = dump.rfind("\"title\":\"");
    return at == std::string::npos ? "" : dump.substr(at + 9, dump.find('"', at + 9) - at - 9);
  }
  static void pressKey(uint32_t virtualKey) {
    platform::injectKey(virtualKey, true);
    platform::injectKey(virtualKey, false);
  }
  static void tapControl(platform::WindowHandle control) {
    platform::Rect r = platform::windowRect(control);
    tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // The composed screen, 0x00RRGGBB row by row.
 public:
  struct Screen {
    int width;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  };
  static Screen composeScreen() {
    const int width = korvane::workAreaWidth(false), height = korvane::workAreaHeight(false);
    Screen screen{width, std::vector<uint32_t>(static_cast<size_t>(width) * height)};
    platform::compose(screen.pixels.data(), width, height, width);
    return screen;
  }

 protected:
  static platform::SkinLibrary* skin_;
  static platform::LanguageLibrary* language_;
  static korvane::TranslatorRC* translator_;
  StepBackend backend_;
  platform::ManualClock clock_;
  std::unique_ptr<beacon::Doc> settings_;
  korvane::ResourceContainer context_;
  platform::WindowHandle owner_ = platform::kNoWindow;

 private:
  static intptr_t ownerProcedure(platform::WindowHandle w, uint32_t m, uintptr_t wp, intptr_t lp) {
    return platform::defaultWindowProcedure(w, m, wp, lp);
  }
};

inline platform::SkinLibrary* ScreenTest::skin_ = nullptr;
inline platform::LanguageLibrary* ScreenTest::language_ = nullptr;
inline korvane::TranslatorRC* ScreenTest::translator_ = nullptr;

}  // namespace apptest

#endif  // AMBREL_TESTS_APP_SCREEN_FIXTURE_H_
