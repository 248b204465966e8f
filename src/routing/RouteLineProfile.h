// The program's one route line profile: the line profile whose user objects
// are the legs' connector lines (routing/Route.h). The routing core makes it
// on its tube when it is built and destroys it with itself. GUI thread only.
#ifndef AMBREL_ROUTING_ROUTELINEPROFILE_H_
#define AMBREL_ROUTING_ROUTELINEPROFILE_H_

#include "userobjects/user_entity_line_profile.h"

namespace kanagom {
class AHighlightsProfile;
class tube;
}  // namespace kanagom

namespace rtg {

// Makes the profile on `engine` with `highlights` unless it exists; true
// when it exists afterwards.
bool createRouteLineProfile(kanagom::tube* engine, kanagom::AHighlightsProfile* highlights);
// Deletes the profile and forgets it. Its objects must be gone already
// (each leg removes its own connectors).
void destroyRouteLineProfile();
// Hands the layer to the profile, when there is one.
void setRouteLineHighlights(kanagom::AHighlightsProfile* layer);
// The profile, or null.
UserEntityLineProfile* routeLineProfile();

}  // namespace rtg

#endif  // AMBREL_ROUTING_ROUTELINEPROFILE_H_
