// The arrow of a route's manoeuvre on the map: at most two are drawn, the
// newest and the one before it.
#include "app/ResourceContainer.h"
#include "mapview/map_view.h"
#include "render/accessor_arrows.h"
#include "routing/Route.h"
#include "routing/RouteGeometry.h"
#include "screens/NavigationGui.h"
#include "screens/RtgProxy.h"

namespace korvane {
namespace {

// Metres per pixel x 1000 of a map centred on a manoeuvre.
constexpr int32_t kManoeuvreScale = 2000;

}  // namespace

uint32_t NavigationGui::showManoeuvreArrow(uint32_t routeId, uint32_t leg, uint32_t point, bool centre) {
  if (centre) clearArrows();
  rtg::Route* route = core_->routeById(routeId);
  if (route == nullptr) return 0;
  if (arrowIds_.size() >= 2) {
    arrows_->removeArrow(arrowIds_.front());
    arrowIds_.front() = arrowIds_.back();
    arrowIds_.pop_back();
  }
  geometry::Vector line;
  RouteGeometry::build(*route, line, leg, point, manoeuvreThreshold());
  const int32_t id = arrows_->addArrow(line, arrowWidth_, arrowColour_, arrowOpacity_);
  if (id >= 0) arrowIds_.push_back(id);
  if (centre && line.count() > 0) {
    ViewState view = context_.mapView->viewState();
    const TmPoint<int> middle = line[line.count() / 2];
    view.centreX = middle.x;
    view.centreY = middle.y;
    view.scale = kManoeuvreScale;
    context_.mapView->setViewState(view);
  }
  return line.count();
}

}  // namespace korvane
