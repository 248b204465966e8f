// `ambrel-dev convert` over sheets written from a random ground truth: the
// conversions print what the truth holds.
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "support/mapdata/convert_fixture.h"
#include "support/test_support.h"

namespace {

using namespace convert_fixture;
using testsupport::shellQuote;

constexpr uint32_t kNoEntityRow = 0xFFFFF;
constexpr uint16_t kImport = 255;  // "import_0"

using Key = std::tuple<uint16_t, uint16_t, uint16_t, uint16_t>;  // sheet, category, plot, entity

// The truth of every sheet, and the answers it gives.
class Truth {
 public:
  explicit Truth(uint32_t seed) : random_(seed) {
    makeHashedSheet(kSheetA, {1, 5, 12, 33});
    makeDenseSheet();
    makeImport();
  }

  // The row of a map id through the list conversion; false when none.
  bool listRow(const magma::MpvIdsEx& id, uint32_t& row) const {
    if ((id.flags & kLinked) == 0) return false;
    bool plain = (id.flags & kFinest) != 0;
    if (id.sheet == kSheetB && id.category == 1 && plain) {
      auto e = entities_.find(key(id));
      row = e != entities_.end() && e->second.row ? *e->second.row : kNoEntityRow;
      return true;
    }
    auto e = entities_.find(key(id));
    if (e == entities_.end()) return false;
    const std::optional<uint32_t>& found = plain ? e->second.row : e->second.zrow;
    if (!found) return false;
    row = *found;
    return true;
  }
  // The row through the tie_2 tables, whatever the category; false when none.
  bool tie2Row(const magma::MpvIdsEx& id, uint32_t& row) const {
    if ((id.flags & kLinked) == 0 || id.category == 1) return false;
    return listRow(id, row);
  }

  // Random ids of the truth's entities (unknown ones unlinked or densely
  // numbered), all flags mixed.
  std::vector<magma::MpvIdsEx> randomIds(int count) {
    std::vector<Key> known;
    for (const auto& [k, e] : entities_) known.push_back(k);
    const uint8_t kFlags[] = {0, kLinked, kFinest, kLinked | kFinest, kLinked | kFinest | kHouse, kLinked | kHouse};
    std::vector<magma::MpvIdsEx> ids;
    while (static_cast<int>(ids.size()) < count) {
      auto [sheet, category, plot, entity] = known[pick(known.size())];
      if (pick(5) == 0) entity = static_cast<uint16_t>(entity + 1 + pick(3));
      uint8_t flags = kFlags[pick(std::size(kFlags))];
      // The dense numbering holds only its own pairs.
      if (sheet == kSheetB && category == 1 && (flags & kFinest) && !numbered(plot, entity)) continue;
      // A hashed table tells keys apart by slot and a 7-bit check only: a key
      // it does not hold may meet another's entry, so linked ids are asked
      // only where the table holds their key.
      magma::MpvIdsEx id = mapId(category, sheet, plot, entity, flags);
      uint32_t row = 0;
      if ((flags & kLinked) != 0 && !listRow(id, row)) continue;
      ids.push_back(id);
    }
    return ids;
  }
  // Random database ids: the rows of the truth and some beyond the dense
  // table.
  std::vector<magma::DbsIds> randomRows(int count) {
    std::vector<magma::DbsIds> ids;
    for (int i = 0; i < count; ++i) {
      const auto& [k, values] = *std::next(rows_.begin(), static_cast<long>(pick(rows_.size())));
      auto [sheet, category, row] = k;
      // Rows beyond the dense table give nothing; a hashed table might
      // answer a row it does not hold with another's entry.
      bool beyond = sheet == kSheetB && category == 1 && pick(4) == 0;
      ids.push_back({category, sheet, beyond ? row + 100000 : row});
    }
    return ids;
  }
  // The (plot, entity) pairs of a row, in storage order.
  const std::vector<uint32_t>* pairsOf(const magma::DbsIds& id) const {
    auto found = rows_.find({id.sheet, id.category, id.row});
    return found == rows_.end() ? nullptr : &found->second;
  }

  SheetTruth sheetA, sheetB, import;

 private:
  uint32_t pick(size_t n) { return static_cast<uint32_t>(random_() % n); }
  std::optional<uint32_t> maybeRow(int percent) {
    if (static_cast<int>(pick(100)) >= percent) return std::nullopt;
    return nextRow_++ * 3 + pick(3);
  }
  static Key key(const magma::MpvIdsEx& id) { return {id.sheet, id.category, id.plot, id.entity}; }
  bool numbered(uint16_t plot, uint16_t entity) const {
    if (plot < sheetB.tie3->base || plot >= sheetB.tie3->base + sheetB.tie3->plots.size()) return false;
    auto [first, count] = sheetB.tie3->plots[plot - sheetB.tie3->base];
    return entity >= first && entity < first + count;
  }

  void add(SheetTruth& truth, uint16_t sheet, const Entity& e) {
    truth.m2d.push_back(e);
    entities_[{sheet, e.category, e.plot, e.entity}] = e;
  }
  // Rows with one to three pairs of the sheet's entities of the category.
  void addRows(SheetTruth& truth, uint16_t sheet, uint16_t category, int count) {
    std::vector<Entity> own;
    for (const Entity& e : truth.m2d) {
      if (e.category == category) own.push_back(e);
    }
    for (int i = 0; i < count; ++i) {
      Row r{category, nextRow_++ * 3, {}};
      for (uint32_t n = 1 + pick(3); n > 0; --n) {
        const Entity& e = own[pick(own.size())];
        r.values.insert(r.values.end(), {e.plot, e.entity});
      }
      truth.d2m.push_back(r);
      rows_[{sheet, category, r.row}] = r.values;
    }
  }
  void addHouses(SheetTruth& truth, int count) {
    for (int i = 0; i < count; ++i) {
      const Entity& e = truth.m2d[pick(truth.m2d.size())];
      truth.house.push_back({e.plot, e.entity, {std::to_string(pick(200)), std::to_string(pick(200)), "",
                                                std::to_string(pick(200)) + "b"}});
    }
  }

  void makeHashedSheet(uint16_t sheet, const std::vector<uint16_t>& categories) {
    for (uint16_t category : categories) {
      for (uint16_t plot = 0; plot < 30; ++plot) {
        for (uint16_t entity = 0; entity < 40; entity += static_cast<uint16_t>(1 + pick(2))) {
          add(sheetA, sheet, Entity{category, plot, entity, maybeRow(80), maybeRow(80)});
        }
      }
      addRows(sheetA, sheet, category, 150);
    }
    addHouses(sheetA, 40);
  }

  void makeDenseSheet() {
    Tie3 tie3{3, {}, {}};
    for (int j = 0; j < 8; ++j) tie3.plots.emplace_back(pick(4), 20 + pick(40));
    sheetB.tie3 = tie3;
    for (size_t j = 0; j < tie3.plots.size(); ++j) {
      auto [first, count] = tie3.plots[j];
      for (uint16_t entity = first; entity < first + count; ++entity) {
        add(sheetB, kSheetB, Entity{1, static_cast<uint16_t>(tie3.base + j), entity, maybeRow(80), maybeRow(70)});
      }
    }
    for (uint16_t category : {uint16_t{5}, uint16_t{12}}) {
      for (uint16_t plot = 0; plot < 20; ++plot) {
        for (uint16_t entity = 0; entity < 30; entity += static_cast<uint16_t>(1 + pick(3))) {
          add(sheetB, kSheetB, Entity{category, plot, entity, maybeRow(80), maybeRow(80)});
        }
      }
    }
    addRows(sheetB, kSheetB, 1, 200);
    addRows(sheetB, kSheetB, 5, 100);
    addHouses(sheetB, 30);
  }

  // The import's own category keyed with the id of "import_0".
  void makeImport() {
    import.tie2Category = kImport;
    for (uint16_t entity = 0; entity < 50; ++entity) add(import, kImport, Entity{40, 0, entity, maybeRow(90), maybeRow(50)});
    import.files = {{"tie_2_m2d.tth", "tie_2z_m2d.tth"}};
  }

  std::mt19937 random_;
  uint32_t nextRow_ = 1;
  std::map<Key, Entity> entities_;
  std::map<std::tuple<uint16_t, uint16_t, uint32_t>, std::vector<uint32_t>> rows_;
};

class ConvertTruth : public ::testing::Test {
 protected:
  void SetUp() override {
    atlas_.writeSheets(truth_.sheetA, truth_.sheetB);
    atlas_.writeImports(1, {truth_.import});
    atlas_.open();
  }

  // Standard output of `ambrel-dev convert --atlas ... <words> IDS` with
  // `lines` as the ids file.
  std::string tool(const std::string& words, const std::string& lines, int expectedExit = 0) {
    testsupport::writeFile(dir_.file("ids.txt"), lines);
    auto r = testsupport::runCommand(std::string(AMBREL_DEV_TOOL) + " convert --atlas " +
                                     shellQuote(atlas_.atlasPath()) + " " + words + " " +
                                     shellQuote(dir_.file("ids.txt")));
    EXPECT_EQ(r.exitCode, expectedExit) << words;
    return r.output;
  }

  static std::string line(const magma::MpvIdsEx& id) {
    return std::to_string(id.category) + " " + std::to_string(id.sheet) + " " + std::to_string(id.plot) + " " +
           std::to_string(id.entity) + " " + std::to_string(id.flags) + "\n";
  }
  static std::string row(uint16_t category, uint16_t sheet, uint32_t value) {
    return std::to_string(category) + " " + std::to_string(sheet) + " " + std::to_string(value) + "\n";
  }

  Truth truth_{28};
  ConvertAtlas atlas_;
  testsupport::TempDir dir_;
};

TEST_F(ConvertTruth, MapToDatabasePrintsTheRowsOfTheTruth) {
  std::vector<magma::MpvIdsEx> ids = truth_.randomIds(1000);
  std::string input, expected, expectedOne;
  int linked = 0;
  for (const magma::MpvIdsEx& id : ids) {
    input += line(id);
    uint32_t value = 0;
    if (truth_.listRow(id, value)) {
      expected += row(id.category, id.sheet, value);
      ++linked;
    }
    expectedOne += truth_.tie2Row(id, value) ? row(id.category, id.sheet, value) : "0 65535 0\n";
  }
  // The mix reaches both outcomes.
  EXPECT_GT(linked, 300);
  EXPECT_LT(linked, 800);
  EXPECT_EQ(tool("m2d", input), expected);
  EXPECT_EQ(tool("m2d --one", input), expectedOne);
}

TEST_F(ConvertTruth, DatabaseToMapPrintsThePairsInStorageOrder) {
  std::string input, expected;
  for (const magma::DbsIds& id : truth_.randomRows(300)) {
    input += row(id.category, id.sheet, id.row);
    if (const std::vector<uint32_t>* pairs = truth_.pairsOf(id)) {
      for (size_t i = 0; i + 1 < pairs->size(); i += 2) {
        expected += std::to_string(id.category) + " " + std::to_string(id.sheet) + " " +
                    std::to_string((*pairs)[i]) + " " + std::to_string((*pairs)[i + 1]) + "\n";
      }
    }
  }
  EXPECT_EQ(tool("d2m", input), expected);
}

TEST_F(ConvertTruth, HouseNumbersOfBothSheets) {
  std::string input, expected;
  for (const SheetTruth* truth : {&truth_.sheetA, &truth_.sheetB}) {
    uint16_t sheet = truth == &truth_.sheetA ? kSheetA : kSheetB;
    std::set<std::pair<uint16_t, uint16_t>> seen;
    for (const HouseNumbers& h : truth->house) {
      if (!seen.insert({h.plot, h.entity}).second) continue;
      input += line(mapId(1, sheet, h.plot, h.entity, kLinked | kFinest | kHouse));
      // A pair the truth holds twice gives both entries, in storage order.
      std::vector<std::string> texts;
      for (const HouseNumbers& same : truth->house) {
        if (same.plot == h.plot && same.entity == h.entity) texts.insert(texts.end(), same.texts.begin(), same.texts.end());
      }
      for (size_t i = 0; i < texts.size(); ++i) expected += (i > 0 ? "|" : "") + texts[i];
      expected += "\n";
    }
  }
  EXPECT_EQ(tool("house", input), expected);
}

TEST_F(ConvertTruth, ToolRefusals) {
  EXPECT_EQ(tool("m2d --other", "", 2), "");
  testsupport::writeFile(dir_.file("bad.txt"), "1 2 3\n");
  auto r = testsupport::runCommand(std::string(AMBREL_DEV_TOOL) + " convert --atlas " +
                                   shellQuote(atlas_.atlasPath()) + " m2d " +
                                   shellQuote(dir_.file("bad.txt")) + " 2>&1");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.output.find("expected 5 numbers"), std::string::npos) << r.output;
}

}  // namespace
