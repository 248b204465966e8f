// The states whose rows come from a narrowing list.
#include <algorithm>

#include "foundation/number_text.h"
#include "foundation/text_conversion.h"
#include "search/Handlers.h"
#include "search/Revolver.h"

namespace search {

bool pageEventAllowed(int32_t event, int32_t page, size_t count, int32_t size) {
  if (event == kEventPageUp) return page > 0;
  if (event == kEventPageDown) return canPageDown(count, page, size);
  return true;
}

}  // namespace search

namespace {

// A state without a menu event of its own has 0 there, and the test against 0 keeps an event of 0
// from counting as an entry.
bool isEntering(int32_t event, int32_t menuEvent) {
  return event == kEventRowChosen || event == kEventBack || event == kEventNext ||
         (menuEvent != 0 && event == menuEvent);
}

// Revolver::pageRows puts the "+" before the key of a row that stands for more than one place.
bool isSeveralPlaces(const std::string& key) { return !key.empty() && key[0] == '+'; }

}  // namespace

SearchWizard::Revolver& SearchWizard::NarrowingHandler::list(SearchWizard& wizard) const {
  return *wizard.revolver(traits_.purpose);
}

// Without a key the page's first row stands in, looked up among the rows of the list's last
// pageRows call.
std::string SearchWizard::NarrowingHandler::chosenKey(const std::string& key, SearchWizard& wizard) const {
  return !key.empty() ? key : list(wizard).firstKeyOfPage(wizard.steps.current().page);
}

// The result is the branch to take: 1 for a row of several places, which leaves the selection
// empty, 0 for a single one. It writes through traits_.selection, so a state with a null one must
// override this, as HandlerPcd does.
int32_t SearchWizard::NarrowingHandler::chooseTarget(int32_t, const std::string& key, const std::u16string&,
                                                     SearchWizard& wizard) {
  std::string& rowKey = wizard.*traits_.rowKey;
  rowKey = chosenKey(key, wizard);
  if (isSeveralPlaces(rowKey)) {
    (wizard.*traits_.selection).clear();
    return 1;
  }
  wizard.*traits_.selection = rowKey;
  return 0;
}

// Prepares the step and the list for an event. An entry with `moved` set keeps the page and the
// keys; an entry without it, or typing, starts at page 0 with the state's keys cleared, so that
// pageRows takes a new first row. Paging changes only the page number, and other events change
// nothing.
void SearchWizard::NarrowingHandler::onEnter(int32_t event, const std::string&, const std::u16string& text,
                                             SearchWizard& wizard, bool moved) {
  SearchStep& step = wizard.steps.current();
  std::u16string listText;
  if (isEntering(event, traits_.menuEvent)) {
    if (moved) {
      step.text = text;
    } else {
      step.page = 0;
      step.text.clear();
      for (Key cleared : traits_.cleared) (wizard.*cleared).clear();
    }
    listText = step.text;
  } else if (event == kEventTextTyped) {
    step.text = text;
    step.page = 0;
    for (Key cleared : traits_.cleared) (wizard.*cleared).clear();
    listText = text;
    if (traits_.dropsSpaces) listText.erase(std::remove(listText.begin(), listText.end(), u' '), listText.end());
  } else {
    // The page is not checked against the list here; canDo tells whether there is one to go to.
    if (event == kEventPageUp || event == kEventPageDown) step.page += event == kEventPageUp ? -1 : 1;
    return;
  }
  std::string parent = traits_.parent != nullptr ? wizard.*traits_.parent : std::string();
  list(wizard).init(listText, wizard.countryKey, parent, traits_.sameMapOnly);
}

std::u16string SearchWizard::NarrowingHandler::title(SearchWizard&) { return traits_.title; }

int32_t SearchWizard::NarrowingHandler::statusCode(SearchWizard&) { return traits_.statusCode; }

int32_t SearchWizard::NarrowingHandler::pageKind() const { return kPageListWithText; }

std::vector<SearchRow> SearchWizard::NarrowingHandler::pageRows(SearchWizard& wizard) {
  std::vector<SearchRow> rows = list(wizard).pageRows(wizard.steps.current().page);
  std::string& rowKey = wizard.*traits_.rowKey;
  // The first row becomes the current one only while no key is stored, so a row chosen earlier
  // survives a repaint.
  if (rowKey.empty() && !rows.empty()) rowKey = rows[0].key;
  return rows;
}

// Looks at the rows the last pageRows call left in the list, so it must follow that call.
bool SearchWizard::NarrowingHandler::hasSelection(SearchWizard& wizard) {
  return !list(wizard).firstKeyOfPage(wizard.steps.current().page).empty();
}

std::string SearchWizard::NarrowingHandler::currentKey(SearchWizard& wizard) { return wizard.*traits_.rowKey; }

bool SearchWizard::NarrowingHandler::canDo(SearchWizard& wizard, int32_t event) {
  int32_t page = wizard.steps.current().page;
  if (event == kEventPageUp) return page > 0;
  if (event == kEventPageDown) return list(wizard).canPageDown(page);
  return true;
}

// --- The states -------------------------------------------------------------------

SearchWizard::HandlerCity::HandlerCity()
    : NarrowingHandler(StateTraits{u"City/Region", 2, u"area", &SearchWizard::areaKey, &SearchWizard::areaSelection,
                            nullptr, false, kEventAddressSearch, {&SearchWizard::areaKey}, 3, false, false}) {}

// Takes the place of the fixed code in the traits: 2 if the map's folder holds a postcode binding,
// 19 if not.
int32_t SearchWizard::HandlerCity::statusCode(SearchWizard& wizard) {
  return list(wizard).hasPostcodeBinding() ? 2 : 19;
}

// The list is narrowed by areaSelection, and only by its records on the same map. The street's
// key, its selection and the house number are cleared together, since a number means nothing
// without its street.
SearchWizard::HandlerStreet::HandlerStreet()
    : NarrowingHandler(StateTraits{u"Street",
                            4,
                            u"street",
                            &SearchWizard::streetKey,
                            &SearchWizard::streetSelection,
                            &SearchWizard::areaSelection,
                            true,
                            0,
                            {&SearchWizard::streetKey, &SearchWizard::streetSelection, &SearchWizard::houseNumberKey},
                            5,
                            false,
                            false}) {}

// The branches are 2 for a row of several places, 1 for a street with house numbers and 4 for one
// without. For a single street the house number key is dropped, as it may stem from an earlier
// street.
int32_t SearchWizard::HandlerStreet::chooseTarget(int32_t, const std::string& key, const std::u16string&,
                                                  SearchWizard& wizard) {
  wizard.streetKey = chosenKey(key, wizard);
  if (isSeveralPlaces(wizard.streetKey)) {
    wizard.streetSelection.clear();
    return 2;
  }
  wizard.streetSelection = wizard.streetKey;
  wizard.houseNumberKey.clear();
  // A crossing chosen for an earlier street must not become this one's point.
  wizard.junctionKey.clear();
  return search::streetHasHouseNumbers(wizard, wizard.streetSelection) ? 1 : 4;
}

SearchWizard::HandlerSettlement::HandlerSettlement()
    : NarrowingHandler(StateTraits{u"City", 7, u"city", &SearchWizard::settlementKey, &SearchWizard::settlementSelection,
                            nullptr, false, kEventCitySearch, {&SearchWizard::settlementKey}, 3, false, false}) {}

// poiTypeKey is the parent; while it is empty the list is not restricted by type.
SearchWizard::HandlerPoiName::HandlerPoiName()
    : NarrowingHandler(StateTraits{u"POI Name", 10, u"poi", &SearchWizard::poiKey, &SearchWizard::poiSelection,
                            &SearchWizard::poiTypeKey, false, 0, {&SearchWizard::poiKey}, 3, true, false}) {}

SearchWizard::HandlerImportName::HandlerImportName()
    : NarrowingHandler(StateTraits{u"Import Name", 21, u"import", &SearchWizard::importKey, &SearchWizard::importSelection,
                            nullptr, false, 0, {&SearchWizard::importKey}, 3, false, false}) {}

SearchWizard::HandlerPcd::HandlerPcd()
    : NarrowingHandler(StateTraits{u"Postcode", 12, u"pcd", &SearchWizard::postcodeKey, nullptr, nullptr, false,
                            kEventPostcodeSearch, {&SearchWizard::postcodeKey}, 2, false, true}) {}

namespace {

// The value unpackCoordinate gives for a missing position, read back here from the key's decimal
// text.
constexpr int32_t kNoPosition = 2147483647;

// A key of five fields whose position (fields 3 and 4) is missing.
bool hasNoPosition(const std::vector<std::string>& fields) {
  return fields.size() == 5 && nolt::parseIntNarrow(fields[2]) == kNoPosition &&
         nolt::parseIntNarrow(fields[3]) == kNoPosition;
}

}  // namespace

int32_t SearchWizard::HandlerPcd::chooseTarget(int32_t event, const std::string& key, const std::u16string&,
                                               SearchWizard& wizard) {
  // Compared before postcodeKey is overwritten below; afterwards the test would see the new key.
  bool atStored = wizard.postcodeKey == wizard.steps.current().key;
  std::string chosen = chosenKey(key, wizard);
  wizard.postcodeKey = chosen;
  // An empty key is not looked up, since it would match the "..." row, whose key in the list is
  // empty.
  wizard.postcodeText = chosen.empty() ? std::u16string() : textOfPostcodeKey(wizard, chosen);
  return (event == kEventRowChosen || event == kEventNext) && atStored && wizard.steps.canForward() ? 1 : 0;
}

std::vector<SearchRow> SearchWizard::HandlerPcd::pageRows(SearchWizard& wizard) {
  bool uk = wizard.countryKey == "britain_ta";
  std::vector<SearchRow> rows = list(wizard).pageRows(wizard.steps.current().page);
  for (size_t i = 0; i < rows.size(); ++i) {
    SearchRow& row = rows[i];
    // The postcode ends at the first comma or at the end of the text. "SW1A1AA, London" has n = 7
    // and gets its space at 4: "SW1A 1AA, London". A match span (0, 5) reaches past 4 and grows to
    // (0, 6); (0, 4) stays.
    size_t n = std::min(row.text.find(u','), row.text.size());
    if (uk && n > 3) {
      row.text.insert(n - 3, 1, u' ');
      if (row.matchSpans.size() == 1 && static_cast<int64_t>(n) - 3 < row.matchSpans[0].second) {
        ++row.matchSpans[0].second;
      }
    }
    // The row for further results (no key) must not pass for a postcode.
    if (row.key.empty()) row.key = "!";
    // The row number makes the keys differ within the page. The list's own keys lack it, so
    // textOfPostcodeKey has to take it off again.
    row.key += "," + std::to_string(i);
    std::vector<std::string> fields = nolt::splitNarrow(row.key, ",", true);
    // The "..." row splits into two fields, "!" and its number, and so keeps its selectable of 0.
    if (fields.size() == 5) row.selectable = hasNoPosition(fields) ? 0 : 1;
  }
  if (wizard.postcodeKey.empty()) {
    wizard.postcodeKey = rows.empty() ? std::string() : rows[0].key;
    wizard.postcodeText = rows.empty() ? std::u16string() : rows[0].text;
  }
  return rows;
}

// Refuses an empty key, the "..." row under the key pageRows gave it, and a postcode without a
// position.
bool SearchWizard::HandlerPcd::canProceed(SearchWizard&, const std::string& key) {
  if (key.empty()) return false;
  std::vector<std::string> fields = nolt::splitNarrow(key, ",", true);
  if (fields.size() == 2 && fields[0] == "!") return false;
  return !hasNoPosition(fields);
}

// Tries the key as given, then without its last field, so that keys numbered by pageRows are found
// as well as the list's own.
std::u16string SearchWizard::HandlerPcd::textOfPostcodeKey(SearchWizard& wizard, const std::string& key) {
  std::u16string text = list(wizard).textOfKey(key);
  if (!text.empty()) return text;
  std::vector<std::string> fields = nolt::splitNarrow(key, ",", false);
  if (!fields.empty()) fields.pop_back();
  std::string unindexed;
  for (const std::string& field : fields) unindexed += (unindexed.empty() ? "" : ",") + field;
  return list(wizard).textOfKey(unindexed);
}

bool SearchWizard::HandlerPcd::isUkPostcodeDb(SearchWizard& wizard) { return wizard.countryKey == "britain_ta"; }
