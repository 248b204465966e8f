// The country steps over atlas variants, the menu that skips them, and the
// user's search history (read back with xmllint).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "foundation/logger.h"
#include "platform/text_codec.h"
#include "search/Handlers.h"
#include "search/SearchHistory.h"
#include "search_db.h"

namespace {

// A wizard over an atlas, without map entities.
struct Wizard {
  explicit Wizard(const std::string& atlasPath)
      : resources(atlasPath), wizard(resources.base(), resources.config(), resources.atlas(), nullptr, nullptr) {}
  explicit Wizard(const search_db::Database& db) : Wizard(db.atlasPath()) {}
  int32_t state() const { return wizard.steps.current().state; }
  // Handler 1 is the country step of the address search. The cast to a reference throws if another
  // class is installed there.
  SearchWizard::HandlerCountry& countries() { return dynamic_cast<SearchWizard::HandlerCountry&>(*wizard.handlerOf(1)); }

  // Must stay declared before wizard: members are built in this order and destroyed in reverse,
  // and the wizard is built from the base, configuration and atlas of the resources.
  search_db::Resources resources;
  SearchWizard wizard;
};

// An atlas of one continent of countries (id, caption, a data folder of
// the standard database), with the standard atlas's settings.
class AtlasVariant {
 public:
  // The strings go into the XML unescaped, so a caption must not hold characters such as "&" or
  // "<".
  struct Country {
    const char* id;
    const char* caption;
    const char* folder;
  };
  explicit AtlasVariant(const std::vector<Country>& countries) {
    const search_db::Database& db = search_db::standard();
    std::string standard = testsupport::readFile(db.atlasPath());
    std::string sheets;
    for (const Country& c : countries) {
      // The folder need not belong to the id: "austria_ta" can borrow the data of
      // "germany_ta_north". The path leads into the standard database, so nothing is copied.
      sheets += std::string("<sheet><id>") + c.id + "</id><caption>" + c.caption +
                "</caption><level>country</level><data_path>" + db.file(c.folder) + "/</data_path></sheet>";
    }
    // Everything from "<app>" to the end is taken over, which brings the settings and the closing
    // tag of the map element. If the standard atlas had no "<app>", substr would throw.
    testsupport::writeFile(path(), "<?xml version=\"1.0\" encoding=\"utf-8\"?><map><atlas><sheet><id>europe_ta</id>"
                                   "<caption>Europe</caption><level>continent</level>" +
                                       sheets + "</sheet></atlas>" + standard.substr(standard.find("<app>")));
  }
  std::string path() const { return dir_.file("atlas.xml"); }

 private:
  testsupport::TempDir dir_;
};

// The text and selectable flag of each row.
std::vector<std::string> shown(const std::vector<SearchRow>& rows) {
  std::vector<std::string> out;
  for (const SearchRow& row : rows) {
    // One string per row makes whole lists comparable: "germany_ta=Germany" for a row that can be
    // chosen, "germany_ta=Germany (grey)" when selectable is 0.
    out.push_back(row.key + "=" + platform::utf16ToUtf8(row.text) + (row.selectable != 0 ? "" : " (grey)"));
  }
  return out;
}

class CountriesTest : public ::testing::Test {
 protected:
  // Rows are sorted by collation, so the locale is fixed before the first test of the suite,
  // replacing any value set outside.
  static void SetUpTestSuite() { setenv("LC_ALL", "en_US.UTF-8", 1); }
  // The fixture is built anew for each test, so a country remembered in one test does not become
  // the last country of the next.
  search_db::UserFolder user_;
};

// Rejects the listed sheets.
class RejectingCountry : public SearchWizard::HandlerCountry {
 public:
  explicit RejectingCountry(std::vector<std::u16string> rejected) : rejected_(std::move(rejected)) {}
  // Compares whole sheet ids, so a country with two maps can lose one of them and keep the other.
  bool acceptCountry(SearchWizard&, const std::u16string& sheetId) override {
    return std::find(rejected_.begin(), rejected_.end(), sheetId) == rejected_.end();
  }

 private:
  std::vector<std::u16string> rejected_;
};

TEST_F(CountriesTest, RegionsOfStandardAtlasWithRejectedSheets) {
  Wizard w(search_db::standard());
  // A map below a state is listed under the state; two maps of Germany and
  // Britain's two give one row each.
  EXPECT_EQ(shown(w.countries().countryRows(w.wizard, u"")),
            (std::vector<std::string>{"britain_ta=Britain", "germany_ta=Germany", "usa_texas_ta=Texas"}));
  // Germany keeps its southern map, so its row stays selectable.
  RejectingCountry oneOfTwo({u"germany_ta_north"});
  EXPECT_EQ(shown(oneOfTwo.countryRows(w.wizard, u"ger")), (std::vector<std::string>{"germany_ta=Germany"}));
  // With every map of a country rejected the row is still listed, but grey. Britain, with none
  // rejected, is unaffected.
  RejectingCountry both({u"germany_ta_north", u"germany_ta_south", u"usa_texas_ta_1"});
  EXPECT_EQ(shown(both.countryRows(w.wizard, u"")),
            (std::vector<std::string>{"britain_ta=Britain", "germany_ta=Germany (grey)", "usa_texas_ta=Texas (grey)"}));
}

TEST_F(CountriesTest, TypedTextIsAFoldedPrefixOfTheWholeCaption) {
  // Only the captions matter here, so both countries borrow data folders of other maps.
  AtlasVariant atlas({{"austria_ta", "Österreich", "germany_ta_north"}, {"usa_ta", "United States", "usa_texas_ta_1"}});
  Wizard w(atlas.path());
  struct Case {
    const char16_t* typed;
    std::vector<std::string> rows;
  };
  // "Ö" matches typed "ö" or "oe" in either case, but not a plain "o": "oest" finds Österreich and
  // "ost" finds nothing. "states" fails because it begins the second word and not the caption.
  const Case cases[] = {
      {u"", {"austria_ta=Österreich", "usa_ta=United States"}},
      {u"öst", {"austria_ta=Österreich"}},
      {u"oest", {"austria_ta=Österreich"}},
      {u"ÖSTERREICH", {"austria_ta=Österreich"}},
      {u"ost", {}},
      {u"states", {}},
      {u"united st", {"usa_ta=United States"}},
  };
  for (const Case& c : cases) {
    // Which rows, whatever the order of "Ö" in the process's collation.
    std::vector<std::string> rows = shown(w.countries().countryRows(w.wizard, c.typed));
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, c.rows) << platform::utf16ToUtf8(c.typed);
  }

  // A fresh entry with a text no caption begins with: no rows, and without
  // a last country nothing is selected.
  SearchWizard& wizard = w.wizard;
  // Sets a country first, so that the empty countryKey checked below shows that entering the step
  // cleared it.
  wizard.selectCountry("austria_ta");
  // Makes the country step the current one; the onEnter calls below fill its record directly,
  // without an event.
  wizard.steps.push(1);
  w.countries().onEnter(kEventRowChosen, "", u"x", wizard, false);
  EXPECT_EQ(wizard.currentRecord().text, u"x");
  EXPECT_TRUE(wizard.pageRows().empty());
  EXPECT_FALSE(wizard.hasSelection());
  EXPECT_EQ(wizard.countryKey, "");
  // A last country is selected all the same.
  SearchWizard::HandlerCountry::rememberCountry(wizard, "usa_ta");
  // The typed text still matches no caption, so the selection comes from the remembered country
  // and not from a row.
  w.countries().onEnter(kEventRowChosen, "", u"x", wizard, false);
  EXPECT_EQ(wizard.countryKey, "usa_ta");
  EXPECT_EQ(wizard.currentRecord().page, 0);
}

TEST_F(CountriesTest, TheStepOpensOnThePageOfTheLastCountry) {
  std::vector<AtlasVariant::Country> ten;
  for (const auto& [id, caption] : std::vector<std::pair<const char*, const char*>>{
           {"austria_ta", "Austria"}, {"belgium_ta", "Belgium"}, {"denmark_ta", "Denmark"}, {"finland_ta", "Finland"},
           {"france_ta", "France"}, {"greece_ta", "Greece"}, {"hungary_ta", "Hungary"}, {"ireland_ta", "Ireland"},
           {"italy_ta", "Italy"}, {"spain_ta", "Spain"}}) {
    // All ten share one data folder, since the test looks at nothing but captions and their order.
    ten.push_back({id, caption, "germany_ta_south"});
  }
  AtlasVariant atlas(ten);
  Wizard w(atlas.path());
  SearchWizard& wizard = w.wizard;
  ASSERT_EQ(wizard.listPageSize, 4);
  // Must come before the event, because the step looks up the last country as it is entered.
  SearchWizard::HandlerCountry::rememberCountry(wizard, "spain_ta");
  wizard.fireEventWithKey(kEventCitySearch);
  ASSERT_EQ(w.state(), 9);
  EXPECT_EQ(wizard.countryKey, "spain_ta");
  // Ten rows in pages of 4 make pages of 4, 4 and 2. Spain is at index 9, and 9 / 4 = 2, so the
  // step opens on the third page.
  EXPECT_EQ(wizard.currentRecord().page, 2);
  EXPECT_EQ(shown(wizard.pageRows()), (std::vector<std::string>{"italy_ta=Italy", "spain_ta=Spain"}));
  EXPECT_FALSE(wizard.canDo(kEventPageDown));
  ASSERT_TRUE(wizard.canDo(kEventPageUp));
  wizard.fireEventWithKey(kEventPageUp);
  EXPECT_EQ(wizard.currentRecord().page, 1);
  // Page 1 starts at index 4, after Austria, Belgium, Denmark and Finland.
  EXPECT_EQ(shown(wizard.pageRows()).front(), "france_ta=France");
  EXPECT_TRUE(wizard.canDo(kEventPageDown));
  // Paging does not change the country.
  EXPECT_EQ(wizard.countryKey, "spain_ta");

  // A last country no longer listed is selected; the page stays 0.
  wizard.home();
  SearchWizard::HandlerCountry::rememberCountry(wizard, "gone_ta");
  wizard.fireEventWithKey(kEventAddressSearch);
  EXPECT_EQ(wizard.countryKey, "gone_ta");
  EXPECT_EQ(wizard.currentRecord().page, 0);
}

TEST_F(CountriesTest, TheMenuSkipsTheStepOfTheOnlyCountry) {
  AtlasVariant britainOnly({{"britain_ta", "Britain", "britain_ta"}});
  Wizard b(britainOnly.path());
  struct Case {
    int32_t event;
    int32_t state;
  };
  // Each event should land on the step behind its country step: the address search on 2 and not on
  // 1, the postcode search on 28 and not on 27.
  for (const Case& c : {Case{kEventAddressSearch, 2}, Case{kEventCitySearch, 10}, Case{kEventPoiSearch, 14},
                        Case{kEventPostcodeSearch, 28}}) {
    // Going home clears the country, so each round has to select Britain again by itself.
    b.wizard.home();
    ASSERT_EQ(b.wizard.countryKey, "");
    b.wizard.fireEventWithKey(c.event);
    EXPECT_EQ(b.state(), c.state) << c.event;
    // The menu and the search step; the skipped country step leaves no record.
    EXPECT_EQ(b.wizard.steps.count(), 2u) << c.event;
    EXPECT_EQ(b.wizard.countryKey, "britain_ta") << c.event;
  }
  // Next on the menu goes forward to the step kept.
  b.wizard.home();
  b.wizard.fireEventWithKey(kEventAddressSearch);
  // Back leads straight to the menu, as the skipped step was not recorded.
  b.wizard.fireEventWithKey(kEventBack);
  ASSERT_EQ(b.state(), 0);
  ASSERT_TRUE(b.wizard.canDo(kEventNext));
  b.wizard.fireEventWithKey(kEventNext);
  EXPECT_EQ(b.state(), 2);
  EXPECT_EQ(b.wizard.steps.count(), 2u);

  AtlasVariant germanyOnly({{"germany_ta", "Germany", "germany_ta_north"}});
  Wizard g(germanyOnly.path());
  g.wizard.fireEventWithKey(kEventAddressSearch);
  EXPECT_EQ(g.state(), 2);
  g.wizard.home();
  // The only country cannot be used for postcodes, so the step is not skipped: it opens on 27 with
  // a grey row, and there is no way forward. The address search above did skip its step with the
  // same atlas.
  g.wizard.fireEventWithKey(kEventPostcodeSearch);
  ASSERT_EQ(g.state(), 27);
  EXPECT_EQ(shown(g.wizard.pageRows()), (std::vector<std::string>{"germany_ta=Germany (grey)"}));
  EXPECT_FALSE(g.wizard.canProceed("germany_ta"));
  EXPECT_FALSE(g.wizard.canDo(kEventNext));
}

// What xmllint reads at an XPath expression of the file.
std::string xpath(const std::string& file, const std::string& expression) {
  // Counts and names come back as text too, so callers compare with strings such as "2". xmllint
  // ends its output with a newline, which is stripped below.
  auto r = testsupport::runCommand("xmllint --xpath " + testsupport::shellQuote(expression) + " " +
                                   testsupport::shellQuote(file));
  EXPECT_EQ(r.exitCode, 0) << expression;
  while (!r.output.empty() && r.output.back() == '\n') r.output.pop_back();
  return r.output;
}

TEST_F(CountriesTest, TheFirstChoiceCreatesTheHistory) {
  Wizard w(search_db::standard());
  std::string path = user_.historyPath();
  w.wizard.fireEventWithKey(kEventAddressSearch);
  // Opening the country step must not write anything; the file appears with the first choice.
  // "test -e" exits with 0 when the path exists.
  EXPECT_FALSE(testsupport::runCommand("test -e " + testsupport::shellQuote(path)).exitCode == 0);
  w.wizard.chooseRow("germany_ta");
  ASSERT_EQ(w.state(), 2);
  EXPECT_EQ(xpath(path, "string(/search_history/country_id)"), "germany_ta");
  EXPECT_EQ(xpath(path, "count(/search_history/*)"), "2");
  EXPECT_EQ(xpath(path, "name(/search_history/*[1])"), "country_id");
  EXPECT_EQ(xpath(path, "name(/search_history/*[2])"), "last_searched");
  // node() also counts text, so the element must hold not even white space.
  EXPECT_EQ(xpath(path, "count(/search_history/last_searched/node())"), "0");

  // A fresh country step opens on the country remembered.
  w.wizard.home();
  w.wizard.fireEventWithKey(kEventAddressSearch);
  w.wizard.chooseRow("usa_texas_ta");
  EXPECT_EQ(xpath(path, "string(/search_history/country_id)"), "usa_texas_ta");
  w.wizard.home();
  w.wizard.fireEventWithKey(kEventPoiSearch);
  // State 13 is the country step of the POI search. It opens on the country chosen in the address
  // search, so the searches share one remembered country.
  ASSERT_EQ(w.state(), 13);
  EXPECT_EQ(w.wizard.countryKey, "usa_texas_ta");
  EXPECT_EQ(w.wizard.currentKey(), "usa_texas_ta");
}

TEST_F(CountriesTest, RememberingACountryKeepsTheResults) {
  std::string path = user_.historyPath();
  // One result carries an id list and the other a coordinate, so both forms must survive the
  // rewriting of the country. The escaped "&" shows whether text is escaped correctly on the way
  // back.
  testsupport::writeFile(path,
                         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<search_history>\n"
                         " <country_id>britain_ta</country_id>\n <last_searched>\n"
                         "  <result><name>Baker Street</name><text>London &amp; Westminster</text>"
                         "<id>britain_ta,1,0,7;britain_ta,1,0,8</id></result>\n"
                         "  <result><name>Big Ben</name><text>Westminster</text><coord>-460032,185000000</coord>"
                         "</result>\n </last_searched>\n</search_history>\n");
  const char* expressions[] = {
      "string(//result[1]/name)", "string(//result[1]/text)",  "string(//result[1]/id)",
      "string(//result[2]/name)", "string(//result[2]/text)",  "string(//result[2]/coord)",
      "count(//result)",          "count(/search_history/*)",
  };
  std::vector<std::string> before;
  // Values are read before the wizard touches the file and compared by XPath afterwards, so a
  // change of layout alone would not fail the test.
  for (const char* e : expressions) before.push_back(xpath(path, e));
  // xmllint resolves the entity. Were the text escaped twice on saving, the later reading would
  // give "&amp;" and differ from this one.
  EXPECT_EQ(before[1], "London & Westminster");

  Wizard w(search_db::standard());
  EXPECT_EQ(SearchWizard::HandlerCountry::lastSearchedCountry(w.wizard), "britain_ta");
  w.wizard.fireEventWithKey(kEventAddressSearch);
  EXPECT_EQ(w.wizard.countryKey, "britain_ta");
  w.wizard.chooseRow("germany_ta");
  EXPECT_EQ(xpath(path, "string(/search_history/country_id)"), "germany_ta");
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(xpath(path, expressions[i]), before[i]) << expressions[i];
}

TEST_F(CountriesTest, WithoutHistorySettingNothingIsWritten) {
  // The standard atlas with an empty setting.
  testsupport::TempDir dir;
  std::string atlasText = testsupport::readFile(search_db::standard().atlasPath());
  const std::string setting = "<search_history>search_history.xml</search_history>";
  size_t at = atlasText.find(setting);
  // The replacement needs the exact setting text; if it is not found, the test must stop here.
  ASSERT_NE(at, std::string::npos);
  atlasText.replace(at, setting.size(), "<search_history></search_history>");
  testsupport::writeFile(dir.file("atlas.xml"), atlasText);

  Wizard w(dir.file("atlas.xml"));
  w.wizard.fireEventWithKey(kEventAddressSearch);
  w.wizard.chooseRow("germany_ta");
  EXPECT_EQ(w.state(), 2);
  // Without a file there is no last country to return, yet the choice above still moved on to step
  // 2.
  EXPECT_EQ(SearchWizard::HandlerCountry::lastSearchedCountry(w.wizard), "");
  // Searches the whole user folder, so a history written under any other name would be found as
  // well.
  auto listing = testsupport::runCommand("find " + testsupport::shellQuote(user_.path()) + " -type f");
  EXPECT_EQ(listing.output, "");
}

TEST_F(CountriesTest, AnUnreadableHistoryIsLoggedAndLeftAlone) {
  std::string path = user_.historyPath();
  // The file exists but holds no XML, so reading it fails. This differs from a missing file, which
  // the first choice creates.
  testsupport::writeFile(path, "");
  testsupport::TempDir logDir;
  std::string log = logDir.file("log.txt");
  // The logger is shared by the whole process, so it is sent to a file for this test and put back
  // to standard error before the file is read.
  ASSERT_TRUE(Logger::instance().openFile(platform::utf8ToUtf16(log)));
  {
    Wizard w(search_db::standard());
    w.wizard.fireEventWithKey(kEventAddressSearch);
    ASSERT_EQ(w.state(), 1);
    EXPECT_EQ(w.wizard.countryKey, "britain_ta");  // the first row
    w.wizard.chooseRow("germany_ta");
    EXPECT_EQ(w.state(), 2);
    // The choice takes effect in the wizard although it could not be stored.
    EXPECT_EQ(w.wizard.countryKey, "germany_ta");
  }
  Logger::instance().useStandardError();
  std::string logged = testsupport::readFile(log);
  EXPECT_NE(logged.find("Exception nolt::exception& e caught: "), std::string::npos) << logged;
  EXPECT_NE(logged.find("HandlerCountry.cc("), std::string::npos) << logged;
  EXPECT_NE(logged.find("Can't open file '" + path + "'"), std::string::npos) << logged;
  // The unreadable file is neither filled nor replaced by a fresh history.
  EXPECT_EQ(testsupport::readFile(path), "");
}

TEST(SearchHistory, CreatingLeavesAnExistingFileAlone) {
  testsupport::TempDir dir;
  std::string path = dir.file("history.xml");
  search::searchHistoryCreate(platform::utf8ToUtf16(path));
  std::string fresh = testsupport::readFile(path);
  // Compared byte for byte: the byte order mark, the one-space indent and the short form of the
  // empty elements are all part of the expected file.
  EXPECT_EQ(fresh,
            "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<search_history>\n <country_id/>\n"
            " <last_searched/>\n</search_history>\n");
  // An empty country_id reads as an empty string, the same answer as for the missing file below.
  EXPECT_EQ(search::searchHistoryCountry(platform::utf8ToUtf16(path)), u"");
  // A foreign root element shows that creating goes by whether the file exists and not by what it
  // holds.
  testsupport::writeFile(path, "<other/>");
  search::searchHistoryCreate(platform::utf8ToUtf16(path));
  EXPECT_EQ(testsupport::readFile(path), "<other/>");
  EXPECT_EQ(search::searchHistoryCountry(platform::utf8ToUtf16(dir.file("missing.xml"))), u"");
}

}  // namespace
