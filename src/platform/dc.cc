/*
 * Draws fills, lines, text and pixel copies in software on a 32-bit pixel buffer. Callers pass
 * logical coordinates; the drawing methods add origin_, clip to clip_ and swap red and blue before
 * pixels are stored. Brush, pen, font and text settings stay selected between calls, and each
 * select or set returns the previous value so that a caller can restore it. Without a buffer,
 * drawing changes no pixels, but text can still be measured. Text layout splits into lines first
 * and then sends each through drawLine.
 */
#include "platform/dc.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <utility>

#include "platform/window_internal.h"

namespace platform {
namespace {

constexpr uint32_t kClrInvalid = 0xFFFFFFFF;

// GDI 0x00BBGGRR and the store's 0x00RRGGBB are the same bytes swapped.
uint32_t swapRedBlue(uint32_t c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }

std::atomic<Font*> g_defaultFont{nullptr};

// stockBrush indexes this table by enumerator value, so the order here must match StockBrush.
const Brush kStockBrushes[] = {{true, 0}, {false, 0x000000}, {false, 0xFFFFFF}, {false, 0x404040}};
const Pen kBlackPen{false, 0};
const Pen kNullPen{true, 0};

// Words of text split where they may wrap: each piece is a word with the
// spaces that follow it.
std::vector<std::u16string_view> wrapPieces(std::u16string_view text) {
  // The pieces are views that cover the text without gaps: "ab  cd e" gives "ab  ", "cd " and "e".
  // Leading spaces form a piece of their own.
  std::vector<std::u16string_view> pieces;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(u' ', start);
    if (end == std::u16string_view::npos) end = text.size();
    while (end < text.size() && text[end] == u' ') ++end;
    pieces.push_back(text.substr(start, end - start));
    start = end;
  }
  return pieces;
}

std::u16string_view trimRight(std::u16string_view s) {
  while (!s.empty() && s.back() == u' ') s.remove_suffix(1);
  return s;
}

}  // namespace

const Brush* stockBrush(StockBrush which) { return &kStockBrushes[static_cast<int>(which)]; }
const Pen* nullPen() { return &kNullPen; }
std::unique_ptr<Brush> createSolidBrush(uint32_t colour) {
  return std::make_unique<Brush>(Brush{false, colour & 0xFFFFFF});
}
std::unique_ptr<Pen> createPen(uint32_t colour) {
  return std::make_unique<Pen>(Pen{false, colour & 0xFFFFFF});
}
// Negative sizes become 0, giving an empty bitmap.
std::unique_ptr<Bitmap> createBitmap(int width, int height) {
  return std::make_unique<Bitmap>(std::max(0, width), std::max(0, height));
}

void setDefaultFont(Font* font) { g_defaultFont.store(font); }
Font* defaultFont() { return g_defaultFont.load(); }

// The stride counts pixels, not bytes. The clip is in buffer coordinates and must lie inside the
// buffer, since it is the only bound on what gets written.
Dc::Dc(uint32_t* pixels, int stride, Point origin, Rect clip)
    : pixels_(pixels),
      stride_(stride),
      origin_(origin),
      clip_(clip),
      brush_(stockBrush(StockBrush::kWhite)),
      pen_(&kBlackPen) {}

Dc::Dc() : brush_(stockBrush(StockBrush::kWhite)), pen_(&kBlackPen) {}

// Resets the origin and clip to cover the whole bitmap, dropping any earlier ones; null detaches
// the buffer.
void Dc::selectBitmap(Bitmap* bitmap) {
  pixels_ = bitmap != nullptr ? bitmap->pixels() : nullptr;
  stride_ = bitmap != nullptr ? bitmap->width() : 0;
  origin_ = Point{};
  clip_ = bitmap != nullptr ? Rect{0, 0, bitmap->width(), bitmap->height()} : Rect{};
}

// Null selects the null brush, so brush_ can be used unchecked. The pointer is kept, so the brush
// must live while it is selected.
const Brush* Dc::selectBrush(const Brush* brush) {
  const Brush* previous = brush_;
  brush_ = brush != nullptr ? brush : stockBrush(StockBrush::kNull);
  return previous;
}

const Pen* Dc::selectPen(const Pen* pen) {
  const Pen* previous = pen_;
  pen_ = pen != nullptr ? pen : &kNullPen;
  return previous;
}

// Null is allowed and means the default font, which font() looks up at each use.
Font* Dc::selectFont(Font* font) {
  Font* previous = font_;
  font_ = font;
  return previous;
}

uint32_t Dc::setTextColor(uint32_t colour) { return std::exchange(textColour_, colour & 0xFFFFFF); }
uint32_t Dc::setBkColor(uint32_t colour) { return std::exchange(bkColour_, colour & 0xFFFFFF); }
int Dc::setBkMode(int mode) { return std::exchange(bkMode_, mode); }

Font* Dc::font() const { return font_ != nullptr ? font_ : defaultFont(); }

// Takes buffer coordinates and a colour already in the store's order. Callers check pixels_ first.
void Dc::fillDevice(Rect device, uint32_t rgb) {
  Rect r = intersect(device, clip_);
  for (int y = r.top; y < r.bottom; ++y) {
    std::fill(pixels_ + static_cast<ptrdiff_t>(y) * stride_ + r.left,
              pixels_ + static_cast<ptrdiff_t>(y) * stride_ + r.right, rgb);
  }
}

void Dc::plot(int x, int y, uint32_t rgb) {
  x += origin_.x;
  y += origin_.y;
  if (clip_.contains(x, y)) pixels_[static_cast<ptrdiff_t>(y) * stride_ + x] = rgb;
}

void Dc::fillRect(const Rect& rect, const Brush* brush) {
  if (brush == nullptr || brush->null || pixels_ == nullptr) return;
  fillDevice(Rect{rect.left + origin_.x, rect.top + origin_.y, rect.right + origin_.x,
                  rect.bottom + origin_.y},
             swapRedBlue(brush->colour));
}

// Right and bottom are exclusive. For (0, 0, 10, 10) the edges lie at 0 and 9 and the brush fills
// 1 to 8; with a null pen it fills 0 to 8, one pixel short at the right and bottom, as GDI does.
void Dc::rectangle(int left, int top, int right, int bottom) {
  if (pixels_ == nullptr) return;
  if (pen_->null) {
    fillRect(Rect{left, top, right - 1, bottom - 1}, brush_);
    return;
  }
  fillRect(Rect{left + 1, top + 1, right - 1, bottom - 1}, brush_);
  Brush edge{false, pen_->colour};
  fillRect(Rect{left, top, right, top + 1}, &edge);
  fillRect(Rect{left, bottom - 1, right, bottom}, &edge);
  fillRect(Rect{left, top, left + 1, bottom}, &edge);
  fillRect(Rect{right - 1, top, right, bottom}, &edge);
}

void Dc::moveTo(int x, int y) { position_ = Point{x, y}; }

// Bresenham's line, leaving out the end pixel, so joined segments do not draw their shared point
// twice. From (0, 0) to (4, 2) it plots (0, 0), (1, 1), (2, 1) and (3, 2). The position moves even
// when nothing is drawn.
void Dc::lineTo(int x, int y) {
  int x0 = position_.x, y0 = position_.y;
  position_ = Point{x, y};
  if (pixels_ == nullptr || pen_->null) return;
  uint32_t rgb = swapRedBlue(pen_->colour);
  int dx = std::abs(x - x0), sx = x0 < x ? 1 : -1;
  int dy = -std::abs(y - y0), sy = y0 < y ? 1 : -1;
  int error = dx + dy;
  while (x0 != x || y0 != y) {
    plot(x0, y0, rgb);
    // Both tests need the error from before this step, as the first branch changes it.
    int e2 = 2 * error;
    if (e2 >= dy) {
      error += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      error += dx;
      y0 += sy;
    }
  }
}

void Dc::setPixel(int x, int y, uint32_t colour) {
  if (pixels_ != nullptr) plot(x, y, swapRedBlue(colour));
}

uint32_t Dc::getPixel(int x, int y) const {
  x += origin_.x;
  y += origin_.y;
  // The invalid value cannot be mistaken for a pixel, because swapRedBlue clears the top byte.
  if (pixels_ == nullptr || !clip_.contains(x, y)) return kClrInvalid;
  return swapRedBlue(pixels_[static_cast<ptrdiff_t>(y) * stride_ + x]);
}

void Dc::bitBlt(int x, int y, int width, int height, const Dc& source, int sourceX,
                int sourceY) {
  if (pixels_ == nullptr || source.pixels_ == nullptr) return;
  // dx and dy lead from source pixels to ours. Copying 10 columns from 0 to x = -3 with zero
  // origins gives dx = -3; the target clips to 0 to 7, and reading starts at source column 0 - dx
  // = 3.
  int dx = x + origin_.x - (sourceX + source.origin_.x);
  int dy = y + origin_.y - (sourceY + source.origin_.y);
  // The source block in the source's pixels, moved to ours and clipped by both.
  Rect from{sourceX + source.origin_.x, sourceY + source.origin_.y,
            sourceX + source.origin_.x + width, sourceY + source.origin_.y + height};
  from = intersect(from, source.clip_);
  Rect to = intersect(Rect{from.left + dx, from.top + dy, from.right + dx, from.bottom + dy}, clip_);
  for (int row = to.top; row < to.bottom; ++row) {
    const uint32_t* in = source.pixels_ + static_cast<ptrdiff_t>(row - dy) * source.stride_ + (to.left - dx);
    std::copy(in, in + to.width(), pixels_ + static_cast<ptrdiff_t>(row) * stride_ + to.left);
  }
}

void Dc::drawLine(int x, int y, std::u16string_view text, const Rect* clip) {
  Font* f = font();
  if (f == nullptr || pixels_ == nullptr) return;
  Rect device = clip_;
  if (clip != nullptr) {
    device = intersect(device, Rect{clip->left + origin_.x, clip->top + origin_.y,
                                    clip->right + origin_.x, clip->bottom + origin_.y});
  }
  if (bkMode_ == kOpaque) {
    Rect cell{x + origin_.x, y + origin_.y, x + origin_.x + f->advance(text),
              y + origin_.y + f->cellHeight()};
    // fillDevice clips to clip_, so the narrower clip is swapped in for the background and then
    // put back.
    Rect saved = clip_;
    clip_ = device;
    fillDevice(cell, swapRedBlue(bkColour_));
    clip_ = saved;
  }
  f->draw(pixels_, stride_, device, x + origin_.x, y + origin_.y, text, swapRedBlue(textColour_));
}

void Dc::textOut(int x, int y, std::u16string_view text) { drawLine(x, y, text, nullptr); }

Size Dc::getTextExtent(std::u16string_view text) {
  Font* f = font();
  if (f == nullptr) return Size{};
  return Size{f->advance(text), f->cellHeight()};
}

namespace {

// Appends the lines of `paragraph` broken between words to fit `width` (a
// word wider than that stands alone); an empty paragraph is one empty line.
void wrapParagraph(Font& font, std::u16string_view paragraph, int width, std::vector<std::u16string_view>& lines) {
  std::u16string_view line;
  size_t lineStart = 0;
  const size_t first = lines.size();
  for (std::u16string_view piece : wrapPieces(paragraph)) {
    // Pieces point into the paragraph, so the subtraction gives an offset, and the candidate keeps
    // the original spacing between words.
    size_t pieceStart = static_cast<size_t>(piece.data() - paragraph.data());
    std::u16string_view candidate = paragraph.substr(lineStart, pieceStart + piece.size() - lineStart);
    // Trailing spaces are not measured, so they cannot force a break. At 10 units a character and
    // width 50, "ab cd ef" becomes "ab cd" and "ef".
    if (!line.empty() && font.advance(trimRight(candidate)) > width) {
      lines.push_back(trimRight(line));
      lineStart = pieceStart;
      candidate = piece;
    }
    line = candidate;
  }
  if (!line.empty() || lines.size() == first) lines.push_back(trimRight(line));
}

}  // namespace

int Dc::drawText(std::u16string_view text, Rect& rect, uint32_t format) {
  Font* f = font();
  if (f == nullptr) return 0;
  int lineHeight = f->cellHeight();
  std::vector<std::u16string_view> lines;
  if ((format & kDtSingleLine) != 0) {
    lines.push_back(text);
  } else {
    // Without the single-line flag a line feed starts a new line (a
    // carriage return before it is dropped); with word breaks each such
    // paragraph is wrapped at the rectangle's width.
    size_t start = 0;
    while (true) {
      const size_t end = text.find(u'\n', start);
      // "a\r\nb" gives "a" and "b". A final line feed adds an empty last line, which counts
      // towards the height.
      std::u16string_view paragraph = text.substr(start, end == std::u16string_view::npos ? end : end - start);
      if (!paragraph.empty() && paragraph.back() == u'\r') paragraph.remove_suffix(1);
      if ((format & kDtWordBreak) == 0) {
        lines.push_back(paragraph);
      } else {
        wrapParagraph(*f, paragraph, rect.width(), lines);
      }
      if (end == std::u16string_view::npos) break;
      start = end + 1;
    }
  }
  int height = lineHeight * static_cast<int>(lines.size());
  // Only measures: left and top stay, right and bottom shrink or grow to the text, and nothing is
  // drawn.
  if ((format & kDtCalcRect) != 0) {
    int widest = 0;
    for (std::u16string_view line : lines) widest = std::max(widest, f->advance(line));
    rect.right = rect.left + widest;
    rect.bottom = rect.top + height;
    return height;
  }
  int y = rect.top;
  if ((format & kDtVCenter) != 0 && (format & kDtSingleLine) != 0) {
    // A 13-pixel line in a height of 20 starts 3 down; a line taller than the rectangle starts
    // above it and is clipped.
    y = rect.top + (rect.height() - lineHeight) / 2;
  }
  for (std::u16string_view line : lines) {
    int width = f->advance(line);
    int x = rect.left;
    if ((format & kDtCenter) != 0) x = rect.left + (rect.width() - width) / 2;
    // Tested last, so right alignment wins when both flags are set.
    if ((format & kDtRight) != 0) x = rect.right - width;
    drawLine(x, y, line, &rect);
    y += lineHeight;
  }
  return height;
}

}  // namespace platform
