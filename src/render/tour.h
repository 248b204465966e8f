// Tour: a moving object shown on the map with its trail. It keeps its
// positions (map coordinates) newest last, in a ring of a fixed capacity or
// in a growing array, and draws them as small tail images from the oldest
// to the newest, with trail dots filling long gaps, a head image turned to
// the heading at the newest position and a label beside the head, on the
// side that faces the middle of the view.
//
// Tours belong to a TourList, which shares its trail images, its clipper
// and the dot spacing with them; callers reach a tour through the list by
// its id.
#ifndef AMBREL_RENDER_TOUR_H_
#define AMBREL_RENDER_TOUR_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "foundation/colour.h"
#include "foundation/tm_point.h"
#include "render/image_list.h"

namespace magma {
class ViewBase;
}

namespace ptolemaios {

class Eclipse;
class SavedSpans;
class TourList;

// One trail position. x and y are map coordinates (the missing point when
// both hold kMissingCoordinate); value and extra travel along unused;
// imageIndex is the tail image (0..9) drawn at the position.
struct Position {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t value = 0;
  std::int16_t extra = 0;
  std::int16_t imageIndex = 0;
};

// The properties a tour is set through, by code (TourList::setTourProperty
// maps the names onto them).
namespace tour_property {
constexpr int kNone = 0;
constexpr int kPositionFile = 1;
constexpr int kDotFile = 2;
constexpr int kDotSpacing = 3;
constexpr int kMaxPositions = 4;
constexpr int kHeadFile = 5;
constexpr int kHeadColour = 6;
constexpr int kHeadOpacity = 7;
constexpr int kHeadIndex = 8;
constexpr int kHeadAngle = 9;
constexpr int kLabel = 10;
constexpr int kLabelColour = 11;
constexpr int kLabelOpacity = 12;
constexpr int kLabelOffsetX = 13;
constexpr int kLabelOffsetY = 14;
constexpr int kTailColour = 15;
constexpr int kTailOpacity = 16;
}  // namespace tour_property

class Tour {
 public:
  // Flags of clip.
  static constexpr int kVisible = 1;
  static constexpr int kHead = 2;
  static constexpr int kLabel = 4;
  // Unbounded arrays grow by this many positions.
  static constexpr std::int32_t kGrowth = 1024;

  // Visible, no positions (a ring of `ringCapacity`, unbounded for 0 or
  // less), the list's trail images, the built-in head and no label.
  Tour(TourList& owner, std::int32_t id, std::int32_t ringCapacity);
  virtual ~Tour();
  Tour(const Tour&) = delete;
  Tour& operator=(const Tour&) = delete;

  // Adds the newest position; a full ring overwrites its oldest one, an
  // unbounded array grows.
  void addPosition(TmPoint<int> point, std::int32_t value, std::int16_t extra, std::int16_t imageIndex);
  // Keeps the newest min(count, n) positions in a ring of n, or all of them
  // unbounded for n = 0 (a negative n counts as 0).
  void resizeRing(std::int32_t n);
  // Drops every position.
  void clearPositions();
  // Applies one property (tour_property) from its text: numbers base 10
  // (0 for text without one), colours "RRGGBB" (anything else, "NOCOLOR"
  // included, is no tint), image file names looked up in the pool's "sign"
  // folder unless they hold a separator. For the list-wide file codes the
  // tour re-tints its copy of the list's image.
  void setProperty(int code, std::u16string_view text);

  // The i-th newest position, 0 the newest; i below count().
  const Position& position(std::int32_t i) const;

  // Runs the positions, newest first, through the list's clipper (whose
  // rectangle TourList::setClip set): 0 when nothing shows, else kVisible,
  // with kHead and kLabel when the newest position lies in the rectangle and
  // the head image or the label has pixels.
  int clip();
  // Draws the tour into the paint context for `view` (hidden tours and
  // tours without positions draw nothing). With `under`, the pixels each
  // image may cover are kept there before it is drawn.
  void draw(Eclipse& paint, magma::ViewBase& view, SavedSpans* under = nullptr);
  // Blits `image` centred every dotSpacing pixels between two drawn screen
  // points, at the tail opacity. True when `to` may be drawn: `from`
  // missing, or `to` at least dotSpacing away; false for a missing `to`.
  bool drawTrailDots(Eclipse& paint, const PixmapData& image, TmPoint<int> from, TmPoint<int> to,
                     SavedSpans* under = nullptr) const;

  std::int32_t id() const { return id_; }
  std::int32_t ringCapacity() const { return ringCapacity_; }
  std::int32_t count() const { return count_; }
  std::int32_t allocated() const { return static_cast<std::int32_t>(positions_.size()); }
  std::int32_t newest() const { return newest_; }
  const ImageList& headImages() const { return headImages_; }
  const ImageList& labelImages() const { return labelImages_; }
  const ImageList& tailImages() const { return tailImages_; }
  nolt::Colour headColour() const { return headColour_; }
  nolt::Colour labelColour() const { return labelColour_; }
  nolt::Colour tailColour() const { return tailColour_; }

  bool visible = true;
  std::int32_t labelOffsetX = 16;
  std::int32_t labelOffsetY = 16;
  std::int32_t headOpacity = 255;
  std::int32_t labelOpacity = 223;
  std::int32_t tailOpacity = 255;
  std::int32_t headIndex = 0;
  // Radians, clockwise.
  double headAngle = 0;

 private:
  void loadHead(std::u16string_view file);
  void makeLabel(std::u16string_view text);
  // The tinted copies: the first half of the head images from the second,
  // label image 0 from image 1, a tail image from the list's image.
  void tintHead();
  void tintLabel();
  void tintTail(std::int32_t slot);

  TourList& owner_;
  std::int32_t id_;
  ImageList headImages_;
  ImageList labelImages_;
  ImageList tailImages_;
  nolt::Colour headColour_ = nolt::Colour::transparent();
  nolt::Colour labelColour_ = nolt::Colour::fromRgb(224, 208, 0);
  nolt::Colour tailColour_ = nolt::Colour::transparent();
  std::int32_t ringCapacity_ = 0;
  std::int32_t count_ = 0;
  std::int32_t newest_ = -1;
  std::vector<Position> positions_;
};

}  // namespace ptolemaios

#endif  // AMBREL_RENDER_TOUR_H_
