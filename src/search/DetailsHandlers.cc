// The states whose rows come from a details list, an enumerator or a list
// the wizard keeps.
#include <algorithm>
#include <cwctype>
#include <map>
#include <utility>

#include "app_core/ATranslator.h"
#include "foundation/decimal_reading.h"
#include "foundation/text_conversion.h"
#include "foundation/tm_point.h"
#include "mapdata/Convert.h"
#include "query_core/base.h"
#include "search/Detailer.h"
#include "search/Handlers.h"
#include "search/QueryText.h"

// Lets the wizard show and choose from details rows, POI groups and categories, import sets, house
// numbers and crossing streets. Entering a state rebuilds its rows through onEnter, while page
// events only change the step's page; pageRows then cuts that page out of the stored rows, and
// chooseTarget writes the chosen key and returns a target number. The rows and chosen keys live in
// the wizard and its lists, not in the handlers, so onEnter has to build the rows before the other
// methods read them. House numbers and crossings are derived from the street selection, so
// choosing a street clears both of their keys.
std::u16string search::anyRowLabel(SearchWizard& wizard) {
  localisation::ATranslator* translator = wizard.translator();
  return translator != nullptr ? translator->text(wizard.anyTextId()) : u"ANY";
}

namespace {

// These events rebuild a state's rows. The onEnter methods treat the remaining ones, apart from
// typing and the search events they name, as page moves on rows already built.
bool isEnteringDetails(int32_t event) {
  return event == kEventRowChosen || event == kEventBack || event == kEventNext;
}

// Events other than the two page events leave the page as it is. No bounds are checked here; canDo
// is what compares the page with the number of rows.
void movePage(int32_t event, SearchStep& step) {
  if (event == kEventPageUp) --step.page;
  if (event == kEventPageDown) ++step.page;
}

// The rows of a paged list's page; an empty `key` takes the first row's.
std::vector<SearchRow> presetPage(const SearchWizard::Detailer& list, int32_t page, std::string& key) {
  std::vector<SearchRow> rows = list.pageRows(page);
  // `key` refers to the caller's field, so asking for a page can also make a selection. On an
  // empty page the key stays empty.
  if (key.empty() && !rows.empty()) key = rows[0].key;
  return rows;
}

// Takes the size of the whole list, not of the page, since that decides whether a further page
// exists.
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
  // The purpose picks the list among the wizard's detailers. The pointer is dereferenced
  // unchecked, so the wizard must have a detailer for the purpose of each details state.
  return *wizard.detailer(traits_.purpose);
}

// The selection is reached through a pointer to member, so one implementation writes
// areaSelection, poiSelection or whichever field the state's traits name.
int32_t SearchWizard::DetailsHandler::chooseTarget(int32_t event, const std::string& key, const std::u16string&,
                                                   SearchWizard& wizard) {
  return chooseKeeping(event, key, wizard, list(wizard), wizard.*traits_.selection);
}

void SearchWizard::DetailsHandler::onEnter(int32_t event, const std::string& key, const std::u16string&,
                                           SearchWizard& wizard, bool moved) {
  // A reference into the wizard: the assignments below change the stored selection itself.
  std::string& selection = wizard.*traits_.selection;
  // Runs before the event test, so a page event too replaces the selection with the key it
  // brought, even an empty one.
  if (traits_.selectsEventKey) selection = key;
  SearchStep& step = wizard.steps.current();
  if (!isEnteringDetails(event)) {
    movePage(event, step);
    return;
  }
  Detailer& details = list(wizard);
  // The parent field holds the key of the narrowing-list row, which names the records to list. The
  // rows are read anew on each entry because that key may have changed since.
  details.init(wizard.*traits_.parent, search::anyRowLabel(wizard));
  // A move keeps the step's own page, so the user returns to the page left; otherwise the list
  // starts at its first page.
  if (!moved) step.page = 0;
  // Decides whether a row is selected without the user's choice. One rule looks at the key stored
  // in the step, the other at the wizard's selection; kNever meets neither and leaves the
  // selection alone.
  bool preset = (traits_.preset == Preset::kWhenStepKeyEmpty && step.key.empty()) ||
                (traits_.preset == Preset::kWhenSelectionEmpty && selection.empty());
  // Has to follow both init and the page reset, as the first key depends on the new rows and on
  // the page shown.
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

// Lists the records behind areaKey and keeps the choice in areaSelection. The first row is
// preselected only while the step holds no key.
SearchWizard::HandlerCityDetails::HandlerCityDetails()
    : DetailsHandler(StateTraits{u"City/Region Details", 3, u"areadet", &SearchWizard::areaKey, &SearchWizard::areaSelection,
                          true, Preset::kWhenStepKeyEmpty, 2, false}) {}

// Unlike the other details states, this one presets the first row only when streetSelection is
// empty, so a street chosen before survives a new entry.
SearchWizard::HandlerStreetDetails::HandlerStreetDetails()
    : DetailsHandler(StateTraits{u"Street Details", 5, u"streetdet", &SearchWizard::streetKey,
                          &SearchWizard::streetSelection, false, Preset::kWhenSelectionEmpty, 4, false}) {}

// Replaces the shared choice rule: the event is ignored and the target depends on the street
// chosen, not on whether a step lies ahead.
int32_t SearchWizard::HandlerStreetDetails::chooseTarget(int32_t, const std::string& key, const std::u16string&,
                                                         SearchWizard& wizard) {
  wizard.streetSelection = !key.empty() ? key : list(wizard).firstKeyOfPage(wizard.steps.current().page);
  // The key names segments of the street chosen before and would point to a house in the wrong
  // street.
  wizard.houseNumberKey.clear();
  // A crossing chosen for an earlier street must not become this one's point.
  wizard.junctionKey.clear();
  // Asked after streetSelection is set, since the new street decides: 1 when it has house numbers,
  // 3 when it has none.
  return search::streetHasHouseNumbers(wizard, wizard.streetSelection) ? 1 : 3;
}

SearchWizard::HandlerSettlementDetails::HandlerSettlementDetails()
    : DetailsHandler(StateTraits{u"City Details", 8, u"citydet", &SearchWizard::settlementKey,
                          &SearchWizard::settlementSelection, true, Preset::kWhenStepKeyEmpty, 2, false}) {}

// With kNever no first row is preselected on entry. A choice without a key still falls back to the
// first row of the page, in chooseKeeping.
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
  // The state's menu event, such as kEventPoiSearch for the POI lists, opens the list directly and
  // so has to fill it like the entering events.
  if (!isEnteringDetails(event) && event != traits_.menuEvent) {
    movePage(event, step);
    return;
  }
  // A move keeps the page and the chosen key and only takes over the text. A fresh entry resets
  // all three, and the emptied key lets pageRows select the first row.
  if (moved) {
    step.text = text;
  } else {
    step.page = 0;
    step.text.clear();
    (wizard.*traits_.key).clear();
  }
  // Runs on fresh entries and moves alike, because the enumerator may meanwhile hold the rows of
  // another state.
  fill(wizard);
}

// Builds the row that stands for no narrowing. The caller picks the key, as the lists treat "ANY"
// and "*" differently.
SearchRow SearchWizard::EnumeratedHandler::anyRow(SearchWizard& wizard, const std::string& key) {
  SearchRow row;
  row.key = key;
  row.text = search::anyRowLabel(wizard);
  row.selectable = 1;
  return row;
}

std::u16string SearchWizard::EnumeratedHandler::title(SearchWizard&) { return traits_.title; }

int32_t SearchWizard::EnumeratedHandler::statusCode(SearchWizard&) { return traits_.statusCode; }

int32_t SearchWizard::EnumeratedHandler::pageKind() const { return kPageList; }

std::vector<SearchRow> SearchWizard::EnumeratedHandler::pageRows(SearchWizard& wizard) {
  // Not a pure read: when the state's key is empty, it is set to the first row of the page, and
  // currentKey reports that row from then on.
  return presetPage(traits_.source(wizard), wizard.steps.current().page, wizard.*traits_.key);
}

std::string SearchWizard::EnumeratedHandler::currentKey(SearchWizard& wizard) { return wizard.*traits_.key; }

bool SearchWizard::EnumeratedHandler::canDo(SearchWizard& wizard, int32_t event) {
  return pageAllowed(traits_.source(wizard), event, wizard.steps.current().page);
}

// Choosing without a key means the first row of the page shown. The result is empty when the page
// has no rows.
std::string SearchWizard::EnumeratedHandler::chosenKey(const std::string& key, SearchWizard& wizard) const {
  return !key.empty() ? key : traits_.source(wizard).firstKeyOfPage(wizard.steps.current().page);
}

namespace {

// The group list and the category list share this one enumerator, so filling one discards the rows
// of the other.
SearchWizard::Detailer& categories(SearchWizard& wizard) { return wizard.enumerator(); }
SearchWizard::Detailer& importSets(SearchWizard& wizard) { return wizard.importEnumerator(); }

}  // namespace

SearchWizard::HandlerPoiSuperType::HandlerPoiSuperType()
    : EnumeratedHandler(StateTraits{u"POI Type", 9, categories, &SearchWizard::poiSuperTypeKey, kEventPoiSearch, 3, true}) {}

// Returns 0 for a chosen group and 2 for the "ANY" row, which leaves no single group whose
// categories could be listed.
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

// Lists the groups. The key "ANY" given here is the one chooseTarget tests for, so the two must
// stay the same.
void SearchWizard::HandlerPoiSuperType::fill(SearchWizard& wizard) {
  wizard.enumerator().init(u"poinames", anyRow(wizard, "ANY"), wizard.translator());
}

int32_t SearchWizard::HandlerPoiType::chooseTarget(int32_t, const std::string& key, const std::u16string&,
                                                   SearchWizard& wizard) {
  // For the row of all categories this stores the joined keys of the whole table, because the
  // enumerator replaces the "*" given in fill.
  wizard.poiTypeKey = chosenKey(key, wizard);
  return 0;
}

void SearchWizard::HandlerPoiType::fill(SearchWizard& wizard) {
  // The group's id is the last comma field of its key: "poinames,0,7" gives "7", and the table
  // listed is "poinames_7".
  std::vector<std::string> fields = nolt::splitNarrow(wizard.poiSuperTypeKey, ",", false);
  // Guards back(), which must not be called on an empty vector; without fields the group is empty.
  std::string group = fields.empty() ? std::string() : fields.back();
  wizard.enumerator().init(u"poinames_" + nolt::toWide(group), anyRow(wizard, "*"), wizard.translator());
}

// The chosen import set is kept in countryKey, so this state shares its selection with whatever
// else uses that field.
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

namespace {

// The house number typed in the current step, as the list filters by it.
std::u16string numberTyped(SearchWizard& wizard) {
  return search::queryText(wizard.steps.current().text, wizard.base().collate);
}

}  // namespace

const std::vector<SearchRow>& SearchWizard::HandlerHouseNumbers::shown(SearchWizard& wizard) {
  // The cleaned text decides, not the raw step text: input that cleans to nothing shows the full
  // list, not the matches.
  return numberTyped(wizard).empty() ? wizard.houseNumberRows : wizard.houseNumberMatches;
}

namespace {

// Text that does not read as a number becomes kNoNumber, which appendSide and the row builders
// treat as a missing number.
uint32_t houseNumber(const std::u16string& text) {
  return nolt::readDecimal<uint32_t>(text).value_or(SearchWizard::HandlerHouseNumbers::kNoNumber);
}

// One side's text and its numbers in ascending order.
struct Side {
  std::u16string text;
  uint32_t start;
  uint32_t end;
};

Side sideOf(const std::u16string& first, const std::u16string& last, bool firstLeads) {
  uint32_t a = houseNumber(first);
  uint32_t b = houseNumber(last);
  // Orders the ends whichever way the segment runs: "19" and "11" give start 11 and end 19.
  // appendSide looks for a missing number at the end first, so kNoNumber has to sort above real
  // house numbers.
  Side side{std::u16string(), std::min(a, b), std::max(a, b)};
  if (!first.empty() && !last.empty()) {
    side.text = SearchWizard::HandlerHouseNumbers::rangeText(first, last, a, b);
  } else {
    // At least one text is empty here, so the join is simply the other one, or empty when both
    // are.
    side.text = firstLeads ? first + last : last + first;
  }
  return side;
}

// The first, step and last of a side; a missing last becomes the first.
void appendSide(const Side& side, std::vector<uint32_t>& numbers) {
  uint32_t first = side.start;
  uint32_t last = side.end;
  if (last == SearchWizard::HandlerHouseNumbers::kNoNumber) last = first;
  // Ends of equal parity count in twos, as for one side of a street: 11 and 19 give {11, 2, 19}.
  // Mixed ends such as 11 and 14 give {11, 1, 14}. A step of 0 marks a side without numbers.
  uint32_t step = first == SearchWizard::HandlerHouseNumbers::kNoNumber ? 0 : ((first % 2) == (last % 2) ? 2 : 1);
  numbers.insert(numbers.end(), {first, step, last});
}

// Gives "plot,entity" with exactly one comma. isTextRow counts on that to tell segments from
// segments followed by a house text.
std::string entityText(const magma::MpvIds& ids) {
  return std::to_string(ids.plot) + "," + std::to_string(ids.entity);
}

// A row of one of the street's house texts that is no plain number ("12a",
// "3-7"): keyed like a single number, by its segments' key, "," and the
// text, and ordered by its leading number. It holds no numbers (both steps
// 0) and matches typing by its text.
SearchRow houseTextRow(const std::u16string& text, const std::string& segment) {
  size_t digits = 0;
  while (digits < text.size() && text[digits] >= u'0' && text[digits] <= u'9') ++digits;
  // Only the leading digits are read, so "12a" is ordered as 12 and "3-7" as 3.
  const uint32_t lead = houseNumber(text.substr(0, digits));
  SearchRow row;
  // Segment "5,12" and text "12a" give "5,12,12a".
  row.key = segment + "," + nolt::toNarrow(text);
  row.text = text;
  row.selectable = 1;
  // Six entries as in a range row, because buildRows sorts by entries 0 and 3 of every row.
  row.idList = {lead, 0, lead, SearchWizard::HandlerHouseNumbers::kNoNumber, 0,
                SearchWizard::HandlerHouseNumbers::kNoNumber};
  return row;
}

bool isTextRow(const SearchRow& row) {
  // Only the part after the last ";" is looked at: "5,12;5,13" has one comma there and is a range
  // row, "5,12;5,13,12a" has two and is a text row. This needs house texts without commas or
  // semicolons, which buildRows ensures.
  const size_t part = row.key.rfind(';');
  return std::count(row.key.begin() + static_cast<std::ptrdiff_t>(part == std::string::npos ? 0 : part + 1),
                    row.key.end(), ',') == 2;
}

// The folded form a house text matches typing by: "3 - 7" as "3-7" and
// "12A" as "12a", so runs of blanks count as one.
std::string houseTextKey(const tie::Collate& collate, const std::u16string& text) {
  std::string key = collate.wideToKey(text);
  key.erase(std::unique(key.begin(), key.end(), [](char a, char b) { return a == ' ' && b == ' '; }), key.end());
  return key;
}

// The segments of a row's key: a text row's without its text.
std::string segmentsKey(const SearchRow& row) {
  // "5,12;5,13,12a" gives "5,12;5,13"; a range row's key is returned whole.
  return isTextRow(row) ? row.key.substr(0, row.key.rfind(',')) : row.key;
}

// Where rows of the same text merge: a segment not yet in the key joins
// the key's segments, before a text row's text.
void addSegment(SearchRow& row, const std::string& segment, bool textRow) {
  // The separators on both sides make the search match whole segments; otherwise "5,1" would be
  // found inside "5,12".
  const std::string listed = ";" + segmentsKey(row) + ";";
  if (listed.find(";" + segment + ";") != std::string::npos) return;
  const size_t end = textRow ? row.key.rfind(',') : row.key.size();
  // Adding "5,13" to the text row "5,12,12a" gives "5,12;5,13,12a", so the text stays last, where
  // isTextRow and segmentsKey expect it.
  row.key.insert(end, ";" + segment);
}

// The street's segments of one key part of the street selection.
std::vector<magma::MpvIds> segmentsOfPart(SearchWizard& wizard, const std::string& part) {
  std::vector<magma::MpvIds> segments;
  wizard.converter().dbToMap({search::databaseIdsOfPart(part, 1)}, segments);
  return segments;
}

}  // namespace

bool SearchWizard::HandlerHouseNumbers::isAllDigits(const std::u16string& text) {
  // Needed because all_of is true for an empty range, while an empty text is no number.
  if (text.empty()) return false;
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return std::iswdigit(static_cast<wint_t>(c)) != 0; });
}

std::u16string SearchWizard::HandlerHouseNumbers::rangeText(const std::u16string& first, const std::u16string& last,
                                                            uint32_t a, uint32_t b) {
  // The smaller number comes first: "75" and "71" give "71-75". For equal numbers the last text
  // leads.
  return a < b ? first + u"-" + last : last + u"-" + first;
}

// Texts 0 and 2 are the ends of one side, 1 and 3 those of the other. "11", "2", "19", "8" give
// the text "2-8, 11-19" and the numbers {2, 2, 8, 11, 2, 19}: three per side, the lower side
// first.
SearchWizard::HandlerHouseNumbers::Range SearchWizard::HandlerHouseNumbers::segmentRange(
    const std::vector<std::u16string>& texts) {
  // Reads missing entries as empty, so a list of fewer than four texts is allowed.
  auto text = [&texts](size_t i) { return i < texts.size() ? texts[i] : std::u16string(); };
  Side a = sideOf(text(0), text(2), true);
  Side b = sideOf(text(1), text(3), false);
  const Side& lead = a.start < b.start ? a : b;
  const Side& other = a.start < b.start ? b : a;
  Range range;
  // The comma is left out when a side has no text, so a one-sided segment shows just its range.
  range.text = lead.text.empty() || other.text.empty() ? lead.text + other.text : lead.text + u", " + other.text;
  appendSide(lead, range.numbers);
  appendSide(other, range.numbers);
  return range;
}

// Rebuilds the full list from the street selection: a leading row for the whole street, then a row
// per distinct range or house text. Rows of equal text merge their segments, and sorting by number
// comes last.
void SearchWizard::HandlerHouseNumbers::buildRows(SearchWizard& wizard) {
  std::vector<SearchRow>& rows = wizard.houseNumberRows;
  rows.clear();
  SearchRow any;
  // The blank keeps this key apart from a range row's when the street has a single segment ("
  // 5,12" against "5,12"), and gives pop_back below something to remove when there are no
  // segments.
  any.key = " ";
  any.selectable = 1;
  // Zeros sort this row first, and steps of 0 keep anyNumber from finding house numbers in it.
  any.idList.assign(6, 0);
  rows.push_back(any);
  HouseNumbersCbk* houseNumbers = wizard.houseNumbers();
  for (const std::string& part : search::splitUnmarkedKey(wizard.streetSelection)) {
    for (const magma::MpvIds& segment : segmentsOfPart(wizard, part)) {
      // Comes before the checks below, so the whole-street row also covers segments that add no
      // row of their own.
      rows[0].key += entityText(segment) + ";";
      if (houseNumbers == nullptr) continue;
      magma::MpvIdsEx record = houseNumbers->entityRecord(segment);
      if ((record.flags & 0x04) == 0) continue;
      std::vector<std::u16string> texts;
      wizard.converter().mapToHouseNumber(record, texts);
      Range range = segmentRange(texts);
      SearchRow row;
      row.key = entityText(segment);
      row.text = range.text;
      row.selectable = 1;
      row.idList = range.numbers;
      std::vector<SearchRow> found;
      if (!range.text.empty()) found.push_back(std::move(row));
      // Entries past the range texts are single house texts, each getting its own row.
      for (size_t i = tie_deps::Convert::kHouseRangeTexts; i < texts.size(); ++i) {
        // A text with a key separator could not be told from its key.
        if (texts[i].empty() || texts[i].find_first_of(u",;") != std::u16string::npos) continue;
        found.push_back(houseTextRow(texts[i], entityText(segment)));
      }
      for (SearchRow& made : found) {
        // Starts after the whole-street row, which must not merge with a house row.
        auto same = std::find_if(rows.begin() + 1, rows.end(),
                                 [&made](const SearchRow& listed) { return listed.text == made.text; });
        if (same == rows.end()) {
          rows.push_back(std::move(made));
          continue;
        }
        // One row per text: a range shown as one house's text ("71-75")
        // keeps the text's key, so that choosing it lands on that house,
        // and the range's numbers, so that typing still lists them.
        const bool textRow = isTextRow(*same);
        addSegment(*same, entityText(segment), textRow);
        // The text row was listed first and now meets the range of the same text: it keeps its key
        // and takes over the range's numbers.
        if (textRow && !isTextRow(made)) same->idList = made.idList;
        // The reverse order of arrival: the range row has its numbers already and gets the text at
        // the end of its key. This must follow addSegment, so that the text ends up behind all
        // segments.
        if (!textRow && isTextRow(made)) same->key += "," + nolt::toNarrow(made.text);
      }
    }
  }
  // Drops the ";" after the last segment. Without segments it removes the blank instead and leaves
  // the key empty.
  rows[0].key.pop_back();
  // Sorts by the first number of the leading side, then of the other side. Being stable, it keeps
  // the whole-street row in front of others with equal numbers.
  std::stable_sort(rows.begin(), rows.end(), [](const SearchRow& x, const SearchRow& y) {
    return std::make_pair(x.idList[0], x.idList[3]) < std::make_pair(y.idList[0], y.idList[3]);
  });
  rows[0].text = search::anyRowLabel(wizard);
}

// Collects the single houses that begin with the typed text. A text row is compared by its folded
// text, and the numbers of each row are compared digit by digit, so a merged row can match both
// ways.
void SearchWizard::HandlerHouseNumbers::filterRows(const std::u16string& typed, SearchWizard& wizard) {
  const std::u16string text = search::queryText(typed, wizard.base().collate);
  const std::string folded = houseTextKey(wizard.base().collate, text);
  wizard.houseNumberMatches.clear();
  for (const SearchRow& range : wizard.houseNumberRows) {
    // The front row stands for the whole street and is not a house to match.
    if (&range != &wizard.houseNumberRows.front() && isTextRow(range)) {
      if (houseTextKey(wizard.base().collate, range.text).starts_with(folded)) {
        SearchRow row = range;
        // A match needs only its leading number, by which pageRows sorts.
        row.idList = {range.idList[0]};
        wizard.houseNumberMatches.push_back(std::move(row));
      }
    }
    const std::string segments = segmentsKey(range);
    anyNumber(range, [&](uint32_t n) {
      std::string digits = std::to_string(n);
      // A prefix test: "1" matches 1, 11 and 13. The length check comes first so that equal does
      // not read past the digits.
      bool matches = text.size() <= digits.size() &&
                     std::equal(text.begin(), text.end(), digits.begin(),
                                [](char16_t typed, char digit) { return typed == static_cast<char16_t>(digit); });
      if (!matches) return false;
      SearchRow row;
      // The segments "5,12;5,13" and the number 15 give "5,12;5,13,15", the same shape as a text
      // row's key.
      row.key = segments + "," + digits;
      row.text.assign(digits.begin(), digits.end());
      row.idList = {n};
      row.selectable = 1;
      wizard.houseNumberMatches.push_back(std::move(row));
      // Returning true would end anyNumber at the first hit, while all matching numbers are
      // wanted.
      return false;
    });
  }
}

// Visits the numbers of both sides in ascending order within a side, {11, 2, 19} as 11, 13, 15,
// 17, 19. Stops and returns true once `visit` does; false means the numbers ran out.
bool SearchWizard::HandlerHouseNumbers::anyNumber(const SearchRow& row, const std::function<bool(uint32_t)>& visit) {
  // A side needs its three entries, so the one-entry list of a match yields nothing.
  for (size_t side = 0; side + 2 < row.idList.size() && side < 6; side += 3) {
    uint32_t step = row.idList[side + 1];
    // Marks a side without numbers; counting with it would never end.
    if (step == 0) continue;
    // Counted in 64 bits: a last number near the top of the range must
    // still end the loop.
    for (uint64_t n = row.idList[side]; n <= row.idList[side + 2]; n += step) {
      if (visit(static_cast<uint32_t>(n))) return true;
    }
  }
  return false;
}

void SearchWizard::HandlerHouseNumbers::onEnter(int32_t event, const std::string&, const std::u16string& text,
                                                SearchWizard& wizard, bool moved) {
  SearchStep& step = wizard.steps.current();
  if (isEnteringDetails(event)) {
    // Saved because the lines below clear the key and the replayed typing sets another.
    std::string kept = wizard.houseNumberKey;
    wizard.houseNumberKey.clear();
    buildRows(wizard);
    if (!moved) {
      step.page = 0;
      wizard.houseNumberKey = wizard.houseNumberRows.front().key;
    }
    if (!step.text.empty()) {
      // Filters the fresh rows by the text typed earlier. The text is copied because the nested
      // call assigns to step.text from its argument.
      onEnter(kEventTextTyped, std::string(), std::u16string(step.text), wizard, moved);
      // The nested call selected the first match; this puts back the key held before the entry.
      wizard.houseNumberKey = kept;
    }
  } else if (event == kEventTextTyped) {
    step.text = text;
    // The old page may lie beyond the end of the shorter list of matches.
    step.page = 0;
    filterRows(text, wizard);
    wizard.houseNumberKey = wizard.houseNumberMatches.empty() ? std::string() : wizard.houseNumberMatches[0].key;
  } else {
    movePage(event, step);
  }
}

int32_t SearchWizard::HandlerHouseNumbers::chooseTarget(int32_t event, const std::string& key, const std::u16string&,
                                                        SearchWizard& wizard) {
  // Compared before the key is overwritten below: confirming the house already selected goes
  // forward with 1 and leaves the later steps' choices alone.
  if ((event == kEventRowChosen || event == kEventNext) && key == wizard.houseNumberKey && wizard.steps.canForward()) {
    return 1;
  }
  // The address is now the street or a house number, not a crossing chosen
  // before.
  wizard.junctionKey.clear();
  std::vector<SearchRow> page = pageRows(wizard);
  if (!key.empty()) {
    wizard.houseNumberKey = key;
  } else {
    wizard.houseNumberKey = page.empty() ? std::string() : page[0].key;
  }
  const SearchStep& step = wizard.steps.current();
  // Only page 0 of the unfiltered list starts with the whole-street row. Choosing it returns 2, a
  // particular house 0.
  bool anyRowChosen = !page.empty() && numberTyped(wizard).empty() && step.page == 0 && wizard.houseNumberKey == page[0].key;
  return anyRowChosen ? 2 : 0;
}

std::u16string SearchWizard::HandlerHouseNumbers::title(SearchWizard&) { return u"House Numbers"; }

int32_t SearchWizard::HandlerHouseNumbers::statusCode(SearchWizard&) { return 6; }

int32_t SearchWizard::HandlerHouseNumbers::pageKind() const { return kPageListWithText; }

std::vector<SearchRow> SearchWizard::HandlerHouseNumbers::pageRows(SearchWizard& wizard) {
  const SearchStep& step = wizard.steps.current();
  const std::u16string typed = numberTyped(wizard);
  if (typed.empty()) return search::pageOf(wizard.houseNumberRows, step.page, wizard.housePageSize);
  // Matches are collected row by row, so numbers of different ranges are out of order until sorted
  // here. The stored list itself is sorted, which keeps the pages consistent.
  std::stable_sort(wizard.houseNumberMatches.begin(), wizard.houseNumberMatches.end(),
                   [](const SearchRow& x, const SearchRow& y) { return x.idList[0] < y.idList[0]; });
  std::vector<SearchRow> rows = search::pageOf(wizard.houseNumberMatches, step.page, wizard.housePageSize);
  // The spans are added to the page's copies, so the stored matches do not gather them again on
  // each call.
  for (SearchRow& row : rows) {
    for (auto [first, last] : wizard.base().collate.matchRanges(row.text, typed)) {
      row.matchSpans.emplace_back(first, last);
    }
  }
  return rows;
}

bool SearchWizard::HandlerHouseNumbers::hasSelection(SearchWizard& wizard) {
  // The full list always has the whole-street row to choose; a filtered list may be empty.
  return numberTyped(wizard).empty() || !wizard.houseNumberMatches.empty();
}

std::string SearchWizard::HandlerHouseNumbers::currentKey(SearchWizard& wizard) { return wizard.houseNumberKey; }

bool SearchWizard::HandlerHouseNumbers::canDo(SearchWizard& wizard, int32_t event) {
  return search::pageEventAllowed(event, wizard.steps.current().page, shown(wizard).size(), wizard.housePageSize);
}

std::u16string SearchWizard::HandlerHouseNumbers::resultText(SearchWizard& wizard) {
  // Describes the street selection; the chosen house number is not passed on.
  return HandlerAction::detailsText(wizard, u"streetdet", wizard.streetSelection);
}

int32_t SearchWizard::HandlerJunctions::pageSize(SearchWizard& wizard) {
  // Crossing streets have no page size of their own and follow the street details list.
  return wizard.detailer(u"streetdet")->pageSize();
}

int32_t SearchWizard::HandlerJunctions::chooseTarget(int32_t, const std::string& key, const std::u16string&,
                                                     SearchWizard& wizard) {
  wizard.junctionKey = !key.empty() ? key
                                    : search::firstKeyOfPage(wizard.crossingStreetRows, wizard.steps.current().page,
                                                             pageSize(wizard));
  return 0;
}

// Rebuilds the crossing streets in two passes: first the foreign segments that meet the street are
// gathered, then each distinct name becomes a row with its meeting point.
void SearchWizard::HandlerJunctions::buildRows(SearchWizard& wizard) {
  AJunctioniser* junctions = wizard.junctions();
  // Maps a crossing segment to the street's segment it meets, so a crossing reached from several
  // segments is kept once, with the last of them.
  std::map<magma::MpvIds, magma::MpvIds, bool (*)(const magma::MpvIds&, const magma::MpvIds&)> meets(
      magma::idsBefore);
  // Without junctions the map stays empty, so the loop below never uses the null pointer and only
  // the "any" row is listed.
  if (junctions != nullptr) {
    for (const std::string& part : search::splitUnmarkedKey(wizard.streetSelection)) {
      std::vector<magma::MpvIds> own = segmentsOfPart(wizard, part);
      // Leaves out the street's own continuation: segments of the same key part also meet each
      // other.
      auto isOwn = [&own](const magma::MpvIds& ids) {
        return std::any_of(own.begin(), own.end(), [&ids](const magma::MpvIds& o) { return magma::sameIds(o, ids); });
      };
      for (const magma::MpvIds& segment : own) {
        for (const magma::MpvIds& crossing : junctions->crossingStreets(segment)) {
          if (!isOwn(crossing)) meets.insert_or_assign(crossing, segment);
        }
      }
    }
  }
  std::vector<SearchRow>& rows = wizard.crossingStreetRows;
  rows.clear();
  int32_t index = 0;
  for (const auto& [crossing, segment] : meets) {
    std::u16string name = junctions->streetName(crossing);
    // Nameless crossings are skipped, and of several segments with one name the first in id order
    // supplies the point.
    if (name.empty() ||
        std::any_of(rows.begin(), rows.end(), [&name](const SearchRow& row) { return row.text == name; })) {
      continue;
    }
    TmPoint<int> point = junctions->junctionPoint(crossing, segment);
    SearchRow row;
    // Point and running index, as in "x,y,0". The index keeps keys distinct when two streets meet
    // at the same point; it is given before sorting and is not the row's position.
    row.key = std::to_string(point.x) + "," + std::to_string(point.y) + "," + std::to_string(index++);
    row.text = name;
    row.selectable = 1;
    rows.push_back(row);
  }
  search::sortByText(rows);
  SearchRow any;
  any.key = "ANY";
  any.text = search::anyRowLabel(wizard);
  any.selectable = 1;
  // Inserted after sorting, so that it stays first whatever its label.
  rows.insert(rows.begin(), any);
}

void SearchWizard::HandlerJunctions::onEnter(int32_t event, const std::string&, const std::u16string&,
                                             SearchWizard& wizard, bool moved) {
  SearchStep& step = wizard.steps.current();
  // The address search event also opens this list directly, so it builds the rows as well.
  if (isEnteringDetails(event) || event == kEventAddressSearch) {
    buildRows(wizard);
    if (!moved) step.page = 0;
    // A crossing chosen before is kept. Otherwise the first row of the page is selected, which
    // needs the rows and the page set above.
    if (wizard.junctionKey.empty()) {
      wizard.junctionKey = search::firstKeyOfPage(wizard.crossingStreetRows, step.page, pageSize(wizard));
    }
  } else {
    movePage(event, step);
  }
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

