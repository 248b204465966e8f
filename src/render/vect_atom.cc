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
  std::size_t next = 0;
  auto takeEdgesAt = [&](std::int32_t row) {
    for (; next < edges_.size() && edges_[next].top == row; ++next) {
      append(active_, ActiveEdge{edges_[next].bottom, edges_[next].x, edges_[next].slope});
    }
  };
  std::int32_t row = edges_[0].top;
  takeEdgesAt(row);
  // Rows below the buffer write nothing, so the walk ends there.
  while ((next < edges_.size() || !active_.empty()) && row < renderer_->height()) {
    if (active_.empty()) {
      row = edges_[next].top;
      takeEdgesAt(row);
      continue;
    }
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
    std::erase_if(active_, [row](const ActiveEdge& e) { return e.bottom == row + 1; });
    for (ActiveEdge& e : active_) e.x = low32(std::int64_t{e.x} + e.slope);
    ++row;
    takeEdgesAt(row);
  }
  edges_.clear();
}

void VectAtom::fillSpan(std::int32_t x0, std::int32_t x1, std::int32_t y) {
  std::uint8_t* line = renderer_->bytePointer(0, y);
  if (line == nullptr) return;
  x0 = std::clamp(x0, 0, renderer_->width());
  x1 = std::clamp(x1, 0, renderer_->width());
  if (x0 >= x1) return;
  if (renderer_->mode == Renderer::kIndexMode) {
    std::memset(line + x0, value_, static_cast<std::size_t>(x1 - x0));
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
  bool mask = renderer_->mode == Renderer::kMaskMode;
  auto plot = [&] {
    if (mask) {
      plotBrush<true>(at, x, y, brushChecked_);
    } else {
      plotBrush<false>(at, x, y, brushChecked_);
    }
  };
  plot();
  for (std::int32_t i = 0; i < steps; ++i) {
    if (error >= 0) {
      at += minorStep;
      (yMajor ? x : y) += yMajor ? columnStep : rowStep;
      error -= a;
    }
    error += b;
    at += majorStep;
    (yMajor ? y : x) += yMajor ? rowStep : columnStep;
    plot();
  }
}

template <bool kMask>
void VectAtom::plotBrush(std::uint8_t* at, std::int32_t x, std::int32_t y, bool checked) {
  struct Offset {
    std::int8_t x, y;
  };
  static constexpr Offset kBrush1[] = {{0, 0}};
  static constexpr Offset kBrush2[] = {{0, 0}, {-1, 0}, {0, -1}, {-1, -1}};
  static constexpr Offset kBrush3[] = {{0, 0}, {-1, 0}, {0, -1}, {0, 1}, {1, -1}};
  const Offset* brush = lineType_ == 1 ? kBrush1 : (lineType_ == 2 ? kBrush2 : kBrush3);
  std::int32_t size = lineType_ == 1 ? 1 : (lineType_ == 2 ? 4 : 5);
  std::int32_t w = renderer_->width();
  for (std::int32_t i = 0; i < size; ++i) {
    if (checked && (x + brush[i].x < 0 || x + brush[i].x >= w || y + brush[i].y < 0 ||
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
  bool mask = renderer_->mode == Renderer::kMaskMode;
  for (std::int64_t y = y0; y < y1; ++y) {
    std::uint8_t* line = renderer_->bytePointer(0, static_cast<std::int32_t>(y));
    for (std::int64_t x = x0; x < x1; ++x) {
      if (!inside(2 * (x - centre.x) + 1, 2 * (y - centre.y) + 1)) continue;
      line[x] = mask ? line[x] | value_ : value_;
    }
  }
}

}  // namespace ptolemaios
