// The junction finder: crossing streets through a counting road-graph
// double, junction points over a table of polylines, and street names over
// the search database fixture with a lookup table of its own.
#include <gtest/gtest.h>

#include <map>

#include "mapdata/DbsConfig.h"
#include "platform/text_codec.h"
#include "search/JunctioniserCbk.h"
#include "search/PolylineReader.h"
#include "search/search_db.h"
#include "support/quiet_routing.h"
#include "table_polylines.h"

namespace {

// Answers successors from a table and records every question.
class CountingRouting : public testsupport::QuietRouting {
 public:
  std::vector<MapEdgeKey> successors(const MapEdgeKey& key) override {
    asked.push_back(key);
    auto it = next.find(text(key));
    return it == next.end() ? std::vector<MapEdgeKey>{} : it->second;
  }

  static std::string text(const MapEdgeKey& k) {
    return std::to_string(k.mapId) + ":" + std::to_string(k.parcel) + ":" + std::to_string(k.edge) + ":" +
           std::to_string(k.direction);
  }
  std::map<std::string, std::vector<MapEdgeKey>> next;
  std::vector<MapEdgeKey> asked;
};

// Entity records as the standard database's segments carry them.
class Records : public SearchWizard::HouseNumbersCbk {
 public:
  magma::MpvIdsEx entityRecord(const magma::MpvIds& ids) override {
    magma::MpvIdsEx record;
    static_cast<magma::MpvIds&>(record) = ids;
    record.modelClass = 1;
    record.flags = 0x18;  // linked, of the finest plots
    return record;
  }
};

struct Finder {
  search_db::Resources resources{search_db::standard().atlasPath()};
  search_db::TablePolylines lines;
  Records records;
  SearchWizard::JunctioniserCbk junctions{resources.base(), resources.config(), resources.atlas(), &lines, &records};
};

TEST(JunctionsTest, CrossingStreetsAskBothEndsOfEverySegment) {
  Finder f;
  CountingRouting graph;
  graph.next["10:7:3:1"] = {MapEdgeKey{10, 7, 4, 0}, MapEdgeKey{10, 7, 3, 0}};
  graph.next["10:7:3:0"] = {MapEdgeKey{20, 1, 2, 1}, MapEdgeKey{10, 7, 4, 1}};
  // Before a neighbour finder is set: nothing, and nobody is asked.
  EXPECT_TRUE(f.junctions.crossingStreets(magma::MpvIds{1, 10, 7, 3}).empty());
  f.junctions.setNeighbourFinder(&graph);
  EXPECT_EQ(search_db::idsText(f.junctions.crossingStreets(magma::MpvIds{1, 10, 7, 3})),
            "1,10,7,4;1,10,7,3;1,20,1,2;1,10,7,4");
  ASSERT_EQ(graph.asked.size(), 2u);
  EXPECT_EQ(CountingRouting::text(graph.asked[0]), "10:7:3:1");
  EXPECT_EQ(CountingRouting::text(graph.asked[1]), "10:7:3:0");
  // Only category-1 ids are streets.
  graph.asked.clear();
  EXPECT_TRUE(f.junctions.crossingStreets(magma::MpvIds{2, 10, 7, 3}).empty());
  EXPECT_TRUE(graph.asked.empty());
}

TEST(JunctionsTest, JunctionPoints) {
  Finder f;
  const TmPoint<int> p{1, 2}, q{3, 4}, r{5, 6}, s{-7, 8};
  f.lines.lines = {{1, {p, q}}, {2, {q, r}}, {3, {s, q}}, {4, {r, p}}, {5, {s, p, r}}, {6, {p, p}}, {8, {p, s, r}}};
  struct Case {
    uint16_t a, b;
    TmPoint<int> point;
  };
  const Case cases[] = {
      {1, 4, p},             // A's first is B's last
      {1, 3, q},             // A's last is B's last
      {1, 2, q},             // A's last is B's first
      {6, 1, p},             // a segment closed on itself
      {2, 5, r},             // B touches A's end
      {1, 5, kMissingPoint}, // p lies in B's middle only
      {4, 8, r},             // both of A's ends are B's: its first wins
      {9, 1, kMissingPoint}, // A has no points
      {1, 9, kMissingPoint},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(f.junctions.junctionPoint(magma::MpvIds{1, 21, 0, c.a}, magma::MpvIds{1, 21, 0, c.b}), c.point)
        << c.a << " " << c.b;
  }
}

// Streets with and without names and road numbers, one segment each
// (entity i is street row i).
const char kNamedStreets[] = R"({"sheets": [{"id": "europe_ta", "map_id": 100, "level": "continent", "sheets": [
  {"id": "germany_ta", "map_id": 20, "level": "country", "sheets": [
   {"id": "germany_ta_north", "map_id": 21, "level": "region", "data": {
    "areas": [{"name": "Mitte", "district": "Berlin"}],
    "streets": [{"name": "X", "number": "Y"}, {"name": "", "number": "Y"}, {"name": "X"}]}}]}]}],
 "codes": {}})";

TEST(JunctionsTest, StreetNames) {
  search_db::Database db(false, kNamedStreets);
  search_db::Resources resources(db.atlasPath());
  // A lookup table of purpose "L": the name, then the road number.
  testsupport::TempDir dir;
  std::string path = dir.file("lookup.xml");
  testsupport::writeFile(
      path,
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><dbsearch><db_table><name>street</name>"
      "<id>1</id><user_name>street</user_name><purpose>L</purpose>"
      "<table_column><name>ID</name><column_type>int</column_type><input>L</input></table_column>"
      "<table_column><name>NAME</name><user_name>Name</user_name><column_type>wchar</column_type>"
      "<output>L</output></table_column><table_column><name>STR_NUMBER</name><user_name>Number</user_name>"
      "<column_type>wchar</column_type><output>L</output></table_column></db_table></dbsearch></config>\n");
  UntranslatedText translator;
  tie_deps::DbsConfig config;
  config.init(platform::utf8ToUtf16(path), translator, tie_deps::DbsConfig::standardWizardPurposes(), nullptr);
  Records records;
  SearchWizard::JunctioniserCbk junctions(resources.base(), config, resources.atlas(), nullptr, &records);
  struct Case {
    uint16_t sheet, entity;
    const char16_t* name;
  };
  // Map 22 has no conversion tables: no row.
  for (const Case& c : {Case{21, 0, u"X, Y"}, Case{21, 1, u"Y"}, Case{21, 2, u"X"}, Case{22, 0, u""}}) {
    EXPECT_EQ(junctions.streetName(magma::MpvIds{1, c.sheet, 0, c.entity}), c.name) << c.sheet << " " << c.entity;
  }
  SearchWizard::JunctioniserCbk withoutRecords(resources.base(), config, resources.atlas(), nullptr, nullptr);
  EXPECT_EQ(withoutRecords.streetName(magma::MpvIds{1, 21, 0, 0}), u"");
}

}  // namespace
