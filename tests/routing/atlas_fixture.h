// Routing files of several maps for the tests, written by
// tools/fixtures/mkgraph.py --atlas, and a graph set over them.
#ifndef AMBREL_TESTS_ROUTING_ATLAS_FIXTURE_H_
#define AMBREL_TESTS_ROUTING_ATLAS_FIXTURE_H_

#include <memory>
#include <string>
#include <vector>

#include "routing/AnAtlasIDs.h"
#include "routing/MemPool2.h"
#include "routing/MultiGraphData.h"
#include "platform/text_codec.h"
#include "support/test_support.h"

namespace atlas_fixture {

// Writes the atlas description into `folder` (created) and runs the writer.
void writeAtlas(const std::string& folder, const std::string& description);
// Writes the grid that tools/fixtures/gridgen.py prints for `arguments`
// (an atlas description: --maps or --overlay) as an atlas into `folder`.
void writeGridAtlas(const std::string& folder, const std::string& arguments);

// A map list over the given data-set ids (position = map index).
class IdList : public AnAtlasIDs {
 public:
  explicit IdList(std::vector<int32_t> ids) : ids_(std::move(ids)) {}
  int32_t maxMapId() const override;
  const char* mapName(int32_t id) const override;
  int32_t mapId(const char* name) const override;
  int32_t mapIdAt(int32_t index) const override;
  int32_t indexOfMapId(int32_t id) const override;

 private:
  std::vector<int32_t> ids_;
};

// A graph set over <folder>/m<i>/graph.bin for every map index that has
// one, with the maps' "maptie.bin" given as bindings.
struct AtlasGraph {
  std::unique_ptr<MemPool2> pool = std::make_unique<MemPool2>(1 << 20, 4);
  std::unique_ptr<MultiGraphData> graph;
  AtlasGraph(const std::string& folder, uint32_t maps, bool delayed = false, const char* kind = "graph");
};

// UTF-8 to UTF-16; inline, as the map-data fixtures define the same helper.
inline std::u16string wide(const std::string& path) { return platform::utf8ToUtf16(path); }

}  // namespace atlas_fixture

#endif  // AMBREL_TESTS_ROUTING_ATLAS_FIXTURE_H_
