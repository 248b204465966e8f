// The wizard walked through ambrel-dev as the program drives it, over the
// standard search database.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "search_db.h"

namespace {

// One step's page as "search walk" prints it.
struct Page {
  std::string step;
  bool refused = false;
  std::map<std::string, std::string> fields;  // state, title, ..., and the keys
  std::vector<std::vector<std::string>> rows;  // key, text, selectable

  const std::string& operator[](const std::string& name) { return fields[name]; }
  // The row showing `text`; null when none.
  const std::vector<std::string>* row(const std::string& text) const {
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
    std::string word = line.substr(0, space);
    std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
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
      EXPECT_EQ(fields.size(), 3u) << line;
      fields.resize(3);
      pages.back().rows.push_back(fields);
    } else {
      pages.back().fields[word] = rest;
    }
  }
  EXPECT_EQ(pages.size(), steps.size()) << r.output;
  pages.resize(steps.size());
  return pages;
}

class WalkTest : public ::testing::Test {
 protected:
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
  ASSERT_NE(p[1].row("Altstadt"), nullptr);
  EXPECT_EQ(p[1]["areaKey"], (*p[1].row("Altstadt"))[0]);

  EXPECT_EQ(p[2]["state"], "2");
  EXPECT_EQ(p[2]["text"], "neu");
  EXPECT_EQ(p[2]["page"], "0");
  EXPECT_EQ(p[2].texts(), (std::vector<std::string>{"Neustadt (2)"}));

  EXPECT_EQ(p[3]["state"], "3");
  EXPECT_EQ(p[3]["title"], "City/Region Details");
  EXPECT_EQ(p[3]["kind"], "3");
  EXPECT_EQ(p[3].texts(), (std::vector<std::string>{"Neustadt, Dresden", "Neustadt, Hamburg"}));

  EXPECT_EQ(p[4]["state"], "2");
  EXPECT_EQ(p[4]["text"], "neu");

  ASSERT_NE(p[5].row("Mitte"), nullptr);
  std::string mitte = (*p[5].row("Mitte"))[0];
  EXPECT_EQ(mitte.substr(0, 1), "!");
  EXPECT_EQ(p[6]["state"], "4");
  EXPECT_EQ(p[6]["title"], "Street");
  EXPECT_EQ(p[6]["areaSelection"], mitte);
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
  EXPECT_EQ(p[0].rows[2], (std::vector<std::string>{"usa_texas_ta", "Texas", "0"}));
  EXPECT_TRUE(p[1].refused);
  EXPECT_EQ(p[1]["state"], "27");
  EXPECT_EQ(p[2]["state"], "28");
  EXPECT_EQ(p[2]["title"], "Postcode");
  EXPECT_EQ(p[3]["text"], "SW1A 1AA");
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
    expected += key + "," + std::to_string(index++) + "\t" + text.insert(text.size() - 3, " ") + "\t";
  }
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(listed, expected);
}

}  // namespace
