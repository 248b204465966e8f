// The roads the routes avoid: each listed element is blocked once in the
// routing provider while it is listed. The list lives in the
// "disabled_links" document of the per-user folder between runs.
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "app/ResourceContainer.h"
#include "app/TranslatorRC.h"
#include "foundation/exception.h"
#include "foundation/filedriver/file_operations.h"
#include "foundation/logger.h"
#include "foundation/site_log.h"
#include "foundation/user_folders.h"
#include "foundation/xml/xml_node.h"
#include "mapdata/AtlasTree.h"
#include "routing_core/ARouting.h"
#include "screens/DamagedDocument.h"
#include "screens/DocumentRoot.h"
#include "screens/LinkId.h"
#include "screens/NavigationGui.h"

namespace korvane {
namespace {

constexpr uint32_t kUnnamedLinkText = 408;
constexpr char16_t kRoot[] = u"disabled_links";

}  // namespace

// A bad entry costs only itself: the loop passes over it and goes on, so the rest of the list
// survives.
std::vector<AvoidedLink> readAvoidedLinks(const std::u16string& path) {
  std::vector<AvoidedLink> links;
  // The existence test comes first, so the damage check runs only on a file that is there; a
  // document it moved aside counts as an empty list.
  if (!fileExists(path, false) || moveAsideWhenDamaged(path, kRoot)) return links;
  const XmlParseResult parsed = XmlNode::parseFile(path);
  for (const XmlNode& link : documentRoot(parsed.tree, kRoot).select(u"link")) {
    const XmlNode name = link.childByName(u"name", 0);
    const XmlNode id = link.childByName(u"id", 0);
    if (!name.isValid() || !id.isValid()) continue;
    const std::optional<RoadElementId> element = parseLinkId(id.text());
    if (!element) {
      logWarning(Logger::instance(), false, u"Avoided link with a bad id skipped (%ls).", id.text().c_str());
      continue;
    }
    links.push_back({name.text(), *element});
  }
  return links;
}

void writeAvoidedLinks(const std::u16string& path, const std::vector<AvoidedLink>& links) {
  // Checked ahead of the empty case too, since otherwise an empty list would delete the damaged
  // document that is to be kept.
  if (isDamagedDocument(path, kRoot)) {
    NOLT_THROW(nolt::exception, "Avoided links not saved: '%ls' is damaged and kept.", path.c_str());
  }
  if (links.empty()) {
    if (fileExists(path, false) && !deleteFile(path)) {
      NOLT_THROW(nolt::exception, "Can't delete the avoided links file '%ls': %hs.", path.c_str(),
                 std::strerror(errno));
    }
    return;
  }
  const XmlNode top = XmlNode::newDocument(kRoot, true);
  const XmlNode root = documentRoot(top, kRoot);
  for (const AvoidedLink& entry : links) {
    const std::optional<std::u16string> id = formatLinkId(entry.element);
    // A link whose id can't be formed is left out of the file, and the others are still written.
    if (!id) {
      logWarning(Logger::instance(), false, u"Avoided link '%ls' not saved: map %u has no data-set name.",
                 entry.name.c_str(), static_cast<unsigned>(entry.element.mapId));
      continue;
    }
    const XmlNode link = root.addChild(u"link");
    link.addChild(u"name").setText(entry.name);
    link.addChild(u"id").setText(*id);
  }
  const XmlSaveResult result = top.writeFile(path);
  if (result != XmlSaveResult::kSaved) {
    NOLT_THROW(nolt::exception, "Can't save file '%ls': %hs.", path.c_str(), XmlNode::saveFailureText(result));
  }
}

// Keeps a single list entry for an element: a second call for it returns at once, whatever name it
// brings. Without a provider the link is still listed.
void NavigationGui::addDisabledLink(const std::u16string& name, const RoadElementId& element) {
  if (isLinkDisabled(element)) return;
  if (routing::ARouting* provider = routingProvider()) provider->blockEdge(edgeKeyOf(element));
  avoidedLinks_.push_back({name.empty() ? context_.translator()->translateId(kUnnamedLinkText) : name, element});
}

bool NavigationGui::isLinkDisabled(const RoadElementId& element) const {
  return std::any_of(avoidedLinks_.begin(), avoidedLinks_.end(),
                     [&](const AvoidedLink& link) { return link.element == element; });
}

// Takes back what addDisabledLink did; an element that isn't listed is left alone, so unblockEdge
// is called only for listed ones.
void NavigationGui::removeDisabledLink(const RoadElementId& element) {
  const auto found = std::find_if(avoidedLinks_.begin(), avoidedLinks_.end(),
                                  [&](const AvoidedLink& link) { return link.element == element; });
  if (found == avoidedLinks_.end()) return;
  if (routing::ARouting* provider = routingProvider()) provider->unblockEdge(edgeKeyOf(element));
  // Erased last because element may refer into this very entry, as it does when loadDisabledLinks
  // passes back().element; after the erase it must not be read.
  avoidedLinks_.erase(found);
}

// The path comes back through the second argument; the return value of settingsFilePair is not
// used.
std::u16string NavigationGui::disabledLinksPath() const {
  std::u16string path;
  settingsFilePair(context_.atlas()->appSetting(u"disabled_links"), path);
  return path;
}

// Replaces the list instead of adding to it. The old entries go through removeDisabledLink, not
// clear(), so that their edges are unblocked as well; taking them from the back means no other
// entry has to be moved.
void NavigationGui::loadDisabledLinks() {
  while (!avoidedLinks_.empty()) removeDisabledLink(avoidedLinks_.back().element);
  // An id that stands twice in the document is listed once, with the first name, because
  // addDisabledLink refuses the second.
  for (const AvoidedLink& link : readAvoidedLinks(disabledLinksPath())) addDisabledLink(link.name, link.element);
}

void NavigationGui::saveDisabledLinks() { writeAvoidedLinks(disabledLinksPath(), avoidedLinks_); }

}  // namespace korvane
