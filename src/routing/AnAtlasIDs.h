// The ordered list of maps that routing knows: a map's position in it is its
// map index, the top bits of every global graph node.
#ifndef AMBREL_ROUTING_ANATLASIDS_H_
#define AMBREL_ROUTING_ANATLASIDS_H_

#include <cstdint>

class AnAtlasIDs {
 public:
  virtual ~AnAtlasIDs() = default;
  // From the map data-set table, independent of the list.
  virtual int32_t maxMapId() const = 0;
  virtual const char* mapName(int32_t id) const = 0;
  // -1 when the table has no such name.
  virtual int32_t mapId(const char* name) const = 0;
  // The id at a list index; -1 when the index is negative or past the end.
  virtual int32_t mapIdAt(int32_t index) const = 0;
  // The list index of an id; -1 when absent.
  virtual int32_t indexOfMapId(int32_t id) const = 0;
};

#endif  // AMBREL_ROUTING_ANATLASIDS_H_
