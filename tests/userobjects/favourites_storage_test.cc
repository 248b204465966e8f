// The favourites tables: names and files of groups, the table layout read
// back by ttrdump.py, loading tables written by mkttr.py, and saves that
// fail without losing the old table.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/text_codec.h"
#include "query_core/base.h"
#include "support/log_capture.h"
#include "support/test_support.h"
#include "userobjects/serializator_simple.h"

namespace {

using testsupport::readFile;
using testsupport::runCommand;
using testsupport::shellQuote;
using usr::FavouriteCategories;
using usr::FavouritePoint;
using usr::FavouritePoints;

// Stored as it stands in both coordinate columns, where the dumps show it as 2147483647.
constexpr int32_t kMissing = FavouritePoint::kMissing;

// Answers the start of a shell command; callers append their arguments, already quoted.
std::string fixtureScript(const std::string& name) {
  return testsupport::pythonCommand(std::string(AMBREL_SOURCE_DIR) + "/tools/fixtures/" + name);
}

// The words reach the shell as given, so callers quote paths and names themselves.
std::string devTool(const std::string& words) { return std::string(AMBREL_DEV_TOOL) + " " + words; }

// The user name, the columns (name:stored type:width) and the rows of a
// relation file as ttrdump.py reads it.
std::string dumpTable(const std::string& path) {
  testsupport::CommandResult dump = runCommand(fixtureScript("ttrdump.py") + " " + shellQuote(path));
  // EXPECT rather than ASSERT, because ASSERT can only return from a function without a result.
  EXPECT_EQ(dump.exitCode, 0) << path;
  return testsupport::runPython(R"PY(
import json, sys
d = json.load(sys.stdin)
print(d['user_name'])
print(' '.join('%s:%d:%d' % (c['name'], c['type'], c['width']) for c in d['columns']))
for r in d['rows']:
    print('|'.join(str(v) for v in r))
)PY",
                                dump.output);
}

// Writes a relation file from a mkttr.py description.
void writeTable(const std::string& path, const std::string& json) {
  // The description lies beside the table only while mkttr.py runs. It is removed afterwards so
  // that file listings of the folder show tables alone.
  std::string input = path + ".json";
  testsupport::writeFile(input, json);
  ASSERT_EQ(runCommand(fixtureScript("mkttr.py") + " " + shellQuote(path) + " < " + shellQuote(input)).exitCode, 0);
  std::remove(input.c_str());
}

// A favourites table as mkttr.py writes it: user name and (name, lat) rows
// of the three columns; `extra` joins the description's fields.
std::string tableJson(const std::string& userName, const std::string& rows, const std::string& extra = "") {
  // The texts go into the JSON unescaped. Rows put lat before lon, so ["Pub", 20, 10] loads as x
  // 10 and y 20. `extra` has to begin with a comma, since it follows the closing bracket of the
  // rows.
  return R"({"user_name": ")" + userName +
         R"(", "columns": [{"name": "name", "type": 14, "flags": 8}, {"name": "lat", "type": 6},
                           {"name": "lon", "type": 6}], "rows": [)" +
         rows + "]" + extra + "}";
}

// Writes fail once `allowed` writes have passed, as a disk filling up.
class WritesFailingAfter : public platform::FileCalls {
 public:
  // The object installs itself for the whole process and its destructor puts the default calls
  // back. Keep it in a scope of its own around the save under test, or later writes fail too.
  explicit WritesFailingAfter(int allowed) : allowed_(allowed) { platform::setFileCalls(this); }
  ~WritesFailingAfter() override { platform::setFileCalls(nullptr); }
  int64_t write(int descriptor, const void* buffer, size_t count) override {
    if (allowed_ > 0) {
      --allowed_;
      return FileCalls::write(descriptor, buffer, count);
    }
    // Reports failure as write(2) does, with -1 and errno set. With `allowed` 3, the fourth write
    // is the first to fail.
    errno = ENOSPC;
    return -1;
  }

 private:
  int allowed_;
};

class FavouritesStorageTest : public ::testing::Test {
 protected:
  // The path is passed with its closing slash, as it is for the missing folder further down.
  std::u16string folder() const { return platform::utf8ToUtf16(dir_.path() + "/"); }
  std::string file(const std::string& name) const { return dir_.file(name); }

  // The categories are not const because a successful save clears their modified flags.
  void save(FavouriteCategories& categories, const FavouritePoints& points) {
    storage_.save(folder(), categories, points);
  }
  // What a load of the folder gives: "<id> <name>: <id> <name> <x> <y>, ...",
  // one group a line.
  std::string loaded() {
    // Fresh containers each time; the unreadable names are dropped here, so tests that need them
    // call load themselves.
    FavouriteCategories categories;
    FavouritePoints points;
    std::vector<std::u16string> unreadable;
    storage_.load(folder(), categories, points, unreadable);
    return listing(categories, points);
  }
  static std::string listing(const FavouriteCategories& categories, const FavouritePoints& points) {
    std::string text;
    for (const auto& c : categories) {
      text += std::to_string(c.id) + " " + platform::utf16ToUtf8(c.name) + ":";
      for (const auto& p : points) {
        // Places are matched to groups by id, so a place whose group is not in the list does not
        // appear.
        if (p.category != c.id) continue;
        text += " " + std::to_string(p.id) + " " + platform::utf16ToUtf8(p.name) + " " + std::to_string(p.x) + " " +
                std::to_string(p.y);
      }
      text += "\n";
    }
    return text;
  }
  std::vector<std::string> files() const {
    std::string out = runCommand("LC_ALL=C ls -A " + shellQuote(dir_.path())).output;
    std::vector<std::string> names;
    size_t at = 0;
    while (at < out.size()) {
      // The loop relies on ls ending every name with a newline.
      size_t end = out.find('\n', at);
      names.push_back(out.substr(at, end - at));
      at = end + 1;
    }
    return names;
  }

  testsupport::TempDir dir_;
  // Must stay declared before storage_, which is constructed from it.
  tie::base programBase_;
  usr::SerializatorSimple storage_{programBase_};
};

TEST(FavouriteNamesTest, RelationAndFileNames) {
  struct Case {
    std::u16string group;
    std::string relation;
    std::string file;  // UTF-8
  };
  // Special characters become a letter between underscores, and the underscore itself is replaced
  // too: "a_b/c" gives a, _U_, b, _S_, c. The file name is the relation name with ASCII letters
  // lower-cased and ".ttr" added. "É" is the single byte C9 in the relation name but two bytes in
  // the UTF-8 file name.
  const Case cases[] = {
      {u"a_b/c", "a_U_b_S_c", "a_u_b_s_c.ttr"},
      {u"\"'*/?\\_", "_Y__I__A__S__Q__B__U_", "_y__i__a__s__q__b__u_.ttr"},
      {u"A:<B>|C", "A:<B>|C", "a:<b>|c.ttr"},
      // Only ASCII letters are lower-cased; the code page keeps "É".
      {u"ÉTÉ", "\xC9T\xC9", "ÉtÉ.ttr"},
      // What the code page lacks becomes "?".
      {u"東京", "??", "??.ttr"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(usr::favouriteRelationName(c.group), c.relation) << c.file;
    EXPECT_EQ(platform::utf16ToUtf8(usr::favouriteFileName(c.group)), c.file);
  }
  EXPECT_EQ(runCommand(devTool("favourites filename 'a_b/c'")).output, "a_u_b_s_c.ttr\n");
}

TEST(FavouriteNamesTest, StorableNames) {
  struct Case {
    std::u16string group;
    bool storable;
  };
  // Two limits apply together: at most 127 characters, and a bound on the bytes of the resulting
  // file name. A slash grows to three bytes, so 73 give 219 and pass while 74 give 222 and fail.
  // "é" takes two, so 110 pass with 220. The last two rows meet the first limit but need 381 and
  // 254 bytes.
  const Case cases[] = {
      {std::u16string(127, u'a'), true},
      {std::u16string(128, u'a'), false},  // beyond the table header
      {std::u16string(73, u'/'), true},    // 219 bytes
      {std::u16string(74, u'/'), false},   // 222 bytes
      {std::u16string(110, u'é'), true},   // 220 bytes
      {std::u16string(111, u'é'), false},
      {std::u16string(127, u'/'), false},
      {std::u16string(127, u'é'), false},
  };
  for (const Case& c : cases) EXPECT_EQ(usr::favouriteNameStorable(c.group), c.storable) << c.group.size();
}

TEST_F(FavouritesStorageTest, AGroupsTableAsTtrdumpReadsIt) {
  FavouriteCategories categories = {{u"a_b/c", 4, true}};
  // "Elsewhere" belongs to group 9, which is not being saved, so it must be missing from the
  // table.
  FavouritePoints points = {{u"Home", 0, 36000000, 180000000, 4},
                            {u"Elsewhere", 1, 1, 2, 9},
                            {u"Nowhere", 2, kMissing, kMissing, 4}};
  save(categories, points);
  EXPECT_FALSE(categories[0].modified);
  EXPECT_EQ(files(), std::vector<std::string>{"a_u_b_s_c.ttr"});
  // The table puts lat before lon, so y is printed ahead of x. Ids are not stored: group 4 loads
  // as 0, and places 0 and 2 load as 0 and 1.
  EXPECT_EQ(dumpTable(file("a_u_b_s_c.ttr")),
            "a_b/c\n"
            "name:14:6 lat:6:4 lon:6:4\n"
            "Home|180000000|36000000\n"
            "Nowhere|2147483647|2147483647\n");
  // A restart numbers from 0 again.
  const std::string expected = "0 a_b/c: 0 Home 36000000 180000000 1 Nowhere 2147483647 2147483647\n";
  EXPECT_EQ(loaded(), expected);
  testsupport::CommandResult listed = runCommand(devTool("favourites list " + shellQuote(dir_.path())));
  EXPECT_EQ(listed.output,
            "0\ta_b/c\n"
            "\t0\tHome\t36000000\t180000000\n"
            "\t1\tNowhere\t2147483647\t2147483647\n");
}

TEST_F(FavouritesStorageTest, NamesLoadBackWhole) {
  FavouriteCategories categories = {
      {u"My places", 0, true}, {u"A:<B>|C", 1, true}, {u"\"Été\" 'x'", 2, true}, {u"東京", 3, true}};
  FavouritePoints points = {{u"P", 0, 1, 2, 0}, {u"Q", 1, 3, 4, 1}, {u"R", 2, 5, 6, 2}, {u"S", 3, 7, 8, 3}};
  save(categories, points);
  EXPECT_EQ(files(), (std::vector<std::string>{"??.ttr", "_y_Été_y_ _i_x_i_.ttr", "a:<b>|c.ttr", "my places.ttr"}));
  EXPECT_EQ(loaded(), "0 東京: 0 S 7 8\n1 \"Été\" 'x': 1 R 5 6\n2 A:<B>|C: 2 Q 3 4\n3 My places: 3 P 1 2\n");
}

TEST_F(FavouritesStorageTest, LoadsTablesOfTheThreeColumnsInNameOrder) {
  // Written out of order on purpose: a.ttr is still loaded first, and place ids run on from one
  // group into the next, so "Pub" gets 2.
  writeTable(file("b.ttr"), tableJson("Beta", R"(["Pub", 20, 10])"));
  writeTable(file("a.ttr"), tableJson("Alpha", R"(["Home", 2, 1], ["Work", 4, 3])"));
  // This table has no "lon" column. It is passed over without a log entry, while the truncated
  // c.ttr below is reported.
  writeTable(file("x.ttr"), R"({"user_name": "Other", "columns": [{"name": "name", "type": 14, "flags": 8},
                                {"name": "lat", "type": 6}], "rows": [["P", 1]]})");
  writeTable(file("c.ttr"), tableJson("Cut", R"(["Lost", 5, 6])", R"(, "truncate": 1422)"));
  testsupport::LogFileCapture log(dir_);
  EXPECT_EQ(loaded(), "0 Alpha: 0 Home 1 2 1 Work 3 4\n1 Beta: 2 Pub 10 20\n");
  const std::string text = log.text();
  const size_t caught = text.find("Exception ... caught: ");
  // The searches below start at this position, so the test cannot go on without it.
  ASSERT_NE(caught, std::string::npos) << text;
  // Matched from the file name: a ccache build writes the source as "../src/...".
  EXPECT_NE(text.find("userobjects/serializator_simple.cc(", caught), std::string::npos) << text;
  EXPECT_NE(text.find("message:'SerializatorSimple::load'", caught), std::string::npos) << text;
  // The first "caught" ends 20 characters into the match, so the search resumes right behind it
  // and finds only a second report.
  EXPECT_EQ(text.find("caught", caught + 20), std::string::npos) << "one catch-site line: " << text;
  // Another layout is left where it is.
  EXPECT_EQ(files(), (std::vector<std::string>{"a.ttr", "b.ttr", "c.ttr", "log.txt", "x.ttr"}));
}

// Group names the favourites never write are damage: their tables give no
// group and are told as unreadable.
TEST_F(FavouritesStorageTest, AGroupNameNeverWrittenGivesNoGroup) {
  writeTable(file("a.ttr"), tableJson("Alpha", R"(["Home", 2, 1])"));
  // An empty name and ".." are both refused. The tables are reported by file name, and the good
  // one beside them still loads.
  writeTable(file("e.ttr"), tableJson("", R"(["Pub", 20, 10])"));
  writeTable(file("f.ttr"), tableJson("..", R"(["Pub", 20, 10])"));
  FavouriteCategories categories;
  FavouritePoints points;
  std::vector<std::u16string> unreadable;
  storage_.load(folder(), categories, points, unreadable);
  EXPECT_EQ(listing(categories, points), "0 Alpha: 0 Home 1 2\n");
  EXPECT_EQ(unreadable, (std::vector<std::u16string>{u"e.ttr", u"f.ttr"}));
}

TEST_F(FavouritesStorageTest, AMissingFolderLoadsNothing) {
  // The containers start out filled to show that load empties them even when the folder does not
  // exist, and that it does not throw.
  FavouriteCategories categories = {{u"Old", 0, false}};
  FavouritePoints points = {{u"P", 0, 1, 2, 0}};
  std::vector<std::u16string> unreadable = {u"old.ttr"};
  storage_.load(platform::utf8ToUtf16(dir_.file("none/")), categories, points, unreadable);
  EXPECT_TRUE(unreadable.empty());
  EXPECT_TRUE(categories.empty());
  EXPECT_TRUE(points.empty());
}

TEST_F(FavouritesStorageTest, OnlyModifiedGroupsAreWritten) {
  FavouriteCategories categories = {{u"Home", 0, true}, {u"Empty", 1, true}};
  FavouritePoints points = {{u"P", 0, 1, 2, 0}};
  save(categories, points);
  struct stat before {};
  ASSERT_EQ(stat(file("home.ttr").c_str(), &before), 0);
  // Nothing changed: nothing is rewritten.
  save(categories, points);
  struct stat after {};
  ASSERT_EQ(stat(file("home.ttr").c_str(), &after), 0);
  // The inode together with the modification time to the nanosecond shows that the file was
  // neither replaced nor written in place.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  // A group without places is a table without rows.
  EXPECT_EQ(loaded(), "0 Empty:\n1 Home: 0 P 1 2\n");
}

TEST_F(FavouritesStorageTest, AFailedSaveKeepsTheOldTableAndTheFlag) {
  FavouriteCategories categories = {{u"Home", 0, true}};
  FavouritePoints points = {{u"P", 0, 1, 2, 0}};
  save(categories, points);
  const std::string old = readFile(file("home.ttr"));
  points.push_back({u"Q", 1, 3, 4, 0});
  // Save goes by this flag alone; it does not notice the added place by itself.
  categories[0].modified = true;
  {
    // The header's three writes pass; the rows do not reach the disk.
    WritesFailingAfter full(3);
    EXPECT_ANY_THROW(save(categories, points));
  }
  // The flag survives the failure, which is what makes the next save try the group again. The old
  // table is unchanged byte for byte, and no partial file stays behind.
  EXPECT_TRUE(categories[0].modified);
  EXPECT_EQ(readFile(file("home.ttr")), old);
  EXPECT_EQ(files(), std::vector<std::string>{"home.ttr"});
  // The next save writes the group.
  save(categories, points);
  EXPECT_FALSE(categories[0].modified);
  EXPECT_EQ(loaded(), "0 Home: 0 P 1 2 1 Q 3 4\n");
}

TEST_F(FavouritesStorageTest, AFolderInTheFilesPlaceFailsTheSave) {
  // A folder already holds the name the table needs, and a file cannot take its place. The save
  // has to throw, keep the flag and remove whatever it wrote on the way.
  ASSERT_EQ(mkdir(file("home.ttr").c_str(), 0755), 0);
  FavouriteCategories categories = {{u"Home", 0, true}};
  EXPECT_ANY_THROW(save(categories, {{u"P", 0, 1, 2, 0}}));
  EXPECT_TRUE(categories[0].modified);
  EXPECT_EQ(files(), std::vector<std::string>{"home.ttr"});
}

TEST_F(FavouritesStorageTest, DeletingAGroupRemovesItsLowerCasedFile) {
  FavouriteCategories categories = {{u"Home", 0, true}, {u"Work", 1, true}};
  // Groups without places still get a file each, so there is something to delete.
  save(categories, {});
  storage_.deleteCategory(folder(), u"Home");
  // Deleting a group that has no file does nothing and does not throw.
  storage_.deleteCategory(folder(), u"Missing");
  EXPECT_EQ(files(), std::vector<std::string>{"work.ttr"});
}

}  // namespace
