// The navigation panel's distance and the info panes' times at every kind
// of screen the layouts are made for: each screen size below stands for
// one pairing of the skin (VGA glyphs on a large screen, QVGA ones
// otherwise) and the dpi the program gives that size. The oracle counts the white
// glyph pixels: each text drawn alone into a sprite of its own gives its
// count, and a field holds exactly the sum of the counts of its texts only
// when none of them is cut off at the field's edge or has another drawn
// over it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Aurora.h"
#include "app/FontStorage.h"
#include "app/ResourceContainer.h"
#include "app/ScreenMetrics.h"
#include "app/layer_fixture.h"
#include "foundation/settings/doc.h"
#include "foundation/unit_convertor.h"
#include "platform/screen_environment.h"
#include "platform_gui/skin_library.h"
#include "screens/NavigationScreen.h"
#include "support/services_key.h"
#include "support/test_support.h"

namespace korvane {
namespace {

constexpr uint16_t kWhite = 0xFFFF;
// Font kinds: titles and units, values, the large digits.
constexpr int kSmallFont = 1;
constexpr int kValueFont = 2;
constexpr int kDigitsFont = 3;

struct ScreenSize {
  int width;
  int height;
};

// VGA glyphs at 96 dpi (800 x 480, 640 x 480, 480 x 640, 600 x 400,
// 1024 x 600), QVGA ones at 96 dpi (400 x 400, 400 x 600) and at 48 dpi
// (480 x 272, 320 x 240, 240 x 320).
constexpr ScreenSize kSizes[] = {{800, 480}, {640, 480}, {480, 640}, {600, 400}, {1024, 600},
                                 {400, 400}, {400, 600}, {480, 272}, {320, 240}, {240, 320}};

class NavigationPanelFitTest : public testing::Test {
 protected:
  // The program's own choice of dpi and skin for the size.
  void useSize(const ScreenSize& size) {
    const std::string text = std::to_string(size.width) + "x" + std::to_string(size.height);
    const int dpi = platform::readScreenEnvironment(text.c_str(), nullptr).dpi;
    setWorkArea(platform::Rect{0, 0, size.width, size.height}, false);
    setScreenDpi(dpi, dpi);
    layer.reset();
    skin = apptest::openSkin(platform::skinFolderName(isLargeScreen()));
    layer = std::make_unique<Aurora>(*skin);
    units.selectSystem(nolt::UnitConvertor::kMetric);
    context.servicesForTests(kServicesTestKey).aurora = layer.get();
    context.servicesForTests(kServicesTestKey).skinLibrary = skin.get();
    context.servicesForTests(kServicesTestKey).unitConvertor = &units;
    const std::string path = folder.file("settings.xml");
    testsupport::writeFile(path, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<settings><NAV><pane1>ETA</pane1>"
                                 "<pane2>TTA</pane2></NAV></settings>");
    settings = std::make_unique<beacon::Doc>();
    settings->open(std::u16string(path.begin(), path.end()));
    context.servicesForTests(kServicesTestKey).settingsDocument = settings.get();
  }

  // The white pixels of `text` drawn alone in font `kind`.
  int whiteOf(const std::u16string& text, int kind) {
    if (text.empty()) return 0;
    const int width = layer->fontStorage().textWidth(kind, text) + 8;
    const int height = layer->fontStorage().height(kind) + 8;
    Sprite& sprite = **layer->createSprite(width, height, 0);
    sprite.drawText(4, 4, text, kind);
    return whiteIn(sprite, platform::Rect{0, 0, width, height});
  }

  static int whiteIn(Sprite& sprite, const platform::Rect& area) {
    int white = 0;
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) white += sprite.surface().pixel(x, y) == kWhite;
    }
    return white;
  }

  testsupport::TempDir folder;
  std::unique_ptr<platform::SkinLibrary> skin;
  std::unique_ptr<Aurora> layer;
  nolt::UnitConvertor units;
  std::unique_ptr<beacon::Doc> settings;
  ResourceContainer context;
};

// The distance's field is the black band (from 50 units down) above the
// street's rule, left of the info panes; the arrow stands above the band.
TEST_F(NavigationPanelFitTest, TheDistanceStaysWholeBetweenTheArrowAndThePanes) {
  const uint32_t distances[] = {450, 800, 9900, 123000};
  for (const ScreenSize& size : kSizes) {
    useSize(size);
    NavigationScreen screen(context);
    const platform::Rect field = screen.panelLayout().distance;
    for (const uint32_t metres : distances) {
      ManoeuvreAhead record;
      record.distance = metres;
      GpsFixRecord fix = clearedGpsFix();
      fix.satellites = 0;
      screen.update(record, fix);
      const std::u16string text = units.formatDistance(metres, nolt::UnitConvertor::kLength);
      const size_t blank = text.rfind(u' ');
      ASSERT_NE(blank, std::u16string::npos);
      const std::u16string number = text.substr(text.find_first_not_of(u' '), blank - text.find_first_not_of(u' '));
      const std::u16string unit = text.substr(blank + 1);
      EXPECT_EQ(whiteIn(screen.panel(), field), whiteOf(number, kDigitsFont) + whiteOf(unit, kValueFont))
          << size.width << "x" << size.height << " " << std::string(text.begin(), text.end());
    }
  }
}

// A pane holds its title and the whole time: the locale's time with
// seconds where it fits, else hours and minutes.
TEST_F(NavigationPanelFitTest, ThePanesTimesStayWholeBesideTheirTitles) {
  const char* saved = std::getenv("LC_ALL");
  const std::optional<std::string> savedLocale = saved ? std::optional<std::string>(saved) : std::nullopt;
  // Its times are among the widest: "12:01:16 PM".
  setenv("LC_ALL", "en_US.UTF-8", 1);
  for (const ScreenSize& size : kSizes) {
    useSize(size);
    NavigationScreen screen(context);
    ManoeuvreAhead record;
    record.remainingTime = 3600;
    GpsFixRecord fix = clearedGpsFix();
    fix.date = 2026 << 16 | 12 << 8 | 18;
    fix.time = 11 << 16 | 1 << 8 | 16;
    screen.update(record, fix);
    for (int pane = 1; pane <= 2; ++pane) {
      const NavigationScreen::PaneTexts texts = screen.paneTexts(screen.paneKind(pane));
      ASSERT_FALSE(texts.value.empty());
      const platform::Rect bounds = screen.pane(pane).bounds();
      const int white = whiteIn(screen.pane(pane), platform::Rect{0, 0, bounds.right - bounds.left,
                                                                  bounds.bottom - bounds.top});
      const int title = whiteOf(texts.title, kSmallFont);
      EXPECT_TRUE(white == title + whiteOf(texts.value, kValueFont) ||
                  (!texts.shortValue.empty() && white == title + whiteOf(texts.shortValue, kValueFont)))
          << size.width << "x" << size.height << " pane " << pane << " "
          << std::string(texts.value.begin(), texts.value.end()) << ": " << white;
    }
  }
  if (savedLocale) {
    setenv("LC_ALL", savedLocale->c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
}

}  // namespace
}  // namespace korvane
