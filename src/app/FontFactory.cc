/*
 * Makes a font from a table of heights and weights indexed by kind, and throws when the platform
 * returns none, so callers never receive null.
 */
#include "app/FontFactory.h"

#include "app/ScreenMetrics.h"
#include "foundation/exception.h"
#include "foundation/site_log.h"
#include "platform_gui/fonts.h"

namespace korvane {
namespace {

struct FontKind {
  int units;
  int weight;
};

constexpr FontKind kKinds[] = {
    {14, platform::kFwNormal}, {16, platform::kFwBold}, {13, platform::kFwBold},
    {24, platform::kFwNormal}, {32, platform::kFwNormal},
};

}  // namespace

std::unique_ptr<platform::Font> createGdiFont(int kind) {
  std::unique_ptr<platform::Font> font;
  // Guards the table index: kind 2 gives scaledY(13) in bold, while -1 or 5 takes the default font
  // below.
  if (kind >= 0 && kind < static_cast<int>(std::size(kKinds))) {
    font = platform::createFont(scaledY(kKinds[kind].units), kKinds[kind].weight, u"tahoma");
  } else {
    font = platform::createFont(0, 0, u"");
  }
  if (!font) NOLT_THROW(nolt::exception, "FontFactory is unable to create new font!");
  return font;
}

}  // namespace korvane
