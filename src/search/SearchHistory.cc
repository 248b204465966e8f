/*
 * Finds, creates, reads and updates the small XML document that holds the country of the user's
 * last search. A new document is built as an XML tree, while later reads and changes go through a
 * settings document opened on the same path. Setting the country runs the creation step first, so
 * it has a file to open; reading creates nothing.
 */
#include "search/SearchHistory.h"

#include <new>

#include "foundation/exception.h"
#include "foundation/filedriver/file_operations.h"
#include "foundation/settings/doc.h"
#include "foundation/settings/r_operator.h"
#include "foundation/settings/rwb_operator.h"
#include "foundation/site_log.h"
#include "foundation/user_folders.h"
#include "foundation/xml/xml_node.h"
#include "storage/atlas_services.h"

namespace search {

std::u16string searchHistoryPath(const AtlasComposer& atlas) {
  const std::u16string setting = atlas.appSetting(u"search_history");
  if (setting.empty()) return {};
  std::u16string path;
  settingsFilePair(setting, path);
  return path;
}

void searchHistoryCreate(std::u16string_view path) {
  if (fileExists(path, false) || fileExists(path, true)) return;
  XmlNode doc = XmlNode::newDocument(u"search_history", true);
  XmlNode root = doc.childAt(0);
  root.addChild(u"country_id");
  root.addChild(u"last_searched");
  if (!doc.saveToFile(path)) {
    NOLT_THROW(nolt::exception, "Can't save file '%ls'.", std::u16string(path).c_str());
  }
}

std::u16string searchHistoryCountry(std::u16string_view path) {
  if (!fileExists(path, false)) return {};
  beacon::Doc doc;
  doc.open(path);
  return beacon::ROperator(doc, u"*").getString(u"/country_id", std::nothrow);
}

void searchHistorySetCountry(std::u16string_view path, std::u16string_view country) {
  searchHistoryCreate(path);
  beacon::Doc doc;
  doc.open(path);
  // The operator writes into the opened document and save() then puts it on disk, so the save must
  // come last.
  beacon::RWBOperator(doc, u"*").setString(u"/country_id", country);
  doc.save();
}

}  // namespace search
