// TourList: the tours of one map view, the ten trail images they share (0
// the trail dot, 1 the position mark, 2..9 round buttons), the clipper that
// keeps their drawing to the view and the spacing of the trail dots. Tours
// are kept in order of creation and found by the caller's id; several may
// share one id.
#ifndef AMBREL_RENDER_TOUR_LIST_H_
#define AMBREL_RENDER_TOUR_LIST_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/geometry/clipper.h"
#include "render/image_list.h"
#include "render/tour.h"

namespace magma {
class ViewBase;
}

namespace ptolemaios {

class Eclipse;
class FontPool;
class SavedSpans;

class TourList {
 public:
  // No tours, a dot spacing of 10 and the built-in trail images.
  explicit TourList(FontPool& pool);
  virtual ~TourList();
  TourList(const TourList&) = delete;
  TourList& operator=(const TourList&) = delete;

  // Appends a new tour (unbounded for a ring capacity of 0) and answers it.
  Tour& addTour(std::int32_t id, std::int32_t ringCapacity);
  // Removes every tour with the id.
  void removeTour(std::int32_t id);
  // The first tour with the id gets the position; nothing when there is
  // none.
  void addPosition(std::int32_t id, TmPoint<int> point, std::int32_t value, std::int16_t extra,
                   std::int16_t imageIndex);
  // Every tour with the id drops its positions.
  void clearTourPositions(std::int32_t id);
  void setTourVisible(std::int32_t id, bool visible);
  // Sets a property by name (compared in lower case; unknown names do
  // nothing): the trail image files and the dot spacing for the whole list,
  // every other property for the tours with the id. A dot spacing of 0 or
  // less is ignored.
  void setTourProperty(std::int32_t id, std::string_view name, std::u16string_view text);
  // The property code of a name (tour_property), kNone when unknown.
  static int propertyCode(std::string_view name);

  // The clip rectangle: the map box of the view's frame grown by 16 pixels
  // on every side (its corners and side middles turned into map points).
  void setClip(magma::ViewBase& view);
  // Draws every tour in list order (Tour::draw, `under` included).
  void drawTours(Eclipse& paint, magma::ViewBase& view, SavedSpans* under = nullptr);

  // The first tour with the id, or null.
  Tour* find(std::int32_t id);
  const std::vector<std::unique_ptr<Tour>>& tours() const { return tours_; }
  bool empty() const { return tours_.empty(); }
  std::int32_t dotSpacing() const { return dotSpacing_; }
  const ImageList& images() const { return images_; }
  FontPool& pool() { return pool_; }
  Clipper<Position>& clipper() { return clipper_; }
  // The path of an image file: names without a separator lie in the pool's
  // "sign" folder.
  std::u16string imagePath(std::u16string_view file) const;

 private:
  // Loads list slot `slot` from a file, or the built-in image.
  void loadTrailImage(std::int32_t slot, std::u16string_view file);

  FontPool& pool_;
  ImageList images_;
  Clipper<Position> clipper_;
  std::vector<std::unique_ptr<Tour>> tours_;
  std::int32_t dotSpacing_ = 10;
};

}  // namespace ptolemaios

#endif  // AMBREL_RENDER_TOUR_LIST_H_
