// korvane::RouteViewPreload: while the driver moves to tap Find route, loads
// the map plots of the view that Find route will most likely show, so that
// the route's first frame finds them decoded and taken to the plane.
//
// Find route focuses the map on the route's box; before the search the
// best guess is the routing points' box, focused the same way (its centre,
// at PdaMeatHolder::focusScale). The plots of that view are loaded through
// the map's own view loading, into the data provider's store of decoded
// plots (whose byte budget bounds what is kept) and through the view's own
// projector, whose chain the frame's loads share; nothing is handed to the
// view's holders, and the projector is set back to the view's state after
// each load, so a frame draws what it would without the preload: only
// sooner.
//
// The work runs in the GUI thread's idle time, one map category per idle
// message to the window given (postIdleMessage), so that it never stands
// in the way of input, a paint or a timer, nor of a search or a frame. A
// new start drops what is left of the last one; drop() and the window's
// end drop the rest.
//
// GUI thread only.
#ifndef AMBREL_SCREENS_ROUTE_VIEW_PRELOAD_H_
#define AMBREL_SCREENS_ROUTE_VIEW_PRELOAD_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/convertor/screen_projector.h"
#include "foundation/geometry/box.h"
#include "platform/window.h"

namespace mapview {
class AMapView;
}  // namespace mapview

namespace korvane {

class RouteViewPreload {
 public:
  // The idle message the window's procedure answers with step().
  static constexpr uint32_t kMessage = platform::kWmUser + 61;

  // Neither is owned; the map view must outlive this.
  RouteViewPreload(mapview::AMapView& map, platform::WindowHandle window);
  ~RouteViewPreload();
  RouteViewPreload(const RouteViewPreload&) = delete;
  RouteViewPreload& operator=(const RouteViewPreload&) = delete;

  // Drops any earlier preload and starts one for the view a focus on
  // `points` (map coordinates) shows. Nothing starts for an empty box, or
  // when the window takes no message.
  void start(const geometry::Rect& points);
  // Forgets what is left to load.
  void drop();
  // Loads the next category, if any, and posts the message for the one
  // after; at most one message is queued at a time.
  void step();

  // Whether a preload has categories left.
  bool pending() const { return next_ < categories_.size(); }

 private:
  class Discarder;

  mapview::AMapView& map_;
  platform::WindowHandle window_;
  // The loads' processor, over the view's projector.
  std::unique_ptr<Discarder> discarder_;
  // The view to load, the categories drawn at its scale, in ascending id,
  // and the index of the next one.
  ViewState target_ = ViewState::unset;
  std::vector<uint16_t> categories_;
  size_t next_ = 0;
  // Whether kMessage is queued.
  bool queued_ = false;
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_ROUTE_VIEW_PRELOAD_H_
