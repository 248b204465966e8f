// Puts the nodes in id order and fits the ways to the nodes the file has.
//
// An extract cut out of a larger map keeps ways that leave it, whose nodes
// outside it the file lacks. Such a way is cut at its last nodes present: it
// keeps its longest run of nodes that the file has (the first of equal
// length; a closed way's run may pass its closing node), and its id goes
// into `cutWays`; a way without any node in the file is left out. A way with
// a step across 180 degrees of longitude, which no map sheet can hold, is
// left out too. `notes` gets the lines that count or name what was cut and
// left out.
#ifndef AMBREL_TOOLS_ATLAS_OSM_READ_WAY_FITTING_H
#define AMBREL_TOOLS_ATLAS_OSM_READ_WAY_FITTING_H

#include "extract.h"

namespace osmread {

// Sorts the nodes by id when the file had them otherwise, the last of a
// repeated id kept.
void sortNodes(Extract& extract);

// Cuts and leaves out ways as above; the nodes must be sorted. The ways
// that stay keep their order, their references laid out anew.
void fitWays(Extract& extract);

}  // namespace osmread

#endif
