// The layer's GDI widgets: the vertical gradient, the skinned push button
// and the icon button. Each widget is drawn in a memory DC of its size and
// copied once, so it never flickers.
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>

#include "app/Aurora.h"
#include "app/FontFactory.h"
#include "app/MemoryPicture.h"
#include "app/TextFitting.h"

namespace korvane {
namespace {

// GDI colours of one look of the push button.
struct ButtonLook {
  uint32_t lowerEdge;  // bottom and right
  uint32_t upperEdge;  // top and left
  uint32_t focusOuter;
  uint32_t focusInner;
  uint32_t gradientTop;
  uint32_t gradientBottom;
};

// The bytes run blue, green, red: 0xA48B69 is blue A4, green 8B, red 69. The normal and pressed
// looks reuse their edge colours as gradient ends, while the disabled ones have a gradient of
// their own.
constexpr ButtonLook kDayButtons{0xA48B69, 0xFFF7EF, 0xA0A0A0, 0xF7CF83, 0xFFF7EF, 0xA48B69};
constexpr ButtonLook kDayPressed{0xB98122, 0xF9F0E1, 0xA0A0A0, 0xF7CF83, 0xF9F0E1, 0xB98122};
constexpr ButtonLook kDayDisabled{0xA48B69, 0xFFF7EF, 0xA0A0A0, 0xF7CF83, 0xE5E5E5, 0xB4B4B4};
constexpr ButtonLook kNightButtons{0x4BAC, 0x80FF, 0x66FF, 0xDC, 0x80FF, 0x4BAC};
constexpr ButtonLook kNightPressed{0x3798, 0x6CEB, 0x66FF, 0xDC, 0x6CEB, 0x3798};
constexpr ButtonLook kNightDisabled{0x4BAC, 0x80FF, 0x66FF, 0xDC, 0x678CB1, 0x2F465D};

constexpr uint32_t kIconBackgroundDay = 0x845100;
constexpr uint32_t kIconBackgroundNight = 0;
constexpr uint32_t kCaptionDay = 0xFFFFFF;
constexpr uint32_t kCaptionNight = 0x80FF;
constexpr int kIconOpacity = 255;
constexpr int kDimmedIconOpacity = 182;

const ButtonLook& buttonLook(bool pressed, bool disabled, bool night) {
  if (disabled) return night ? kNightDisabled : kDayDisabled;
  if (pressed) return night ? kNightPressed : kDayPressed;
  return night ? kNightButtons : kDayButtons;
}

// Row y's colour of the gradient over d + 1 rows, channel by channel.
uint32_t gradientColour(uint32_t top, uint32_t bottom, int y, int d) {
  uint32_t colour = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const double t = (top >> shift) & 0xFF, b = (bottom >> shift) & 0xFF;
    // Adding 0.5 before the floor rounds to nearest. With t = 239, b = 105, d = 20 and y = 10 the
    // value is floor(119.5 + 52.5 + 0.5) = 172.
    const double value = std::floor(t * (d - y) / d + b * y / d + 0.5);
    // Rows beyond d can take a channel outside 0..255. Going through int64_t keeps a negative
    // value well defined, where a direct cast from double to unsigned would not be; the mask then
    // turns -3 into 0xFD.
    colour |= (static_cast<uint32_t>(static_cast<int64_t>(value)) & 0xFF) << shift;
  }
  return colour;
}

// A line with the pen of `colour` through the points, the last one left out.
void polyline(platform::Dc& dc, uint32_t colour, std::initializer_list<platform::Point> points) {
  std::unique_ptr<platform::Pen> pen = platform::createPen(colour);
  const platform::Pen* previous = dc.selectPen(pen.get());
  dc.moveTo(points.begin()->x, points.begin()->y);
  for (auto it = points.begin() + 1; it != points.end(); ++it) dc.lineTo(it->x, it->y);
  // The old pen goes back before the new one is freed at the end of the scope, so the DC is not
  // left with a dead pen.
  dc.selectPen(previous);
}

// The frame of `box`: the lower lines in one colour, the upper in another.
void drawFrame(platform::Dc& dc, const platform::Rect& box, uint32_t lower, uint32_t upper) {
  polyline(dc, lower, {{box.left, box.bottom - 1}, {box.right - 1, box.bottom - 1}, {box.right - 1, box.top - 1}});
  polyline(dc, upper, {{box.right - 2, box.top}, {box.left, box.top}, {box.left, box.bottom - 1}});
}

void outline(platform::Dc& dc, uint32_t colour, const platform::Rect& rect) {
  std::unique_ptr<platform::Pen> pen = platform::createPen(colour);
  const platform::Pen* previousPen = dc.selectPen(pen.get());
  // The null brush leaves the inside untouched, so only the border is drawn.
  const platform::Brush* previousBrush = dc.selectBrush(platform::stockBrush(platform::StockBrush::kNull));
  dc.rectangle(rect.left, rect.top, rect.right, rect.bottom);
  dc.selectBrush(previousBrush);
  dc.selectPen(previousPen);
}

// A negative amount grows the rectangle, which drawIconButton uses to put its frame around the
// icon.
platform::Rect inset(const platform::Rect& rect, int by) {
  return {rect.left + by, rect.top + by, rect.right - by, rect.bottom - by};
}

}  // namespace

void Aurora::gradientFill(platform::Dc& hdc, const platform::Rect& rect, uint32_t topColour, uint32_t bottomColour) {
  if (rect.bottom < rect.top) return;
  // An empty rectangle gives d = -1, but then the loop has no rows to run.
  const int d = rect.height() - 1;
  for (int y = rect.top; y < rect.bottom; ++y) {
    std::unique_ptr<platform::Brush> brush =
        platform::createSolidBrush(d <= 0 ? topColour : gradientColour(topColour, bottomColour, y, d));
    hdc.fillRect(platform::Rect{rect.left, y, rect.right, y + 1}, brush.get());
  }
}

void Aurora::drawButton(platform::Dc& hdc, const platform::Rect& rect, int skinId, bool pressed, bool disabled,
                        platform::SkinLibrary& library, bool focused, bool night, bool reversed) {
  const ButtonLook& look = buttonLook(pressed, disabled, night);
  MemoryPicture picture(rect);
  platform::Dc& dc = picture.dc;
  drawFrame(dc, rect, look.lowerEdge, look.upperEdge);
  platform::Rect inner = inset(rect, 1);
  if (focused) {
    outline(dc, look.focusOuter, inset(rect, 1));
    outline(dc, look.focusInner, inset(rect, 2));
    // The focus rectangles take the rings at 1 and 2, so the gradient must start at 3 or it would
    // paint over them. In a 100 x 30 button it covers (3, 3) to (97, 27).
    inner = inset(rect, 3);
  }
  if (reversed) {
    gradientFill(dc, inner, look.gradientBottom, look.gradientTop);
  } else {
    gradientFill(dc, inner, look.gradientTop, look.gradientBottom);
  }
  // Comes after the gradient because the image is blended over the pixels already in the DC.
  if (skinId != -1) blendSkin(dc, &inner, skinId, library, kAlignCentre, nullptr, kIconOpacity);
  picture.copyTo(hdc);
}

void Aurora::drawIconButton(platform::Dc& hdc, const platform::Rect& rect, int skinId, bool pressed,
                            platform::SkinLibrary& library, bool framed, std::u16string_view caption, bool night,
                            bool active) {
  MemoryPicture picture(rect);
  platform::Dc& dc = picture.dc;
  const int width = rect.width(), height = rect.height();
  std::unique_ptr<platform::Brush> background =
      platform::createSolidBrush(night ? kIconBackgroundNight : kIconBackgroundDay);
  dc.fillRect(platform::Rect{0, 0, width, height}, background.get());

  // Shifting both sides by 2 moves the centred icon right by 2: a 32-pixel icon in a width of 40
  // starts at x = 4, or at 6 when pressed.
  const platform::Rect iconArea = pressed ? platform::Rect{2, 3, width + 2, height} : platform::Rect{0, 1, width, height};
  platform::Rect placed;
  const platform::Size icon = blendSkin(dc, &iconArea, skinId, library, kAlignHorizontal, &placed,
                                        active && !pressed ? kIconOpacity : kDimmedIconOpacity);
  if (framed) {
    // Undoes most of the pressed shift so that the frame hardly moves. For a 32 x 32 icon in a
    // width of 40, (6, 3, 38, 35) becomes (5, 1, 36, 33) and the frame (4, 0, 37, 34), against (3,
    // 0, 37, 34) unpressed: only the left side differs.
    if (pressed) placed = {placed.left - 1, placed.top - 2, placed.right - 2, placed.bottom - 2};
    const uint32_t lower = night ? kNightButtons.lowerEdge : kDayButtons.lowerEdge;
    const uint32_t upper = night ? kNightButtons.upperEdge : kDayButtons.upperEdge;
    const platform::Rect frame = inset(placed, -1);
    if (pressed) {
      // Swapping the edge colours makes the pressed frame look sunken.
      drawFrame(dc, frame, upper, lower);
    } else {
      drawFrame(dc, frame, lower, upper);
    }
  }
  std::unique_ptr<platform::Font> font = createGdiFont(0);
  dc.selectFont(font.get());
  dc.setBkMode(platform::kTransparent);
  // The top is reckoned from the unpressed icon, which fills rows 1 to icon.cy, so the caption
  // stays in place while a press moves the icon.
  drawTextFitted(dc, caption, platform::Rect{0, icon.cy + 1, width, height}, night ? kCaptionNight : kCaptionDay,
                 true, {});
  // The font is declared after the picture and so is destroyed first; it must leave the DC before
  // that.
  dc.selectFont(nullptr);
  picture.copyTo(hdc);
}

}  // namespace korvane
