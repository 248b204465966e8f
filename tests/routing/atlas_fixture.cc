/*
 * Prepares folders of map files for the routing tests and opens graphs over them. An atlas
 * description becomes a JSON file that a Python writer turns into the folder; a grid description
 * is first produced by a second script and then takes the same path. The graph set is afterwards
 * pointed at the per-map subfolders, while the id list answers map lookups from a plain vector and
 * the data-set table.
 */
#include "routing/atlas_fixture.h"

#include <gtest/gtest.h>

#include <map>

#include "foundation/map_data_sets.h"
#include "support/generated_folder.h"

namespace atlas_fixture {

void writeAtlas(const std::string& folder, const std::string& description) {
  testsupport::CommandResult made = testsupport::runCommand("mkdir -p " + testsupport::shellQuote(folder));
  ASSERT_EQ(made.exitCode, 0);
  std::string json = folder + ".json";
  testsupport::writeFile(json, description);
  // Uses EXPECT rather than ASSERT because a lambda returning bool cannot contain gtest's fatal
  // assertions, which return void.
  auto write = [&](const std::string& written) {
    testsupport::CommandResult r = testsupport::runCommand(
        "/usr/bin/python3 " + testsupport::shellQuote(AMBREL_SOURCE_DIR "/tools/fixtures/mkgraph.py") + " --atlas " +
        testsupport::shellQuote(json) + " " + testsupport::shellQuote(written));
    EXPECT_EQ(r.exitCode, 0) << "mkgraph.py --atlas failed on " << description;
    return r.exitCode == 0;
  };
  // An atlas document names the folder it was written into; every other file
  // depends on the description alone, and the tests of a program share
  // descriptions.
  if (description.find("\"document\"") != std::string::npos) {
    write(folder);
    return;
  }
  bool copied = testsupport::copyGeneratedFolder("mkgraph.py --atlas\n" + description, folder, write);
  ASSERT_TRUE(copied) << "mkgraph.py's files could not be written into " << folder;
}

void writeGridAtlas(const std::string& folder, const std::string& arguments) {
  // gridgen.py prints the same grid for the same arguments (its randomness
  // is seeded), so each grid is made once per program.
  static std::map<std::string, std::string> gridsByArguments;
  auto known = gridsByArguments.find(arguments);
  if (known == gridsByArguments.end()) {
    testsupport::CommandResult grid = testsupport::runCommand(
        "/usr/bin/python3 " + testsupport::shellQuote(AMBREL_SOURCE_DIR "/tools/fixtures/gridgen.py") + " " + arguments);
    // A failed run returns before the emplace, so its output is not kept and a later call with
    // these arguments runs the script again.
    ASSERT_EQ(grid.exitCode, 0) << "gridgen.py " << arguments;
    known = gridsByArguments.emplace(arguments, grid.output).first;
  }
  writeAtlas(folder, known->second);
}

int32_t IdList::maxMapId() const { return nolt::mapSetMaxId(); }
const char* IdList::mapName(int32_t id) const { return nolt::mapSetName(static_cast<uint16_t>(id)); }
int32_t IdList::mapId(const char* name) const {
  uint16_t id = nolt::mapSetId(name);
  return id == nolt::kNoMapSet ? -1 : id;
}
int32_t IdList::mapIdAt(int32_t index) const {
  // The negative test must come first: cast to size_t, -1 would become a huge value.
  return index < 0 || static_cast<size_t>(index) >= ids_.size() ? -1 : ids_[index];
}
// With duplicate ids the lowest position wins; an absent id gives -1.
int32_t IdList::indexOfMapId(int32_t id) const {
  for (size_t i = 0; i < ids_.size(); ++i) {
    if (ids_[i] == id) return static_cast<int32_t>(i);
  }
  return -1;
}

AtlasGraph::AtlasGraph(const std::string& folder, uint32_t maps, bool delayed, const char* kind)
    : graph(std::make_unique<MultiGraphData>(pool.get(), delayed)) {
  // Any kind other than "graph" selects the transit tie file. With kind "graph" and i = 2 the
  // paths are folder/m2/graph.bin and folder/m2/maptie.bin.
  std::string tie = std::string(kind) == "graph" ? "maptie.bin" : "transit_maptie.bin";
  for (uint32_t i = 0; i < maps; ++i) {
    std::string map = folder + "/m" + std::to_string(i) + "/";
    graph->setGraphPath(i, wide(map + kind + ".bin"));
    graph->setBinding(i, wide(map + tie), false);
  }
}

}  // namespace atlas_fixture
