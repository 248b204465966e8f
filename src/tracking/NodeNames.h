// Node names inside the full names of the vehicles document. A full name is
// the path of group names down to the node, each followed by "/"
// ("/North/Truck"); a "/" or "\" within one name is written with a "\"
// before it, so that every name, whatever it holds, reads back as it was.
// A "\" before any other character is kept as it is, as documents written
// before names were escaped hold it.
#ifndef AMBREL_TRACKING_NODE_NAMES_H_
#define AMBREL_TRACKING_NODE_NAMES_H_

#include <string>
#include <string_view>

namespace vehicles {

// `name` as it is written inside a full name.
std::u16string escapedNodeName(std::u16string_view name);

// Takes the first name of `path` off its front. True when the name ended
// at a separating "/" (taken off too); false when the rest held none: the
// whole rest is the name and `path` is left empty.
bool takeNodeName(std::u16string_view& path, std::u16string& name);

}  // namespace vehicles

#endif  // AMBREL_TRACKING_NODE_NAMES_H_
