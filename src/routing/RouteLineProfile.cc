/*
 * Holds the single profile in a function-local static shared by the functions below; before
 * creation and after destruction the pointer is null, so handing over a layer then does nothing.
 */
#include "routing/RouteLineProfile.h"

#include <memory>

namespace rtg {

namespace {

std::unique_ptr<UserEntityLineProfile>& theProfile() {
  static std::unique_ptr<UserEntityLineProfile> profile;
  return profile;
}

}  // namespace

bool createRouteLineProfile(kanagom::tube* engine, kanagom::AHighlightsProfile* highlights) {
  std::unique_ptr<UserEntityLineProfile>& profile = theProfile();
  // With a profile already there, both arguments are ignored and its layer stays unchanged.
  if (!profile) profile = std::make_unique<UserEntityLineProfile>(engine, highlights);
  return profile != nullptr;
}

void destroyRouteLineProfile() { theProfile().reset(); }

void setRouteLineHighlights(kanagom::AHighlightsProfile* layer) {
  if (UserEntityLineProfile* profile = theProfile().get()) profile->setHighlights(layer);
}

UserEntityLineProfile* routeLineProfile() { return theProfile().get(); }

}  // namespace rtg
