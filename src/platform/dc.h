// Device contexts in the manner of Win32 GDI, drawing into a window's
// share of its top-level's pixel store or into a memory bitmap. Colours are
// GDI's 0x00BBGGRR; how pixels are kept stays behind the DC. Right and
// bottom edges are exclusive and lineTo leaves out its end point.
#ifndef AMBREL_PLATFORM_DC_H_
#define AMBREL_PLATFORM_DC_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/window.h"

namespace platform {

constexpr uint32_t gdiRgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }

struct Brush {
  bool null = false;
  uint32_t colour = 0;  // GDI
};
struct Pen {
  bool null = false;
  uint32_t colour = 0;  // GDI
};

enum class StockBrush { kNull, kBlack, kWhite, kDarkGray };
// Stock brushes live for the whole process.
const Brush* stockBrush(StockBrush which);
const Pen* nullPen();
// Brushes and pens made here are the caller's; procedures answer brushes
// for kWmCtlColor* as reinterpret_cast<intptr_t>(const Brush*).
std::unique_ptr<Brush> createSolidBrush(uint32_t colour);
std::unique_ptr<Pen> createPen(uint32_t colour);

struct Size {
  int cx = 0;
  int cy = 0;
};

// A typeface at one size (platform_gui/fonts.h makes them).
class Font {
 public:
  virtual ~Font() = default;
  // The cell height (GDI's text extent cy) and the baseline's distance
  // below the cell's top.
  virtual int cellHeight() const = 0;
  virtual int baseline() const = 0;
  // The sum of the characters' advances.
  virtual int advance(std::u16string_view text) = 0;
  // Draws the text with its cell's top-left at (x, top), blending the
  // colour (0x00RRGGBB) by the glyphs' coverage, within `clip`.
  virtual void draw(uint32_t* pixels, int stride, const Rect& clip, int x, int top,
                    std::u16string_view text, uint32_t rgb) = 0;
};

// The font DCs use when none is selected; set by the GUI layer. Text is not
// drawn (and measures 0) without one.
void setDefaultFont(Font* font);
Font* defaultFont();

// A memory bitmap of 0x00RRGGBB pixels.
class Bitmap {
 public:
  Bitmap(int width, int height) : width_(width), height_(height), pixels_(width * height, 0) {}
  int width() const { return width_; }
  int height() const { return height_; }
  uint32_t* pixels() { return pixels_.data(); }
  const uint32_t* pixels() const { return pixels_.data(); }

 private:
  int width_;
  int height_;
  std::vector<uint32_t> pixels_;
};
std::unique_ptr<Bitmap> createBitmap(int width, int height);

constexpr int kTransparent = 1;
constexpr int kOpaque = 2;

constexpr uint32_t kDtCenter = 0x0001;
constexpr uint32_t kDtRight = 0x0002;
constexpr uint32_t kDtVCenter = 0x0004;
constexpr uint32_t kDtWordBreak = 0x0010;
constexpr uint32_t kDtSingleLine = 0x0020;
constexpr uint32_t kDtCalcRect = 0x0400;

class Dc {
 public:
  // Draws into `pixels` (row stride in words) with the logical origin at
  // `origin` and nothing outside `clip` (both in pixel coordinates).
  Dc(uint32_t* pixels, int stride, Point origin, Rect clip);
  // A memory DC: nothing is drawn until a bitmap is selected.
  Dc();

  // Selects a bitmap into a memory DC (the DC draws into all of it).
  void selectBitmap(Bitmap* bitmap);

  // Selections answer the previous one; null brush and pen draw nothing.
  const Brush* selectBrush(const Brush* brush);
  const Pen* selectPen(const Pen* pen);
  Font* selectFont(Font* font);
  uint32_t setTextColor(uint32_t colour);
  uint32_t textColor() const { return textColour_; }
  uint32_t setBkColor(uint32_t colour);
  int setBkMode(int mode);

  void fillRect(const Rect& rect, const Brush* brush);
  // Outline with the pen, inside with the brush; without a pen the fill is
  // one pixel smaller on the right and bottom, as GDI does.
  void rectangle(int left, int top, int right, int bottom);
  void moveTo(int x, int y);
  void lineTo(int x, int y);
  void setPixel(int x, int y, uint32_t colour);
  // CLR_INVALID (0xFFFFFFFF) outside the drawing area.
  uint32_t getPixel(int x, int y) const;
  // Copies a block from another DC.
  void bitBlt(int x, int y, int width, int height, const Dc& source, int sourceX, int sourceY);
  // Copies a block from pixels kept otherwise: hands `write` each row of
  // the block [x, x + width) x [y, y + height) (logical) that lies in the
  // drawing area, as write(column, row, count, out): the block's column and
  // row of the row's first pixel inside, the count inside, and where those
  // pixels are kept (0x00RRGGBB), for it to fill.
  template <typename Write>
  void writeBlock(int x, int y, int width, int height, Write&& write) {
    if (pixels_ == nullptr) return;
    const Rect to =
        intersect(Rect{x + origin_.x, y + origin_.y, x + origin_.x + width, y + origin_.y + height}, clip_);
    for (int row = to.top; row < to.bottom; ++row) {
      write(to.left - origin_.x - x, row - origin_.y - y, to.width(),
            pixels_ + static_cast<std::ptrdiff_t>(row) * stride_ + to.left);
    }
  }

  void textOut(int x, int y, std::u16string_view text);
  // Draws text into the rectangle by the kDt* format, clipped to it;
  // kDtCalcRect only sets the rectangle's right and bottom to what the text
  // needs. Answers the text's height.
  int drawText(std::u16string_view text, Rect& rect, uint32_t format);
  Size getTextExtent(std::u16string_view text);

 private:
  Font* font() const;
  void fillDevice(Rect device, uint32_t rgb);
  void plot(int x, int y, uint32_t rgb);  // logical coordinates
  void drawLine(int x, int y, std::u16string_view text, const Rect* clip);

  uint32_t* pixels_ = nullptr;
  int stride_ = 0;
  Point origin_;
  Rect clip_;
  const Brush* brush_;
  const Pen* pen_;
  Font* font_ = nullptr;
  uint32_t textColour_ = 0;
  uint32_t bkColour_ = 0xFFFFFF;
  int bkMode_ = kOpaque;
  Point position_;
};

// The window's client area (getDc) or its update area (beginPaint). The DC
// is valid while the window lives and the store is not resized.
std::unique_ptr<Dc> getDc(WindowHandle window);

struct PaintStruct {
  std::unique_ptr<Dc> dc;
  Rect paint;  // the update area, client coordinates
  bool erase = false;
};
// Starts painting: sends kWmEraseBkgnd when erasing is pending, validates
// the window and answers a DC clipped to the update area.
Dc* beginPaint(WindowHandle window, PaintStruct& paint);
void endPaint(WindowHandle window, PaintStruct& paint);

// Adds to the update area (null: the whole client area), visible children
// included.
bool invalidateRect(WindowHandle window, const Rect* rect, bool erase);
// Removes from the update area (null: all of it; a partial rectangle keeps
// the bounding box of what is left).
bool validateRect(WindowHandle window, const Rect* rect);
Rect updateRect(WindowHandle window);
// Sends kWmPaint now when the window has an update area.
void updateWindow(WindowHandle window);

// Stacks the stores of the visible top-levels in z order over black into
// `pixels` (0x00RRGGBB; at the screen's size).
void compose(uint32_t* pixels, int width, int height, int stride);
// Counts changes of what compose shows.
uint64_t frameGeneration();

}  // namespace platform

#endif  // AMBREL_PLATFORM_DC_H_
