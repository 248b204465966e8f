// The states whose rows come from a details list, an enumerator or a list
// the wizard keeps, and the action states.
#include "app_core/ATranslator.h"
#include "foundation/text_conversion.h"
#include "search/Detailer.h"
#include "search/Handlers.h"

namespace {

bool isEntering(int32_t event) {
  return event == kEventRowChosen || event == kEventBack || event == kEventNext;
}

void movePage(int32_t event, SearchStep& step) {
  if (event == kEventPageUp) --step.page;
  if (event == kEventPageDown) ++step.page;
}

// The label of the "any" row.
std::u16string anyLabel(SearchWizard& wizard) {
  localisation::ATranslator* translator = wizard.translator();
  return translator != nullptr ? translator->text(wizard.anyTextId()) : u"ANY";
}

// The rows of a paged list's page; an empty `key` takes the first row's.
std::vector<SearchRow> presetPage(const SearchWizard::Detailer& list, int32_t page, std::string& key) {
  std::vector<SearchRow> rows = list.pageRows(page);
  if (key.empty() && !rows.empty()) key = rows[0].key;
  return rows;
}

bool pageAllowed(const SearchWizard::Detailer& list, int32_t event, int32_t page) {
  return search::pageEventAllowed(event, page, list.rows().size(), list.pageSize());
}

// Steps 1 to 3 shared by the details lists and the import group: the
// selection becomes the chosen key (or the page's first); forward when the
// choice keeps the selection the step stored and a step lies ahead.
int32_t chooseKeeping(int32_t event, const std::string& key, SearchWizard& wizard, const SearchWizard::Detailer& list,
                      std::string& selection) {
  bool kept = selection == wizard.steps.current().key;
  selection = !key.empty() ? key : list.firstKeyOfPage(wizard.steps.current().page);
  return (event == kEventRowChosen || event == kEventNext) && kept && wizard.steps.canForward() ? 1 : 0;
}

}  // namespace

// --- Details lists ------------------------------------------------------------------

SearchWizard::Detailer& SearchWizard::DetailsHandler::list(SearchWizard& wizard) const {
  return *wizard.detailer(traits_.purpose);
}

int32_t SearchWizard::DetailsHandler::chooseTarget(int32_t event, const std::string& key, const std::u16string&,
                                                   SearchWizard& wizard) {
  return chooseKeeping(event, key, wizard, list(wizard), wizard.*traits_.selection);
}

void SearchWizard::DetailsHandler::onEnter(int32_t event, const std::string& key, const std::u16string&,
                                           SearchWizard& wizard, bool moved) {
  std::string& selection = wizard.*traits_.selection;
  if (traits_.selectsEventKey) selection = key;
  SearchStep& step = wizard.steps.current();
  if (!isEntering(event)) {
    movePage(event, step);
    return;
  }
  Detailer& details = list(wizard);
  details.init(wizard.*traits_.parent, anyLabel(wizard));
  if (!moved) step.page = 0;
  bool preset = (traits_.preset == Preset::kWhenStepKeyEmpty && step.key.empty()) ||
                (traits_.preset == Preset::kWhenSelectionEmpty && selection.empty());
  if (preset) selection = details.firstKeyOfPage(step.page);
}

std::u16string SearchWizard::DetailsHandler::title(SearchWizard&) { return traits_.title; }

int32_t SearchWizard::DetailsHandler::statusCode(SearchWizard&) { return traits_.statusCode; }

int32_t SearchWizard::DetailsHandler::pageKind() const { return kPageList; }

std::vector<SearchRow> SearchWizard::DetailsHandler::pageRows(SearchWizard& wizard) {
  return list(wizard).pageRows(wizard.steps.current().page);
}

std::string SearchWizard::DetailsHandler::currentKey(SearchWizard& wizard) { return wizard.*traits_.selection; }

bool SearchWizard::DetailsHandler::canDo(SearchWizard& wizard, int32_t event) {
  return pageAllowed(list(wizard), event, wizard.steps.current().page);
}

SearchWizard::HandlerCityDetails::HandlerCityDetails()
    : DetailsHandler(StateTraits{u"City/Region Details", 3, u"areadet", &SearchWizard::areaKey, &SearchWizard::areaSelection,
                          true, Preset::kWhenStepKeyEmpty, 2, false}) {}

SearchWizard::HandlerStreetDetails::HandlerStreetDetails()
    : DetailsHandler(StateTraits{u"Street Details", 5, u"streetdet", &SearchWizard::streetKey,
                          &SearchWizard::streetSelection, false, Preset::kWhenSelectionEmpty, 4, false}) {}

int32_t SearchWizard::HandlerStreetDetails::chooseTarget(int32_t, const std::string& key, const std::u16string&,
                                                         SearchWizard& wizard) {
  wizard.streetSelection = !key.empty() ? key : list(wizard).firstKeyOfPage(wizard.steps.current().page);
  wizard.houseNumberKey.clear();
  return search::streetHasHouseNumbers(wizard, wizard.streetSelection) ? 1 : 3;
}

SearchWizard::HandlerSettlementDetails::HandlerSettlementDetails()
    : DetailsHandler(StateTraits{u"City Details", 8, u"citydet", &SearchWizard::settlementKey,
                          &SearchWizard::settlementSelection, true, Preset::kWhenStepKeyEmpty, 2, false}) {}

SearchWizard::HandlerPoiDetails::HandlerPoiDetails()
    : DetailsHandler(StateTraits{u"POI Details", 11, u"poidet", &SearchWizard::poiKey, &SearchWizard::poiSelection, true,
                          Preset::kNever, 2, true}) {}

SearchWizard::HandlerImportDetails::HandlerImportDetails()
    : DetailsHandler(StateTraits{u"Import Details", 22, u"importdet", &SearchWizard::importKey,
                          &SearchWizard::importSelection, true, Preset::kNever, 2, false}) {}

// --- POI groups and categories, import sets ---------------------------------------

void SearchWizard::EnumeratedHandler::onEnter(int32_t event, const std::string&, const std::u16string& text,
                                              SearchWizard& wizard, bool moved) {
  SearchStep& step = wizard.steps.current();
  if (!isEntering(event) && event != traits_.menuEvent) {
    movePage(event, step);
    return;
  }
  if (moved) {
    step.text = text;
  } else {
    step.page = 0;
    step.text.clear();
    (wizard.*traits_.key).clear();
  }
  fill(wizard);
}

SearchRow SearchWizard::EnumeratedHandler::anyRow(SearchWizard& wizard, const std::string& key) {
  SearchRow row;
  row.key = key;
  row.text = anyLabel(wizard);
  row.selectable = 1;
  return row;
}

std::u16string SearchWizard::EnumeratedHandler::title(SearchWizard&) { return traits_.title; }

int32_t SearchWizard::EnumeratedHandler::statusCode(SearchWizard&) { return traits_.statusCode; }

int32_t SearchWizard::EnumeratedHandler::pageKind() const { return kPageList; }

std::vector<SearchRow> SearchWizard::EnumeratedHandler::pageRows(SearchWizard& wizard) {
  return presetPage(traits_.source(wizard), wizard.steps.current().page, wizard.*traits_.key);
}

std::string SearchWizard::EnumeratedHandler::currentKey(SearchWizard& wizard) { return wizard.*traits_.key; }

bool SearchWizard::EnumeratedHandler::canDo(SearchWizard& wizard, int32_t event) {
  return pageAllowed(traits_.source(wizard), event, wizard.steps.current().page);
}

std::string SearchWizard::EnumeratedHandler::chosenKey(const std::string& key, SearchWizard& wizard) const {
  return !key.empty() ? key : traits_.source(wizard).firstKeyOfPage(wizard.steps.current().page);
}

namespace {

SearchWizard::Detailer& categories(SearchWizard& wizard) { return wizard.enumerator(); }
SearchWizard::Detailer& importSets(SearchWizard& wizard) { return wizard.importEnumerator(); }

}  // namespace

SearchWizard::HandlerPoiSuperType::HandlerPoiSuperType()
    : EnumeratedHandler(StateTraits{u"POI Type", 9, categories, &SearchWizard::poiSuperTypeKey, kEventPoiSearch, 3, true}) {}

int32_t SearchWizard::HandlerPoiSuperType::chooseTarget(int32_t, const std::string& key, const std::u16string&,
                                                        SearchWizard& wizard) {
  wizard.poiSuperTypeKey = chosenKey(key, wizard);
  if (wizard.poiSuperTypeKey != "ANY") return 0;
  // A category chosen earlier in this search no longer narrows the names.
  wizard.poiTypeKey.clear();
  return 2;
}

SearchWizard::HandlerPoiType::HandlerPoiType()
    : EnumeratedHandler(StateTraits{u"POI Type", 9, categories, &SearchWizard::poiTypeKey, kEventPoiSearch, 2, true}) {}

void SearchWizard::HandlerPoiSuperType::fill(SearchWizard& wizard) {
  wizard.enumerator().init(u"poinames", anyRow(wizard, "ANY"), wizard.translator());
}

int32_t SearchWizard::HandlerPoiType::chooseTarget(int32_t, const std::string& key, const std::u16string&,
                                                   SearchWizard& wizard) {
  wizard.poiTypeKey = chosenKey(key, wizard);
  return 0;
}

void SearchWizard::HandlerPoiType::fill(SearchWizard& wizard) {
  std::vector<std::string> fields = nolt::splitNarrow(wizard.poiSuperTypeKey, ",", false);
  std::string group = fields.empty() ? std::string() : fields.back();
  wizard.enumerator().init(u"poinames_" + nolt::toWide(group), anyRow(wizard, "*"), wizard.translator());
}

SearchWizard::HandlerImportType::HandlerImportType()
    : EnumeratedHandler(StateTraits{u"Imports", 20, importSets, &SearchWizard::countryKey, kEventImportSearch, 2, false}) {}

int32_t SearchWizard::HandlerImportType::chooseTarget(int32_t event, const std::string& key, const std::u16string&,
                                                      SearchWizard& wizard) {
  return chooseKeeping(event, key, wizard, wizard.importEnumerator(), wizard.countryKey);
}

void SearchWizard::HandlerImportType::fill(SearchWizard& wizard) {
  wizard.importEnumerator().init(std::string(), anyRow(wizard, "ANY"), wizard.translator());
}

// --- House numbers and crossing streets -------------------------------------------

const std::vector<SearchRow>& SearchWizard::HandlerHouseNumbers::shown(SearchWizard& wizard) {
  return wizard.steps.current().text.empty() ? wizard.houseNumberRows : wizard.houseNumberMatches;
}

std::u16string SearchWizard::HandlerHouseNumbers::title(SearchWizard&) { return u"House Numbers"; }

int32_t SearchWizard::HandlerHouseNumbers::statusCode(SearchWizard&) { return 6; }

int32_t SearchWizard::HandlerHouseNumbers::pageKind() const { return kPageListWithText; }

std::vector<SearchRow> SearchWizard::HandlerHouseNumbers::pageRows(SearchWizard& wizard) {
  return search::pageOf(shown(wizard), wizard.steps.current().page, wizard.housePageSize);
}

bool SearchWizard::HandlerHouseNumbers::hasSelection(SearchWizard& wizard) {
  return wizard.steps.current().text.empty() || !wizard.houseNumberMatches.empty();
}

std::string SearchWizard::HandlerHouseNumbers::currentKey(SearchWizard& wizard) { return wizard.houseNumberKey; }

bool SearchWizard::HandlerHouseNumbers::canDo(SearchWizard& wizard, int32_t event) {
  return search::pageEventAllowed(event, wizard.steps.current().page, shown(wizard).size(), wizard.housePageSize);
}

int32_t SearchWizard::HandlerJunctions::pageSize(SearchWizard& wizard) {
  return wizard.detailer(u"streetdet")->pageSize();
}

int32_t SearchWizard::HandlerJunctions::chooseTarget(int32_t, const std::string& key, const std::u16string&,
                                                     SearchWizard& wizard) {
  wizard.junctionKey = !key.empty() ? key
                                    : search::firstKeyOfPage(wizard.crossingStreetRows, wizard.steps.current().page,
                                                             pageSize(wizard));
  return 0;
}

std::u16string SearchWizard::HandlerJunctions::title(SearchWizard&) { return u"Street Junctions"; }

int32_t SearchWizard::HandlerJunctions::statusCode(SearchWizard&) { return 23; }

int32_t SearchWizard::HandlerJunctions::pageKind() const { return kPageList; }

std::vector<SearchRow> SearchWizard::HandlerJunctions::pageRows(SearchWizard& wizard) {
  return search::pageOf(wizard.crossingStreetRows, wizard.steps.current().page, pageSize(wizard));
}

std::string SearchWizard::HandlerJunctions::currentKey(SearchWizard& wizard) { return wizard.junctionKey; }

bool SearchWizard::HandlerJunctions::canDo(SearchWizard& wizard, int32_t event) {
  return search::pageEventAllowed(event, wizard.steps.current().page, wizard.crossingStreetRows.size(),
                                  pageSize(wizard));
}

// --- Actions ----------------------------------------------------------------------

int32_t SearchWizard::HandlerAction::pageKind() const { return kPageAction; }

SearchResult SearchWizard::HandlerAction::resultRecord(SearchWizard& wizard) { return wizard.result; }

bool SearchWizard::HandlerAction::canDo(SearchWizard&, int32_t event) {
  return event >= kEventNavigateTo && event <= kEventAddToFavourites;
}
