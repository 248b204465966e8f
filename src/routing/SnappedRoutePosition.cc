#include "routing/SnappedRoutePosition.h"

#include <stdexcept>

#include "routing/Route.h"

namespace navigation {

const RouteItem& SnappedRoutePosition::routeItem() const {
  if (route() == nullptr) throw std::out_of_range("no route");
  return route()->item(leg(), item());
}

}  // namespace navigation
