#include "render/vect_atom.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "render/renderer.h"
#include "render/wrap32.h"

namespace ptolemaios {
namespace {

// Edge and active arrays grow by this many entries at a time and keep their
// storage across flushes.
constexpr std::size_t kEdgeGrowth = 340;

// Discs up to this diameter keep the reach of their rows.
constexpr std::int32_t kKeptDiscDiameter = 256;

template <typename T>
void append(std::vector<T>& list, const T& item) {
  if (list.size() == list.capacity()) list.reserve(list.capacity() + kEdgeGrowth);
  list.push_back(item);
}

// Sixteen layer bytes.
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
constexpr Bytes16 kColumns = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// Writes `count` bytes of `value` (index mode) or ORs it into them (mask
// mode). Most spans are short and of every length, where a branch on the
// length guesses wrong: up to 16 bytes are written as one word, whose bytes
// past the span are stored back unchanged (the buffer's slack keeps that
// word inside it).
template <bool kMask>
void writeBytes(std::uint8_t* at, std::uint8_t value, std::size_t count) {
  if constexpr (!kMask) {
    if (count > sizeof(Bytes16)) {
      std::memset(at, value, count);
      return;
    }
  }
  Bytes16 bytes;
  for (; count > sizeof bytes; at += sizeof bytes, count -= sizeof bytes) {
    std::memcpy(&bytes, at, sizeof bytes);
    bytes |= value;
    std::memcpy(at, &bytes, sizeof bytes);
  }
  std::memcpy(&bytes, at, sizeof bytes);
  const Bytes16 span = reinterpret_cast<Bytes16>(kColumns < static_cast<std::uint8_t>(count));
  if constexpr (kMask) {
    bytes |= span & value;
  } else {
    bytes = (bytes & ~span) | (span & value);
  }
  std::memcpy(at, &bytes, sizeof bytes);
}

void setBytes(std::uint8_t* at, std::uint8_t value, std::size_t count) { writeBytes<false>(at, value, count); }
void orBytes(std::uint8_t* at, std::uint8_t value, std::size_t count) { writeBytes<true>(at, value, count); }

// Four pixels.
using Pixels4 = std::uint32_t __attribute__((vector_size(16)));

// Stores `count` (at least 1) pixels of `colour`. Spans are mostly short
// and of every length: as every pixel gets the same colour, the words
// written may overlap, and no length needs a loop of its own.
void fillPixels(std::uint32_t* at, std::uint32_t colour, std::size_t count) {
  if (count < 4) {
    at[0] = colour;
    at[count / 2] = colour;
    at[count - 1] = colour;
    return;
  }
  const Pixels4 four = {colour, colour, colour, colour};
  std::uint32_t* const last = at + count - 4;
  for (; at < last; at += 4) std::memcpy(at, &four, sizeof four);
  std::memcpy(last, &four, sizeof four);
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

VectAtom::Edge VectAtom::edgeOf(TmPoint<int> a, TmPoint<int> b) {
  auto ya = static_cast<std::int16_t>(a.y);
  auto yb = static_cast<std::int16_t>(b.y);
  if (yb < ya) {
    std::swap(a, b);
    std::swap(ya, yb);
  }
  const std::int64_t dx = std::int64_t{b.x} - a.x;
  // The edges of a frame are short: their quotient fits a 32-bit division,
  // which is the cheaper one.
  const std::int64_t slope = dx > -0x8000 && dx < 0x8000 ? static_cast<std::int32_t>(dx * 0x10000) / (yb - ya)
                                                         : dx * 0x10000 / (yb - ya);
  return Edge{ya, yb, low32(std::int64_t{a.x} * 0x10000), low32(slope)};
}

void VectAtom::addEdge(TmPoint<int> a, TmPoint<int> b) {
  if (static_cast<std::int16_t>(a.y) != static_cast<std::int16_t>(b.y)) append(edges_, edgeOf(a, b));
}

void VectAtom::fillPolygon(const TmPoint<int>* points, std::int32_t count) {
  if (points == nullptr || count < 2) return;
  const std::int32_t corners = points[count - 1] == points[0] ? count - 1 : count;
  if (!edges_.empty() || corners < 3 || !fillMonotone(points, corners)) {
    addPolygon(points, count);
    flush();
  }
}

bool VectAtom::fillMonotone(const TmPoint<int>* points, std::int32_t count) {
  constexpr std::int32_t kMostCorners = 8;
  if (count > kMostCorners) return false;
  std::int16_t rows[kMostCorners];
  for (std::int32_t i = 0; i < count; ++i) rows[i] = static_cast<std::int16_t>(points[i].y);
  // Around the polygon the rows must rise once and fall once, horizontal
  // edges aside: then every row between its top and its bottom crosses one
  // edge of each side.
  bool rising[kMostCorners];
  std::int32_t edges = 0;
  std::int32_t top = 0;
  std::int32_t bottom = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t next = rows[i + 1 < count ? i + 1 : 0];
    if (next != rows[i]) rising[edges++] = next > rows[i];
    if (rows[i] < rows[top]) top = i;
    if (rows[i] > rows[bottom]) bottom = i;
  }
  if (edges == 0) return true;
  std::int32_t turns = 0;
  for (std::int32_t i = 0; i < edges; ++i) turns += rising[i] != rising[i + 1 < edges ? i + 1 : 0];
  if (turns != 2) return false;
  if (!writes()) return true;

  // One side walks forwards from the top corner, the other backwards; each
  // side's next edge starts on the row where its current one ends.
  auto beside = [count](std::int32_t corner, std::int32_t step) {
    const std::int32_t to = corner + step;
    return to == count ? 0 : to < 0 ? count - 1 : to;
  };
  auto nextEdge = [&](std::int32_t& corner, std::int32_t step) {
    std::int32_t to = beside(corner, step);
    while (rows[to] == rows[corner]) {
      corner = to;
      to = beside(corner, step);
    }
    const Edge e = edgeOf(points[corner], points[to]);
    corner = to;
    return ActiveEdge{e.bottom, e.x, e.slope};
  };
  std::int32_t forward = top;
  std::int32_t backward = top;
  ActiveEdge a = nextEdge(forward, 1);
  ActiveEdge b = nextEdge(backward, -1);
  const std::int32_t end = std::min<std::int32_t>(rows[bottom], renderer_->height());
  for (std::int32_t row = rows[top]; row < end;) {
    std::int32_t runEnd = std::min<std::int32_t>(std::min(a.bottom, b.bottom), end);
    // Rows above the buffer are stepped over at once, as flush does.
    if (row < 0) {
      const std::int32_t skip = std::min(runEnd, 0) - row;
      a.x = low32(std::int64_t{a.x} + std::int64_t{a.slope} * skip);
      b.x = low32(std::int64_t{b.x} + std::int64_t{b.slope} * skip);
      row += skip;
    }
    fillBetween(a, b, row, runEnd);
    row = runEnd;
    if (row == end) break;
    if (a.bottom == row) a = nextEdge(forward, 1);
    if (b.bottom == row) b = nextEdge(backward, -1);
  }
  return true;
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
  if (renderer_->row(row) == nullptr) {
    a.x = low32(std::int64_t{a.x} + std::int64_t{a.slope} * (end - row));
    b.x = low32(std::int64_t{b.x} + std::int64_t{b.slope} * (end - row));
    return;
  }
  withWriter([&](auto write) { walkBetween(a, b, row, end, write); });
}

template <typename Write>
void VectAtom::walkBetween(ActiveEdge& a, ActiveEdge& b, std::int32_t row, std::int32_t end, Write write) {
  std::int32_t xa = a.x, xb = b.x;
  const std::int32_t sa = a.slope, sb = b.slope;
  const std::int32_t width = renderer_->width();
  for (std::int32_t y = row; y < end; ++y) {
    const std::int32_t x0 = std::clamp(nearestColumn(std::min(xa, xb)), 0, width);
    const std::int32_t x1 = std::clamp(nearestColumn(std::max(xa, xb)), 0, width);
    if (x0 < x1) write(y, x0, x1);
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
  if (renderer_->row(row) != nullptr) {
    const std::int32_t width = renderer_->width();
    withWriter([&](auto write) {
      for (std::size_t i = 0; i + 1 < active_.size(); i += 2) {
        const std::int32_t x0 = std::clamp(nearestColumn(active_[i].x), 0, width);
        const std::int32_t x1 = std::clamp(nearestColumn(active_[i + 1].x), 0, width);
        if (x0 < x1) write(row, x0, x1);
      }
    });
  }
  for (ActiveEdge& e : active_) e.x = low32(std::int64_t{e.x} + e.slope);
}

template <typename Body>
void VectAtom::withWriter(Body body) {
  const std::size_t width = static_cast<std::size_t>(renderer_->width());
  if (pixels_ != nullptr) {
    std::uint32_t* const pixels = pixels_;
    const std::uint32_t colour = colour_;
    body([pixels, colour, width](std::int32_t y, std::int32_t x0, std::int32_t x1) {
      fillPixels(pixels + y * width + x0, colour, static_cast<std::size_t>(x1 - x0));
    });
    return;
  }
  Renderer* const renderer = renderer_;
  std::uint8_t* const bytes = renderer_->row(0);
  const std::uint8_t value = value_;
  if (renderer_->mode == Renderer::kMaskMode) {
    body([renderer, bytes, value, width](std::int32_t y, std::int32_t x0, std::int32_t x1) {
      renderer->noteSpan(y, x0, x1);
      orBytes(bytes + y * width + x0, value, static_cast<std::size_t>(x1 - x0));
    });
  } else {
    body([renderer, bytes, value, width](std::int32_t y, std::int32_t x0, std::int32_t x1) {
      renderer->noteSpan(y, x0, x1);
      setBytes(bytes + y * width + x0, value, static_cast<std::size_t>(x1 - x0));
    });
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
  // One walk per cell and brush, so that each pixel's stores are known in
  // advance; brush 0 stands for the current brush with every pixel tested.
  if (pixels_ != nullptr) {
    switch (brushChecked_ ? 0 : lineType_) {
      case 1: return walkSegment<std::uint32_t, false, 1>(from, to);
      case 2: return walkSegment<std::uint32_t, false, 2>(from, to);
      case 3: return walkSegment<std::uint32_t, false, 3>(from, to);
      default: return walkSegment<std::uint32_t, false, 0>(from, to);
    }
  }
  const bool mask = renderer_->mode == Renderer::kMaskMode;
  switch (brushChecked_ ? 0 : lineType_) {
    case 1:
      return mask ? walkSegment<std::uint8_t, true, 1>(from, to) : walkSegment<std::uint8_t, false, 1>(from, to);
    case 2:
      return mask ? walkSegment<std::uint8_t, true, 2>(from, to) : walkSegment<std::uint8_t, false, 2>(from, to);
    case 3:
      return mask ? walkSegment<std::uint8_t, true, 3>(from, to) : walkSegment<std::uint8_t, false, 3>(from, to);
    default:
      return mask ? walkSegment<std::uint8_t, true, 0>(from, to) : walkSegment<std::uint8_t, false, 0>(from, to);
  }
}

template <typename Cell, bool kMask, std::int32_t kBrush>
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
  Cell* at;
  if constexpr (sizeof(Cell) == 1) {
    at = renderer_->row(y) + x;
  } else {
    at = pixels_ + static_cast<std::ptrdiff_t>(y) * w + x;
  }
  plotBrush<Cell, kMask, kBrush>(at, x, y);
  for (std::int32_t i = 0; i < steps; ++i) {
    if (error >= 0) {
      at += minorStep;
      (yMajor ? x : y) += yMajor ? columnStep : rowStep;
      error -= a;
    }
    error += b;
    at += majorStep;
    (yMajor ? y : x) += yMajor ? rowStep : columnStep;
    plotBrush<Cell, kMask, kBrush>(at, x, y);
  }
}

template <typename Cell, bool kMask, std::int32_t kBrush>
void VectAtom::plotBrush(Cell* at, std::int32_t x, std::int32_t y) {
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
  constexpr bool kBytes = sizeof(Cell) == 1;
  if constexpr (kBytes && kBrush != 0) {
    // The brush's clip rectangle keeps these rows and columns inside.
    renderer_->noteBox(x - (kBrush == 1 ? 0 : 1), y - (kBrush == 1 ? 0 : 1), x + (kBrush == 3 ? 1 : 0),
                       y + (kBrush == 3 ? 1 : 0));
  }
  for (std::int32_t i = 0; i < size; ++i) {
    if (kBrush == 0 && (x + brush[i].x < 0 || x + brush[i].x >= w || y + brush[i].y < 0 ||
                        y + brush[i].y >= renderer_->height())) {
      continue;
    }
    if constexpr (kBytes && kBrush == 0) renderer_->noteSpan(y + brush[i].y, x + brush[i].x, x + brush[i].x + 1);
    Cell& cell = at[brush[i].x + std::ptrdiff_t{brush[i].y} * w];
    if constexpr (!kBytes) {
      cell = colour_;
    } else if constexpr (kMask) {
      cell |= value_;
    } else {
      cell = value_;
    }
  }
}

void VectAtom::fillDisc(TmPoint<int> centre, std::int32_t diameter) {
  std::int64_t r = diameter / 2;
  std::int64_t d2 = std::int64_t{diameter} * diameter;
  auto inside = [d2](std::int64_t u, std::int64_t v) { return u * u + v * v < d2; };
  if (diameter > kKeptDiscDiameter) return fillWhere(centre, {r, r}, inside);
  // Wide lines put a disc of one diameter at each of their points: the
  // reach of every row of that disc is found once and kept.
  if (diameter != discDiameter_) {
    discDiameter_ = diameter;
    discReach_.clear();
    for (std::int64_t y = -r; y < r; ++y) discReach_.push_back(static_cast<std::int32_t>(reachOf(r, 2 * y + 1, inside)));
  }
  // A reach beyond the cap reaches past the buffer's edge on that side
  // all the same.
  const std::int64_t top = centre.y - r;
  fillReaching(centre, {r, r}, [&](std::int64_t y, std::int64_t) { return discReach_[static_cast<std::size_t>(y - top)]; });
}

void VectAtom::fillEllipse(TmPoint<int> centre, TmPoint<int> size) {
  __int128 w2 = __int128{size.x} * size.x;
  __int128 h2 = __int128{size.y} * size.y;
  fillWhere(centre, {size.x / 2, size.y / 2},
            [w2, h2](std::int64_t u, std::int64_t v) { return __int128{u} * u * h2 + __int128{v} * v * w2 <= w2 * h2; });
}

template <typename Inside>
std::int64_t VectAtom::reachOf(std::int64_t cap, std::int64_t v, Inside inside) {
  std::int64_t reach = 0;
  for (std::int64_t high = cap; reach < high;) {
    const std::int64_t middle = reach + (high - reach + 1) / 2;
    if (inside(2 * middle - 1, v)) {
      reach = middle;
    } else {
      high = middle - 1;
    }
  }
  return reach;
}

template <typename Inside>
void VectAtom::fillWhere(TmPoint<int> centre, TmPoint<std::int64_t> half, Inside inside) {
  fillReaching(centre, half, [&](std::int64_t y, std::int64_t cap) { return reachOf(cap, 2 * (y - centre.y) + 1, inside); });
}

template <typename Reach>
void VectAtom::fillReaching(TmPoint<int> centre, TmPoint<std::int64_t> half, Reach reachAt) {
  if (!writes()) return;
  std::int64_t x0 = std::max<std::int64_t>(centre.x - half.x, 0);
  std::int64_t x1 = std::min<std::int64_t>(centre.x + half.x, renderer_->width());
  std::int64_t y0 = std::max<std::int64_t>(centre.y - half.y, 0);
  std::int64_t y1 = std::min<std::int64_t>(centre.y + half.y, renderer_->height());
  if (x0 >= x1) return;
  // Column centre.x + k and its mirror centre.x - 1 - k are tested with
  // u = +-(2k + 1); the pixels inside form the run of k below `reach`.
  // Past `cap` every column lies outside the buffer, so a row's reach is
  // only looked for below it: the cost follows the clipped extent, not the
  // shape's size.
  const std::int64_t cap = std::min(half.x, std::max(centre.x - x0, x1 - centre.x));
  withWriter([&](auto write) {
    for (std::int64_t y = y0; y < y1; ++y) {
      const std::int64_t reach = reachAt(y, cap);
      const std::int64_t from = std::max(x0, centre.x - reach);
      const std::int64_t to = std::min(x1, centre.x + reach);
      if (from < to) write(static_cast<std::int32_t>(y), static_cast<std::int32_t>(from), static_cast<std::int32_t>(to));
    }
  });
}

}  // namespace ptolemaios
