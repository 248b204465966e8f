/*
 * Builds and takes down the chain of objects that routing needs: the opened map feeds a view and a
 * holder, these feed the effectors, the effectors join the tube, and the core is made over tube
 * and atlas. Routing points are then built through the core's point profile, so they depend on the
 * whole chain being in place.
 */
#include "route_session.h"

#include "userobjects/rtg_point_profile.h"

namespace ambrel_dev {

RouteSession::RouteSession(const std::string& atlasFile, const std::string& styleFile)
    : map(atlasFile, styleFile), database(atlasFile), settings(beacon::createDoc(1)) {
  setup.load(map.atlas, map.atlas, *map.style, true, 0);
  view = std::make_unique<crust::ViewCore>(map.provider, canvas, setup);
  // The finder searches the view's projection boundary: set it first.
  view->setProjection("[Miller(0)]", map.atlas.bounds());
  holder = std::make_unique<kanagom::PdaMeatHolder>(map.provider, map.categories, *view, setup);
  meat = std::make_unique<kanagom::MhEffectorMeat>(*holder);
  find = std::make_unique<kanagom::MhEffectorFind>(*holder);
  conversion.bindAtlas(map.atlas);
  lookup.bind(database.base, database.config);
  // Takes the holder's entity reader, so the holder must exist by now.
  info.bind(database.base, database.config, map.atlas, *holder->entityReader);
  // The destructor unregisters these six in exactly the reverse order; an effector added here
  // needs its line there.
  tube.registerEffector(&whole);
  tube.registerEffector(meat.get());
  tube.registerEffector(&lookup);
  tube.registerEffector(&conversion);
  tube.registerEffector(find.get());
  tube.registerEffector(&info);
  core = std::make_unique<rtg::RtgCore>(tube, map.atlas);
  // No routing settings: the provider keeps its defaults.
  core->init(true, 0, 0, *settings, nullptr);
}

RouteSession::~RouteSession() {
  // The points leave through the profile while it and the effectors live.
  tube.deleteMatching(kanagom::usrObjectLoose());
  // The core was made over the tube, so it goes before the effectors are taken out.
  core.reset();
  tube.unregisterEffector(&info);
  tube.unregisterEffector(find.get());
  tube.unregisterEffector(&conversion);
  tube.unregisterEffector(&lookup);
  tube.unregisterEffector(meat.get());
  tube.unregisterEffector(&whole);
}

// The coordinate attribute takes y before x, the reverse of the point's own order.
kanagom::usrObject RouteSession::routingPoint(const std::string& type, TmPoint<int> at) {
  return kanagom::usrObject::build(core->pointProfile(),
                                   {{"type", 7, {profileRtgPoint::typeEnumText(), type}},
                                    {"unsnapped_coordinate", 10, {int64_t{at.y}, int64_t{at.x}}},
                                    {"conversion", 8, {std::string()}},
                                    {"rtg_points_set_name", 9, {std::u16string(u"route")}}});
}

}  // namespace ambrel_dev
