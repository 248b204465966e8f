// magma::Scroller: one scroll axis of a (possibly rotated) map view: a
// position along the axis, the range the view centre may travel, and the
// length of a page, all in map units. mapview::SimpleScroller turns scroll
// commands into positions and lets the view move.
#ifndef AMBREL_MAPDATA_SCROLLER_H_
#define AMBREL_MAPDATA_SCROLLER_H_

#include <cstdint>

namespace magma {

class ViewBase;

class Scroller {
 public:
  // `view` (not owned, may be null) is moved by scroll commands.
  explicit Scroller(ViewBase* view) : view_(view) {}
  virtual ~Scroller() = default;
  Scroller(const Scroller&) = delete;
  Scroller& operator=(const Scroller&) = delete;

  // A notification after setRange; nothing in the base.
  virtual void changed() {}

  // Stores minimum and maximum; the position is held to them (the maximum
  // first, then the minimum); the page becomes the smaller of
  // maximum - minimum and `page`, which is negative for a reversed range;
  // then changed() is called.
  void setRange(std::int32_t position, std::int32_t minimum, std::int32_t maximum, std::int32_t page);

  std::int32_t position() const { return position_; }
  std::int32_t minimum() const { return minimum_; }
  std::int32_t maximum() const { return maximum_; }
  std::int32_t page() const { return page_; }

 protected:
  // The value held to the range: above the maximum the maximum, else below
  // the minimum the minimum.
  std::int32_t held(std::int32_t value) const;

  ViewBase* view_;
  std::int32_t position_ = 0;
  std::int32_t minimum_ = 0;
  std::int32_t maximum_ = 0;
  std::int32_t page_ = 0;
};

}  // namespace magma

namespace mapview {

class SimpleScroller : public magma::Scroller {
 public:
  using Scroller::Scroller;

  // Scroll commands: a fifth (17 forward, 18 back), three fifths (33, 34)
  // or four fifths (49, 50) of a page.
  enum Command {
    kFifthForward = 17,
    kFifthBack = 18,
    kThreeFifthsForward = 33,
    kThreeFifthsBack = 34,
    kFourFifthsForward = 49,
    kFourFifthsBack = 50,
  };

  // The position a command asks for: (k p + 2) / 5 forward and
  // (k p + 2) / -5 back, k = 1, 3, 4, truncating toward zero; 0 for any
  // other command.
  std::int32_t stepFor(int command) const;
  // The position becomes stepFor(command) held to the range, and the view
  // moves its centre by the two scrollers' positions.
  void scroll(int command);
};

}  // namespace mapview

#endif  // AMBREL_MAPDATA_SCROLLER_H_
