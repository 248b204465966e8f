// The state handlers over the standard search database: the small
// operations of every state, and the walks through the address, postcode
// and POI searches that the choices, entries and presets decide.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "foundation/text_conversion.h"
#include "platform/text_codec.h"
#include "search/Detailer.h"
#include "search/Handlers.h"
#include "search/Revolver.h"
#include "search_db.h"

namespace {

// Drives a search wizard over the standard search database and checks which state each event,
// choice or typed text leads to. Each test gets a new fixture and so a wizard of its own, while
// the database behind it is shared and only read through the handle. Events and chosen rows move
// the wizard along its steps; typed text relists the current one. The tests then compare the
// step's state number, the listed rows and the wizard's key fields. Reading the rows is itself
// part of the flow, because listing a page also presets the key of its first row.
class HandlersTest : public ::testing::Test {
 protected:
  // Runs once, before the first fixture is constructed, so the variable is in place when any
  // program_ is built. The last argument of 1 replaces a value the environment already has.
  static void SetUpTestSuite() { setenv("LC_ALL", "en_US.UTF-8", 1); }

  HandlersTest() : program_(search_db::standard()) {}

  SearchWizard& wizard() { return program_.wizard(); }
  int32_t state() { return wizard().steps.current().state; }
  // The key of the row showing `text` on the current page.
  std::string keyOf(const std::u16string& text) {
    // The first row with the text wins, and only the current page is looked at, so a text on a
    // later page counts as not found.
    for (const SearchRow& row : wizard().pageRows()) {
      if (row.text == text) return row.key;
    }
    // ADD_FAILURE records the failure without returning, which lets it stand in a function with a
    // result. The caller then goes on with an empty key.
    ADD_FAILURE() << "no such row";
    return {};
  }
  void pick(const std::u16string& text) { wizard().chooseRow(keyOf(text)); }

  // Declared before program_, so it is constructed first and destroyed last: the folder outlives
  // the program.
  search_db::UserFolder user_;
  search_db::ProgramWizard program_;
};

// Table-driven: each row is one state with the answers its handler must give, and the wizard's
// fields are filled beforehand so that a handler reading the wrong one shows up.
TEST_F(HandlersTest, EveryStateAnswersItsSmallOperations) {
  using Key = std::string SearchWizard::*;
  struct Row {
    int32_t state;
    const char16_t* title;  // null: not this state's concern here
    int32_t status;         // -1: depends on the country (below)
    int32_t kind;
    Key key;  // null: empty
    bool feature;
    int32_t targets;
    bool group;
  };
  // The details states (3, 5, 11, 17, 22) answer with the selection field, the list before each
  // with the key field. A state number absent from this table must have no handler, which the loop
  // over all slots checks further down.
  const Row rows[] = {
      {0, u"Find and Navigate", 0, 0, nullptr, false, 3, false},
      {1, u"Country", 1, 2, &SearchWizard::countryKey, false, 2, true},
      {9, u"Country", 1, 2, &SearchWizard::countryKey, false, 2, true},
      {13, u"Country", 1, 2, &SearchWizard::countryKey, false, 2, true},
      {27, u"Country", 1, 2, &SearchWizard::countryKey, false, 2, true},
      {2, u"City/Region", -1, 2, &SearchWizard::areaKey, false, 3, false},
      {3, u"City/Region Details", 3, 3, &SearchWizard::areaSelection, false, 2, false},
      {4, u"Street", 4, 2, &SearchWizard::streetKey, false, 5, false},
      {5, u"Street Details", 5, 3, &SearchWizard::streetSelection, false, 4, false},
      {6, u"House Numbers", 6, 2, &SearchWizard::houseNumberKey, false, 3, false},
      {7, u"Street Junctions", 23, 3, &SearchWizard::junctionKey, false, 2, false},
      {8, nullptr, 0, 1, nullptr, false, 1, false},
      {12, nullptr, 0, 1, nullptr, false, 1, false},
      {18, nullptr, 0, 1, nullptr, false, 1, false},
      {23, nullptr, 0, 1, nullptr, false, 1, false},
      {29, nullptr, 0, 1, nullptr, false, 1, false},
      {10, u"City", 7, 2, &SearchWizard::settlementKey, false, 3, false},
      {11, u"City Details", 8, 3, &SearchWizard::settlementSelection, false, 2, false},
      {14, u"POI Type", 9, 3, &SearchWizard::poiSuperTypeKey, true, 3, true},
      {15, u"POI Type", 9, 3, &SearchWizard::poiTypeKey, true, 2, true},
      {16, u"POI Name", 10, 2, &SearchWizard::poiKey, true, 3, false},
      {17, u"POI Details", 11, 3, &SearchWizard::poiSelection, true, 2, false},
      {20, u"Imports", 20, 3, &SearchWizard::countryKey, false, 2, true},
      {21, u"Import Name", 21, 2, &SearchWizard::importKey, false, 3, false},
      {22, u"Import Details", 22, 3, &SearchWizard::importSelection, false, 2, false},
      {28, u"Postcode", 12, 2, &SearchWizard::postcodeKey, false, 2, false},
  };
  SearchWizard& w = wizard();
  // Every key holds a value of its own, so each state shows which it reads.
  const std::pair<Key, const char*> keys[] = {
      {&SearchWizard::areaKey, "A"},          {&SearchWizard::areaSelection, "AS"},
      {&SearchWizard::streetKey, "S"},        {&SearchWizard::streetSelection, "SS"},
      {&SearchWizard::houseNumberKey, "H"},   {&SearchWizard::junctionKey, "J"},
      {&SearchWizard::settlementKey, "C"},    {&SearchWizard::settlementSelection, "CS"},
      {&SearchWizard::poiTypeKey, "PT"},      {&SearchWizard::poiSuperTypeKey, "PG"},
      {&SearchWizard::poiKey, "P"},           {&SearchWizard::poiSelection, "PS"},
      {&SearchWizard::importKey, "I"},        {&SearchWizard::importSelection, "IS"},
      {&SearchWizard::postcodeKey, "PC"}};
  // countryKey is not among the keys above because it gets its value here.
  w.selectCountry("germany_ta");
  for (const auto& [key, value] : keys) w.*key = value;
  // A nonzero action tells handlers that pass on the wizard's result from those that return an
  // empty record, whose action is 0.
  w.result.action = kEventShowOnMap;

  std::set<int32_t> covered;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.state);
    covered.insert(row.state);
    SearchWizard::Handler* handler = w.handlerOf(row.state);
    // A missing handler ends the test here, before the pointer is used below.
    ASSERT_NE(handler, nullptr);
    if (row.title != nullptr) {
      EXPECT_EQ(handler->title(w), row.title);
    }
    if (row.status >= 0) {
      EXPECT_EQ(handler->statusCode(w), row.status);
    }
    EXPECT_EQ(handler->pageKind(), row.kind);
    // A null member pointer in the table stands for an empty key, so the start page and the action
    // pages must return "" although every field is filled.
    EXPECT_EQ(handler->currentKey(w), row.key != nullptr ? w.*row.key : std::string());
    EXPECT_EQ(handler->featureFlag(), row.feature);
    EXPECT_EQ(handler->targetCount(), row.targets);
    EXPECT_EQ(handler->groupFlag(), row.group);
    // Only the action states hold the result, and only they refuse events
    // other than the actions.
    bool action = row.kind == kPageAction;
    EXPECT_EQ(handler->resultRecord(w).action, action ? uint32_t{kEventShowOnMap} : 0u);
    for (int32_t event = kEventRowChosen; event <= 25; ++event) {
      // Paging is left out because its answer depends on the list: a details list of two rows, for
      // example, refuses both directions.
      if (event == kEventPageUp || event == kEventPageDown) continue;
      // The range test relies on the action events having consecutive values from kEventNavigateTo
      // to kEventAddToFavourites.
      bool isAction = event >= kEventNavigateTo && event <= kEventAddToFavourites;
      EXPECT_EQ(handler->canDo(w, event), !action || isAction) << event;
    }
    // The postcode base is British only in the postcode state.
    EXPECT_FALSE(handler->isUkPostcodeDb(w));
    w.selectCountry("britain_ta");
    EXPECT_EQ(handler->isUkPostcodeDb(w), row.state == 28);
    // Germany is put back because the next row of the table expects it, starting with its check
    // that the base is not British.
    w.selectCountry("germany_ta");
    // States 27 and 28 judge the key itself, by the country's postcodes and by the key's form, so
    // "x" would not do. The postcode test covers them.
    if (row.state != 27 && row.state != 28) {
      EXPECT_FALSE(handler->canProceed(w, ""));
      EXPECT_TRUE(handler->canProceed(w, "x"));
    }
  }
  // Every slot is filled, each with a handler of its own.
  std::set<SearchWizard::Handler*> distinct;
  // Compares both ways: a handler without a table row fails just as a table row without a handler
  // does.
  for (int32_t state = 0; state < SearchWizard::kStateCount; ++state) {
    EXPECT_EQ(w.handlerOf(state) != nullptr, covered.count(state) == 1) << state;
    if (w.handlerOf(state) != nullptr) distinct.insert(w.handlerOf(state));
  }
  // Equal sizes mean that no two states share a handler object, even those with the same title and
  // key, such as the four country states.
  EXPECT_EQ(distinct.size(), covered.size());

  // City/Region: 2 where postcodes bind to streets, else 19.
  SearchWizard::Revolver& areas = *w.revolver(u"area");
  for (const auto& [country, status] : {std::pair<const char*, int32_t>{"britain_ta", 2}, {"germany_ta", 19}}) {
    w.selectCountry(country);
    // The status is read only after the area list has been opened for the country, which is why
    // state 2 has -1 in the table above.
    areas.init(u"", country, "", false);
    EXPECT_EQ(w.handlerOf(2)->statusCode(w), status) << country;
  }
}

TEST_F(HandlersTest, StreetsLeadToHouseNumbersJunctionsOrDetails) {
  SearchWizard& w = wizard();
  w.fireEventWithKey(kEventAddressSearch);
  w.chooseRow("germany_ta");
  // An empty list: nothing to choose, and next is refused.
  w.typedText(u"zzz");
  EXPECT_TRUE(w.pageRows().empty());
  EXPECT_EQ(w.areaKey, "");
  EXPECT_FALSE(w.hasSelection());
  EXPECT_FALSE(w.canDo(kEventNext));
  w.typedText(u"mit");
  pick(u"Mitte");
  ASSERT_EQ(state(), 4);
  std::string mitte = w.areaSelection;

  // One street: house numbers when a segment carries them, else junctions.
  struct Case {
    const char16_t* street;
    int32_t state;
  };
  for (const Case& c : {Case{u"Hauptstrasse", 6}, Case{u"Bahnhofstrasse", 7}}) {
    // Planted before each choice, so that the check below sees it replaced in state 6 and emptied
    // in state 7, where nothing presets it.
    w.houseNumberKey = "stale";
    pick(c.street);
    EXPECT_EQ(state(), c.state);
    // With a single place behind the name there is nothing to pick in the details, so the
    // selection equals the key and state 5 is skipped.
    EXPECT_EQ(w.streetSelection, w.streetKey);
    // The stale key is gone: house numbers preset their "any" row.
    EXPECT_EQ(w.houseNumberKey, c.state == 6 ? w.pageRows().at(0).key : "");
    w.fireEventWithKey(kEventBack);
    ASSERT_EQ(state(), 4);
    EXPECT_EQ(w.areaSelection, mitte);
  }

  // A name of several places: the details, preset from their first row.
  w.chooseRow("+street,22,1;street,21,0");
  ASSERT_EQ(state(), 5);
  EXPECT_EQ(w.streetKey, "+street,22,1;street,21,0");
  std::vector<SearchRow> details = w.pageRows();
  ASSERT_EQ(details.size(), 2u);
  EXPECT_EQ(w.streetSelection, details[0].key);
  EXPECT_EQ(w.currentKey(), details[0].key);
  // Choosing one goes on by its house numbers.
  w.chooseRow("street,21,0");
  // Row 21,0 has a segment with house numbers and leads to state 6; row 22,1 below has none and
  // leads to the junctions, state 7.
  EXPECT_EQ(state(), 6);
  EXPECT_EQ(w.streetSelection, "street,21,0");
  w.fireEventWithKey(kEventBack);
  w.chooseRow("street,22,1");
  EXPECT_EQ(state(), 7);
}

TEST_F(HandlersTest, BackAndForwardKeepTheLaterSteps) {
  SearchWizard& w = wizard();
  w.fireEventWithKey(kEventAddressSearch);
  w.chooseRow("germany_ta");
  ASSERT_EQ(state(), 2);
  EXPECT_EQ(w.steps.count(), 3u);  // a fresh step
  w.typedText(u"neu");
  // The steps are now states 0, 1 and 2, so two backs reach the start page while both later steps
  // stay on the stack.
  w.fireEventWithKey(kEventBack);
  w.fireEventWithKey(kEventBack);
  ASSERT_EQ(state(), 0);
  w.fireEventWithKey(kEventNext);
  ASSERT_EQ(state(), 1);
  EXPECT_EQ(w.currentRecord().key, "germany_ta");
  EXPECT_EQ(w.currentRecord().text, u"");
  EXPECT_EQ(w.countryKey, "germany_ta");

  // Another country goes forward to the kept step, listed anew with its
  // text.
  w.chooseRow("britain_ta");
  // The count stays at 3 because the choice moves onto the kept step. Its text "neu" is applied to
  // the British areas, and none match.
  ASSERT_EQ(state(), 2);
  EXPECT_EQ(w.steps.count(), 3u);
  EXPECT_EQ(w.currentRecord().text, u"neu");
  EXPECT_TRUE(w.pageRows().empty());
  w.fireEventWithKey(kEventBack);
  w.chooseRow("germany_ta");
  ASSERT_EQ(state(), 2);
  std::vector<SearchRow> rows = w.pageRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].text, u"Neustadt (2)");

  // A push after back drops the steps ahead.
  w.typedText(u"");
  pick(u"Mitte");
  ASSERT_EQ(state(), 4);
  w.fireEventWithKey(kEventBack);
  EXPECT_TRUE(w.steps.canForward());
  pick(u"Altstadt");
  EXPECT_EQ(state(), 4);
  EXPECT_FALSE(w.steps.canForward());
}

TEST_F(HandlersTest, DetailsListsPresetTheirSelectionAndGoForward) {
  SearchWizard& w = wizard();
  w.fireEventWithKey(kEventAddressSearch);
  w.chooseRow("germany_ta");
  pick(u"Neustadt (2)");
  ASSERT_EQ(state(), 3);
  EXPECT_EQ(w.areaKey, "+area,22,1;area,21,1");
  std::vector<SearchRow> places = w.pageRows();
  ASSERT_EQ(places.size(), 2u);
  EXPECT_EQ(places[0].text, u"Neustadt, Dresden");
  EXPECT_EQ(places[1].text, u"Neustadt, Hamburg");
  EXPECT_EQ(w.currentRecord().key, "");
  // The preset goes into the wizard's field only; the step's own key stays empty until a row is
  // chosen.
  EXPECT_EQ(w.areaSelection, places[0].key);
  EXPECT_FALSE(w.canDo(kEventPageUp));
  EXPECT_FALSE(w.canDo(kEventPageDown));

  // Hamburg's Neustadt has streets, Dresden's none.
  w.chooseRow(places[1].key);
  ASSERT_EQ(state(), 4);
  EXPECT_EQ(w.areaSelection, places[1].key);
  EXPECT_FALSE(w.pageRows().empty());
  w.fireEventWithKey(kEventBack);
  ASSERT_EQ(state(), 3);
  EXPECT_EQ(w.areaSelection, places[1].key);
  w.fireEventWithKey(kEventNext);
  EXPECT_EQ(state(), 4);
  // States 0, 1, 2, 3 and 4 make five steps. Next returns to the existing street step and adds
  // none.
  EXPECT_EQ(w.steps.count(), 5u);
  // Another place goes forward too: the kept street step lists its streets.
  w.fireEventWithKey(kEventBack);
  w.chooseRow(places[0].key);
  EXPECT_EQ(state(), 4);
  EXPECT_EQ(w.steps.count(), 5u);
  EXPECT_EQ(w.areaSelection, places[0].key);
  EXPECT_TRUE(w.pageRows().empty());
}

TEST_F(HandlersTest, AnyPoiGroupDropsTheCategoryChosenBefore) {
  SearchWizard& w = wizard();
  w.fireEventWithKey(kEventPoiSearch);
  ASSERT_EQ(state(), 13);
  w.chooseRow("germany_ta");
  ASSERT_EQ(state(), 14);
  w.chooseRow("poinames,0,1");
  ASSERT_EQ(state(), 15);
  EXPECT_EQ(w.poiSuperTypeKey, "poinames,0,1");
  // A category chosen, then given up.
  EXPECT_EQ(w.handlerOf(15)->chooseTarget(kEventRowChosen, "poinames,0,10", u"", w), 0);
  EXPECT_EQ(w.poiTypeKey, "poinames,0,10");
  w.fireEventWithKey(kEventBack);
  ASSERT_EQ(state(), 14);
  w.chooseRow("ANY");
  // "ANY" skips the category list, state 15. The category key must be emptied with it, or the
  // names would still be limited to the one chosen before.
  EXPECT_EQ(state(), 16);
  EXPECT_EQ(w.poiSuperTypeKey, "ANY");
  EXPECT_EQ(w.poiTypeKey, "");
  // The names are those of every category.
  w.typedText(u"hotel");
  std::vector<SearchRow> rows = w.pageRows();
  ASSERT_FALSE(rows.empty());
  // Only the first 11 characters are compared, the length of "Hotel Adler"; the row's text may
  // continue after them.
  EXPECT_EQ(rows[0].text.substr(0, 11), u"Hotel Adler");
}

TEST_F(HandlersTest, GroupCategoryAndImportListsAreBuiltOnEntry) {
  SearchWizard& w = wizard();
  auto texts = [&w] {
    std::vector<std::string> out;
    for (const SearchRow& row : w.pageRows()) out.push_back(row.key + "=" + platform::utf16ToUtf8(row.text));
    return out;
  };
  w.poiSuperTypeKey = "stale";
  w.fireEventWithKey(kEventPoiSearch);
  w.chooseRow("germany_ta");
  ASSERT_EQ(state(), 14);
  // Must be read before texts(): entry empties the stale key, and listing the rows then presets
  // "ANY", as the check after it shows.
  EXPECT_EQ(w.poiSuperTypeKey, "");
  EXPECT_EQ(texts(), (std::vector<std::string>{"ANY=ANY", "poinames,0,1=Accommodation", "poinames,0,2=Leisure"}));
  EXPECT_EQ(w.poiSuperTypeKey, "ANY");
  w.chooseRow("poinames,0,1");
  ASSERT_EQ(state(), 15);
  std::vector<std::string> categories = texts();
  ASSERT_EQ(categories.size(), 3u);
  EXPECT_EQ(categories[1], "poinames,0,11=Hostel");
  EXPECT_EQ(categories[2], "poinames,0,10=Hotel");
  // The "*" row holds every category of the group.
  std::vector<std::string> all = nolt::splitNarrow(w.poiTypeKey, ";", true);
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, (std::vector<std::string>{"poinames,0,10", "poinames,0,11"}));
  EXPECT_EQ(categories[0], w.poiTypeKey + "=ANY");
  // Back and forward keep the step's key and rebuild the list.
  w.fireEventWithKey(kEventBack);
  ASSERT_EQ(state(), 14);
  EXPECT_EQ(texts().size(), 3u);
  // The key chosen earlier survives the relisting; the "ANY" preset applies only when the step has
  // none.
  EXPECT_EQ(w.poiSuperTypeKey, "poinames,0,1");

  // The import sets take the country's place.
  w.home();
  w.fireEventWithKey(kEventImportSearch);
  ASSERT_EQ(state(), 20);
  EXPECT_EQ(w.countryKey, "");
  std::vector<SearchRow> sets = w.pageRows();
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[0].text, u"Import A");
  EXPECT_EQ(sets[1].text, u"Import B");
  EXPECT_EQ(w.countryKey, sets[0].key);
}

TEST_F(HandlersTest, PostcodesQueryWithoutTheSpaceTheStepKeeps) {
  SearchWizard& w = wizard();
  w.fireEventWithKey(kEventPostcodeSearch);
  ASSERT_EQ(state(), 27);
  EXPECT_FALSE(w.canProceed("germany_ta"));
  // Texas holds postcodes keyed by row.
  EXPECT_TRUE(w.canProceed("usa_texas_ta"));
  EXPECT_FALSE(w.canProceed("nosuch"));
  EXPECT_TRUE(w.canProceed("britain_ta"));
  w.chooseRow("britain_ta");
  ASSERT_EQ(state(), 28);
  w.typedText(u"SW1A 1AA");
  EXPECT_EQ(w.currentRecord().text, u"SW1A 1AA");
  // Taken before the init below, because the wizard lists its postcodes through that same revolver
  // and init replaces its query.
  std::vector<SearchRow> typed = w.pageRows();
  SearchWizard::Revolver& postcodes = *w.revolver(u"pcd");
  postcodes.init(u"SW1A1AA", "britain_ta", "", false);
  std::vector<SearchRow> plain = postcodes.pageRows(0);
  ASSERT_EQ(typed.size(), 1u);
  ASSERT_EQ(plain.size(), 1u);
  // The British inward code stands apart and the key carries the row's
  // index on its page.
  EXPECT_EQ(typed[0].key, plain[0].key + ",0");
  EXPECT_EQ(typed[0].text, u"SW1A 1AA");
  EXPECT_EQ(w.postcodeKey, typed[0].key);
  EXPECT_EQ(w.postcodeText, u"SW1A 1AA");

  // Paging rows: the index counts from the page's top; the highlight grows
  // over the blank.
  w.setPostcodePageSize(3);
  w.typedText(u"SW1A1");
  w.fireEventWithKey(kEventPageDown);
  ASSERT_EQ(w.currentRecord().page, 1);
  std::vector<SearchRow> rows = w.pageRows();
  // Reads the rows the wizard has just queried, still without the added blank and index, as the
  // base for the comparisons below.
  std::vector<SearchRow> stored = w.revolver(u"pcd")->pageRows(1);
  ASSERT_EQ(rows.size(), 3u);
  for (size_t i = 0; i < rows.size(); ++i) {
    // The index restarts on each page: the first row of page 1 ends in ",0", not ",3".
    EXPECT_EQ(rows[i].key, stored[i].key + "," + std::to_string(i));
    EXPECT_EQ(rows[i].text.substr(4, 1), u" ");
    ASSERT_EQ(rows[i].matchSpans.size(), 1u);
    EXPECT_EQ(rows[i].matchSpans[0].first, stored[i].matchSpans[0].first);
    // The typed "SW1A1" covers five stored characters, but six once shown as "SW1A 1", so the
    // span's second number is one higher.
    EXPECT_EQ(rows[i].matchSpans[0].second, stored[i].matchSpans[0].second + 1);
    EXPECT_EQ(rows[i].selectable, 1);
  }
  // With another country the text stays as listed.
  w.countryKey = "other";
  EXPECT_EQ(w.pageRows()[0].text, stored[0].text);
  w.countryKey = "britain_ta";

  // Choosing keeps the listed text; next with the stored postcode goes
  // forward.
  w.chooseRow(rows[2].key);
  ASSERT_EQ(state(), 29);
  EXPECT_EQ(w.postcodeKey, rows[2].key);
  // The chosen postcode is kept as stored, without the blank, unlike the text preset from the
  // shown row earlier.
  EXPECT_EQ(w.postcodeText, stored[2].text);
  w.fireEventWithKey(kEventBack);
  ASSERT_EQ(state(), 28);
  size_t count = w.steps.count();
  w.fireEventWithKey(kEventNext);
  EXPECT_EQ(state(), 29);
  EXPECT_EQ(w.steps.count(), count);

  struct Case {
    const char* key;
    bool proceeds;
  };
  // The last field is the row's index on its page, so "!,3" holds no postcode. A pcd_area key is
  // refused only when both coordinates are 2147483647, the largest 32-bit value; one such
  // coordinate still passes. A db_postcode key names a row and has no coordinates to test.
  const Case cases[] = {{"", false},
                        {"!,3", false},
                        {"!pcd_area,10,2147483647, 2147483647,0", false},
                        {"!pcd_area,10,2147483647, 5,0", true},
                        {"!pcd_area,10,-460032, 185000000,1", true},
                        {"!db_postcode,10,7,2", true}};
  for (const Case& c : cases) EXPECT_EQ(w.handlerOf(28)->canProceed(w, c.key), c.proceeds) << c.key;
}

TEST(KeyParts, SplittingAndRecordIds) {
  using Parts = std::vector<std::string>;
  // The first character is dropped whatever it is, as the "x" in the next case shows. Empty parts
  // are kept, also after a final ";", and an empty key still gives one empty part.
  EXPECT_EQ(search::splitUnmarkedKey("!street,21,1;street,22,4"), (Parts{"street,21,1", "street,22,4"}));
  EXPECT_EQ(search::splitUnmarkedKey("xa;;b;"), (Parts{"a", "", "b", ""}));
  EXPECT_EQ(search::splitUnmarkedKey(""), (Parts{""}));
  EXPECT_EQ(search::splitUnmarkedKey("+"), (Parts{""}));

  struct Case {
    const char* part;
    uint16_t sheet;
    uint32_t row;
  };
  // The sheet is the second field and the row the last, however many lie between: "poi,22, 5, 6,
  // 9" gives 22 and 9. Blanks before a number are skipped, and text or a missing field gives 0.
  // The sheet is cut to 16 bits, so 65557 becomes 65557 - 65536 = 21, while the row keeps all 32
  // bits.
  const Case cases[] = {
      {"street,21,7", 21, 7},        {"poi,22, 5, 6, 9", 22, 9}, {"area, 10,x, 12", 10, 12},
      {"street,abc,zz", 0, 0},       {"street", 0, 0},           {"", 0, 0},
      {"street,65557,4294967295", 21, 4294967295u},
  };
  for (const Case& c : cases) {
    magma::DbsIds ids = search::databaseIdsOfPart(c.part, 3);
    EXPECT_EQ(ids.category, 3) << c.part;
    EXPECT_EQ(ids.sheet, c.sheet) << c.part;
    EXPECT_EQ(ids.row, c.row) << c.part;
  }
}

}  // namespace
