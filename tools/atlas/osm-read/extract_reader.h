// Reads an OpenStreetMap file once, in its order, into an Extract: every
// node's location, of the nodes' and ways' tags those whose key is kept, the
// relations whole, and the CRC of everything read. Throws InputFault for a
// location that is undefined or beyond the earth and for a tag key or value
// longer than OpenStreetMap stores; lets the library's exceptions pass.
#ifndef AMBREL_TOOLS_ATLAS_OSM_READ_EXTRACT_READER_H
#define AMBREL_TOOLS_ATLAS_OSM_READ_EXTRACT_READER_H

#include <string>
#include <vector>

#include "extract.h"

namespace osmread {

// `format` is libosmium's name of the file's format ("osm", "osm.bz2",
// "pbf"); `keptKeys` the tag keys kept of nodes and ways.
void readExtract(const std::string& path, const std::string& format, const std::vector<std::string>& keptKeys,
                 Extract& extract);

}  // namespace osmread

#endif
