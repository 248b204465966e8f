// The speed cameras' directions and limits: the first relation of a data
// folder whose attributes are exactly "id" (4-byte integer), "angle"
// (unsigned 16-bit) and "speed" (unsigned 8-bit), read by a camera's
// ordinal in its sheet. The folder is opened on the first prepare and stays
// open; a damaged table is logged once and then counts as missing.
#ifndef AMBREL_SCREENS_SCOUT_CAMERA_TABLE_H_
#define AMBREL_SCREENS_SCOUT_CAMERA_TABLE_H_

#include <cstdint>
#include <memory>
#include <string>

#include "query_core/base.h"

namespace tie {
class query;
}
namespace tie_engine {
class driverTtr;
}

namespace korvane {

class ScoutCameraTable {
 public:
  // `folder` ends in a separator; empty: no table.
  explicit ScoutCameraTable(std::u16string folder);
  ~ScoutCameraTable();
  ScoutCameraTable(const ScoutCameraTable&) = delete;
  ScoutCameraTable& operator=(const ScoutCameraTable&) = delete;

  // Opens the folder and prepares the query, once.
  void prepare();
  bool exists() const { return query_ != nullptr; }
  // The table file's instance stamp; meaningful when it exists.
  uint32_t stamp() const { return stamp_; }
  // The row of camera `ordinal`: false (values untouched) without table or
  // row.
  bool find(uint32_t ordinal, uint16_t& angle, uint8_t& speed);

 private:
  std::u16string folder_;
  bool prepared_ = false;
  tie::base base_;
  std::unique_ptr<tie_engine::driverTtr> driver_;
  std::unique_ptr<tie::query> query_;
  uint32_t stamp_ = 0;
};

}  // namespace korvane

#endif  // AMBREL_SCREENS_SCOUT_CAMERA_TABLE_H_
