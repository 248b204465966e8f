// The handlers of the search wizard's states. Each fills the page of its
// state from one list source and writes the selection keys of the wizard;
// none keeps state of its own.
//
//   0 menu; 1, 9, 13 country (27 with postcode tables); 2 City/Region,
//   4 Street, 10 City, 16 POI name, 21 import name, 28 postcode (narrowing
//   lists); 3, 5, 11, 17, 22 the details lists of a name shared by several
//   places; 14, 15 POI group and category, 20 import group; 6 house
//   numbers; 7 crossing streets; 8, 12, 18, 23, 29 actions.
#ifndef AMBREL_SEARCH_HANDLERS_H_
#define AMBREL_SEARCH_HANDLERS_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "search/Handler.h"

namespace search {

// Whether a page event may be fired on page `page` of a list of `count`
// rows, `size` a page: page up while page > 0, page down while a page
// follows; any other event may.
bool pageEventAllowed(int32_t event, int32_t page, size_t count, int32_t size);

// The label of an "any" row: the wizard's translation of its text id, else
// "ANY".
std::u16string anyRowLabel(SearchWizard& wizard);

}  // namespace search

class SearchWizard::HandlerMenu : public SearchWizard::Handler {
 public:
  // Next with a step ahead goes forward; a search whose country list holds
  // one selectable country selects it and skips the country step.
  int32_t chooseTarget(int32_t event, const std::string& key, const std::u16string& text,
                       SearchWizard& wizard) override;
  // Home: keeps only the first step, deselects the country and clears the
  // selection keys (the POI group's is kept).
  void onEnter(int32_t event, const std::string& key, const std::u16string& text, SearchWizard& wizard,
               bool moved) override;
  int32_t targetCount() const override { return 3; }
  std::u16string title(SearchWizard& wizard) override;
};

// The country step: one row per state or country of the atlas's active map
// sheets, narrowed by the typed text; the rows this handler does not accept
// are greyed. The step opens on the page of the last country searched.
class SearchWizard::HandlerCountry : public SearchWizard::Handler {
 public:
  // Selects and remembers the key; forward to the kept next step on a
  // choice or next, else a new step.
  int32_t chooseTarget(int32_t event, const std::string& key, const std::u16string& text,
                       SearchWizard& wizard) override;
  // Paging moves the page. Otherwise the step takes the text; moved back or
  // forward, the step's own key is selected; fresh, the last country
  // searched (or the first row) is selected and the page shows it.
  void onEnter(int32_t event, const std::string& key, const std::u16string& text, SearchWizard& wizard,
               bool moved) override;
  int32_t targetCount() const override { return 2; }
  std::u16string title(SearchWizard& wizard) override;
  int32_t statusCode(SearchWizard& wizard) override;
  int32_t pageKind() const override;
  std::vector<SearchRow> pageRows(SearchWizard& wizard) override;
  // A row for the step's text exists.
  bool hasSelection(SearchWizard& wizard) override;
  std::string currentKey(SearchWizard& wizard) override;
  bool canDo(SearchWizard& wizard, int32_t event) override;
  bool groupFlag() const override { return true; }
  // Whether the map sheet `sheetId` may be chosen; true.
  virtual bool acceptCountry(SearchWizard& wizard, const std::u16string& sheetId);

  // The rows for `typed`, sorted by text: per region (the sheet's state,
  // else its country) one row keyed by the region's id, selectable when any
  // of its sheets is accepted. Import sets and inactive sheets or sheets
  // without data are left out.
  std::vector<SearchRow> countryRows(SearchWizard& wizard, const std::u16string& typed);

  // The country last chosen, from the user's search history; empty when
  // there is none or the document cannot be read (logged).
  static std::string lastSearchedCountry(SearchWizard& wizard);
  // Stores `key` as the last country in the user's search history,
  // creating the document when missing; nothing when the atlas names no
  // history. A document that cannot be read or saved is logged and left
  // as it is.
  static void rememberCountry(SearchWizard& wizard, const std::string& key);
};

// The country step of the postcode search: only countries with postcode
// tables can be chosen.
class SearchWizard::HandlerCountryPcd : public SearchWizard::HandlerCountry {
 public:
  // The row of the key for the step's text is selectable.
  bool canProceed(SearchWizard& wizard, const std::string& key) override;
  // The base holds "<id>/db_postcode" or "<id>/pcd_area".
  bool acceptCountry(SearchWizard& wizard, const std::u16string& sheetId) override;
};

// A state whose rows come from a narrowing list and whose text narrows it.
class SearchWizard::NarrowingHandler : public SearchWizard::Handler {
 public:
  using Key = std::string SearchWizard::*;
  struct StateTraits {
    const char16_t* title;
    int32_t statusCode;
    const char16_t* purpose;
    // The key of the row chosen; the unambiguous choice (null where the
    // handler chooses in its own way).
    Key rowKey;
    Key selection;
    // The list's parent (null: none) and whether parent parts of other maps
    // are left out.
    Key parent;
    bool sameMapOnly;
    // The menu event that leads straight into the state (0: none).
    int32_t menuEvent;
    // Cleared on a fresh entry and when text is typed.
    std::vector<Key> cleared;
    int32_t targetCount;
    bool featureFlag;
    // Typed text loses its spaces before it narrows the list.
    bool dropsSpaces;
  };

  explicit NarrowingHandler(StateTraits traits) : traits_(std::move(traits)) {}

  // The chosen row (or the first of the page) becomes the row key; a name
  // of several places (a "+" key) leads to its details (1) with the
  // selection cleared, one place (0) becomes the selection.
  int32_t chooseTarget(int32_t event, const std::string& key, const std::u16string& text,
                       SearchWizard& wizard) override;
  // Entering (moved: keeping the page, with the event's text; fresh: page
  // 0, no text, keys cleared) and typing narrow the list anew; paging moves
  // the page.
  void onEnter(int32_t event, const std::string& key, const std::u16string& text, SearchWizard& wizard,
               bool moved) override;
  int32_t targetCount() const override { return traits_.targetCount; }
  std::u16string title(SearchWizard& wizard) override;
  int32_t statusCode(SearchWizard& wizard) override;
  int32_t pageKind() const override;
  // The list's page; an empty row key takes the key of its first row.
  std::vector<SearchRow> pageRows(SearchWizard& wizard) override;
  bool hasSelection(SearchWizard& wizard) override;
  std::string currentKey(SearchWizard& wizard) override;
  bool canDo(SearchWizard& wizard, int32_t event) override;
  bool featureFlag() const override { return traits_.featureFlag; }

 protected:
  Revolver& list(SearchWizard& wizard) const;
  // The event's key, or the key at the top of the step's page.
  std::string chosenKey(const std::string& key, SearchWizard& wizard) const;

  StateTraits traits_;
};

class SearchWizard::HandlerCity : public SearchWizard::NarrowingHandler {
 public:
  HandlerCity();
  // 2 when the country's maps bind postcodes to streets, else 19.
  int32_t statusCode(SearchWizard& wizard) override;
};

class SearchWizard::HandlerStreet : public SearchWizard::NarrowingHandler {
 public:
  HandlerStreet();
  // A "+" street leads to its details (2); one street to its house
  // numbers (1) when any of its segments has them, else to the crossing
  // streets (4).
  int32_t chooseTarget(int32_t event, const std::string& key, const std::u16string& text,
                       SearchWizard& wizard) override;
};

class SearchWizard::HandlerSettlement : public SearchWizard::NarrowingHandler {
 public:
  HandlerSettlement();
};

class SearchWizard::HandlerPoiName : public SearchWizard::NarrowingHandler {
 public:
  HandlerPoiName();
};

class SearchWizard::HandlerImportName : public SearchWizard::NarrowingHandler {
 public:
  HandlerImportName();
};

class SearchWizard::HandlerPcd : public SearchWizard::NarrowingHandler {
 public:
  HandlerPcd();
  // The chosen postcode (or the first of the page) with its text; forward
  // (1) on a choice or next that keeps the step's postcode while a step lies
  // ahead, else the postcode's actions (0).
  int32_t chooseTarget(int32_t event, const std::string& key, const std::u16string& text,
                       SearchWizard& wizard) override;
  // The list's page rewritten: a British postcode gets a blank before its
  // last three characters, every key its index on the page (",i"; the
  // "..." row's is "!,i"), and a postcode without position is greyed. An empty postcode key takes the
  // first row's key and text.
  std::vector<SearchRow> pageRows(SearchWizard& wizard) override;
  // Not the row for further results, nor a postcode without position.
  bool canProceed(SearchWizard& wizard, const std::string& key) override;
  // The country is "britain_ta".
  bool isUkPostcodeDb(SearchWizard& wizard) override;
  // The list's text of a key, with or without its page index.
  std::u16string textOfPostcodeKey(SearchWizard& wizard, const std::string& key);
};

// A details list: the places behind a name chosen in a narrowing list.
class SearchWizard::DetailsHandler : public SearchWizard::Handler {
 public:
  using Key = std::string SearchWizard::*;
  // When the selection is preset from the list's first row on entry.
  enum class Preset { kNever, kWhenStepKeyEmpty, kWhenSelectionEmpty };
  struct StateTraits {
    const char16_t* title;
    int32_t statusCode;
    const char16_t* purpose;
    // The narrowing list's row key the places are listed for.
    Key parent;
    Key selection;
    // Every entry first takes the event's key as the selection.
    bool selectsEventKey;
    Preset preset;
    int32_t targetCount;
    bool featureFlag;
  };

  explicit DetailsHandler(StateTraits traits) : traits_(traits) {}

  // The chosen row (or the first of the page) becomes the selection;
  // forward (1) on a choice or next that keeps the step's selection while a
  // step lies ahead, else 0.
  int32_t chooseTarget(int32_t event, const std::string& key, const std::u16string& text,
                       SearchWizard& wizard) override;
  // Entering lists the places of the parent key (page 0 unless moved);
  // paging moves the page.
  void onEnter(int32_t event, const std::string& key, const std::u16string& text, SearchWizard& wizard,
               bool moved) override;
  int32_t targetCount() const override { return traits_.targetCount; }
  std::u16string title(SearchWizard& wizard) override;
  int32_t statusCode(SearchWizard& wizard) override;
  int32_t pageKind() const override;
  std::vector<SearchRow> pageRows(SearchWizard& wizard) override;
  std::string currentKey(SearchWizard& wizard) override;
  bool canDo(SearchWizard& wizard, int32_t event) override;
  bool featureFlag() const override { return traits_.featureFlag; }

 protected:
  Detailer& list(SearchWizard& wizard) const;

  StateTraits traits_;
};

class SearchWizard::HandlerCityDetails : public SearchWizard::DetailsHandler {
 public:
  HandlerCityDetails();
};

class SearchWizard::HandlerStreetDetails : public SearchWizard::DetailsHandler {
 public:
  HandlerStreetDetails();
  // The chosen street (or the first of the page) leads to its house numbers
  // (1) when any of its segments has them, else to the crossing streets (3).
  int32_t chooseTarget(int32_t event, const std::string& key, const std::u16string& text,
                       SearchWizard& wizard) override;
};

class SearchWizard::HandlerSettlementDetails : public SearchWizard::DetailsHandler {
 public:
  HandlerSettlementDetails();
};

class SearchWizard::HandlerPoiDetails : public SearchWizard::DetailsHandler {
 public:
  HandlerPoiDetails();
};

class SearchWizard::HandlerImportDetails : public SearchWizard::DetailsHandler {
 public:
  HandlerImportDetails();
};

// The POI category groups, a group's categories and the import sets: lists
// the states build on entry, paged; an empty key takes the first row's.
class SearchWizard::EnumeratedHandler : public SearchWizard::Handler {
 public:
  using Key = std::string SearchWizard::*;
  struct StateTraits {
    const char16_t* title;
    int32_t statusCode;
    // The list the rows come from.
    Detailer& (*source)(SearchWizard& wizard);
    // The key of the row chosen.
    Key key;
    // The menu event that leads straight into the state (0: none).
    int32_t menuEvent;
    int32_t targetCount;
    bool featureFlag;
  };

  explicit EnumeratedHandler(StateTraits traits) : traits_(traits) {}

  // Entering (moved: with the event's text; fresh: page 0, no text, the
  // key cleared) builds the list anew; paging moves the page.
  void onEnter(int32_t event, const std::string& key, const std::u16string& text, SearchWizard& wizard,
               bool moved) override;
  int32_t targetCount() const override { return traits_.targetCount; }
  std::u16string title(SearchWizard& wizard) override;
  int32_t statusCode(SearchWizard& wizard) override;
  int32_t pageKind() const override;
  std::vector<SearchRow> pageRows(SearchWizard& wizard) override;
  std::string currentKey(SearchWizard& wizard) override;
  bool canDo(SearchWizard& wizard, int32_t event) override;
  bool featureFlag() const override { return traits_.featureFlag; }
  bool groupFlag() const override { return true; }

 protected:
  // The event's key, or the key at the top of the step's page.
  std::string chosenKey(const std::string& key, SearchWizard& wizard) const;
  // Builds the list for the current keys.
  virtual void fill(SearchWizard& wizard) = 0;
  // The "any" row keyed `key`, labelled as the wizard's translator says.
  static SearchRow anyRow(SearchWizard& wizard, const std::string& key);

  StateTraits traits_;
};

class SearchWizard::HandlerPoiSuperType : public SearchWizard::EnumeratedHandler {
 public:
  HandlerPoiSuperType();
  // The chosen group becomes the group key; "ANY" skips the categories (2)
  // and drops a category chosen before, else 0.
  int32_t chooseTarget(int32_t event, const std::string& key, const std::u16string& text,
                       SearchWizard& wizard) override;

 protected:
  // The groups of "poinames" after an "ANY" row.
  void fill(SearchWizard& wizard) override;
};

class SearchWizard::HandlerPoiType : public SearchWizard::EnumeratedHandler {
 public:
  HandlerPoiType();
  // The chosen category becomes the category key; 0.
  int32_t chooseTarget(int32_t event, const std::string& key, const std::u16string& text,
                       SearchWizard& wizard) override;

 protected:
  // The categories of the chosen group after a "*" row holding them all.
  void fill(SearchWizard& wizard) override;
};

class SearchWizard::HandlerImportType : public SearchWizard::EnumeratedHandler {
 public:
  HandlerImportType();
  // The chosen import set takes the country's place; forward (1) on a
  // choice or next that keeps the step's set while a step lies ahead.
  int32_t chooseTarget(int32_t event, const std::string& key, const std::u16string& text,
                       SearchWizard& wizard) override;

 protected:
  // The atlas's import sets.
  void fill(SearchWizard& wizard) override;
};

// The house numbers of the chosen street: all ranges, or the numbers
// matching the typed text.
class SearchWizard::HandlerHouseNumbers : public SearchWizard::Handler {
 public:
  // A side's number that is missing or not all digits.
  static constexpr uint32_t kNoNumber = 0xFFFFFFFFu;

  // A segment's range: its text and six numbers (first, step, last of the
  // side with the smaller first number, then of the other side; step 0: no
  // numbers, 1: every number, 2: every second).
  struct Range {
    std::u16string text;
    std::vector<uint32_t> numbers;
  };

  // Choosing the "any" row on page 0 with nothing typed goes to the
  // crossing streets (2); any other row to the address's actions (0); next
  // or a choice of the kept number with a step ahead goes forward (1).
  int32_t chooseTarget(int32_t event, const std::string& key, const std::u16string& text,
                       SearchWizard& wizard) override;
  // Entry lists the street's ranges (and the numbers matching the step's
  // text, the number chosen before kept); typing lists the matching
  // numbers; paging moves the page.
  void onEnter(int32_t event, const std::string& key, const std::u16string& text, SearchWizard& wizard,
               bool moved) override;
  int32_t targetCount() const override { return 3; }
  std::u16string title(SearchWizard& wizard) override;
  int32_t statusCode(SearchWizard& wizard) override;
  int32_t pageKind() const override;
  std::vector<SearchRow> pageRows(SearchWizard& wizard) override;
  // Without typed text; else when a number matched.
  bool hasSelection(SearchWizard& wizard) override;
  std::string currentKey(SearchWizard& wizard) override;
  bool canDo(SearchWizard& wizard, int32_t event) override;
  // The street's first details row.
  std::u16string resultText(SearchWizard& wizard) override;

  // The range of a segment's four texts: first of side A, first of side B,
  // last of side A, last of side B (any may be empty; fewer texts count as
  // empty).
  static Range segmentRange(const std::vector<std::u16string>& texts);
  // "first-last" when a < b, else "last-first".
  static std::u16string rangeText(const std::u16string& first, const std::u16string& last, uint32_t a, uint32_t b);
  static bool isAllDigits(const std::u16string& text);
  // The single numbers of the range rows whose decimal text begins with
  // `text` (its blanks trimmed), each keyed by its range row's key, "," and
  // the number; and the house-text rows ("12a", "3-7") whose folded text
  // begins with the folded `text`.
  static void filterRows(const std::u16string& text, SearchWizard& wizard);
  // Calls `visit` with every number a range row names, first side then
  // second, each from its first to its last number by its step, until
  // `visit` answers true; answers whether it did. Rows without numbers
  // (the "any" row, house texts) name none.
  static bool anyNumber(const SearchRow& row, const std::function<bool(uint32_t)>& visit);

 private:
  // The "any" row, then one row per distinct range text and per distinct
  // house text of the chosen street's segments, ordered by their first
  // numbers.
  static void buildRows(SearchWizard& wizard);
  // The list the page shows.
  static const std::vector<SearchRow>& shown(SearchWizard& wizard);
};

// The streets that cross the chosen one.
class SearchWizard::HandlerJunctions : public SearchWizard::Handler {
 public:
  // The chosen crossing (or the first of the page) becomes the junction
  // key; 0 (the address's actions).
  int32_t chooseTarget(int32_t event, const std::string& key, const std::u16string& text,
                       SearchWizard& wizard) override;
  // Entry lists the crossing streets and, without a junction key, takes
  // the key at the top of the page; paging moves the page.
  void onEnter(int32_t event, const std::string& key, const std::u16string& text, SearchWizard& wizard,
               bool moved) override;
  int32_t targetCount() const override { return 2; }
  std::u16string title(SearchWizard& wizard) override;
  int32_t statusCode(SearchWizard& wizard) override;
  int32_t pageKind() const override;
  std::vector<SearchRow> pageRows(SearchWizard& wizard) override;
  std::string currentKey(SearchWizard& wizard) override;
  bool canDo(SearchWizard& wizard, int32_t event) override;

 private:
  // "ANY", then one row per named street meeting the chosen one (keyed by
  // its first junction's point and a running index), sorted by name.
  static void buildRows(SearchWizard& wizard);
  static int32_t pageSize(SearchWizard& wizard);
};

// The actions on a found object (navigate to, show on the map, set as
// departure, destination or waypoint, add to the favourites) and the
// result they yield: the object's map entities, position, title and text.
class SearchWizard::HandlerAction : public SearchWizard::Handler {
 public:
  // Every event on the page first empties the wizard's result; 0.
  int32_t chooseTarget(int32_t event, const std::string& key, const std::u16string& text,
                       SearchWizard& wizard) override;
  // An action (events 15 to 20) fills the wizard's result: the action, ids,
  // position and title; its text stays empty.
  void onEnter(int32_t event, const std::string& key, const std::u16string& text, SearchWizard& wizard,
               bool moved) override;
  // The result text up to its first comma.
  std::u16string title(SearchWizard& wizard) override;
  int32_t pageKind() const override;
  // The first details row of the chosen address, city, POI or import (the
  // details list is rebuilt), or the postcode's text; empty elsewhere.
  std::u16string resultText(SearchWizard& wizard) override;
  // The wizard's current result.
  SearchResult resultRecord(SearchWizard& wizard) override;
  // Only the actions (events 15 to 20).
  bool canDo(SearchWizard& wizard, int32_t event) override;
  // The found object's result with action 0 and its text; the wizard's own
  // result is left alone. Empty on a state that is no action page.
  SearchResult buildResult(SearchWizard& wizard) override;

  // The text of the first row the details list `purpose` lists for the
  // record `selection` names; empty when it lists none.
  static std::u16string detailsText(SearchWizard& wizard, const std::u16string& purpose,
                                    const std::string& selection);

 private:
  // The found object's map entities: the address's segments (none when a
  // crossing or a house's address point gives its point), the chosen
  // place's or a postcode's entities.
  static std::vector<magma::MpvIds> objectIds(SearchWizard& wizard);
  // A crossing's, a chosen house number's or a listed postcode's point;
  // INT_MAX twice when none.
  static std::pair<int32_t, int32_t> resultPosition(SearchWizard& wizard);
  // The house a chosen house-number row lands on: its number or text and
  // the address point the atlas keeps for it.
  struct House {
    std::string text;
    std::pair<int32_t, int32_t> point;
  };
  // The house of the single number or house text ("12a") chosen; of a
  // range row, the first number it names that has a point, else its own
  // text (a range tagged as one house, "71-75"). Each is looked up on the
  // segments of the row's key, then on the street's other segments. None
  // for the "any" row, a crossing, or when the atlas keeps no such point.
  static std::optional<House> chosenHouse(SearchWizard& wizard);
  // The segments of the chosen house-number row (taken from its key as
  // they are), else all segments of the street.
  static std::vector<magma::MpvIds> streetIds(SearchWizard& wizard);
  // The entities of every record `key` names, each part's table giving its
  // category through the details list.
  static std::vector<magma::MpvIds> selectionIds(SearchWizard& wizard, const std::string& key,
                                                 const Detailer& details);
  // The postcode entities of a key (table, map id, row, ...); none with
  // fewer than three fields.
  static std::vector<magma::MpvIds> postcodeIds(SearchWizard& wizard, const std::vector<std::string>& fields);
};

#endif  // AMBREL_SEARCH_HANDLERS_H_
