/*
 * Turns pattern texts into small grids of cells and applies them to the bytes of a layer buffer.
 * parse chooses by the first letter: a raster text fills cells_ and then runs_, its rows repeated
 * for tiling, while a vector text draws every turned copy on a scratch canvas and reads the pixels
 * back as cells. Afterwards tile works from runs_, and stampAlong picks a turned copy for each
 * segment and hands it to stampAt. Both check kind_ first, so a pattern of the other kind, or the
 * identity, has no effect.
 */
#include "render/embosser.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/geometry/box.h"
#include "foundation/int_math.h"
#include "render/pixmap_vect.h"
#include "render/renderer.h"

namespace ptolemaios {

namespace {

// A cell text character's place k gives the cells k / 3 and k mod 3.
constexpr std::string_view kCellCodes = "024613578";
// No pattern may hold more cells than this (all variants together).
constexpr std::int64_t kMaxCells = std::int64_t{1} << 22;

bool isListSeparator(char16_t c) { return c == u',' || c == u';'; }

char16_t upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

// Moves `pos` past the first separator after at least one character; false
// when there is none.
bool nextField(std::u16string_view text, std::size_t& pos) {
  // The character at pos itself is not tested, so an empty field swallows its own separator: in
  // "R,,8" the second comma counts as content. On failure pos stays where it was.
  for (std::size_t i = pos + 1; i < text.size(); ++i) {
    if (isListSeparator(text[i])) {
      pos = i + 1;
      return true;
    }
  }
  return false;
}

// A decimal number at `pos` the way a C scan reads it (blanks, a sign,
// digits); 0 without digits, held to 32 bits.
std::int32_t numberAt(std::u16string_view text, std::size_t pos) {
  while (pos < text.size() && (text[pos] == u' ' || text[pos] == u'\t')) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == u'-' || text[pos] == u'+')) negative = text[pos++] == u'-';
  std::int64_t value = 0;
  for (; pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9'; ++pos) {
    // Clamping after every digit keeps value * 10 far inside 64 bits however many digits follow.
    // The lowest result is therefore -INT32_MAX, not INT32_MIN.
    value = std::min<std::int64_t>(value * 10 + (text[pos] - u'0'), INT32_MAX);
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

// The next field as a number; false when its separator is missing.
bool readNumber(std::u16string_view text, std::size_t& pos, std::int32_t& out) {
  if (!nextField(text, pos)) return false;
  // After a trailing separator pos equals the text's length; the field then reads as 0 instead of
  // failing.
  out = numberAt(text, pos);
  return true;
}

bool readNumbers(std::u16string_view text, std::size_t& pos, std::int32_t* out, int count) {
  for (int i = 0; i < count; ++i) {
    if (!readNumber(text, pos, out[i])) return false;
  }
  return true;
}

// Raster rows are repeated to runs of at least this many cells, so that
// tiling walks long stretches of a row before wrapping to the pattern's
// start.
constexpr std::int32_t kMinRun = 128;

// Applies `count` cells to the bytes with a bit of `mask` set: cell 0
// erases, 2 stamps, others keep. Free of branches so that it is vectorised.
void applyCells(std::uint8_t* __restrict bytes, const std::uint8_t* __restrict cells, std::int32_t count,
                std::uint8_t mask) {
  for (std::int32_t i = 0; i < count; ++i) {
    const std::uint8_t byte = bytes[i];
    const std::uint8_t hit = (byte & mask) != 0;
    const std::uint8_t erase = hit & (cells[i] == 0);
    const std::uint8_t stamp = hit & (cells[i] == 2);
    // erase - 1 is 0 when erasing and all ones otherwise, so the AND either clears the whole byte
    // or leaves it alone. Bytes without the mask bit have hit 0 and pass through unchanged.
    bytes[i] = static_cast<std::uint8_t>((byte | stamp * Renderer::kStampBit) & (erase - 1));
  }
}

}  // namespace

void Embosser::buildRuns() {
  // Rounds up to whole pattern widths: 8 gives 8 * 16 = 128, 50 gives 50 * 3 = 150. tile relies on
  // the run being a multiple of the width.
  runLength_ = width_ >= kMinRun ? width_ : width_ * ((kMinRun + width_ - 1) / width_);
  // Repeating must not break the cell limit that the pattern itself met, so a very tall pattern
  // falls back to single rows.
  if (std::int64_t{runLength_} * height_ > kMaxCells) runLength_ = width_;
  runs_.resize(static_cast<std::size_t>(runLength_) * height_);
  for (std::int32_t y = 0; y < height_; ++y) {
    for (std::int32_t x = 0; x < runLength_; ++x) {
      runs_[static_cast<std::size_t>(y) * runLength_ + x] = cells_[static_cast<std::size_t>(y) * width_ + x % width_];
    }
  }
}

// Undoes a half-finished parse: the parsers set kind_, sizes and cells before their last check,
// and none of that may survive a failure.
void Embosser::becomeIdentity() {
  runs_.clear();
  runLength_ = 0;
  cells_.clear();
  width_ = height_ = spacing_ = variants_ = 0;
  kind_ = kIdentity;
  name_ = std::u16string(1, u'I');  // a move: GCC 12 misreads a literal assignment (-Wrestrict)
}

bool Embosser::parse(std::u16string_view text) {
  cells_.clear();
  runs_.clear();
  runLength_ = 0;
  width_ = height_ = 0;
  name_ = text;
  kind_ = kIdentity;
  if (text.empty()) return false;
  std::size_t pos = 0;
  switch (upper(text[0])) {
    case u'I':
      return true;
    case u'R':
      if (!parseRaster(text, pos)) becomeIdentity();
      return true;
    case u'V':
      if (!parseVector(text, pos)) becomeIdentity();
      return true;
    default:
      return false;
  }
}

bool Embosser::parseRaster(std::u16string_view text, std::size_t& pos) {
  kind_ = kRaster;
  variants_ = 1;
  spacing_ = 0;
  // The third nextField only moves pos to the first character of the cell text; no number is read
  // there.
  if (!readNumber(text, pos, width_) || !readNumber(text, pos, height_) || !nextField(text, pos)) return false;
  if (width_ <= 0 || height_ <= 0 || std::int64_t{width_} * height_ > kMaxCells) return false;
  // Cells start as 0, which erases. Short text, characters outside the code table and the last
  // cell of an odd-sized grid thus leave erasing cells; surplus text is ignored.
  cells_.assign(static_cast<std::size_t>(width_) * height_, 0);
  const std::size_t characters = cells_.size() / 2;
  for (std::size_t i = 0; i < characters && pos + i < text.size(); ++i) {
    const std::size_t k = kCellCodes.find(static_cast<char>(text[pos + i] & 0xFF));
    if (k == std::string_view::npos) continue;
    // For example '5' has place 6 and gives the cells 2 and 0: stamp, then erase.
    cells_[2 * i] = static_cast<std::uint8_t>(k / 3);
    cells_[2 * i + 1] = static_cast<std::uint8_t>(k % 3);
  }
  buildRuns();
  return true;
}

bool Embosser::parseVector(std::u16string_view text, std::size_t& pos) {
  kind_ = kVector;
  std::int32_t header[4];  // w, l, n, m
  if (!readNumbers(text, pos, header, 4)) return false;
  const std::int32_t n = header[2];
  const std::int32_t m = header[3];
  spacing_ = header[1];
  if (spacing_ <= 0 || n <= 0) return false;
  const std::int64_t squared = std::int64_t{header[0]} * header[0] + std::int64_t{header[1]} * header[1];
  // Halving, truncating and doubling makes the side even, so s / 2 is a whole centre. With w = 3
  // and l = 4 the root is 5, which gives 2 * 2 + 2 = 6.
  const std::int64_t side = static_cast<std::int64_t>(std::sqrt(static_cast<double>(squared)) / 2) * 2 + 2;
  if (side * side * n > kMaxCells) return false;
  width_ = height_ = static_cast<std::int32_t>(side);
  variants_ = n;

  // The commands, checked before anything is drawn.
  struct Command {
    char16_t letter;
    std::int32_t numbers[6];
  };
  std::vector<Command> commands;
  // The second test ends the loop at a trailing separator, before text[pos] would read past the
  // end.
  while (nextField(text, pos) && pos < text.size()) {
    Command command{upper(text[pos]), {}};
    const int count = command.letter == u'L' ? 6 : command.letter == u'B' ? 5 : command.letter == u'C' ? 4 : 0;
    if (count == 0 || !readNumbers(text, pos, command.numbers, count)) return false;
    commands.push_back(command);
  }

  const std::int32_t s = width_;
  cells_.assign(static_cast<std::size_t>(n) * s * s, 0);
  PixmapVect canvas;
  canvas.resize(s, s);
  for (std::int32_t i = 0; i < n; ++i) {
    const double angle = i * 2 * std::numbers::pi / n;
    const double c = std::cos(angle);
    const double sn = std::sin(angle);
    // Turns a point clockwise on screen by the copy's angle, flips y from upwards to downwards and
    // moves the origin to the grid's centre. With n = 4, copy 1 takes the upward point (0, 1) to
    // one pixel right of the centre. stampAlong measures its angles the same way, and the two must
    // stay in step.
    auto turn = [&](std::int32_t x, std::int32_t y) {
      return TmPoint<int>{static_cast<int>(std::floor(x * c + y * sn + 0.5)) + s / 2,
                          static_cast<int>(std::floor(x * sn - y * c + 0.5)) + s / 2};
    };
    const TmPoint<int> square[4] = {{0, 0}, {s - 1, 0}, {s - 1, s - 1}, {0, s - 1}};
    canvas.fillPolygon(square, 4, 1);
    if (m != 1) canvas.fillDisc({s / 2, s / 2}, s, m);
    for (const Command& command : commands) {
      const std::int32_t* v = command.numbers;
      if (command.letter == u'L') {
        const TmPoint<int> line[2] = {turn(v[2], v[3]), turn(v[4], v[5])};
        canvas.drawPolyline(line, 2, v[1], v[0]);
      } else if (command.letter == u'B') {
        const TmPoint<int> box[4] = {turn(v[1], v[2]), turn(v[3], v[2]), turn(v[3], v[4]), turn(v[1], v[4])};
        canvas.fillPolygon(box, 4, v[0]);
      } else {
        canvas.fillDisc(turn(v[1], v[2]), v[3], v[0]);
      }
    }
    std::uint8_t* out = cells_.data() + static_cast<std::size_t>(i) * s * s;
    for (std::int32_t y = 0; y < s; ++y) {
      const std::uint8_t* row = canvas.renderer().row(y);
      // Drawn values lie one above the cells: value 1 becomes 0 and erases, 2 becomes 1 and keeps,
      // 3 becomes 2 and stamps.
      for (std::int32_t x = 0; x < s; ++x) out[y * s + x] = static_cast<std::uint8_t>(row[x] - 1);
    }
  }
  return true;
}

void Embosser::stampAt(Renderer& renderer, TmPoint<int> point, const std::uint8_t* cells) const {
  const std::int32_t left = point.x - width_ / 2;
  const std::int32_t top = point.y - height_ / 2;
  // Rows above the buffer are skipped: with top = -2 the first row used is pattern row 2, which
  // lands on buffer row 0.
  const std::int32_t rowBegin = std::max(0, -top);
  const std::int32_t rowEnd = std::min(height_, renderer.height() - top);
  const std::int32_t columnBegin = std::max(0, -left);
  const std::int32_t columnEnd = std::min(width_, renderer.width() - left);
  for (std::int32_t row = rowBegin; row < rowEnd; ++row) {
    // Only bytes already drawn change, so nothing needs noting.
    std::uint8_t* bytes = renderer.row(top + row);
    if (bytes == nullptr) continue;
    bytes += std::clamp(left, 0, renderer.width());
    const std::uint8_t* cellRow = cells + static_cast<std::size_t>(row) * width_;
    for (std::int32_t column = columnBegin; column < columnEnd; ++column) {
      std::uint8_t& byte = bytes[column];
      if (byte == 0) continue;
      if (cellRow[column] == 0) {
        byte = 0;
      } else if (cellRow[column] == 2) {
        byte |= Renderer::kStampBit;
      }
    }
  }
}

void Embosser::stampAlong(Renderer& renderer, const TmPoint<int>* points, std::int32_t count) const {
  if (kind_ != kVector || spacing_ <= 0 || renderer.isDirtyEmpty()) return;
  // carry is the distance from the current segment's start to the next stamp.
  std::int64_t carry = spacing_ / 2;
  for (std::int32_t i = 0; i + 1 < count; ++i) {
    const TmPoint<int> p0 = points[i];
    const TmPoint<int> p1 = points[i + 1];
    const std::int64_t dx = std::int64_t{p1.x} - p0.x;
    const std::int64_t dy = std::int64_t{p1.y} - p0.y;
    const std::int64_t length = nolt::hypotInt(static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dy));
    // A segment too short for the next stamp only uses up distance. Repeated points have length 0
    // and always leave here, which keeps the divisions by length below valid.
    if (carry >= length) {
      carry -= length;
      continue;
    }
    // The angle runs clockwise from straight up, in units of one variant. With 8 variants a
    // segment to the right gives 2 and one to the left gives -2, which wraps to 6.
    const double turns = std::atan2(static_cast<double>(dx), static_cast<double>(-dy)) * variants_ / (2 * std::numbers::pi);
    std::int32_t variant = static_cast<std::int32_t>(std::floor(turns + 0.5)) % variants_;
    if (variant < 0) variant += variants_;
    // t counts down the distance left to p1. With spacing 10, carry 5 and length 25 it takes 20
    // and 10, so stamps fall 5 and 15 from the start.
    std::int64_t t = length - carry;
    for (; t > 0; t -= spacing_) {
      const TmPoint<int> at{static_cast<int>(p1.x - (length / 2 + dx * t) / length),
                            static_cast<int>(p1.y - (length / 2 + dy * t) / length)};
      stampAt(renderer, at, cells(variant));
    }
    // The loop stops at t <= 0, and the overshoot is the next segment's carry. In the example t
    // ends at 0, so a stamp exactly on the joint is drawn by the next segment, in its direction.
    carry = -t;
  }
}

void Embosser::tile(Renderer& renderer, std::int32_t bit) const {
  // The kind test also keeps the identity, whose height is 0, away from the modulo below.
  if (kind_ != kRaster || bit < 0 || bit > 7) return;
  geometry::Box region{};
  if (renderer.isDirtyEmpty() || !renderer.clippedDirty(region)) return;
  const std::uint8_t mask = static_cast<std::uint8_t>(1u << bit);
  for (std::int32_t y = region.minY; y < region.maxY; ++y) {
    std::uint8_t* bytes = renderer.row(y);
    // Taking the row from y itself, not from the region's top, keeps the pattern in place whatever
    // part of the buffer is dirty.
    const std::uint8_t* run = runs_.data() + static_cast<std::size_t>(y % height_) * runLength_;
    // A run holds whole pattern rows, so every stretch after the first
    // starts at the run's first cell.
    std::int32_t column = region.minX % width_;
    for (std::int32_t x = region.minX; x < region.maxX; column = 0) {
      // With width 8, a run of 128 and minX = 13, column is 5 and the first stretch takes up to
      // 123 cells. It ends at x = 136, a multiple of 8, so starting again at cell 0 stays in
      // phase.
      const std::int32_t count = std::min(runLength_ - column, region.maxX - x);
      applyCells(bytes + x, run + column, count, mask);
      x += count;
    }
  }
}

}  // namespace ptolemaios
