// Writes an Extract as the compiler loads it (osm_read.py): a header of
// kHeaderFields 8-byte integers, then arrays of little-endian integers laid
// end to end, each as long as the header says:
//   header:  format, crc, has bounds, x0, y0, x1, y1, nodes, strings,
//            string bytes, tag sets, tag set items, tagged nodes, ways, way
//            references, relations, members, cut ways, note bytes
//   nodes:   ids (int64), xs (int32), ys (int32), ascending by id
//   strings: lengths in bytes (int32), then the UTF-8 bytes of all
//   tag sets: offsets (int32, one more than the sets), items (int32:
//            key, value string numbers)
//   tagged nodes: ids (int64), tag sets (int32), in the file's order
//   ways:    ids (int64), tag sets (int32, -1 for none), reference
//            offsets (int64, one more than the ways), references (int64)
//   relations: ids (int64), tag sets (int32), member offsets (int64, one
//            more), member types (bytes 'n', 'w', 'r'), refs (int64),
//            roles (int32 string numbers)
//   cut ways: ids (int64), ascending
//   notes:   UTF-8 lines, each ended by '\n'
#ifndef AMBREL_TOOLS_ATLAS_OSM_READ_EXTRACT_WRITER_H
#define AMBREL_TOOLS_ATLAS_OSM_READ_EXTRACT_WRITER_H

#include <cstdio>

#include "extract.h"

namespace osmread {

// The first header field: the layout's version.
constexpr long long kFormat = 1;
constexpr int kHeaderFields = 19;

// False when `out` fails.
bool writeExtract(const Extract& extract, std::FILE* out);

}  // namespace osmread

#endif
