// Static pages lay their controls out by template. The expected rectangles
// come from the layout rules with the kind-0 font's reference width (468
// pixels for seven "TEST"s in 28 px DejaVu Sans, measured with FreeType
// outside the project's code) at 800 x 480 and 96 dpi.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/AboutDialog.h"
#include "app/FontFactory.h"
#include "app/ScreenMetrics.h"
#include "app/StaticPage.h"
#include "app/screen_fixture.h"

namespace {

using platform::Rect;

class StaticScreen : public korvane::Wizard {
 public:
  StaticScreen(korvane::ResourceContainer& context, int templateId)
      : Wizard(context, korvane::kThreeButtonHost), templateId_(templateId) {}
  void createPages() override { addPage(std::make_unique<korvane::StaticPage>(context(), templateId_, 0)); }

 private:
  int templateId_;
};

struct LayoutCase {
  int templateId;
  std::vector<std::pair<int, Rect>> placed;
};

class StaticPageTest : public apptest::ScreenTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(StaticPageTest, ControlsSitWhereTheTemplateRuleSays) {
  const LayoutCase& c = GetParam();
  StaticScreen screen(context_, c.templateId);
  then([&] {
    for (const auto& [id, rect] : c.placed) {
      EXPECT_EQ(platform::windowRect(platform::getDlgItem(screen.page(0).window(), id)), rect) << id;
    }
    platform::endDialog(screen.hostWindow(), 0);
  });
  screen.doModal(owner_);
}

INSTANTIATE_TEST_SUITE_P(
    Templates, StaticPageTest,
    ::testing::Values(LayoutCase{99,
                                 {{1077, {176, 145, 624, 175}},
                                  {1071, {176, 199, 489, 229}},
                                  {1072, {489, 199, 624, 229}},
                                  {1073, {176, 253, 489, 283}},
                                  {1074, {489, 253, 624, 283}},
                                  {1075, {176, 307, 489, 337}},
                                  {1076, {489, 307, 624, 337}}}},
                      LayoutCase{94, {{1078, {20, 70, 780, 410}}}},
                      LayoutCase{151,
                                 {{1068, {176, 54, 444, 84}},
                                  {1069, {444, 54, 624, 84}},
                                  {1062, {176, 88, 444, 118}},
                                  {1072, {176, 292, 444, 322}}}}));

// About's version and memory texts lie whole inside their fields, measured
// in the page's font, on a VGA screen and on a QVGA one at its 48 dpi.
class AboutFitTest : public apptest::ScreenTest {};

TEST_F(AboutFitTest, VersionAndMemoryFitTheirFields) {
  struct Case {
    int width, height, dpi;
  } cases[] = {{800, 480, 96}, {320, 240, 48}, {240, 320, 48}};
  // The real version text names the language file's version too.
  context_.servicesForTests(kServicesTestKey).languageLibrary = language_;
  for (const Case& c : cases) {
    platform::destroyWindow(owner_);
    apptest::useScreen(c.width, c.height);
    korvane::setScreenDpi(c.dpi, c.dpi);
    openOwner();
    korvane::AboutDialog about(context_);
    then([&] {
      platform::WindowHandle page = about.page(0).window();
      auto font = korvane::createGdiFont(0);
      platform::Dc dc;
      dc.selectFont(font.get());
      for (int id : {korvane::AboutDialog::kVersionControl, korvane::AboutDialog::kMemoryControl}) {
        platform::WindowHandle control = platform::getDlgItem(page, id);
        const std::u16string text = platform::windowText(control);
        const Rect rect = platform::windowRect(control);
        EXPECT_LE(dc.getTextExtent(text).cx, rect.right - rect.left) << c.width << "x" << c.height << " " << id;
        EXPECT_TRUE(rect.left >= 0 && rect.right <= c.width && rect.top >= 0 && rect.bottom <= c.height)
            << c.width << "x" << c.height << " " << id;
      }
      EXPECT_EQ(platform::windowText(platform::getDlgItem(page, korvane::AboutDialog::kVersionControl)),
                context_.versionText());
      // The memory figure ends in its unit (Bytes, KiB, MiB or GiB).
      const std::u16string memory =
          platform::windowText(platform::getDlgItem(page, korvane::AboutDialog::kMemoryControl));
      EXPECT_TRUE(memory.starts_with(u"P:") && memory.ends_with(u"B")) << c.width << "x" << c.height;
      platform::endDialog(about.hostWindow(), 0);
    });
    about.doModal(owner_);
  }
  context_.servicesForTests(kServicesTestKey).languageLibrary = nullptr;
  apptest::useScreen(800, 480);
}

}  // namespace
