// The roads the routes avoid: each listed element is blocked once in the
// routing provider while it is listed. The list lives in the
// "disabled_links" document of the per-user folder between runs.
#include <algorithm>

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

}  // namespace

void NavigationGui::addDisabledLink(const std::u16string& name, const RoadElementId& element) {
  if (isLinkDisabled(element)) return;
  if (routing::ARouting* provider = routingProvider()) provider->blockEdge(edgeKeyOf(element));
  avoidedLinks_.push_back({name.empty() ? context_.translator->translateId(kUnnamedLinkText) : name, element});
}

bool NavigationGui::isLinkDisabled(const RoadElementId& element) const {
  return std::any_of(avoidedLinks_.begin(), avoidedLinks_.end(),
                     [&](const AvoidedLink& link) { return link.element == element; });
}

void NavigationGui::removeDisabledLink(const RoadElementId& element) {
  const auto found = std::find_if(avoidedLinks_.begin(), avoidedLinks_.end(),
                                  [&](const AvoidedLink& link) { return link.element == element; });
  if (found == avoidedLinks_.end()) return;
  if (routing::ARouting* provider = routingProvider()) provider->unblockEdge(edgeKeyOf(element));
  avoidedLinks_.erase(found);
}

std::u16string NavigationGui::disabledLinksPath() const {
  std::u16string path;
  settingsFilePair(context_.atlas->appSetting(u"disabled_links"), path);
  return path;
}

void NavigationGui::loadDisabledLinks() {
  while (!avoidedLinks_.empty()) removeDisabledLink(avoidedLinks_.back().element);
  const std::u16string path = disabledLinksPath();
  if (!fileExists(path, false) || moveAsideWhenDamaged(path, u"disabled_links")) return;
  const XmlParseResult parsed = XmlNode::parseFile(path);
  for (const XmlNode& link : documentRoot(parsed.tree, u"disabled_links").select(u"link")) {
    const XmlNode name = link.childByName(u"name", 0);
    const XmlNode id = link.childByName(u"id", 0);
    if (!name.isValid() || !id.isValid()) continue;
    const std::optional<RoadElementId> element = parseLinkId(id.text());
    if (!element) {
      logWarning(Logger::instance(), false, u"Avoided link with a bad id skipped (%ls).", id.text().c_str());
      continue;
    }
    addDisabledLink(name.text(), *element);
  }
}

void NavigationGui::saveDisabledLinks() {
  const std::u16string path = disabledLinksPath();
  if (avoidedLinks_.empty()) {
    if (fileExists(path, false) && !deleteFile(path)) {
      logError(Logger::instance(), false, u"Can't delete the avoided links file '%ls'.", path.c_str());
    }
    return;
  }
  const XmlNode top = XmlNode::newDocument(u"disabled_links", true);
  const XmlNode root = documentRoot(top, u"disabled_links");
  for (const AvoidedLink& entry : avoidedLinks_) {
    const XmlNode link = root.addChild(u"link");
    link.addChild(u"name").setText(entry.name);
    link.addChild(u"id").setText(formatLinkId(entry.element));
  }
  if (!top.saveToFile(path)) logError(Logger::instance(), false, u"Can't save file '%ls'.", path.c_str());
}

}  // namespace korvane
