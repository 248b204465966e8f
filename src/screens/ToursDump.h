// The test driver's dump section "tours": the map's tours in list order,
// each {"id", "visible", "positions": [[x, y], ... oldest first], "count",
// "last" ([x, y] of the newest position, null without one), "headIndex",
// "headAngle" (radians)}; null while no tour list is dumped.
#ifndef AMBREL_SCREENS_TOURS_DUMP_H_
#define AMBREL_SCREENS_TOURS_DUMP_H_

namespace ptolemaios {
class TourList;
}

namespace korvane {

// Dumps `tours` from now on (null: none); registers the section once.
void dumpTours(const ptolemaios::TourList* tours);

}  // namespace korvane

#endif  // AMBREL_SCREENS_TOURS_DUMP_H_
