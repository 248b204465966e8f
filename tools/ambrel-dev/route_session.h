// The routing of an atlas as the program sets it up, for the commands that
// place routing points and compute routes: the map session and the search
// database, a view for the map-data finder, the user-object tube with the
// user-object manager's effectors (its object store, the meat that draws a
// point, "EffectorFind" and "effectorDataConversion" that snap it to a road,
// the database lookups that name the road), and the routing core opened on
// the atlas.
#ifndef AMBREL_TOOLS_AMBREL_DEV_ROUTE_SESSION_H_
#define AMBREL_TOOLS_AMBREL_DEV_ROUTE_SESSION_H_

#include <memory>
#include <string>

#include "foundation/tm_point.h"
#include "map_session.h"
#include "search_resources.h"
#include "render/canvas.h"
#include "render/renderer_setup.h"
#include "render/view_core.h"
#include "routing/RtgCore.h"
#include "userobjects/map_db_effectors.h"
#include "userobjects/map_effectors.h"
#include "userobjects/meat_holder.h"
#include "userobjects/object.h"
#include "userobjects/tube.h"
#include "userobjects/whole_simple.h"

namespace ambrel_dev {

struct RouteSession {
  // Throws nolt::exception for documents that cannot be read.
  RouteSession(const std::string& atlasFile, const std::string& styleFile);
  ~RouteSession();
  RouteSession(const RouteSession&) = delete;
  RouteSession& operator=(const RouteSession&) = delete;

  // A routing point of `type` ("departure", "waypoint", "destination") at
  // `at`, snapped to the nearest road by the routing-point profile; its
  // "position" is missing when no road lies near.
  kanagom::usrObject routingPoint(const std::string& type, TmPoint<int> at);

  MapSession map;
  SearchResources database;
  ptolemaios::RendererSetup setup;
  ptolemaios::MemoryCanvas canvas;
  std::unique_ptr<crust::ViewCore> view;
  std::unique_ptr<kanagom::PdaMeatHolder> holder;
  kanagom::tube tube;
  kanagom::wholeSimple whole;
  std::unique_ptr<kanagom::MhEffectorMeat> meat;
  std::unique_ptr<kanagom::MhEffectorFind> find;
  kanagom::effectorDataConversion conversion;
  kanagom::effectorObjLookup lookup;
  kanagom::EffectorMpvDbInfo info;
  std::unique_ptr<beacon::Doc> settings;
  std::unique_ptr<rtg::RtgCore> core;
};

}  // namespace ambrel_dev

#endif  // AMBREL_TOOLS_AMBREL_DEV_ROUTE_SESSION_H_
