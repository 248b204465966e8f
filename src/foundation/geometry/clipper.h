// Clipper<P>: clips a run of points against a rectangle (bounds inclusive)
// in one pass, for polylines and polygons. P has integer members x and y;
// points the clipper creates at a border or a corner carry 0 (P{}) in any
// further fields.
//
// Region codes: 1 x < minX, 2 x > maxX, 4 y < minY, 8 y > maxY, 0 inside;
// 255 before the first point of a run. An empty rectangle reads as emptyBox,
// so every point lies outside and nothing is ever visible.
#ifndef AMBREL_FOUNDATION_GEOMETRY_CLIPPER_H_
#define AMBREL_FOUNDATION_GEOMETRY_CLIPPER_H_

#include <cstdint>

#include "foundation/geometry/box.h"
#include "foundation/item_set.h"

template <typename P>
class Clipper {
 public:
  // Run modes of finish.
  enum Mode { kTextPoint = 1, kIconPoint = 2, kPolyline = 3, kPolygon = 4 };

  Clipper() = default;
  virtual ~Clipper() = default;

  // The clipped output of the last run.
  ItemSet<P, 64> points;
  // The result of the last finish.
  bool visible = false;
  // The clip rectangle, set by the owner.
  geometry::Rect clip;

  // Clips a whole run: reset, every point through addPoint, then finish.
  bool clipRun(const P* run, std::uint32_t count, int mode) {
    reset();
    for (std::uint32_t i = 0; i < count; ++i) addPoint(run[i]);
    return finish(mode);
  }

  // Forgets the run and empties the output (its storage is kept).
  void reset() {
    current_ = missing();
    previous_ = missing();
    outcode_ = kNone;
    previousOutcode_ = kNone;
    visible = false;
    points.clear(false);
  }

  // Feeds the next point of a run; the visible piece of the segment from the
  // previous point is appended to the output.
  void addPoint(const P& p) {
    // Nothing can be visible in an empty rectangle (its corners are not
    // points of the plane).
    if (clip.empty) return;
    if (p.x == current_.x && p.y == current_.y) return;
    previous_ = current_;
    current_ = p;
    previousOutcode_ = outcode_;
    outcode_ = regionCode(p);
    if (outcode_ != 0) {
      if (previousOutcode_ == 0) {
        clipSegment(outcode_, 0, 0);
      } else if (previousOutcode_ == outcode_) {
        cornerPoint(outcode_);
      } else if (previousOutcode_ != kNone) {
        clipSegment(previousOutcode_, outcode_, 0);
        clipSegment(outcode_, previousOutcode_, 1);
      }
      return;
    }
    if (previousOutcode_ != 0 && previousOutcode_ != kNone) clipSegment(previousOutcode_, 0, 0);
    appendPoint(p);
  }

  // Ends the run in `mode`: 1 and 2 are visible with exactly one point; 3
  // with three or more, or two not lying along one border; 4 closes the ring
  // and is visible with more than three points. Any other mode is not
  // visible.
  bool finish(int mode) {
    switch (mode) {
      case kTextPoint:
      case kIconPoint:
        visible = points.count() == 1;
        break;
      case kPolyline:
        visible = points.count() >= 3 || (points.count() == 2 && !onOneBorder(points[0], points[1]));
        break;
      case kPolygon:
        if (points.count() > 2) addPoint(points[0]);
        visible = points.count() > 3;
        break;
      default:
        visible = false;
        break;
    }
    return visible;
  }

  // Appends a point to the output unless it repeats the last one.
  void appendPoint(const P& p) {
    if (points.count() > 0) {
      const P& last = points[points.count() - 1];
      if (last.x == p.x && last.y == p.y) return;
    }
    points.append(p);
  }

 private:
  static constexpr std::uint8_t kNone = 255;

  static P missing() { return made(0x7FFFFFFF, 0x7FFFFFFF); }
  static P made(std::int64_t x, std::int64_t y) {
    P p{};
    p.x = static_cast<std::int32_t>(x);
    p.y = static_cast<std::int32_t>(y);
    return p;
  }
  static std::int64_t hold(__int128 v, std::int64_t low, std::int64_t high) {
    return v < low ? low : (v > high ? high : static_cast<std::int64_t>(v));
  }

  geometry::Box bounds() const { return clip.empty ? geometry::emptyBox : clip.box(); }

  std::uint8_t regionCode(const P& p) const {
    geometry::Box b = bounds();
    std::uint8_t code = 0;
    if (p.x < b.minX) {
      code |= 1;
    } else if (p.x > b.maxX) {
      code |= 2;
    }
    if (p.y < b.minY) {
      code |= 4;
    } else if (p.y > b.maxY) {
      code |= 8;
    }
    return code;
  }

  bool onOneBorder(const P& a, const P& b) const {
    geometry::Box r = bounds();
    if (a.x == b.x) return a.x == r.minX || a.x == r.maxX;
    return a.y == b.y && (a.y == r.minY || a.y == r.maxY);
  }

  P corner(std::uint8_t code) const {
    geometry::Box b = bounds();
    return made((code & 1) ? b.minX : b.maxX, (code & 4) ? b.minY : b.maxY);
  }

  // Equal codes for both ends: a corner region gives its corner.
  void cornerPoint(std::uint8_t code) {
    if (code == 5 || code == 6 || code == 9 || code == 10) appendPoint(corner(code));
  }

  // The crossing of the segment previous-current with the side(s) of
  // `code`, unless `mask` excludes it; pass 1 adds a corner region's corner
  // after its crossing.
  void clipSegment(std::uint8_t code, std::uint8_t mask, int pass) {
    geometry::Box b = bounds();
    std::int64_t px = previous_.x, py = previous_.y;
    std::int64_t dx = std::int64_t{current_.x} - px;
    std::int64_t dy = std::int64_t{current_.y} - py;
    // Products of 33-bit differences need more than 64 bits.
    auto yAt = [&](std::int64_t x) {
      return hold((__int128{x - px} * dy + __int128{py} * dx) / dx, b.minY, b.maxY);
    };
    auto xAt = [&](std::int64_t y) {
      return hold((__int128{y - py} * dx + __int128{px} * dy) / dy, b.minX, b.maxX);
    };
    switch (code) {
      case 1:
      case 2: {
        if ((mask & code) != 0 || dx == 0) return;
        std::int64_t x = code == 1 ? b.minX : b.maxX;
        appendPoint(made(x, yAt(x)));
        return;
      }
      case 4:
      case 8: {
        if ((mask & code) != 0 || dy == 0) return;
        std::int64_t y = code == 4 ? b.minY : b.maxY;
        appendPoint(made(xAt(y), y));
        return;
      }
      case 5:
      case 6:
      case 9:
      case 10: {
        if ((mask & code) != 0) {
          appendPoint(corner(code));
          return;
        }
        if (dx == 0 || dy == 0) return;
        P c = corner(code);
        appendPoint(made(xAt(c.y), yAt(c.x)));
        if (pass == 1) appendPoint(c);
        return;
      }
      default:
        return;
    }
  }

  P current_ = missing();
  P previous_ = missing();
  std::uint8_t outcode_ = kNone;
  std::uint8_t previousOutcode_ = kNone;
};

#endif  // AMBREL_FOUNDATION_GEOMETRY_CLIPPER_H_
