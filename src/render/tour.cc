/*
 * Turns a tour's text properties and positions into drawn pixels. Setters keep untinted images
 * beside tinted copies, so a new colour starts again from the original. addPosition fills the
 * position store, and draw then calls clip, which passes the positions through the owner's
 * clipper, and walks the clipper's points straight afterwards. That clipper is shared by the tours
 * of a list, so its points hold for one tour only until the next one is clipped. Where a
 * SavedSpans is given, the area under an image is kept before the image is blitted.
 */
#include "render/tour.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/number_text.h"
#include "mapdata/ViewBase.h"
#include "render/eclipse.h"
#include "render/font_pool.h"
#include "render/pixmap.h"
#include "render/pixmap_loader.h"
#include "render/pixmap_text.h"
#include "render/saved_spans.h"
#include "render/tour_images.h"
#include "render/tour_list.h"

namespace ptolemaios {
namespace {

// The label: a boxed text, left and top aligned, with a border.
constexpr std::uint32_t kLabelFlags = 0x25000000;
constexpr std::int32_t kLabelSize = 10;

// Six hexadecimal digits; any other text is no tint.
nolt::Colour parseTint(std::u16string_view text) {
  const bool hex = text.size() == 6 && std::all_of(text.begin(), text.end(), [](char16_t c) {
                     return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
                   });
  return hex ? nolt::Colour::parseHex(text, nolt::Colour::transparent()) : nolt::Colour::transparent();
}

std::int32_t opacityOf(std::u16string_view text) { return std::clamp(nolt::parseWideInt(text), 0, 255); }

// Degrees brought into 0..360, in radians; a text that is no finite number
// keeps `current`.
double angleOf(std::u16string_view text, double current) {
  const double degrees = nolt::parseWideDouble(text);
  if (!std::isfinite(degrees)) return current;
  // fmod keeps the sign of its first argument, so negative angles need the extra turn: -450 gives
  // -90, then 270 degrees, returned as about 4.712 radians.
  double turned = std::fmod(degrees, 360.0);
  if (turned < 0) turned += 360.0;
  return turned * std::numbers::pi / 180.0;
}

// The image at `index` when the list holds one with pixels, else null.
const PixmapData* imageWithPixels(const ImageList& list, std::int32_t index) {
  if (index < 0 || index >= list.count()) return nullptr;
  const PixmapData& image = list.at(index);
  return image.isEmpty() ? nullptr : &image;
}

// a / b rounded to the nearest integer, halves away from zero; b > 0.
std::int64_t roundedQuotient(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b, r = a % b;
  // The step takes its sign from a, since q may be 0: -1 / 2 has q = 0 and r = -1 and becomes -1.
  // By the same rule 7 / 3 stays 2 and -7 / 2 becomes -4.
  if (2 * (r < 0 ? -r : r) >= b) return q + (a < 0 ? -1 : 1);
  return q;
}

// Blits at (x, y), the pixels it may cover kept in `under` first when there
// is one.
void blitAt(const PixmapData& image, Eclipse& paint, SavedSpans* under, std::int32_t x, std::int32_t y,
            std::int32_t opacity) {
  // Keeping must come before the blit, or the kept pixels would already show the image.
  if (under != nullptr) under->keep(paint.pixels, image.areaAt(x, y));
  image.blitAlpha(paint, x, y, static_cast<std::uint32_t>(opacity));
}

void blitCentred(const PixmapData& image, Eclipse& paint, SavedSpans* under, TmPoint<int> centre,
                 std::int32_t opacity) {
  blitAt(image, paint, under, centre.x - image.width / 2, centre.y - image.height / 2, opacity);
}

}  // namespace

Tour::Tour(TourList& owner, std::int32_t id, std::int32_t ringCapacity)
    : owner_(owner), id_(id), tailImages_(owner.images()) {
  // Allocates the storage the first addPosition writes to: a capacity of 0 gives (0 / 1024 + 1) *
  // 1024 = 1024 free slots.
  resizeRing(ringCapacity);
  setProperty(tour_property::kHeadFile, u"default");
  // Fills both label slots, so that tintLabel finds its source image at index 1 even when a label
  // colour is set before any label text.
  setProperty(tour_property::kLabel, u"");
}

Tour::~Tour() = default;

void Tour::addPosition(TmPoint<int> point, std::int32_t value, std::int16_t extra, std::int16_t imageIndex) {
  if (ringCapacity_ > 0) {
    // In a ring of 3, newest_ goes 0, 1, 2 and back to 0, where the oldest position is
    // overwritten; count_ then stays at 3. An empty ring has newest_ at -1, so its first position
    // lands in slot 0.
    newest_ = (newest_ + 1) % ringCapacity_;
    count_ = std::min(count_ + 1, ringCapacity_);
  } else {
    // At 1024 positions this allocates (1024 / 1024 + 1) * 1024 = 2048 slots and keeps the
    // positions in order from slot 0, so the next free slot is count_.
    if (count_ >= allocated()) resizeRing(0);
    newest_ = count_++;
  }
  positions_[static_cast<std::size_t>(newest_)] = Position{point.x, point.y, value, extra, imageIndex};
}

void Tour::resizeRing(std::int32_t n) {
  n = std::max(n, 0);
  const std::int32_t size = n > 0 ? n : (count_ / kGrowth + 1) * kGrowth;
  const std::int32_t kept = std::min(size, count_);
  std::vector<Position> next(static_cast<std::size_t>(size));
  // Copies oldest first, dropping the surplus at the old end. A full ring of A B C D E cut to 3
  // reads position(2), position(1) and position(0), giving C D E with newest_ at 2. position()
  // works from the old newest_ and ringCapacity_, so those members may change only after this
  // loop.
  for (std::int32_t j = 0; j < kept; ++j) next[static_cast<std::size_t>(j)] = position(kept - 1 - j);
  positions_.swap(next);
  count_ = kept;
  ringCapacity_ = n;
  newest_ = kept - 1;
}

void Tour::clearPositions() {
  // The storage and the capacity stay as they are; only the bookkeeping goes back to empty.
  count_ = 0;
  newest_ = -1;
}

const Position& Tour::position(std::int32_t i) const {
  // Adding the capacity keeps the index from going negative: in a full ring of 5 with newest_ at
  // 1, i = 3 gives (1 - 3 + 5) % 5 = 3. In an unbounded array the positions lie in order, so no
  // wrap is needed.
  const std::int32_t at = ringCapacity_ > 0 ? (newest_ - i + ringCapacity_) % ringCapacity_ : newest_ - i;
  return positions_[static_cast<std::size_t>(at)];
}

void Tour::setProperty(int code, std::u16string_view text) {
  namespace p = tour_property;
  switch (code) {
    case p::kPositionFile:
      // The text is not read here: TourList::setTourProperty has already put the new image into
      // the list, and this call only renews the tour's tinted copy of it.
      tintTail(tour_images::kPositionMark);
      break;
    case p::kDotFile:
      tintTail(tour_images::kTrailDot);
      break;
    case p::kMaxPositions:
      // Text without a number counts as 0 and so makes the trail unbounded, just as INFINITE does.
      resizeRing(text == u"INFINITE" ? 0 : nolt::parseWideInt(text));
      break;
    case p::kHeadFile:
      loadHead(text);
      break;
    case p::kHeadColour:
      headColour_ = parseTint(text);
      tintHead();
      break;
    case p::kHeadOpacity:
      headOpacity = opacityOf(text);
      break;
    case p::kHeadIndex:
      // Stored without a range check; clip tests it against the head images and leaves kHead out
      // when no image with pixels lies there.
      headIndex = nolt::parseWideInt(text);
      break;
    case p::kHeadAngle:
      headAngle = angleOf(text, headAngle);
      break;
    case p::kLabel:
      makeLabel(text);
      break;
    case p::kLabelColour:
      labelColour_ = parseTint(text);
      tintLabel();
      break;
    case p::kLabelOpacity:
      labelOpacity = opacityOf(text);
      break;
    case p::kLabelOffsetX:
      labelOffsetX = nolt::parseWideInt(text);
      break;
    case p::kLabelOffsetY:
      labelOffsetY = nolt::parseWideInt(text);
      break;
    case p::kTailColour:
      tailColour_ = parseTint(text);
      for (std::int32_t slot = 0; slot < tour_images::kTrailImageCount; ++slot) tintTail(slot);
      break;
    case p::kTailOpacity:
      tailOpacity = opacityOf(text);
      break;
    default:
      break;
  }
}

void Tour::loadHead(std::u16string_view file) {
  ImageList loaded;
  if (file == u"default") {
    loaded.addCopy(tour_images::defaultHead());
  } else if (!file.empty()) {
    PixmapLoader::loadImages(loaded, owner_.imagePath(file), PixmapLoader::kDetect);
  }
  // Keeps at least one image in the list, here one of size 0 by 0, when no file is named or the
  // file yields none.
  if (loaded.count() == 0) loaded.add(0, 0);
  headImages_.clearAll();
  // Stores the whole set twice: three loaded images fill slots 0..5, where tintHead rewrites 0..2
  // from the untouched 3..5.
  for (int half = 0; half < 2; ++half) {
    for (std::int32_t i = 0; i < loaded.count(); ++i) headImages_.addCopy(loaded.at(i));
  }
  tintHead();
}

void Tour::makeLabel(std::u16string_view text) {
  PixmapText label;
  if (!text.empty()) {
    label.setPool(&owner_.pool().fonts);
    label.selectFont(u"Tahoma", u"Regular", kLabelSize);
    label.textColour = nolt::Colour::fromRgb(80, 80, 80);
    label.backColour = nolt::Colour::fromRgb(224, 224, 224);
    label.drawText(text, {0, 0}, kLabelFlags);
    label.drawBorder(nolt::Colour::fromRgb(104, 104, 104));
  }
  labelImages_.clearAll();
  // Slot 0 is the one shown and tinted, slot 1 the untinted source. For an empty text both are
  // copies of a pixmap nothing was drawn on.
  labelImages_.addCopy(label);
  labelImages_.addCopy(label);
  tintLabel();
}

void Tour::tintHead() {
  const std::int32_t half = headImages_.count() / 2;
  for (std::int32_t i = 0; i < half; ++i) {
    headImages_.setPixels(i, Pixmap(headImages_.at(half + i), headColour_, Pixmap::kTintLevel));
  }
}

void Tour::tintLabel() { labelImages_.setPixels(0, Pixmap(labelImages_.at(1), labelColour_, Pixmap::kTintLevel)); }

void Tour::tintTail(std::int32_t slot) {
  // Reads from the list's image and not from the tour's own copy, so repeated tints do not add up.
  tailImages_.setPixels(slot, Pixmap(owner_.images().at(slot), tailColour_, Pixmap::kTintLevel));
}

// Needs at least one position, because position(0) is read unconditionally; draw makes sure of
// that before it calls. The flags for head and label depend on the newest position alone, while
// the return of 0 depends on the whole trail, so a trail may show without its head.
int Tour::clip() {
  Clipper<Position>& clipper = owner_.clipper();
  clipper.reset();
  const Position& newest = position(0);
  int flags = kVisible;
  if (clipper.clip.containsPoint({newest.x, newest.y})) {
    if (imageWithPixels(headImages_, headIndex) != nullptr) flags |= kHead;
    if (imageWithPixels(labelImages_, 0) != nullptr) flags |= kLabel;
  }
  for (std::int32_t i = 0; i < count_; ++i) {
    const Position& p = position(i);
    // A missing position has no place on the map.
    if (p.x == kMissingCoordinate && p.y == kMissingCoordinate) continue;
    clipper.addPoint(p);
  }
  const std::uint32_t out = clipper.points.count();
  if (out == 0) return 0;
  // A single remaining point forms no line and is tested as an icon point instead.
  if (!clipper.finish(out > 1 ? Clipper<Position>::kPolyline : Clipper<Position>::kIconPoint)) return 0;
  return flags;
}

void Tour::draw(Eclipse& paint, magma::ViewBase& view, SavedSpans* under) {
  if (!visible || count_ == 0) return;
  const int flags = clip();
  if (flags == 0) return;
  convertor::ScreenProjector& projector = view.screenProjector();
  const auto& out = owner_.clipper().points;
  TmPoint<int> last = kMissingPoint;
  // clip added the newest position first, so counting down draws the oldest first and newer images
  // cover older ones.
  for (std::int32_t i = static_cast<std::int32_t>(out.count()) - 1; i >= 0; --i) {
    const Position& p = out[static_cast<std::uint32_t>(i)];
    TmPoint<int> screen{p.x, p.y};
    projector.forward(screen);
    if (screen == kMissingPoint) continue;
    // The call must stand before the ||, because it also draws the dots; with the test of
    // imageIndex first, positions with other images would get none. Only position marks are
    // thinned out: at a spacing of 10, a mark 7 pixels from the last drawn point is skipped and
    // `last` stays, so the next one is measured from that same point.
    bool drawn = drawTrailDots(paint, tailImages_.at(tour_images::kTrailDot), last, screen, under) ||
                 p.imageIndex != tour_images::kPositionMark;
    // The head takes the place of the tail image at the newest position; the dots leading up to it
    // are already drawn.
    if (i == 0 && (flags & kHead) != 0) drawn = false;
    if (!drawn) continue;
    if (const PixmapData* image = imageWithPixels(tailImages_, p.imageIndex)) {
      blitCentred(*image, paint, under, screen, tailOpacity);
    }
    last = screen;
  }
  // kVisible alone is 1, below kHead, so there is neither head nor label to draw.
  if (flags < kHead) return;
  TmPoint<int> head{position(0).x, position(0).y};
  projector.forward(head);
  if (head == kMissingPoint) return;
  if ((flags & kHead) != 0) {
    // at() needs no check of its own, since clip sets kHead only when headIndex names an image
    // with pixels.
    const PixmapData& image = headImages_.at(headIndex);
    if (under != nullptr) under->keep(paint.pixels, image.rotatedAreaAt(head.x, head.y, headAngle));
    image.blitRotated(paint, head.x, head.y, static_cast<std::uint32_t>(headOpacity), headAngle);
  }
  if ((flags & kLabel) != 0) {
    const PixmapData& label = labelImages_.at(0);
    // In a view 800 wide with an offset of 16, a head at x = 300 puts the label's left edge at
    // 316. A head at 500 with a label 60 wide puts it at 500 - 60 - 16 = 424, which leaves the
    // same gap on the other side.
    const std::int32_t x = head.x <= view.viewportWidth() / 2 ? head.x + labelOffsetX
                                                               : head.x - label.width - labelOffsetX;
    const std::int32_t y = head.y <= view.viewportHeight() / 2 ? head.y + labelOffsetY
                                                                : head.y - label.height - labelOffsetY;
    blitAt(label, paint, under, x, y, labelOpacity);
  }
}

bool Tour::drawTrailDots(Eclipse& paint, const PixmapData& image, TmPoint<int> from, TmPoint<int> to,
                         SavedSpans* under) const {
  if (from == kMissingPoint) return true;
  if (to == kMissingPoint) return false;
  // 64 bits, because the difference of two 32-bit coordinates, and later its product with k, may
  // not fit in 32.
  const std::int64_t dx = std::int64_t{to.x} - from.x, dy = std::int64_t{to.y} - from.y;
  const auto d = static_cast<std::int64_t>(std::floor(std::hypot(static_cast<double>(dx), static_cast<double>(dy))));
  const std::int64_t spacing = owner_.dotSpacing();
  if (d < spacing) return false;
  // The gap is split into n equal steps close to the spacing, and the end points get no dot. For
  // dx = 27, dy = 0 and a spacing of 10, n = (27 + 5) / 10 = 3 and the dots lie at 9 and 18. At d
  // = 14, n is 1 and no dot is drawn. As d is at least the spacing here, n is never 0.
  const std::int64_t n = (d + spacing / 2) / spacing;
  for (std::int64_t k = 1; k < n; ++k) {
    const TmPoint<int> dot{static_cast<std::int32_t>(from.x + roundedQuotient(k * dx, n)),
                           static_cast<std::int32_t>(from.y + roundedQuotient(k * dy, n))};
    blitCentred(image, paint, under, dot, tailOpacity);
  }
  return true;
}

}  // namespace ptolemaios
