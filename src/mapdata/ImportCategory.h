// The configuration of one user-data import: the "digger_config.xml" of an
// import folder, telling how to open the data, which icons draw its points
// at which scales and what its columns mean.
//
// Document (every value the text of a child element; missing reads empty):
//   /settings/import                first one: version, id, name, driver,
//                                   open_config, coordinate_recipe
//   /settings/import/icon_default   first one: min_scale, max_scale,
//                                   file_original, file_copied
//   /settings/import/icon_styled    every one: the same and value
//   /settings/import/column         every one: name, meaning, stored_in_table,
//                                   visible_on_map, display_name,
//                                   original_column
// The lists are selected from the document top, so every "import" element
// contributes its icons and columns.
#ifndef AMBREL_MAPDATA_IMPORTCATEGORY_H_
#define AMBREL_MAPDATA_IMPORTCATEGORY_H_

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// One icon of an import: its geometry and image files by property key, the
// column value that selects it and its scale range.
class ImportIconStyle {
 public:
  // Property keys.
  static constexpr int32_t kGeometry = 0;      // "icon", "line" or "area"
  static constexpr int32_t kFileOriginal = 2;
  static constexpr int32_t kFileCopied = 3;    // the image the renderer draws

  // No geometry, scales 0 to 200000, index 0, empty value.
  ImportIconStyle() = default;
  // Geometry kinds: 1 icon, 2 line, 3 area.
  ImportIconStyle(int geometryKind, int32_t minScale, int32_t maxScale);
  ImportIconStyle(int geometryKind, std::u16string value, uint16_t index, int32_t minScale, int32_t maxScale);

  // 0 removes the geometry, 1 to 3 set it; other kinds change nothing.
  void setGeometry(int kind);
  // The geometry as a kind; 0 without one or for an unknown text.
  int geometryKind() const;
  // The text under `key`, or the shared empty text.
  const std::u16string& property(int32_t key) const;
  void setProperty(int32_t key, std::u16string_view text);

  std::map<int32_t, std::u16string> properties;
  std::u16string value;
  int32_t minScale = 0;
  int32_t maxScale = 200000;
  // 0 for the default icon, 1, 2, ... for the styled icons in order.
  uint16_t index = 0;
};

struct ImportColumn {
  // Bits of `meaning`.
  static constexpr uint32_t kPostcode = 0x01;  // "pcd"
  static constexpr uint32_t kX = 0x02;         // "x"
  static constexpr uint32_t kY = 0x04;         // "y"
  static constexpr uint32_t kIcon = 0x10;      // "icon"

  std::u16string name;
  // "display_name", or the name when that is empty.
  std::u16string displayName;
  uint32_t meaning = 0;
  uint8_t storedInTable = 0;
  uint8_t visibleOnMap = 0;
  int32_t originalColumn = 0;
};

class ImportCategory {
 public:
  // The largest scale, meaning no upper limit.
  static constexpr int32_t kNoMaxScale = 2147483647;
  // The version of a cleared record.
  static constexpr int32_t kCurrentVersion = 18;

  // Empty texts and lists, version 18; the scale factor and the ids are
  // set by read and by the atlas.
  ImportCategory() = default;

  // Clears the record, then reads the document at `path`. Raises nothing: a
  // file that cannot be loaded leaves the cleared values.
  void read(std::u16string_view path);
  // Version 18, empty texts, scale factor 0.00029, the default icon an
  // "icon" over the previous default's scale range with "file_original"
  // "select_image" and an empty "file_copied", no styled icons or columns.
  void clear();

  int32_t version = kCurrentVersion;
  std::u16string id;
  std::u16string name;
  std::string driver;
  std::u16string openConfig;
  std::string coordinateRecipe;
  double scaleFactor = 0.0;
  ImportIconStyle defaultIcon;
  std::vector<ImportIconStyle> styledIcons;
  std::vector<ImportColumn> columns;
  // Both the import's map id once the atlas accepts it (226 to 255).
  uint16_t categoryId = 0;
  uint16_t mapId = 0;
};

#endif  // AMBREL_MAPDATA_IMPORTCATEGORY_H_
