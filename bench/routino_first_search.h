// The first route search of a fresh process, ours and Routino's, each run
// in a process of its own started for that one search: this program again,
// with the arguments that runChild answers. Nothing of an earlier search or
// of the benchmark process is shared: no mapping, no page table, no heap,
// as after a start of either program.
//
// Our child opens the atlas and the routing provider as the program does
// at its start, untimed, then times the search, which opens the graph it
// needs and faults its pages in. Routino's child loads its profiles and
// translations, its database and the two waypoints, untimed, then times
// the search. Each child writes its processor seconds (this thread's
// CPU time, system time included) to the parent through a pipe.
#ifndef AMBREL_BENCH_ROUTINO_FIRST_SEARCH_H_
#define AMBREL_BENCH_ROUTINO_FIRST_SEARCH_H_

#include <cstdint>
#include <string>

#include "routing_core/MapEdgeKey.h"

namespace first_search {

// Our atlas and the ends of a search on it.
struct OurSearch {
  std::string atlas;  // the atlas.xml
  int32_t routeType = 0;
  MapEdgeKey from, to;
  double fromFraction = 0, toFraction = 0;
};

// Routino's database and the ends of a search on it.
struct RoutinoSearch {
  std::string folder, prefix;    // the database's files
  std::string profiles;          // a profiles.xml holding `profile`
  std::string profile;
  int option = 0;                // ROUTINO_ROUTE_SHORTEST or _QUICKEST
  double lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0;  // degrees
};

// Processor seconds of the search in a fresh process; 0 when the child
// failed (no route, files missing).
double ours(const OurSearch& search);
double routino(const RoutinoSearch& search);

// When argv is a child's (as ours and routino start it), runs its search
// and answers the process's exit status; -1 for any other argv.
int runChild(int argc, char** argv);

}  // namespace first_search

#endif  // AMBREL_BENCH_ROUTINO_FIRST_SEARCH_H_
