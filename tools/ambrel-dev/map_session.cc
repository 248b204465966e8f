/*
 * Makes the start-up selection before the provider is refreshed, since the refresh covers the
 * active sheets, and opens the style before the category set loads from it.
 */
#include "map_session.h"

#include "platform/text_codec.h"

namespace ambrel_dev {

MapSession::MapSession(const std::string& atlasFile, const std::string& styleFile, bool startUp)
    : atlas(platform::utf8ToUtf16(atlasFile)), style(beacon::createDoc(1)), provider(categories) {
  if (startUp) {
    atlas.setSelectionById(u"allmaps", 1);
    atlas.selectAll(AtlasSheet::kOn);
  }
  style->open(platform::utf8ToUtf16(styleFile));
  categories.load(atlas, *style, true);
  if (startUp) provider.refresh(atlas, true);
}

}  // namespace ambrel_dev
