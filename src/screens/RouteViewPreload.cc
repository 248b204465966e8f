#include "screens/RouteViewPreload.h"

#include <algorithm>
#include <memory>

#include "mapdata/CategorySet.h"
#include "mapdata/DataProvider.h"
#include "mapdata/EntityProcessor.h"
#include "mapdata/LoadArea.h"
#include "mapview/map_view.h"
#include "render/drawer_farm.h"
#include "render/renderer_setup.h"
#include "render/view_core.h"
#include "render_core/category_class_mask.h"
#include "userobjects/meat_holder.h"

namespace korvane {
namespace {

// How far beyond the viewport plots are loaded, in pixels: at least the
// half line width by which a frame widens the rectangle it loads.
constexpr int32_t kMargin = 16;

}  // namespace

// Takes the delivered entities and keeps none: the loaders keep the plots.
class RouteViewPreload::Discarder : public magma::EntityProcessor {
 public:
  explicit Discarder(convertor::PlanarProjector& projector) { projector_ = &projector; }
  bool processEntity() override { return true; }
};

RouteViewPreload::RouteViewPreload(mapview::AMapView& map, platform::WindowHandle window)
    : map_(map), window_(window), discarder_(std::make_unique<Discarder>(map.viewCore().screenProjector())) {}

RouteViewPreload::~RouteViewPreload() = default;

void RouteViewPreload::start(const geometry::Rect& points) {
  drop();
  if (points.empty) return;
  crust::ViewCore& view = map_.viewCore();
  const int32_t scale = std::clamp(kanagom::PdaMeatHolder::focusScale(view, points), view.minimumScale(),
                                   std::max(view.minimumScale(), view.maximumScale()));
  const TmPoint<int> centre = points.centre();
  target_ = ViewState{centre.x, centre.y, scale, view.viewState().angle};
  // The frame's own test for a category drawn at a scale
  // (DrawerFarm::isActive), read without selecting the farm's drawers,
  // which belong to the frame. User categories are the holders' own.
  magma::DataProvider& provider = map_.dataProvider();
  for (const auto& [id, record] : provider.categories().records()) {
    const ptolemaios::DrawerFarm* farm = map_.rendererSetup().farmOf(id);
    if (farm == nullptr || farm->settings().disabled || scale < farm->minZoom() || scale >= farm->maxZoom()) {
      continue;
    }
    if (provider.findProviderByCategory(id) != nullptr) continue;
    categories_.push_back(id);
  }
  // A message still queued for a dropped preload serves this one.
  if (!queued_) queued_ = platform::postIdleMessage(window_, kMessage, 0, 0);
  if (!queued_) drop();
}

void RouteViewPreload::drop() {
  categories_.clear();
  next_ = 0;
}

void RouteViewPreload::step() {
  queued_ = false;
  if (!pending()) return;
  const uint16_t category = categories_[next_++];
  crust::ViewCore& view = map_.viewCore();
  convertor::ScreenProjector& projector = view.screenProjector();
  const ViewState shown = view.viewState();
  projector.setViewState(convertor::ScreenProjector::kUnsetSize, target_);
  {
    magma::LoadArea area(&projector, nullptr);
    area.setRect(true, -kMargin, -kMargin, view.viewportWidth() + kMargin, view.viewportHeight() + kMargin);
    map_.dataProvider().loadInView(*discarder_, target_.scale, area, CategoryClassMask(category));
  }
  // The same state gives the same mapping: the frame projects as before.
  projector.setViewState(convertor::ScreenProjector::kUnsetSize, shown);
  if (pending()) queued_ = platform::postIdleMessage(window_, kMessage, 0, 0);
  if (!queued_) drop();
}

}  // namespace korvane
