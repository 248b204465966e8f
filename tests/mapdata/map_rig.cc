/*
 * Builds the map that provider and finder tests run on. The constructor lists the block files in
 * the atlas, writes a style document into the rig's own temporary folder, and loads the categories
 * from both. The document object is needed only during that load.
 */
#include "mapdata/map_rig.h"

#include <memory>

#include "foundation/settings/doc.h"
#include "mapdata/mef_fixtures.h"
#include "platform/text_codec.h"
#include "support/mapdata/atlas_fixture.h"

namespace loader_test {

// Files are kept in the order of the calls, duplicates included, and handed out in that order.
void FakeAtlas::add(int16_t number, uint16_t mapId, const std::string& path) {
  AtlasFile file;
  file.mapId = mapId;
  file.number = number;
  file.path = platform::utf8ToUtf16(path);
  files.push_back(file);
}

MapRig::MapRig(bool standardFiles) {
  if (standardFiles) {
    // The list is sorted neither by category nor by sheet, and "lines" serves three of its
    // entries.
    atlas.add(1, 20, mef_fixtures::path("lines"));
    atlas.add(77, 10, mef_fixtures::path("lines"));
    atlas.add(10, 10, mef_fixtures::path("icons"));
    atlas.add(1, 10, mef_fixtures::path("lines"));
    atlas.add(3, 10, mef_fixtures::path("areas"));
  }
  std::string style = dir.file("style.xml");
  atlas_fixture::writeXml(
      style,
      "<style><grinder><ordered_categories>"
      "<category><num_id>1</num_id><data_meaning>line</data_meaning><zooms>2.5,40</zooms><cache>4,8192</cache>"
      "</category>"
      "<category><num_id>3</num_id><data_meaning>area</data_meaning><zooms>10</zooms><cache>2,4096</cache>"
      "</category>"
      "<category><num_id>10</num_id><data_meaning>icon</data_meaning><zooms>1,2</zooms></category>"
      "</ordered_categories></grinder></style>");
  std::unique_ptr<beacon::Doc> doc = beacon::createDoc(1);
  doc->open(platform::utf8ToUtf16(style));
  categories.load(atlas, *doc, true);
}

}  // namespace loader_test
