// The navigation tests' route on the sample: Vaduz (OSM node 6252) to
// Malbun (node 35587).
#ifndef AMBREL_TESTS_PROGRAM_VADUZ_MALBUN_H_
#define AMBREL_TESTS_PROGRAM_VADUZ_MALBUN_H_

#include "screens/NavigationGui.h"

namespace apptest {

constexpr TmPoint<int> kVaduz{34281198, 169699872};
constexpr TmPoint<int> kMalbun{34592175, 169570409};

// Makes Vaduz the departure and Malbun the destination.
inline void setVaduzMalbun(korvane::NavigationGui& gui) {
  gui.setRoutingPointAt(korvane::NavigationGui::kDeparture, kVaduz, false);
  gui.setRoutingPointAt(korvane::NavigationGui::kDestination, kMalbun, false);
}

// The same, then the route between them: false when none is found.
inline bool planVaduzMalbun(korvane::NavigationGui& gui) {
  setVaduzMalbun(gui);
  return gui.findRoute(false);
}

}  // namespace apptest

#endif  // AMBREL_TESTS_PROGRAM_VADUZ_MALBUN_H_
