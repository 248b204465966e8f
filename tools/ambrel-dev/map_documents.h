// The documents map-render and map-view draw from, checked before they are
// used: a file that does not read as XML, a style document without
// "/grinder/ordered_categories/category" and an atlas without a sheet would
// otherwise draw a blank map and report success.
#ifndef AMBREL_TOOLS_AMBREL_DEV_MAP_DOCUMENTS_H_
#define AMBREL_TOOLS_AMBREL_DEV_MAP_DOCUMENTS_H_

#include <string>

namespace ambrel_dev {

// The fault of the document at `path`, empty when it can be drawn from.
std::string styleFault(const std::string& path);
std::string atlasFault(const std::string& path);

// Prints "<tool>: <path>: <fault>" for the first faulty document of the
// style and the atlas; false when one is.
bool documentsReadable(const char* tool, const std::string& style, const std::string& atlas);

}  // namespace ambrel_dev

#endif  // AMBREL_TOOLS_AMBREL_DEV_MAP_DOCUMENTS_H_
