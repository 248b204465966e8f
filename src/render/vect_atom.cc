#include "render/vect_atom.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "render/renderer.h"

namespace ptolemaios {
namespace {

// Edge and active arrays grow by this many entries at a time and keep their
// storage across flushes.
constexpr std::size_t kEdgeGrowth = 340;

template <typename T>
void append(std::vector<T>& list, const T& item) {
  if (list.size() == list.capacity()) list.reserve(list.capacity() + kEdgeGrowth);
  list.push_back(item);
}

std::int32_t low32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

// Writes `count` bytes of `value`: most spans are short, where a call of
// memset costs more than the stores.
void setBytes(std::uint8_t* at, std::uint8_t value, std::size_t count) {
  if (count > 16) {
    std::memset(at, value, count);
  } else if (count >= 8) {
    const std::uint64_t word = value * std::uint64_t{0x0101010101010101};
    std::memcpy(at, &word, sizeof word);
    std::memcpy(at + count - sizeof word, &word, sizeof word);
  } else {
    for (std::size_t i = 0; i < count; ++i) at[i] = value;
  }
}

// The column nearest to a 16.16 x (the division truncates toward zero).
std::int32_t nearestColumn(std::int32_t x) { return static_cast<std::int32_t>((std::int64_t{x} + 0x8000) / 0x10000); }

}  // namespace

VectAtom::VectAtom(Renderer* renderer) : renderer_(renderer) {}

VectAtom::~VectAtom() = default;

void VectAtom::setLayer(std::int32_t index) {
  if (renderer_->mode == Renderer::kIndexMode) {
    layerFits_ = index >= 0 && index < Renderer::kMaxIndexLayers;
    if (layerFits_) value_ = static_cast<std::uint8_t>(index + 1);
  } else if (renderer_->mode == Renderer::kMaskMode) {
    layerFits_ = index >= 0 && index < Renderer::kMaxMaskLayers;
    if (layerFits_) value_ = static_cast<std::uint8_t>(1 << index);
  }
}

bool VectAtom::writes() const {
  return layerFits_ && (renderer_->mode == Renderer::kIndexMode || renderer_->mode == Renderer::kMaskMode);
}

void VectAtom::addPolygon(const TmPoint<int>* points, std::int32_t count) {
  if (points == nullptr || count < 2) return;
  for (std::int32_t i = 0; i + 1 < count; ++i) addEdge(points[i], points[i + 1]);
  if (points[count - 1] != points[0]) addEdge(points[count - 1], points[0]);
}

void VectAtom::addEdge(TmPoint<int> a, TmPoint<int> b) {
  auto ya = static_cast<std::int16_t>(a.y);
  auto yb = static_cast<std::int16_t>(b.y);
  if (ya == yb) return;
  if (yb < ya) {
    std::swap(a, b);
    std::swap(ya, yb);
  }
  std::int64_t slope = (std::int64_t{b.x} - a.x) * 0x10000 / (yb - ya);
  append(edges_, Edge{ya, yb, low32(std::int64_t{a.x} * 0x10000), low32(slope)});
}

void VectAtom::flush() {
  if (edges_.empty()) return;
  if (!writes()) {
    edges_.clear();
    return;
  }
  std::sort(edges_.begin(), edges_.end(), [](const Edge& a, const Edge& b) { return a.top < b.top; });
  active_.clear();
  const std::int32_t height = renderer_->height();
  std::size_t next = 0;
  std::int32_t row = edges_[0].top;
  // The rows are walked in runs over which the active edges stay the same:
  // a run ends where an edge ends or the next one starts. Rows below the
  // buffer write nothing, so the walk ends there.
  while (row < height) {
    for (; next < edges_.size() && edges_[next].top == row; ++next) {
      append(active_, ActiveEdge{edges_[next].bottom, edges_[next].x, edges_[next].slope});
    }
    if (active_.empty()) {
      if (next == edges_.size()) break;
      row = edges_[next].top;
      continue;
    }
    std::int32_t end = next < edges_.size() ? edges_[next].top : height;
    for (const ActiveEdge& e : active_) end = std::min<std::int32_t>(end, e.bottom);
    end = std::min(end, height);
    // Rows above the buffer write nothing either: the edges step over them
    // at once (the 32-bit sums wrap alike).
    if (row < 0) {
      const std::int32_t skip = std::min(end, 0) - row;
      for (ActiveEdge& e : active_) e.x = low32(std::int64_t{e.x} + std::int64_t{e.slope} * skip);
      row += skip;
    }
    if (active_.size() == 2) {
      fillBetween(active_[0], active_[1], row, end);
    } else {
      for (std::int32_t y = row; y < end; ++y) fillRow(y);
    }
    row = end;
    std::erase_if(active_, [row](const ActiveEdge& e) { return e.bottom == row; });
  }
  edges_.clear();
}

void VectAtom::fillBetween(ActiveEdge& a, ActiveEdge& b, std::int32_t row, std::int32_t end) {
  if (row >= end) return;
  std::int32_t xa = a.x, xb = b.x;
  const std::int32_t sa = a.slope, sb = b.slope;
  const std::int32_t width = renderer_->width();
  const bool mask = renderer_->mode == Renderer::kMaskMode;
  std::uint8_t* line = renderer_->bytePointer(0, row);
  if (line == nullptr) {
    a.x = low32(std::int64_t{xa} + std::int64_t{a.slope} * (end - row));
    b.x = low32(std::int64_t{xb} + std::int64_t{b.slope} * (end - row));
    return;
  }
  for (std::int32_t y = row; y < end; ++y, line += width) {
    std::int32_t x0 = std::clamp(nearestColumn(std::min(xa, xb)), 0, width);
    std::int32_t x1 = std::clamp(nearestColumn(std::max(xa, xb)), 0, width);
    if (x0 < x1) {
      if (!mask) {
        setBytes(line + x0, value_, static_cast<std::size_t>(x1 - x0));
      } else {
        for (std::int32_t x = x0; x < x1; ++x) line[x] |= value_;
      }
    }
    xa = low32(std::int64_t{xa} + sa);
    xb = low32(std::int64_t{xb} + sb);
  }
  a.x = xa;
  b.x = xb;
}

void VectAtom::fillRow(std::int32_t row) {
  // The active list is short and stays nearly sorted from row to row: an
  // insertion sort costs next to nothing there.
  for (std::size_t i = 1; i < active_.size(); ++i) {
    const ActiveEdge e = active_[i];
    std::size_t j = i;
    for (; j > 0 && active_[j - 1].x > e.x; --j) active_[j] = active_[j - 1];
    active_[j] = e;
  }
  for (std::size_t i = 0; i + 1 < active_.size(); i += 2) {
    fillSpan(nearestColumn(active_[i].x), nearestColumn(active_[i + 1].x), row);
  }
  for (ActiveEdge& e : active_) e.x = low32(std::int64_t{e.x} + e.slope);
}

void VectAtom::fillSpan(std::int32_t x0, std::int32_t x1, std::int32_t y) {
  std::uint8_t* line = renderer_->bytePointer(0, y);
  if (line == nullptr) return;
  x0 = std::clamp(x0, 0, renderer_->width());
  x1 = std::clamp(x1, 0, renderer_->width());
  if (x0 >= x1) return;
  if (renderer_->mode == Renderer::kIndexMode) {
    setBytes(line + x0, value_, static_cast<std::size_t>(x1 - x0));
  } else {
    for (std::int32_t x = x0; x < x1; ++x) line[x] |= value_;
  }
}

void VectAtom::strokePolyline(const TmPoint<int>* points, std::int32_t count, std::int32_t lineType) {
  lineType_ = lineType;
  if (lineType < 1 || lineType > 3) return;
  // Each brush's rectangle keeps all its pixels inside the buffer; a buffer
  // too small for that clips to itself and tests every brush pixel.
  std::int32_t w = renderer_->width();
  std::int32_t h = renderer_->height();
  std::int32_t low = lineType == 1 ? 0 : 1;
  std::int32_t high = lineType == 3 ? 2 : 1;
  brushChecked_ = w - high < low || h - high < low;
  if (w <= 0 || h <= 0) {
    clipper_.clip.makeEmpty();
  } else if (brushChecked_) {
    clipper_.clip.setCorners({0, 0, w - 1, h - 1});
  } else {
    clipper_.clip.setCorners({low, low, w - high, h - high});
  }
  if (points == nullptr || !writes()) return;
  for (std::int32_t i = 0; i + 1 < count; ++i) {
    clipper_.reset();
    clipper_.addPoint(points[i]);
    clipper_.addPoint(points[i + 1]);
    if (clipper_.finish(Clipper<TmPoint<int>>::kPolyline)) drawSegment(clipper_.points[0], clipper_.points[1]);
  }
}

void VectAtom::drawSegment(TmPoint<int> from, TmPoint<int> to) {
  // One walk per brush, so that each pixel's stores are known in advance;
  // brush 0 stands for the current brush with every pixel tested.
  const bool mask = renderer_->mode == Renderer::kMaskMode;
  switch (brushChecked_ ? 0 : lineType_) {
    case 1:
      return mask ? walkSegment<true, 1>(from, to) : walkSegment<false, 1>(from, to);
    case 2:
      return mask ? walkSegment<true, 2>(from, to) : walkSegment<false, 2>(from, to);
    case 3:
      return mask ? walkSegment<true, 3>(from, to) : walkSegment<false, 3>(from, to);
    default:
      return mask ? walkSegment<true, 0>(from, to) : walkSegment<false, 0>(from, to);
  }
}

template <bool kMask, std::int32_t kBrush>
void VectAtom::walkSegment(TmPoint<int> from, TmPoint<int> to) {
  std::int32_t w = renderer_->width();
  std::int32_t dx = to.x - from.x;
  std::int32_t dy = to.y - from.y;
  bool yMajor = 2 * std::abs(dy) >= 2 * std::abs(dx);
  std::int32_t columnStep = dx > 0 ? 1 : -1;
  std::int32_t rowStep = dy > 0 ? 1 : -1;
  std::int32_t steps = yMajor ? std::abs(dy) : std::abs(dx);
  std::int32_t a = 2 * steps;
  std::int32_t b = 2 * (yMajor ? std::abs(dx) : std::abs(dy));
  std::int32_t error = b - (a >> 1);
  std::ptrdiff_t majorStep = yMajor ? std::ptrdiff_t{rowStep} * w : columnStep;
  std::ptrdiff_t minorStep = yMajor ? columnStep : std::ptrdiff_t{rowStep} * w;
  std::int32_t x = from.x;
  std::int32_t y = from.y;
  std::uint8_t* at = renderer_->bytePointer(x, y);
  plotBrush<kMask, kBrush>(at, x, y);
  for (std::int32_t i = 0; i < steps; ++i) {
    if (error >= 0) {
      at += minorStep;
      (yMajor ? x : y) += yMajor ? columnStep : rowStep;
      error -= a;
    }
    error += b;
    at += majorStep;
    (yMajor ? y : x) += yMajor ? rowStep : columnStep;
    plotBrush<kMask, kBrush>(at, x, y);
  }
}

template <bool kMask, std::int32_t kBrush>
void VectAtom::plotBrush(std::uint8_t* at, std::int32_t x, std::int32_t y) {
  struct Offset {
    std::int8_t x, y;
  };
  static constexpr Offset kBrush1[] = {{0, 0}};
  static constexpr Offset kBrush2[] = {{0, 0}, {-1, 0}, {0, -1}, {-1, -1}};
  static constexpr Offset kBrush3[] = {{0, 0}, {-1, 0}, {0, -1}, {0, 1}, {1, -1}};
  const std::int32_t type = kBrush == 0 ? lineType_ : kBrush;
  const Offset* brush = type == 1 ? kBrush1 : (type == 2 ? kBrush2 : kBrush3);
  const std::int32_t size = type == 1 ? 1 : (type == 2 ? 4 : 5);
  const std::int32_t w = renderer_->width();
  for (std::int32_t i = 0; i < size; ++i) {
    if (kBrush == 0 && (x + brush[i].x < 0 || x + brush[i].x >= w || y + brush[i].y < 0 ||
                        y + brush[i].y >= renderer_->height())) {
      continue;
    }
    std::uint8_t& byte = at[brush[i].x + std::ptrdiff_t{brush[i].y} * w];
    if constexpr (kMask) {
      byte |= value_;
    } else {
      byte = value_;
    }
  }
}

void VectAtom::fillDisc(TmPoint<int> centre, std::int32_t diameter) {
  std::int64_t r = diameter / 2;
  std::int64_t d2 = std::int64_t{diameter} * diameter;
  fillWhere(centre, {r, r}, [d2](std::int64_t u, std::int64_t v) { return u * u + v * v < d2; });
}

void VectAtom::fillEllipse(TmPoint<int> centre, TmPoint<int> size) {
  __int128 w2 = __int128{size.x} * size.x;
  __int128 h2 = __int128{size.y} * size.y;
  fillWhere(centre, {size.x / 2, size.y / 2},
            [w2, h2](std::int64_t u, std::int64_t v) { return __int128{u} * u * h2 + __int128{v} * v * w2 <= w2 * h2; });
}

template <typename Inside>
void VectAtom::fillWhere(TmPoint<int> centre, TmPoint<std::int64_t> half, Inside inside) {
  if (!writes()) return;
  std::int64_t x0 = std::max<std::int64_t>(centre.x - half.x, 0);
  std::int64_t x1 = std::min<std::int64_t>(centre.x + half.x, renderer_->width());
  std::int64_t y0 = std::max<std::int64_t>(centre.y - half.y, 0);
  std::int64_t y1 = std::min<std::int64_t>(centre.y + half.y, renderer_->height());
  if (x0 >= x1) return;
  bool mask = renderer_->mode == Renderer::kMaskMode;
  // Column centre.x + k and its mirror centre.x - 1 - k are tested with
  // u = +-(2k + 1); the pixels inside form the run of k below `reach`.
  // Past `cap` every column lies outside the buffer, so each row's reach is
  // found by bisection below it: the cost follows the clipped extent, not
  // the shape's size.
  const std::int64_t cap = std::min(half.x, std::max(centre.x - x0, x1 - centre.x));
  for (std::int64_t y = y0; y < y1; ++y) {
    const std::int64_t v = 2 * (y - centre.y) + 1;
    std::int64_t reach = 0;
    for (std::int64_t high = cap; reach < high;) {
      const std::int64_t middle = reach + (high - reach + 1) / 2;
      if (inside(2 * middle - 1, v)) {
        reach = middle;
      } else {
        high = middle - 1;
      }
    }
    const std::int64_t from = std::max(x0, centre.x - reach);
    const std::int64_t to = std::min(x1, centre.x + reach);
    if (from >= to) continue;
    std::uint8_t* line = renderer_->bytePointer(0, static_cast<std::int32_t>(y));
    if (mask) {
      for (std::int64_t x = from; x < to; ++x) line[x] |= value_;
    } else {
      setBytes(line + from, value_, static_cast<std::size_t>(to - from));
    }
  }
}

}  // namespace ptolemaios
