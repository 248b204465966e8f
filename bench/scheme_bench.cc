// Schemes: building the two schemes of a relation description, and prefixing
// the relations of a joined scheme.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "foundation/settings/doc.h"
#include "foundation/settings/r_operator.h"
#include "platform/text_codec.h"
#include "query/engine/scheme.h"
#include "query/engine/scheme_from_xml.h"
#include "query/engine/scheme_renaming.h"
#include "query_core/node_bool.h"
#include "query_core/node_collation.h"
#include "query_core/node_compare.h"
#include "query_core/node_operand.h"

namespace {

// A description of 40 columns: 30 own columns, every one an output and every
// other one an input, then 10 foreign keys into F0..F4, each an output with
// its join; two other purposes are listed first.
std::string fortyColumnDescription() {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><dbsearch><db_table><name>STREETS</name>"
      "<purpose>city</purpose><purpose>poi</purpose><purpose>street</purpose>";
  for (int i = 0; i < 30; ++i) {
    std::string n = std::to_string(i);
    xml += "<table_column><name>C" + n + "</name><column_type>" + (i % 3 == 0 ? "int" : "wchar") +
           "</column_type><output>city</output><output>street</output>" +
           (i % 2 == 0 ? "<input>street</input>" : "") + "</table_column>";
  }
  for (int i = 0; i < 10; ++i) {
    std::string n = std::to_string(i);
    xml += "<foreign_key><name>K" + n + "</name><table_name>F" + std::to_string(i % 5) +
           "</table_name><column_name>ID</column_name><substitution_column>NAME" + n +
           "</substitution_column><output>street</output></foreign_key>";
  }
  return xml + "</db_table></dbsearch></config>";
}

void BM_ParseFortyColumnDescription(benchmark::State& state) {
  char path[] = "/tmp/ambrel_scheme_bench_XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) {
    state.SkipWithError("cannot create the description file");
    return;
  }
  std::string xml = fortyColumnDescription();
  bool written = write(fd, xml.data(), xml.size()) == static_cast<ssize_t>(xml.size());
  close(fd);
  std::unique_ptr<beacon::Doc> doc = beacon::createDoc(1);
  if (!written || !doc->open(platform::utf8ToUtf16(path))) {
    unlink(path);
    state.SkipWithError("cannot load the description");
    return;
  }
  beacon::ROperator description(*doc, u"/dbsearch/db_table");
  tie::scheme begins;
  tie::scheme middle;
  for (auto _ : state) {
    fromXml::parseSchemeByOperator("street", description, begins, middle, tie::kJoinMajorDetail);
    benchmark::DoNotOptimize(begins.projections.data());
  }
  state.counters["outputs"] = static_cast<double>(begins.projections.size());
  state.counters["parameters"] = static_cast<double>(begins.pred.names.size());
  unlink(path);
}
BENCHMARK(BM_ParseFortyColumnDescription)->Unit(benchmark::kMicrosecond);

// "R3" and the like; appended rather than added, which GCC 12 warns about
// falsely (-Wrestrict) once inlined.
std::string indexed(const char* letter, int i) {
  std::string name(letter);
  name.append(std::to_string(i));
  return name;
}

// Five relations R0..R4, two outputs each, and ten conjuncts: four joins
// R(i+1).ID == R(i).K, three word matches and three integer equalities
// against parameters.
tie::scheme fiveRelationScheme() {
  std::vector<tie::relItem> relations;
  std::vector<tie::projItem> outputs;
  for (int i = 0; i < 5; ++i) {
    std::string r = indexed("R", i);
    relations.emplace_back(r);
    outputs.emplace_back(attrName(r, "NAME"));
    outputs.emplace_back(attrName(r, "ID"));
  }
  tie::andNode conjunction;
  std::vector<std::string> names;
  for (int i = 0; i < 4; ++i) {
    conjunction.addChild(std::make_unique<tie::cmpNode>(13, tie::argNode(indexed("R", i + 1), "ID"),
                                                        tie::argNode(indexed("R", i), "K")));
  }
  for (int i = 0; i < 3; ++i) {
    std::string parameter = indexed("P", i);
    auto match = std::make_unique<tie::WordsBeginWstringNode>();
    match->addChild(std::make_unique<tie::argNode>(indexed("R", i), "NAME"));
    match->addChild(std::make_unique<tie::argNode>(parameter));
    conjunction.addChild(std::move(match));
    names.push_back(parameter);
  }
  for (int i = 0; i < 3; ++i) {
    std::string parameter = indexed("Q", i);
    conjunction.addChild(
        std::make_unique<tie::cmpNode>(13, tie::argNode(indexed("R", i + 2), "V"), tie::argNode(parameter)));
    names.push_back(parameter);
  }
  return tie::scheme(relations, outputs, tie::predItem(conjunction, names), tie::kJoinMajorDetail);
}

void BM_PrefixFiveRelationScheme(benchmark::State& state) {
  const tie::scheme source = fiveRelationScheme();
  for (auto _ : state) {
    tie::scheme prefixed = prefixRelations(source, "britain_ta");
    benchmark::DoNotOptimize(prefixed.relations.data());
  }
}
BENCHMARK(BM_PrefixFiveRelationScheme)->Unit(benchmark::kMicrosecond);

}  // namespace
