// The reader of the navigation data file "nav.bin" of each map data set: a
// few bits per road edge of the routing graph, the navigation flag (an edge
// at whose end a manoeuvre is decided) and a guidance class.
//
// Layout (little-endian): "NDF" (3 bytes, no terminator), u32 version,
// u32 parcel count n, n entries {u16 parcel, u16 edge count, u32 offset of
// the parcel's value area from the start of the file}, then the value
// areas. Version 1 packs two edges per byte (even edges in the low nibble:
// bit 0 the flag, bits 1-3 the class, 0 for none); version 2 four edges
// per byte (edge e in bits (e mod 4) x 2 and the next: the flag and
// "class 2"). Any other version gives no values.
//
// One map's file is open at a time; asking for an edge of another map
// switches files. A map whose file is missing or malformed gives no values
// and is not tried again while it stays the current map. GUI thread only.
#ifndef AMBREL_ROUTING_NAVIGATIONDATA_H_
#define AMBREL_ROUTING_NAVIGATIONDATA_H_

#include <cstdint>
#include <map>
#include <string>

#include "foundation/filedriver/file_random.h"
#include "routing_core/MapEdgeKey.h"

class AtlasComposer;
class AtlasCategoriser;

namespace routing {
class ARouting;
}

class NavigationData {
 public:
  // The magic of the file, one string object of the program.
  static const std::string kMagic;

  // Neither the atlas (also an AtlasCategoriser, which finds the files) nor
  // the provider is owned.
  NavigationData(const AtlasComposer& atlas, routing::ARouting* provider);

  // Makes the map's file current; false when the map has no usable file
  // (true at once when the map is already current).
  bool open(uint16_t mapId);
  // The edge's value, -1 when there is none.
  int32_t edgeValue(const MapEdgeKey& edge);
  // Bit 0 of the value; 1 without a value.
  uint8_t edgeFlag(const MapEdgeKey& edge);
  // The file's class for the edge, else 1 for an edge with a function class
  // in its attribute word and 2 for one without.
  int32_t edgeClass(const MapEdgeKey& edge, uint32_t attributes);

  // The version of the current file, -1 when none was read.
  int32_t version() const { return version_; }

 private:
  struct Parcel {
    uint16_t edgeCount;
    uint32_t offset;
  };
  bool readTable(const std::u16string& path);

  const AtlasCategoriser* files_;
  routing::ARouting* provider_;
  int32_t version_ = -1;
  filedriver::FileRandom file_;
  uint32_t fileSize_ = 0;
  uint16_t currentMap_ = 0xFFFF;
  uint32_t parcelCount_ = 0;
  std::map<uint16_t, Parcel> parcels_;
};

#endif  // AMBREL_ROUTING_NAVIGATIONDATA_H_
