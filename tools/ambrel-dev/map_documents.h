// The documents map-render and map-view draw from, checked before they are
// used: a file that does not read as XML, a style document without
// "/grinder/ordered_categories/category" and an atlas without a sheet would
// otherwise draw a blank map and report success.
#ifndef AMBREL_TOOLS_AMBREL_DEV_MAP_DOCUMENTS_H_
#define AMBREL_TOOLS_AMBREL_DEV_MAP_DOCUMENTS_H_

#include <string>

class AtlasTree;

namespace beacon {
class Doc;
}

namespace magma {
class DataProvider;
}

namespace ambrel_dev {

// The fault of the document at `path`, empty when it can be drawn from; for
// ill-formed XML the reader's failure class and the line where it met it.
std::string styleFault(const std::string& path);
std::string atlasFault(const std::string& path);
// The fault of a settings document that opens: its XML failure, or no
// document element; empty when it reads or cannot be opened at all.
std::string settingsFault(const std::string& path);

// Prints "<tool>: <path>: <fault>" for the first faulty document of the
// style and the atlas; false when one is.
bool documentsReadable(const char* tool, const std::string& style, const std::string& atlas);

// The tools' exit status for a map drawn without some of its data.
constexpr int kIncomplete = 3;

// Whether every active sheet's data folder exists; one WRN names each one
// that does not (the map is drawn without its data, and the tools end with
// status 3).
bool dataFoldersPresent(const AtlasTree& atlas);

// Whether every active sheet holds the block file of each category that the
// style draws and the sheet's own search data refers to (a table of the
// atlas's "dbs_config" serving that category whose relation file lies in
// the sheet's folder); one WRN names each missing file and its category. A
// style category the sheet's tables do not serve is no fault: a style
// serves many data sets.
bool blockFilesPresent(const AtlasTree& atlas, const beacon::Doc& style);

// Whether the provider's sheet files are whole: each plot table reads (the
// tables a frame did not need are read here) and no plot a frame decoded
// was broken. Each file that left data out has been logged by its loader.
bool mapDataDecoded(magma::DataProvider& provider);

}  // namespace ambrel_dev

#endif  // AMBREL_TOOLS_AMBREL_DEV_MAP_DOCUMENTS_H_
