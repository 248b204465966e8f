// The wizard walked through ambrel-dev as the program drives it, over the
// standard search database.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>

#include "search_db.h"

namespace {

// One step's page as "search walk" prints it.
struct Page {
  std::string step;
  bool refused = false;
  // Filled from each output line that is not a step, refusal or row: the first word is the name
  // and the rest is the value.
  std::map<std::string, std::string> fields;  // state, title, ..., and the keys
  std::vector<std::vector<std::string>> rows;  // key, text, selectable
  std::vector<std::string> spans;               // per row, "first-last,..."

  // Looking up a missing name adds it with an empty value, so this works on a non-const page only;
  // const pages use fields.at.
  const std::string& operator[](const std::string& name) { return fields[name]; }
  // The row showing `text`; null when none.
  const std::vector<std::string>* row(const std::string& text) const {
    // Returns the first match as a pointer into rows, which holds as long as the page and its rows
    // stay unchanged.
    for (const auto& r : rows) {
      if (r[1] == text) return &r;
    }
    return nullptr;
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r[1]);
    return out;
  }
};

// Runs all the steps in one process of the tool and returns one page per step, so p[i] is what the
// wizard shows after steps[i]. The user's folder and the locale are set on the command line for
// that process.
std::vector<Page> walk(const search_db::UserFolder& user, const std::vector<std::string>& steps) {
  const search_db::Database& db = search_db::standard();
  std::string command = "XDG_CONFIG_HOME=" + testsupport::shellQuote(user.path()) + " LC_ALL=en_US.UTF-8 " +
                        AMBREL_DEV_TOOL + " search walk --atlas " + testsupport::shellQuote(db.atlasPath()) +
                        " --style " + testsupport::shellQuote(db.file("style.xml"));
  for (const std::string& step : steps) command += " " + testsupport::shellQuote(step);
  auto r = testsupport::runCommand(command);
  EXPECT_EQ(r.exitCode, 0) << command;
  std::vector<Page> pages;
  std::istringstream lines(r.output);
  std::string line;
  while (std::getline(lines, line)) {
    size_t space = line.find(' ');
    // A line without a blank is a word by itself: substr then takes the whole line, and the rest
    // is empty.
    std::string word = line.substr(0, space);
    std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    // A "step" line opens a new page, and the lines up to the next one belong to it. Output before
    // the first step has no page to go to and fails the test.
    if (word == "step") {
      pages.emplace_back();
      pages.back().step = rest;
    } else if (pages.empty()) {
      ADD_FAILURE() << line;
    } else if (word == "refused") {
      pages.back().refused = true;
    } else if (word == "row") {
      std::vector<std::string> fields;
      std::istringstream cells(rest);
      for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
      EXPECT_GE(fields.size(), 3u) << line;
      // Splitting yields no cell after a final tab, so a row without spans may come out with three
      // cells. Padding to four makes fields[3] readable, and the cut back to three leaves key,
      // text and selectable.
      fields.resize(4);
      pages.back().spans.push_back(fields[3]);
      fields.resize(3);
      pages.back().rows.push_back(fields);
    } else {
      pages.back().fields[word] = rest;
    }
  }
  EXPECT_EQ(pages.size(), steps.size()) << r.output;
  // After a mismatch the missing pages are filled with empty ones, so the tests can index a page
  // for every step and fail on its contents.
  pages.resize(steps.size());
  return pages;
}

class WalkTest : public ::testing::Test {
 protected:
  // A fresh folder for each test, so no search history passes between tests; several walks within
  // one test share it.
  search_db::UserFolder user_;
};

TEST_F(WalkTest, AddressSearchDownToTheStreets) {
  std::vector<Page> p = walk(user_, {"event:8", "pick:Germany", "type:neu", "pick:Neustadt (2)", "back", "type:mit",
                                     "pick:Mitte"});
  // The countries; the first is selected while no country was searched.
  EXPECT_EQ(p[0]["state"], "1");
  EXPECT_EQ(p[0]["title"], "Country");
  EXPECT_EQ(p[0].texts(), (std::vector<std::string>{"Britain", "Germany", "Texas"}));
  EXPECT_EQ(p[0]["countryKey"], "britain_ta");
  EXPECT_EQ(p[0]["key"], "britain_ta");
  EXPECT_EQ(p[0]["selection"], "1");

  EXPECT_EQ(p[1]["state"], "2");
  EXPECT_EQ(p[1]["title"], "City/Region");
  EXPECT_EQ(p[1]["status"], "19");
  EXPECT_EQ(p[1]["kind"], "2");
  EXPECT_EQ(p[1]["page"], "0");
  EXPECT_EQ(p[1].texts(), (std::vector<std::string>{"Altstadt", "Mitte", "Neustadt (2)"}));
  // With nothing chosen yet, the current area is the first row of the list.
  ASSERT_NE(p[1].row("Altstadt"), nullptr);
  EXPECT_EQ(p[1]["areaKey"], (*p[1].row("Altstadt"))[0]);

  EXPECT_EQ(p[2]["state"], "2");
  EXPECT_EQ(p[2]["text"], "neu");
  EXPECT_EQ(p[2]["page"], "0");
  EXPECT_EQ(p[2].texts(), (std::vector<std::string>{"Neustadt (2)"}));

  // Neustadt stands for two areas, so picking it opens the details page that tells them apart.
  // Mitte below has a "!" key and leads straight to the streets.
  EXPECT_EQ(p[3]["state"], "3");
  EXPECT_EQ(p[3]["title"], "City/Region Details");
  EXPECT_EQ(p[3]["kind"], "3");
  EXPECT_EQ(p[3].texts(), (std::vector<std::string>{"Neustadt, Dresden", "Neustadt, Hamburg"}));

  // Going back from the details keeps the typed text.
  EXPECT_EQ(p[4]["state"], "2");
  EXPECT_EQ(p[4]["text"], "neu");

  ASSERT_NE(p[5].row("Mitte"), nullptr);
  std::string mitte = (*p[5].row("Mitte"))[0];
  EXPECT_EQ(mitte.substr(0, 1), "!");
  EXPECT_EQ(p[6]["state"], "4");
  EXPECT_EQ(p[6]["title"], "Street");
  EXPECT_EQ(p[6]["areaSelection"], mitte);
  // The street exists in both German maps and must appear as a single row whose key names both,
  // not as one row per map.
  int bahnhof = 0;
  for (const auto& row : p[6].rows) {
    if (row[1] != "Bahnhofstrasse") continue;
    ++bahnhof;
    EXPECT_NE(row[0].find("street,21,"), std::string::npos) << row[0];
    EXPECT_NE(row[0].find("street,22,"), std::string::npos) << row[0];
  }
  EXPECT_EQ(bahnhof, 1);
}

TEST_F(WalkTest, PostcodeSearch) {
  std::vector<Page> p = walk(user_, {"event:13", "pick:Germany", "pick:Britain", "type:SW1A 1AA"});
  EXPECT_EQ(p[0]["state"], "27");
  ASSERT_EQ(p[0].rows.size(), 3u);
  EXPECT_EQ(p[0].rows[0], (std::vector<std::string>{"britain_ta", "Britain", "1"}));
  EXPECT_EQ(p[0].rows[1], (std::vector<std::string>{"germany_ta", "Germany", "0"}));
  EXPECT_EQ(p[0].rows[2], (std::vector<std::string>{"usa_texas_ta", "Texas", "1"}));
  // Germany is greyed on this page, so picking it is refused and the wizard stays in state 27; the
  // next step still works from there.
  EXPECT_TRUE(p[1].refused);
  EXPECT_EQ(p[1]["state"], "27");
  EXPECT_EQ(p[2]["state"], "28");
  EXPECT_EQ(p[2]["title"], "Postcode");
  EXPECT_EQ(p[3]["text"], "SW1A 1AA");
  // The tool's plain list serves as the reference: the wizard's page must show the same rows,
  // changed only in the ways applied below.
  std::string plain = search_db::devTool({"search", "list", "--atlas", search_db::standard().atlasPath(), "pcd",
                                          "britain_ta", "SW1A1AA"});
  std::string listed;
  for (const auto& row : p[3].rows) listed += row[0] + "\t" + row[1] + "\t";
  // The same rows, with the page index and the British blank.
  std::string expected;
  std::istringstream lines(plain);
  int index = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("next ", 0) == 0) continue;
    std::istringstream cells(line);
    std::string key, text;
    std::getline(cells, key, '\t');
    std::getline(cells, text, '\t');
    // The page appends each row's index to its key and sets a blank before the last three
    // characters: "SW1A1AA" has seven, so the blank goes in at position 4 and gives "SW1A 1AA".
    expected += key + "," + std::to_string(index++) + "\t" + text.insert(text.size() - 3, " ") + "\t";
  }
  // Guards against two empty lists passing as equal.
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(listed, expected);
}

// Hauptstrasse's house numbers in Mitte.
const std::vector<std::string> kToHauptstrasse = {"event:8", "pick:Germany", "type:mit", "pick:Mitte",
                                                  "pick:Hauptstrasse"};

// The first list is taken by value, so the shared step constants stay as they are.
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(WalkTest, TypedHouseNumbersEqualPythonsEnumerationOfTheRanges) {
  const search_db::Database& db = search_db::standard();
  std::vector<std::string> prefixes;
  // Gives 110 prefixes: "0" to "9", then "00" to "99", so numbers with a leading zero are typed as
  // well.
  for (int n = 0; n < 10; ++n) prefixes.push_back(std::to_string(n));
  for (int n = 0; n < 100; ++n) prefixes.push_back((n < 10 ? "0" : "") + std::to_string(n));
  std::string request = "{\"truth\": \"" + db.file("truth.json") +
                        "\", \"sheet\": \"germany_ta_north\", \"street\": \"Hauptstrasse\", \"prefixes\": [";
  for (size_t i = 0; i < prefixes.size(); ++i) request += (i ? ", \"" : "\"") + prefixes[i] + "\"";
  request += "]}";
  std::istringstream answer(testsupport::runPython(
      testsupport::readFile(std::string(AMBREL_TEST_DATA_DIR) + "/house_numbers.py"), request));
  // Per prefix: the python numbers, and the walk's steps: typing, a page
  // down for every further page of four, and one more page down, which must
  // be refused.
  std::vector<std::string> want;
  std::vector<std::string> steps = kToHauptstrasse;
  std::vector<size_t> firstStep;
  for (std::string line; std::getline(answer, line);) {
    std::istringstream words(line);
    std::string prefix;
    words >> prefix;
    size_t count = 0;
    std::string numbers;
    // Each answer line is a prefix followed by its numbers. They are joined with a blank after
    // each one, just as the walk's numbers are joined below, so that the strings can be compared.
    for (std::string n; words >> n; ++count) numbers += n + " ";
    want.push_back(prefix + ": " + numbers);
    firstStep.push_back(steps.size());
    steps.push_back("type:" + prefix);
    // The page count is rounded up: 9 numbers need (9 + 3) / 4 = 3 pages, so two steps down follow
    // the typing and the extra one is refused. With no numbers the loop adds nothing and only the
    // extra step remains.
    for (size_t page = 1; page < (count + 3) / 4; ++page) steps.push_back("down");
    steps.push_back("down");
  }
  // One answer per prefix is needed, since the loop below pairs prefixes[i] with firstStep[i].
  ASSERT_EQ(want.size(), prefixes.size());
  std::vector<Page> p = walk(user_, steps);
  std::vector<std::string> got;
  for (size_t i = 0; i < firstStep.size(); ++i) {
    size_t end = i + 1 < firstStep.size() ? firstStep[i + 1] : steps.size();
    std::string numbers;
    // The block's last step is the refused one, so its page is checked for the refusal and left
    // out of the numbers.
    for (size_t s = firstStep[i]; s + 1 < end; ++s) {
      for (const std::string& text : p[s].texts()) numbers += text + " ";
    }
    EXPECT_TRUE(p[end - 1].refused) << prefixes[i];
    // Takes the prefix from the page itself, so the comparison also covers the text the wizard
    // reports as typed.
    got.push_back(p[firstStep[i]]["text"] + ": " + numbers);
  }
  EXPECT_EQ(got, want);
}

TEST_F(WalkTest, ActionPagesShowTheirResults) {
  std::vector<Page> p = walk(user_, concat(kToHauptstrasse, {"type:13", "pick:13", "event:15", "event:19", "back",
                                                             "type:", "pick:ANY", "pick:ANY", "event:16"}));
  // A single number without an address point: its range's segments, the
  // number in the title and text; the text only in the built result.
  const std::string ids = "1,21,0,2;1,21,0,3";
  // The two numbers are INT_MAX in place of x and y. A result is printed as action, ids, x, y,
  // title and text with tabs between, so this piece fits between the ids and the title.
  const std::string none = "\t2147483647\t2147483647\t";
  // The key names segments 2 and 3 of plot 0 and ends with the chosen number. The same segments
  // appear in the ids as 1,21,0,2 and 1,21,0,3.
  EXPECT_EQ(p[6]["houseNumberKey"], "0,2;0,3,13");
  EXPECT_EQ(p[6]["state"], "8");
  // Reaching the action page stores nothing yet: the result stays empty until an event fires,
  // while the built one is already complete.
  EXPECT_EQ(p[6]["result"], "0\t" + none + "\t");
  EXPECT_EQ(p[6]["built"], "0\t" + ids + none + "Hauptstrasse 13\tHauptstrasse 13, Mitte");
  // The event's own number becomes the action of the stored result; the built result keeps action
  // 0 even after two events.
  EXPECT_EQ(p[7]["result"], "15\t" + ids + none + "Hauptstrasse 13\t");
  EXPECT_EQ(p[8]["result"], "19\t" + ids + none + "Hauptstrasse 13\t");
  EXPECT_EQ(p[8]["built"], "0\t" + ids + none + "Hauptstrasse 13\tHauptstrasse 13, Mitte");
  // Without a road graph the crossings list holds "ANY" alone; the "any"
  // house number and "ANY" crossing give every segment of the street.
  EXPECT_EQ(p[11]["state"], "7");
  EXPECT_EQ(p[11].texts(), std::vector<std::string>{"ANY"});
  EXPECT_EQ(p[13]["result"], "16\t1,21,0,0;1,21,0,1;1,21,0,2;1,21,0,3" + none + "Hauptstrasse\t");
}

TEST_F(WalkTest, PostcodeRowsAndResults) {
  std::vector<Page> p = walk(user_, {"event:13", "pick:Britain", "type:SW1A1", "down", "pick:SW1A 1GA", "event:15",
                                     "back", "next", "back", "type:N1C", "type:W1A", "pick:W1A 0AX", "type:SW1A1", "down",
                                     "down", "down", "down", "down", "choose:!,0", "home", "event:13", "pick:Texas",
                                     "type:787", "pick:78702", "event:17"});
  // The inward code stands apart and the typed span grows over the blank.
  ASSERT_FALSE(p[2].rows.empty());
  EXPECT_EQ(p[2].rows[0][1], "SW1A 1AA");
  // The typed "SW1A1" covers five characters of the plain text, 0-5 in the list below; with the
  // blank inside it covers "SW1A 1", which is six.
  EXPECT_EQ(p[2].spans[0], "0-6");
  std::string listed = search_db::devTool(
      {"search", "list", "--atlas", search_db::standard().atlasPath(), "pcd", "britain_ta", "SW1A1"});
  EXPECT_NE(listed.find("\tSW1A1AA\t1\t65535\t0\t0-5\n"), std::string::npos) << listed;
  // The third row of page 1 keys its index; its text is found back for the
  // result, whose position is the key's.
  ASSERT_EQ(p[3].rows.size(), 4u);
  EXPECT_EQ(p[3].rows[2][1], "SW1A 1GA");
  std::string key = p[3].rows[2][0];
  // Row indexes count from 0 within the page, so the third row ends in ",2".
  EXPECT_EQ(key.substr(key.size() - 2), ",2");
  EXPECT_EQ(p[4]["state"], "29");
  EXPECT_EQ(p[4]["postcodeKey"], key);
  std::vector<std::string> fields;
  std::istringstream parts(key);
  for (std::string f; std::getline(parts, f, ',');) fields.push_back(f);
  ASSERT_EQ(fields.size(), 5u);
  // The third and fourth fields of the key are the position. Going through atoi drops a blank that
  // may stand before a number, so the text matches the printed result.
  std::string position = std::to_string(std::atoi(fields[2].c_str())) + "\t" +
                         std::to_string(std::atoi(fields[3].c_str()));
  // A postcode with a position has no ids, hence the two tabs in a row. The title is the plain
  // postcode without the blank shown in the list.
  EXPECT_EQ(p[5]["result"], "15\t\t" + position + "\tSW1A1GA\t");
  EXPECT_EQ(p[5]["built"], "0\t\t" + position + "\tSW1A1GA\tSW1A1GA");
  // Next with the stored postcode goes forward.
  EXPECT_EQ(p[6]["state"], "28");
  EXPECT_EQ(p[7]["state"], "29");
  EXPECT_EQ(p[7]["postcodeKey"], key);
  // A single part of three characters stays as it is; a postcode without
  // position is greyed and refused.
  EXPECT_EQ(p[9].texts(), std::vector<std::string>{"N1C"});
  ASSERT_EQ(p[10].rows.size(), 1u);
  EXPECT_EQ(p[10].rows[0][1], "W1A 0AX");
  EXPECT_EQ(p[10].rows[0][2], "0");
  EXPECT_TRUE(p[11].refused);
  EXPECT_EQ(p[11]["state"], "28");
  // Twenty postcodes and the row for further results, which is refused.
  EXPECT_EQ(p[17].rows.back(), (std::vector<std::string>{"!,0", "...", "0"}));
  EXPECT_TRUE(p[18].refused);
  // Texas lists postcodes keyed by row: no blank, no position, the
  // postcode's entities.
  EXPECT_EQ(p[22].texts(), (std::vector<std::string>{"78701", "78702"}));
  // Postcode 78702 is row 1 of its table, so its entity is 300 + 1 = 301 in category 33.
  EXPECT_EQ(p[24]["result"], "17\t33,192,0,301\t2147483647\t2147483647\t78702\t");
}

TEST_F(WalkTest, PoiCategoriesListTheirPoisDownToTheIds) {
  // "choose:" names a row by its key and "pick:" by its shown text. These three steps take pages 0
  // to 2, so the first category picked afterwards shows its result on page 3.
  const std::vector<std::string> toAccommodation = {"event:10", "choose:germany_ta", "pick:Accommodation"};
  std::vector<Page> hotel = walk(user_, concat(toAccommodation, {"pick:Hotel", "pick:Hotel Adler (2)",
                                                                 "pick:Hotel Adler, Neustadt"}));
  EXPECT_EQ(hotel[3].texts(), std::vector<std::string>{"Hotel Adler (2)"});
  EXPECT_EQ(hotel[4].texts(), (std::vector<std::string>{"Hotel Adler, Mitte", "Hotel Adler, Neustadt"}));
  // The Neustadt hotel is row 1 of map 21, which gives entity 200 + 1 = 201.
  EXPECT_NE(hotel[5]["built"].find("\t5,21,0,201\t"), std::string::npos) << hotel[5]["built"];

  std::vector<Page> hostel = walk(user_, concat(toAccommodation, {"pick:Hostel", "pick:Hotel Adler, Altstadt"}));
  EXPECT_EQ(hostel[3].texts(), std::vector<std::string>{"Hotel Adler, Altstadt"});
  EXPECT_NE(hostel[4]["built"].find("\t5,22,0,200\t"), std::string::npos) << hostel[4]["built"];

  // ANY spans the whole category: the two hotels and the hostel share one name and merge into a
  // row that counts three.
  std::vector<Page> any = walk(user_, concat(toAccommodation, {"pick:ANY"}));
  EXPECT_EQ(any[3].texts(), std::vector<std::string>{"Hotel Adler (3)"});

  std::vector<Page> cinema = walk(user_, {"event:10", "choose:germany_ta", "pick:Leisure", "pick:Cinema"});
  EXPECT_EQ(cinema[3].texts(), std::vector<std::string>{"Kino Mitte, Mitte"});
}

TEST_F(WalkTest, AParentThatCannotBeJoinedGivesAnEmptyListAndOneWarning) {
  struct Case {
    const char* purpose;
    const char* parent;
  };
  // The first case has a parent table that exists but does not fit the purpose, the second a table
  // that is unknown. Both must end normally, with exit code 0.
  for (const Case& c : {Case{"city", "area,21,0"}, Case{"street", "nosuch,21,0"}}) {
    std::string command = std::string(AMBREL_DEV_TOOL) + " search list --atlas " +
                          testsupport::shellQuote(search_db::standard().atlasPath()) + " " + c.purpose +
                          " germany_ta --parent " + c.parent + " '' 2>&1";
    auto r = testsupport::runCommand(command);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // The part of the parent before its first comma is the table name, which the warning has to
    // quote along with the purpose.
    std::string table = std::string(c.parent).substr(0, std::string(c.parent).find(','));
    std::vector<std::string> warnings;
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);) {
      if (line.find("WRN") != std::string::npos) warnings.push_back(line);
      // Printed rows separate their cells with tabs, so output without a tab has no rows.
      EXPECT_EQ(line.find('\t'), std::string::npos) << "a row: " << line;
    }
    ASSERT_EQ(warnings.size(), 1u) << r.output;
    EXPECT_NE(warnings[0].find(std::string("'") + c.purpose + "'"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("'" + table + "'"), std::string::npos) << warnings[0];
  }
}

TEST_F(WalkTest, TypedBlanksChangeNoList) {
  // Each typed text lists the rows, keys and spans of its plain form; the
  // step keeps what was typed.
  struct Case {
    std::vector<std::string> to;
    std::string typed;
    std::string plain;
  };
  const std::vector<std::string> toStreets = {"event:8", "pick:Germany", "type:mit", "pick:Mitte"};
  const std::vector<Case> cases = {
      {{"event:8", "pick:Germany"}, "neu ", "neu"},
      {{"event:8", "pick:Germany"}, " neu", "neu"},
      {toStreets, "  bahnhof  ", "bahnhof"},
      {toStreets, "   ", ""},
      {toStreets, "ring\t \u00a0002", "ring 002"},
      {toStreets, "\u20acbahn", "bahn"},
      {{"event:10", "choose:germany_ta", "pick:Accommodation", "pick:ANY"}, "hotel  adler ", "hotel adler"},
      {kToHauptstrasse, "1 ", "1"},
      {kToHauptstrasse, " 1", "1"},
  };
  for (const Case& c : cases) {
    // Both texts are typed in one walk from the same page, so their pages directly follow those of
    // the steps in c.to.
    std::vector<Page> p = walk(user_, concat(c.to, {"type:" + c.typed, "type:" + c.plain}));
    const Page& typed = p[c.to.size()];
    const Page& plain = p[c.to.size() + 1];
    EXPECT_EQ(typed.fields.at("text"), c.typed);
    // The plain text must find something, or two empty lists would agree without proving anything.
    EXPECT_FALSE(plain.rows.empty()) << c.plain;
    EXPECT_EQ(typed.rows, plain.rows) << "'" << c.typed << "'";
    EXPECT_EQ(typed.spans, plain.spans) << "'" << c.typed << "'";
  }
}

}  // namespace
