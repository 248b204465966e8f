// The selection side of the atlas: which sheets are listed by the map list,
// available, and switched on. A sheet's state follows its switch: on and
// partly on are active, off and excluded inactive.
#ifndef AMBREL_MAPDATA_ATLASSETTER_H_
#define AMBREL_MAPDATA_ATLASSETTER_H_

#include <cstdint>
#include <string>

class AtlasSetter {
 public:
  virtual ~AtlasSetter() = default;

  // Switches every continent and its subtree to `value` (0 on, 1 off),
  // leaving excluded sheets alone; ancestors are not recomputed.
  virtual void selectAll(int32_t value) = 0;
  // Switches the sheet and its subtree, then recomputes its ancestors.
  virtual void setSelection(const std::u16string& sheetId, int32_t value) = 0;
  // Sets the listed flag of the sheets of `list` (ids separated by ","; a
  // continent marks only itself, other sheets their subtrees; empty or
  // "allmaps" marks every sheet), then refreshes every switch.
  virtual void setSelectionById(const std::u16string& list, uint8_t flag) = 0;
  // Makes available the continents, "outerworld_ta", "import", the imports'
  // map ids and the subtrees of `list` (empty or "allmaps": every sheet),
  // the rest unavailable, then refreshes every switch.
  virtual void selectMaps(const std::u16string& list) = 0;
};

#endif  // AMBREL_MAPDATA_ATLASSETTER_H_
