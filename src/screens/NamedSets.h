// The named sets of the routing-points document, apart from the dialogs
// that ask for them.
#ifndef AMBREL_SCREENS_NAMED_SETS_H_
#define AMBREL_SCREENS_NAMED_SETS_H_

#include <functional>
#include <string>
#include <vector>

#include "foundation/tm_point.h"

namespace korvane {

// One routing point of a set: its element ("departure", "waypoint" or
// "destination") and the place the driver chose.
struct NamedSetPoint {
  std::u16string element;
  TmPoint<int> at;
};

// Appends the set `name` with `points` (in order) to the routing-points
// document at `path`, made with an empty root when missing, and saves it.
// A set of that name is replaced only when `replace` answers true; else
// the file is left untouched and the answer is false. Throws
// nolt::exception on a document that cannot be read or written.
bool writeNamedSet(const std::u16string& path, const std::u16string& name, const std::vector<NamedSetPoint>& points,
                   const std::function<bool()>& replace);

}  // namespace korvane

#endif  // AMBREL_SCREENS_NAMED_SETS_H_
