// The speed-camera warner's details cache: at most 10 cameras, the one used
// longest ago making room for a new one, so that the camera database is
// only asked about cameras newly in range.
#ifndef AMBREL_SCREENS_SCOUT_CAMERA_CACHE_H_
#define AMBREL_SCREENS_SCOUT_CAMERA_CACHE_H_

#include <cstddef>
#include <cstdint>
#include <map>

#include "foundation/tm_point.h"

namespace korvane {

struct ScoutCamera {
  static constexpr uint16_t kUnknownAngle = 0xFFFF;

  TmPoint<int> position;
  uint16_t angle = kUnknownAngle;  // degrees the camera faces
  uint8_t speed = 0;               // km/h; 0 unknown
};

class ScoutCameraCache {
 public:
  static constexpr size_t kCapacity = 10;

  // The camera's details, now the most recently used; null when absent.
  const ScoutCamera* find(uint64_t camera);
  // Adds (or replaces) the camera; a full cache first drops the entry used
  // longest ago.
  void add(uint64_t camera, const ScoutCamera& details);
  void clear() { entries_.clear(); }
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    ScoutCamera details;
    uint64_t used;
  };
  std::map<uint64_t, Entry> entries_;
  uint64_t clock_ = 0;
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_SCOUT_CAMERA_CACHE_H_
