// The country steps and the menu that may skip them.
#include <set>

#include "app_core/ATranslator.h"
#include "foundation/exception.h"
#include "foundation/site_log.h"
#include "foundation/text_conversion.h"
#include "foundation/user_folders.h"
#include "mapdata/AtlasTree.h"
#include "query/core/base.h"
#include "search/Handlers.h"
#include "search/SearchHistory.h"

namespace {

constexpr int32_t kPostcodeCountryState = 27;
constexpr int32_t kCountryState = 13;

std::u16string translated(SearchWizard& wizard, const std::u16string& text) {
  localisation::ATranslator* translator = wizard.translator();
  return translator != nullptr ? translator->translate(text) : text;
}

// The user's copy of the history the atlas names; empty when it names none.
std::u16string historyPath(SearchWizard& wizard) {
  std::u16string setting = wizard.atlas().appSetting(u"search_history");
  if (setting.empty()) return {};
  std::u16string path;
  settingsFilePair(setting, path);
  return path;
}

}  // namespace

// --- Menu ---------------------------------------------------------------------

int32_t SearchWizard::HandlerMenu::chooseTarget(int32_t event, const std::string&, const std::u16string&,
                                                SearchWizard& wizard) {
  if (wizard.steps.canForward() && event == kEventNext) return 2;
  auto* countries =
      dynamic_cast<HandlerCountry*>(wizard.handlerOf(event == kEventPostcodeSearch ? kPostcodeCountryState
                                                                                   : kCountryState));
  if (countries == nullptr) return 0;
  std::vector<SearchRow> rows = countries->countryRows(wizard, std::u16string());
  if (rows.size() == 1 && rows[0].selectable != 0) {
    wizard.selectCountry(rows[0].key);
    return 1;
  }
  return 0;
}

void SearchWizard::HandlerMenu::onEnter(int32_t event, const std::string&, const std::u16string&,
                                        SearchWizard& wizard, bool) {
  if (event != kEventHome) return;
  wizard.steps.reset();
  wizard.selectCountry(std::string());
  for (std::string* key : {&wizard.areaKey, &wizard.areaSelection, &wizard.streetKey, &wizard.streetSelection,
                           &wizard.houseNumberKey, &wizard.junctionKey, &wizard.settlementKey,
                           &wizard.settlementSelection, &wizard.poiTypeKey, &wizard.poiKey, &wizard.poiSelection,
                           &wizard.importKey, &wizard.importSelection, &wizard.postcodeKey}) {
    key->clear();
  }
  wizard.postcodeText.clear();
}

std::u16string SearchWizard::HandlerMenu::title(SearchWizard&) { return u"Find and Navigate"; }

// --- Country ---------------------------------------------------------------------

int32_t SearchWizard::HandlerCountry::chooseTarget(int32_t event, const std::string& key, const std::u16string&,
                                                   SearchWizard& wizard) {
  wizard.selectCountry(key);
  rememberCountry(wizard, key);
  return (event == kEventRowChosen || event == kEventNext) && wizard.steps.canForward() ? 1 : 0;
}

void SearchWizard::HandlerCountry::onEnter(int32_t event, const std::string& key, const std::u16string& text,
                                           SearchWizard& wizard, bool moved) {
  SearchStep& step = wizard.steps.current();
  if (event == kEventPageUp || event == kEventPageDown) {
    step.page += event == kEventPageUp ? -1 : 1;
    return;
  }
  step.text = text;
  if (moved) {
    wizard.selectCountry(key);
    return;
  }
  step.page = 0;
  std::vector<SearchRow> rows = countryRows(wizard, text);
  std::string last = lastSearchedCountry(wizard);
  if (last.empty()) {
    wizard.selectCountry(rows.empty() ? std::string() : rows[0].key);
    return;
  }
  wizard.selectCountry(last);
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].key == last && wizard.listPageSize > 0) {
      step.page = static_cast<int32_t>(i / static_cast<size_t>(wizard.listPageSize));
      break;
    }
  }
}

std::u16string SearchWizard::HandlerCountry::title(SearchWizard&) { return u"Country"; }

int32_t SearchWizard::HandlerCountry::statusCode(SearchWizard&) { return 1; }

int32_t SearchWizard::HandlerCountry::pageKind() const { return kPageListWithText; }

std::vector<SearchRow> SearchWizard::HandlerCountry::pageRows(SearchWizard& wizard) {
  const SearchStep& step = wizard.steps.current();
  return search::pageOf(countryRows(wizard, step.text), step.page, wizard.listPageSize);
}

bool SearchWizard::HandlerCountry::hasSelection(SearchWizard& wizard) {
  return !countryRows(wizard, wizard.steps.current().text).empty();
}

std::string SearchWizard::HandlerCountry::currentKey(SearchWizard& wizard) { return wizard.countryKey; }

bool SearchWizard::HandlerCountry::canDo(SearchWizard& wizard, int32_t event) {
  if (event != kEventPageUp && event != kEventPageDown) return true;
  const SearchStep& step = wizard.steps.current();
  return search::pageEventAllowed(event, step.page, countryRows(wizard, step.text).size(), wizard.listPageSize);
}

bool SearchWizard::HandlerCountry::acceptCountry(SearchWizard&, const std::u16string&) { return true; }

std::vector<SearchRow> SearchWizard::HandlerCountry::countryRows(SearchWizard& wizard, const std::u16string& typed) {
  const AtlasTree& atlas = wizard.atlas();
  std::string typedKey = wizard.collate().wideToKey(typed);
  auto [first, last] = atlas.nextImportMapId();
  std::set<std::u16string> accepted;
  std::set<std::u16string> rejected;
  for (const AtlasSheet& sheet : atlas.sheetStore()) {
    if (sheet.state != AtlasSheet::kActive || sheet.dataFolder.empty() ||
        (sheet.mapId >= first && sheet.mapId <= last)) {
      continue;
    }
    AtlasSheet region = atlas.sheetOf(sheet.id, AtlasSheet::kState);
    if (region.id.empty()) region = atlas.sheetOf(sheet.id, AtlasSheet::kCountry);
    if (region.id.empty()) continue;
    if (wizard.collate().wideToKey(translated(wizard, region.caption)).compare(0, typedKey.size(), typedKey) != 0) {
      continue;
    }
    (acceptCountry(wizard, sheet.id) ? accepted : rejected).insert(region.id);
  }
  std::vector<SearchRow> rows;
  auto addRow = [&](const std::u16string& id, uint8_t selectable) {
    SearchRow row;
    row.key = nolt::toNarrow(id);
    row.text = translated(wizard, atlas.findSheet(id)->caption);
    row.selectable = selectable;
    rows.push_back(std::move(row));
  };
  for (const std::u16string& id : accepted) {
    rejected.erase(id);
    addRow(id, 1);
  }
  for (const std::u16string& id : rejected) addRow(id, 0);
  search::sortByText(rows);
  return rows;
}

std::string SearchWizard::HandlerCountry::lastSearchedCountry(SearchWizard& wizard) {
  std::u16string path = historyPath(wizard);
  if (path.empty()) return {};
  try {
    return nolt::toNarrow(search::searchHistoryCountry(path));
  } catch (const nolt::exception& e) {
    NOLT_LOG_CAUGHT("nolt::exception& e", e.what());
    return {};
  }
}

void SearchWizard::HandlerCountry::rememberCountry(SearchWizard& wizard, const std::string& key) {
  std::u16string path = historyPath(wizard);
  if (path.empty()) return;
  try {
    search::searchHistorySetCountry(path, nolt::toWide(key));
  } catch (const nolt::exception& e) {
    NOLT_LOG_CAUGHT("nolt::exception& e", e.what());
  }
}

// --- Country for a postcode ---------------------------------------------------------

bool SearchWizard::HandlerCountryPcd::canProceed(SearchWizard& wizard, const std::string& key) {
  for (const SearchRow& row : countryRows(wizard, wizard.steps.current().text)) {
    if (row.key == key) return row.selectable != 0;
  }
  return false;
}

bool SearchWizard::HandlerCountryPcd::acceptCountry(SearchWizard& wizard, const std::u16string& sheetId) {
  std::string map = nolt::toNarrow(sheetId);
  return wizard.base().findInRelations(map + "/db_postcode") != nullptr ||
         wizard.base().findInRelations(map + "/pcd_area") != nullptr;
}
