/*
 * Owns the tours of a view and routes calls to them by id. A property name is turned into a code,
 * which either changes state shared by the whole list, such as a trail image or the dot spacing,
 * or goes on to the tours with that id. Drawing relies on the clip rectangle left by the last
 * setClip, so setClip has to run again after the view changes and before drawTours.
 */
#include "render/tour_list.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "foundation/number_text.h"
#include "mapdata/ViewBase.h"
#include "render/font_pool.h"
#include "render/pixmap.h"
#include "render/pixmap_loader.h"
#include "render/tour_images.h"

namespace ptolemaios {
namespace {

// The frame is clipped with this margin, so that images centred just
// outside it still show their inner part.
constexpr std::int32_t kClipMargin = 16;

struct PropertyName {
  std::string_view name;
  int code;
};

// Several names may share a code. They must be written in lower case here, because propertyCode
// lowers only the name it is given: "IconFile" becomes "iconfile" and finds kHeadFile.
constexpr PropertyName kPropertyNames[] = {
    {"bufferpositionfile", tour_property::kPositionFile},
    {"trailposfile", tour_property::kPositionFile},
    {"bufferdotfile", tour_property::kDotFile},
    {"traildotfile", tour_property::kDotFile},
    {"buffersymboldifference", tour_property::kDotSpacing},
    {"traildifference", tour_property::kDotSpacing},
    {"tourmaxpositions", tour_property::kMaxPositions},
    {"positionbuffer", tour_property::kMaxPositions},
    {"tourheadfile", tour_property::kHeadFile},
    {"iconfile", tour_property::kHeadFile},
    {"tourheadcolour", tour_property::kHeadColour},
    {"iconcolor", tour_property::kHeadColour},
    {"tourheadopacity", tour_property::kHeadOpacity},
    {"tourheadindex", tour_property::kHeadIndex},
    {"iconindex", tour_property::kHeadIndex},
    {"tourheadangle", tour_property::kHeadAngle},
    {"tourlabel", tour_property::kLabel},
    {"label", tour_property::kLabel},
    {"tourlabelcolour", tour_property::kLabelColour},
    {"tourlabelopacity", tour_property::kLabelOpacity},
    {"tourlabeldifferencex", tour_property::kLabelOffsetX},
    {"labeldifferencex", tour_property::kLabelOffsetX},
    {"tourlabeldifferencey", tour_property::kLabelOffsetY},
    {"labeldifferencey", tour_property::kLabelOffsetY},
    {"tourtailcolour", tour_property::kTailColour},
    {"trailposcolor", tour_property::kTailColour},
    {"traildotcolor", tour_property::kTailColour},
    {"tourtailopacity", tour_property::kTailOpacity},
};

}  // namespace

// The images must be in place before the first tour is made, since a Tour copies them in its
// constructor and later tints from them by slot.
TourList::TourList(FontPool& pool) : pool_(pool) { tour_images::appendTrailImages(images_); }

TourList::~TourList() = default;

Tour& TourList::addTour(std::int32_t id, std::int32_t ringCapacity) {
  // Each tour sits in its own allocation, so the returned reference survives growth of the vector
  // and ends only when the tour is removed. A tour added late starts with the trail images the
  // list holds at that moment.
  tours_.push_back(std::make_unique<Tour>(*this, id, ringCapacity));
  return *tours_.back();
}

void TourList::removeTour(std::int32_t id) {
  std::erase_if(tours_, [id](const std::unique_ptr<Tour>& tour) { return tour->id() == id; });
}

Tour* TourList::find(std::int32_t id) {
  for (const auto& tour : tours_) {
    if (tour->id() == id) return tour.get();
  }
  return nullptr;
}

void TourList::addPosition(std::int32_t id, TmPoint<int> point, std::int32_t value, std::int16_t extra,
                           std::int16_t imageIndex) {
  if (Tour* tour = find(id)) tour->addPosition(point, value, extra, imageIndex);
}

void TourList::clearTourPositions(std::int32_t id) {
  for (const auto& tour : tours_) {
    if (tour->id() == id) tour->clearPositions();
  }
}

void TourList::setTourVisible(std::int32_t id, bool visible) {
  for (const auto& tour : tours_) {
    if (tour->id() == id) tour->visible = visible;
  }
}

int TourList::propertyCode(std::string_view name) {
  std::string lowered(name);
  // The lambda takes unsigned char because std::tolower is undefined for negative values other
  // than EOF, which a plain char may hold.
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const PropertyName& entry : kPropertyNames) {
    if (entry.name == lowered) return entry.code;
  }
  return tour_property::kNone;
}

void TourList::setTourProperty(std::int32_t id, std::string_view name, std::u16string_view text) {
  const int code = propertyCode(name);
  switch (code) {
    case tour_property::kNone:
      return;
    case tour_property::kPositionFile:
    case tour_property::kDotFile:
      // The list's image has to change first, because each tour then tints its copy from it. The
      // id plays no part here: all tours of the list are renewed.
      loadTrailImage(code == tour_property::kDotFile ? tour_images::kTrailDot : tour_images::kPositionMark, text);
      for (const auto& tour : tours_) tour->setProperty(code, text);
      return;
    case tour_property::kDotSpacing: {
      // The gap between two positions is divided by the spacing.
      const std::int32_t spacing = nolt::parseWideInt(text);
      // Text without a number counts as 0, so it too leaves the previous spacing in force.
      if (spacing > 0) dotSpacing_ = spacing;
      return;
    }
    default:
      for (const auto& tour : tours_) {
        if (tour->id() == id) tour->setProperty(code, text);
      }
  }
}

void TourList::loadTrailImage(std::int32_t slot, std::u16string_view file) {
  Pixmap loaded;
  if (!file.empty()) PixmapLoader::loadPixmap(loaded, imagePath(file), PixmapLoader::kDetect);
  // An empty file name, or a load that yields no pixels, puts the built-in image back instead of
  // keeping the one loaded before.
  images_.setPixels(slot, loaded.isEmpty() ? static_cast<const PixmapData&>(tour_images::trailImage(slot)) : loaded);
}

std::u16string TourList::imagePath(std::u16string_view file) const { return pool_.images.pathOf(u"sign", file); }

void TourList::setClip(magma::ViewBase& view) {
  const std::int32_t w = view.viewportWidth(), h = view.viewportHeight();
  // Stays as constructed when the view has no area or none of the frame's points can be mapped.
  geometry::Rect rect;
  if (w > 0 && h > 0) {
    const std::int32_t m = kClipMargin;
    // For a view of 800 by 600 the corners run from (-16, -16) to (816, 616), and the top middle
    // is (400, -16). A straight screen side may become a curve on the map; the middles let the box
    // take in a bulge that the corners alone would miss.
    TmPoint<int> frame[8] = {{-m, -m},    {w + m, -m},    {w + m, h + m}, {-m, h + m},
                             {w / 2, -m}, {w + m, h / 2}, {w / 2, h + m}, {-m, h / 2}};
    for (TmPoint<int>& p : frame) {
      view.projectionQuery(p, magma::ViewBase::kScreenToMap);
      // A point without a place on the map must be left out, or the marker's coordinates would
      // stretch the box.
      if (p != kMissingPoint) rect.extend(p);
    }
  }
  clipper_.clip = rect;
}

void TourList::drawTours(Eclipse& paint, magma::ViewBase& view, SavedSpans* under) {
  // Later tours are painted over earlier ones, and each draw refills the shared clipper, so the
  // tours have to be drawn one after another.
  for (const auto& tour : tours_) tour->draw(paint, view, under);
}

}  // namespace ptolemaios
