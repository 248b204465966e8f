// The country steps and the menu that may skip them.
#include <set>
#include <string_view>
#include <unordered_map>

#include "app_core/ATranslator.h"
#include "foundation/exception.h"
#include "foundation/site_log.h"
#include "foundation/text_conversion.h"
#include "mapdata/AtlasTree.h"
#include "query_core/base.h"
#include "search/Handlers.h"
#include "search/SearchHistory.h"

namespace {

// The states whose handlers the menu asks for a country list.
constexpr int32_t kPostcodeCountryState = 27;
constexpr int32_t kCountryState = 13;

// Without a translator the text itself is used, so captions can still be shown and matched.
std::u16string translated(SearchWizard& wizard, const std::u16string& text) {
  localisation::ATranslator* translator = wizard.translator();
  return translator != nullptr ? translator->translate(text) : text;
}

// The atlas's sheets by id and by child id, built once per list. The
// atlas answers sheetOf and findSheet by scanning its store at every step;
// a list of 500 sheets asked that some 2,000 times.
class SheetTree {
 public:
  // The maps hold views and pointers into the atlas's store, so a tree is usable only while that
  // store is unchanged. countryRows builds a new one on each call.
  explicit SheetTree(const AtlasTree& atlas) : limit_(atlas.sheetStore().size()) {
    for (const AtlasSheet& sheet : atlas.sheetStore()) {
      byId_.emplace(sheet.id, &sheet);
      for (const std::u16string& child : sheet.childIds) parents_.emplace(child, &sheet);
    }
  }

  // The first stored sheet of that id, or null.
  const AtlasSheet* find(std::u16string_view id) const {
    auto found = byId_.find(id);
    return found != byId_.end() ? found->second : nullptr;
  }

  // As AtlasTree::sheetOf: the sheet or its first ancestor at `level`,
  // walking up while the level lies below it; null when there is none.
  const AtlasSheet* ofLevel(const AtlasSheet& start, int32_t level) const {
    const AtlasSheet* sheet = &start;
    // The step limit ends the walk if child lists form a loop. Asked for level 2, a walk over
    // levels 4, 3 and 1 stops at 1 and answers null, since going further up cannot help.
    for (size_t steps = 0; sheet != nullptr && !sheet->id.empty() && steps <= limit_; ++steps) {
      if (sheet->level == level) return sheet;
      if (sheet->level < level) break;
      auto parent = parents_.find(sheet->id);
      sheet = parent != parents_.end() ? parent->second : nullptr;
    }
    return nullptr;
  }

 private:
  // emplace keeps the first entry of a repeated id, as the store's scans
  // find it.
  std::unordered_map<std::u16string_view, const AtlasSheet*> byId_;
  // Maps a child's id to the sheet that lists it as a child.
  std::unordered_map<std::u16string_view, const AtlasSheet*> parents_;
  size_t limit_;
};

}  // namespace

// --- Menu ---------------------------------------------------------------------

int32_t SearchWizard::HandlerMenu::chooseTarget(int32_t event, const std::string&, const std::u16string&,
                                                SearchWizard& wizard) {
  // Tested first, so that going forward neither builds the country list nor changes the selected
  // country.
  if (wizard.steps.canForward() && event == kEventNext) return 2;
  auto* countries =
      dynamic_cast<HandlerCountry*>(wizard.handlerOf(event == kEventPostcodeSearch ? kPostcodeCountryState
                                                                                   : kCountryState));
  // The cast also gives null when the state's handler is of another kind; the country step is then
  // shown as usual.
  if (countries == nullptr) return 0;
  std::vector<SearchRow> rows = countries->countryRows(wizard, std::u16string());
  // Greyed rows count too: one selectable and one greyed row make two, and the country step is not
  // skipped.
  if (rows.size() == 1 && rows[0].selectable != 0) {
    wizard.selectCountry(rows[0].key);
    return 1;
  }
  return 0;
}

void SearchWizard::HandlerMenu::onEnter(int32_t event, const std::string&, const std::u16string&,
                                        SearchWizard& wizard, bool) {
  // Any other event leaves the steps and keys alone, so chooseTarget can still find a step ahead.
  if (event != kEventHome) return;
  wizard.steps.reset();
  wizard.selectCountry(std::string());
  // A selection key missing from this list outlives the return to the menu, so a newly added one
  // belongs here unless it is meant to be kept.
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
  // A later fresh entry reads this back through lastSearchedCountry to pick its country and page.
  rememberCountry(wizard, key);
  return (event == kEventRowChosen || event == kEventNext) && wizard.steps.canForward() ? 1 : 0;
}

void SearchWizard::HandlerCountry::onEnter(int32_t event, const std::string& key, const std::u16string& text,
                                           SearchWizard& wizard, bool moved) {
  SearchStep& step = wizard.steps.current();
  if (event == kEventPageUp || event == kEventPageDown) {
    // The page is not clamped here; canDo tells beforehand whether the event stays within the
    // list.
    step.page += event == kEventPageUp ? -1 : 1;
    return;
  }
  step.text = text;
  if (moved) {
    wizard.selectCountry(key);
    return;
  }
  // Text may have changed the number of rows, so the old page number no longer applies.
  step.page = 0;
  std::vector<SearchRow> rows = countryRows(wizard, text);
  std::string last = lastSearchedCountry(wizard);
  if (last.empty()) {
    wizard.selectCountry(rows.empty() ? std::string() : rows[0].key);
    return;
  }
  wizard.selectCountry(last);
  for (size_t i = 0; i < rows.size(); ++i) {
    // The size test guards the division. With 6 rows a page, row 14 gives 14 / 6 = 2, the third
    // page, as pages count from 0.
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
  // The rows are built anew on each call, because the step keeps only the text and the page
  // number.
  return search::pageOf(countryRows(wizard, step.text), step.page, wizard.listPageSize);
}

bool SearchWizard::HandlerCountry::hasSelection(SearchWizard& wizard) {
  return !countryRows(wizard, wizard.steps.current().text).empty();
}

std::string SearchWizard::HandlerCountry::currentKey(SearchWizard& wizard) { return wizard.countryKey; }

bool SearchWizard::HandlerCountry::canDo(SearchWizard& wizard, int32_t event) {
  if (event != kEventPageUp && event != kEventPageDown) return true;
  const SearchStep& step = wizard.steps.current();
  // Counts the rows for the step's text, the same ones pageRows cuts its page from, so the last
  // page follows the typed text.
  return search::pageEventAllowed(event, step.page, countryRows(wizard, step.text).size(), wizard.listPageSize);
}

bool SearchWizard::HandlerCountry::acceptCountry(SearchWizard&, const std::u16string&) { return true; }

// Works in two passes: sheets are first reduced to the ids of their regions, sorted into an
// accepted and a rejected set, then each region becomes one row. The sets keep a region with many
// sheets from appearing more than once.
std::vector<SearchRow> SearchWizard::HandlerCountry::countryRows(SearchWizard& wizard, const std::u16string& typed) {
  const AtlasTree& atlas = wizard.atlas();
  std::string typedKey = wizard.collate().wideToKey(typed);
  // Both ends of this id range count as import sets.
  auto [first, last] = atlas.nextImportMapId();
  SheetTree sheets(atlas);
  std::set<std::u16string> accepted;
  std::set<std::u16string> rejected;
  for (const AtlasSheet& sheet : atlas.sheetStore()) {
    if (sheet.state != AtlasSheet::kActive || sheet.dataFolder.empty() ||
        (sheet.mapId >= first && sheet.mapId <= last)) {
      continue;
    }
    // The state is tried first, so a country divided into states is listed by state; the country
    // serves only sheets with no state at or above them.
    const AtlasSheet* region = sheets.ofLevel(sheet, AtlasSheet::kState);
    if (region == nullptr) region = sheets.ofLevel(sheet, AtlasSheet::kCountry);
    if (region == nullptr) continue;
    // Compares the start of the translated caption's key with the typed key, so matching follows
    // the name the user sees. An empty typed key matches every caption.
    if (wizard.collate().wideToKey(translated(wizard, region->caption)).compare(0, typedKey.size(), typedKey) != 0) {
      continue;
    }
    (acceptCountry(wizard, sheet.id) ? accepted : rejected).insert(region->id);
  }
  std::vector<SearchRow> rows;
  auto addRow = [&](const std::u16string& id, uint8_t selectable) {
    SearchRow row;
    row.key = nolt::toNarrow(id);
    // find cannot give null here, since each id was taken from a sheet of the same store.
    row.text = translated(wizard, sheets.find(id)->caption);
    row.selectable = selectable;
    rows.push_back(std::move(row));
  };
  for (const std::u16string& id : accepted) {
    // A region with one accepted and one refused sheet is in both sets; erasing it here leaves it
    // a single, selectable row.
    rejected.erase(id);
    addRow(id, 1);
  }
  for (const std::u16string& id : rejected) addRow(id, 0);
  // The sets are ordered by id and the greyed rows were added last, so only this sort gives the
  // order by name.
  search::sortByText(rows);
  return rows;
}

std::string SearchWizard::HandlerCountry::lastSearchedCountry(SearchWizard& wizard) {
  std::u16string path = search::searchHistoryPath(wizard.atlas());
  if (path.empty()) return {};
  try {
    return nolt::toNarrow(search::searchHistoryCountry(path));
  } catch (const nolt::exception& e) {
    // An unreadable history counts as none: onEnter then selects the first row instead of failing
    // the step.
    NOLT_LOG_CAUGHT("nolt::exception& e", e.what());
    return {};
  }
}

void SearchWizard::HandlerCountry::rememberCountry(SearchWizard& wizard, const std::string& key) {
  std::u16string path = search::searchHistoryPath(wizard.atlas());
  if (path.empty()) return;
  try {
    search::searchHistorySetCountry(path, nolt::toWide(key));
  } catch (const nolt::exception& e) {
    // The error ends here, so chooseTarget still returns its target and the country it selected
    // stands.
    NOLT_LOG_CAUGHT("nolt::exception& e", e.what());
  }
}

// --- Country for a postcode ---------------------------------------------------------

bool SearchWizard::HandlerCountryPcd::canProceed(SearchWizard& wizard, const std::string& key) {
  // Looks the key up among the rows for the step's current text, so a key that the text has
  // filtered out is refused as well.
  for (const SearchRow& row : countryRows(wizard, wizard.steps.current().text)) {
    if (row.key == key) return row.selectable != 0;
  }
  return false;
}

// Either table is enough. As countryRows accepts a region for any one of its sheets, a single map
// with such a table makes the whole region selectable.
bool SearchWizard::HandlerCountryPcd::acceptCountry(SearchWizard& wizard, const std::u16string& sheetId) {
  std::string map = nolt::toNarrow(sheetId);
  return wizard.base().findInRelations(map + "/db_postcode") != nullptr ||
         wizard.base().findInRelations(map + "/pcd_area") != nullptr;
}
