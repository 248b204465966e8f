// Sheet folders with id-conversion files, written by
// tools/fixtures/make_tie.py from a ground truth, and an atlas over them.
#ifndef AMBREL_TESTS_SUPPORT_MAPDATA_CONVERT_FIXTURE_H_
#define AMBREL_TESTS_SUPPORT_MAPDATA_CONVERT_FIXTURE_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "mapdata/AtlasTree.h"
#include "mapdata/Convert.h"
#include "support/mapdata/atlas_fixture.h"

namespace convert_fixture {

// The map ids of the fixture's sheets.
constexpr uint16_t kSheetA = 10;  // "britain_ta": hashed tables only
constexpr uint16_t kSheetB = 20;  // "germany_ta": dense tables for category 1
constexpr uint16_t kSheetC = 30;  // "france_ta": only "tie_2_d2m.tth"

// Flags of map ids.
constexpr uint8_t kLinked = 0x08;
constexpr uint8_t kFinest = 0x10;
constexpr uint8_t kHouse = 0x04;

// One map entity of the truth: its row in the plain tables and in the z
// tables; a category-1 entity goes to the tie_2 tables with `tie2`.
struct Entity {
  uint16_t category = 0;
  uint16_t plot = 0;
  uint16_t entity = 0;
  std::optional<uint32_t> row;
  std::optional<uint32_t> zrow;
  bool tie2 = false;
};

// The values stored for a database row: plot, entity, plot, entity, ...
struct Row {
  uint16_t category = 0;
  uint32_t row = 0;
  std::vector<uint32_t> values;
  bool tie2 = false;
};

struct HouseNumbers {
  uint16_t plot = 0;
  uint16_t entity = 0;
  std::vector<std::string> texts;
};

// The address point of one house number on a segment.
struct HousePoint {
  uint16_t plot = 0;
  uint16_t entity = 0;
  uint32_t number = 0;
  int32_t x = 0;
  int32_t y = 0;
};

// Dense numbering of category 1: plots from `base` on, each (first entity,
// entity count).
struct Tie3 {
  uint16_t base = 0;
  std::vector<std::pair<uint16_t, uint16_t>> plots;
  std::optional<uint32_t> mdCount;

  // The compact position of (plot, entity), as the offsets number them.
  uint32_t compact(uint16_t plot, uint16_t entity) const;
};

struct SheetTruth {
  std::vector<Entity> m2d;
  std::vector<Row> d2m;
  std::vector<HouseNumbers> house;
  std::vector<HousePoint> housePoints;
  std::optional<Tie3> tie3;
  std::optional<uint16_t> tie2Category;
  int d2mColumns = 2;
  int slotCount = 0;  // 0: the writer's choice
  std::optional<std::vector<std::string>> files;

  std::string json() const;
};

// Writes the truth's files into `folder` with make_tie.py.
void writeSheet(const std::string& folder, const SheetTruth& truth);

// A map id.
magma::MpvIdsEx mapId(uint16_t category, uint16_t sheet, uint16_t plot, uint16_t entity, uint8_t flags);

// An atlas folder: sheets A ("britain_ta"), B ("germany_ta") and C
// ("france_ta") each with a folder "A", "B", "C", and optionally imports.
class ConvertAtlas {
 public:
  // Writes the sheet folders (a sheet without truth gets an empty folder).
  void writeSheets(const SheetTruth& a, const SheetTruth& b, const std::optional<SheetTruth>& c = std::nullopt);
  // Adds `count` imports ("import_0" = 255 downwards); import i's folder
  // gets `truths[i]` when given.
  void writeImports(int count, const std::vector<std::optional<SheetTruth>>& truths = {});
  // Writes the atlas document; then opens it and runs the start-up
  // selection (every sheet active).
  std::unique_ptr<AtlasTree> open();

  std::string folder(const std::string& name) const { return folder_.folder(name); }
  std::string atlasPath() const { return folder_.atlasPath(); }

 private:
  atlas_fixture::Folder folder_;
  bool imports_ = false;
};

// A converter opened on the atlas.
std::unique_ptr<tie_deps::Convert> openConverter(const AtlasTree& atlas);

}  // namespace convert_fixture

#endif  // AMBREL_TESTS_SUPPORT_MAPDATA_CONVERT_FIXTURE_H_
