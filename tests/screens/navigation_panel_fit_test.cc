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
#include "platform_gui/surface.h"
#include "screens/NavigationPanelLayout.h"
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
    return drawnAlone(text, kind, [](uint16_t pixel) { return pixel == kWhite; });
  }

  // Its pixels that a composition over black lights: neither the key nor
  // black (the glyphs' edges are grey).
  int inkOf(const std::u16string& text, int kind) {
    return drawnAlone(text, kind, [](uint16_t pixel) { return pixel != platform::kColourKey565 && pixel != 0; });
  }

  template <typename Counted>
  int drawnAlone(const std::u16string& text, int kind, Counted counted) {
    if (text.empty()) return 0;
    const int width = layer->fontStorage().textWidth(kind, text) + 8;
    const int height = layer->fontStorage().height(kind) + 8;
    const Aurora::SpritePosition position = layer->createSprite(width, height, 0);
    Sprite& sprite = **position;
    sprite.drawText(4, 4, text, kind);
    int count = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) count += counted(sprite.surface().pixel(x, y));
    }
    layer->removeSprite(position);
    return count;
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

// The screen as it is composed over an empty (black) map, the panel's
// icons and rules among its texts: the texts of each field (the two panes,
// the distance and the street) must light as many pixels as they do drawn
// alone, and a frame of the same icons without any text must light none
// inside a field and equal the whole frame outside the fields: no text is
// cut, drawn over another or over an icon, and none runs out of its field
// under the satellite bars or the volume button.
TEST_F(NavigationPanelFitTest, TheComposedPanelKeepsItsTextsOffEachOtherAndOffTheIcons) {
  const char* saved = std::getenv("LC_ALL");
  const std::optional<std::string> savedLocale = saved ? std::optional<std::string>(saved) : std::nullopt;
  setenv("LC_ALL", "en_US.UTF-8", 1);
  struct Case {
    int pane1;
    int pane2;
    uint32_t distance;
    const char16_t* street;
  };
  const Case cases[] = {
      {kPaneDst, kPaneEta, 800, u"Aeulestrasse"},
      {kPaneSpd, kPaneAlt, 123000, u"Im Malbun"},
      {kPaneGpsTime, kPaneTtm, 9900, u"Kirchstrasse"},
      {kPaneTta, kPaneDst, 450, u"Landstrasse Vaduz Schaan Buchs Feldkirch Bludenz"},
  };
  for (const ScreenSize& size : {ScreenSize{240, 320}, ScreenSize{320, 240}, ScreenSize{480, 272}}) {
    useSize(size);
    NavigationScreen screen(context);
    const platform::Surface& back = layer->backBuffer();
    const NavigationPanelLayout& layout = screen.panelLayout();
    const platform::Point panel = screen.panel().position();
    const auto onScreen = [&](platform::Rect r) {
      return platform::Rect{r.left + panel.x, r.top + panel.y, r.right + panel.x, r.bottom + panel.y};
    };
    const platform::Rect fields[] = {screen.pane(1).bounds(), screen.pane(2).bounds(), onScreen(layout.distance),
                                     onScreen(layout.street)};
    const auto inAField = [&](int x, int y) {
      for (const platform::Rect& field : fields) {
        if (field.contains(x, y)) return true;
      }
      return false;
    };
    const auto litIn = [&](const std::vector<uint16_t>& frame, const platform::Rect& area) {
      int lit = 0;
      for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) lit += frame[y * back.width() + x] != 0;
      }
      return lit;
    };
    const auto compose = [&](const ManoeuvreAhead& record, const GpsFixRecord& fix) {
      screen.update(record, fix);
      layer->redraw();
      std::vector<uint16_t> frame;
      for (int y = 0; y < back.height(); ++y) {
        for (int x = 0; x < back.width(); ++x) frame.push_back(back.pixel(x, y));
      }
      return frame;
    };
    const std::string name = std::to_string(size.width) + "x" + std::to_string(size.height);
    // The volume button holds its whole image.
    const platform::SkinImage* image = skin->image(172);
    ASSERT_NE(image, nullptr);
    EXPECT_GE(screen.volumeButton().bounds().width(), image->width) << name;
    EXPECT_GE(screen.volumeButton().bounds().height(), image->height) << name;
    for (const Case& c : cases) {
      ManoeuvreAhead icons;
      icons.kind = 2;
      icons.words[0] = 3;
      GpsFixRecord fix = clearedGpsFix();
      fix.satellites = 9;
      screen.setPaneKinds(kPaneAlt, kPaneSpd);  // nothing while altitude and speed are unknown
      const std::vector<uint16_t> alone = compose(icons, fix);
      ManoeuvreAhead record = icons;
      record.distance = c.distance;
      record.text = c.street;
      record.remainingDistance = 12300;
      record.remainingTime = 3600;
      record.time = 45296;
      fix.date = 2026 << 16 | 12 << 8 | 18;
      fix.time = 11 << 16 | 1 << 8 | 16;
      fix.speed = 123;
      fix.altitude = 1234;
      screen.setPaneKinds(c.pane1, c.pane2);
      const std::vector<uint16_t> whole = compose(record, fix);
      const std::string label = name + " " + std::string(c.street, c.street + std::char_traits<char16_t>::length(c.street));
      int outside = 0;
      for (int y = 0; y < back.height(); ++y) {
        for (int x = 0; x < back.width(); ++x) {
          if (!inAField(x, y)) outside += whole[y * back.width() + x] != alone[y * back.width() + x];
        }
      }
      EXPECT_EQ(outside, 0) << label;
      for (const platform::Rect& field : fields) EXPECT_EQ(litIn(alone, field), 0) << label;
      for (int pane = 1; pane <= 2; ++pane) {
        const NavigationScreen::PaneTexts texts = screen.paneTexts(screen.paneKind(pane));
        ASSERT_FALSE(texts.value.empty()) << label;
        const int lit = litIn(whole, screen.pane(pane).bounds());
        const int fixed = inkOf(texts.title, kSmallFont) + inkOf(texts.unit, kSmallFont);
        EXPECT_TRUE(lit == fixed + inkOf(texts.value, kValueFont) ||
                    (!texts.shortValue.empty() && lit == fixed + inkOf(texts.shortValue, kValueFont)))
            << label << " pane " << pane << ": " << lit;
      }
      const std::u16string distance = units.formatDistance(c.distance, nolt::UnitConvertor::kLength);
      const size_t blank = distance.rfind(u' ');
      const size_t first = distance.find_first_not_of(u' ');
      EXPECT_EQ(litIn(whole, fields[2]),
                inkOf(distance.substr(first, blank - first), kDigitsFont) + inkOf(distance.substr(blank + 1), kValueFont))
          << label;
      // A street that fits its field is whole in it; a longer one is cut
      // inside it, which the frame outside the fields shows.
      if (layer->fontStorage().textWidth(kValueFont, c.street) <= fields[3].width()) {
        EXPECT_EQ(litIn(whole, fields[3]), inkOf(c.street, kValueFont)) << label;
      } else {
        EXPECT_GT(litIn(whole, fields[3]), 0) << label;
      }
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
