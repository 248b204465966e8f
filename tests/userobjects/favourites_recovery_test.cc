// The favourites across damage: a table that cannot be read, that reads
// places off the earth or that holds bytes after its end, keeps its copy in backup/ and its name, a save killed half-way leaves nothing behind at
// the next start, and names that would make hidden files are refused.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "manager_rig.h"
#include "platform/file_io.h"
#include "platform/text_codec.h"
#include "support/log_capture.h"
#include "support/test_support.h"
#include "userobjects/serializator_simple.h"

namespace {

using testsupport::readFile;
using testsupport::runCommand;
using testsupport::shellQuote;
using testsupport::writeFile;

std::string utf8(const std::u16string& text) { return platform::utf16ToUtf8(text); }

std::u16string placeName(int i) { return platform::utf8ToUtf16("Place " + std::to_string(i)); }

// Relation file fields the damage table reads: the header's data offset,
// and a column header's offset of its value within a record.
constexpr std::size_t kDataOffsetField = 20;
constexpr std::size_t columnOffsetField(int column) { return 288 + 378 * column + 8; }

std::size_t fieldAt(const std::string& bytes, std::size_t at) {
  std::size_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
  return value;
}

std::vector<std::string> groupNames(usr::AUserObjectManager& m) {
  std::vector<std::string> names;
  for (const auto& c : m.favouriteCategories()) names.push_back(utf8(c.name));
  return names;
}

std::vector<std::string> unreadable(usr::AUserObjectManager& m) {
  std::vector<std::string> names;
  for (const auto& name : m.unreadableFavourites()) names.push_back(utf8(name));
  return names;
}

std::uint32_t idOf(usr::AUserObjectManager& m, const std::u16string& name) {
  for (const auto& c : m.favouriteCategories()) {
    if (c.name == name) return c.id;
  }
  ADD_FAILURE() << utf8(name);
  return 0;
}

// The bare names of the favourites folder's files matching a shell pattern.
std::string filesLike(const uotest::ManagerRig& rig, const std::string& pattern) {
  return runCommand("cd " + shellQuote(rig.favourites) + " && LC_ALL=C ls -A -d " + pattern + " 2>/dev/null").output;
}

TEST(FavouritesRecoveryTest, ATableThatGivesNoGroupKeepsItsBackupAndItsName) {
  struct Damage {
    const char* what;
    void (*apply)(std::string& bytes);
  };
  const Damage damages[] = {
      {"cut", [](std::string& bytes) { bytes.resize(bytes.size() - 40); }},
      // The header's second column name "lat" becomes "lbt".
      {"column", [](std::string& bytes) { bytes.at(683) = 'b'; }},
      // The first place's "lat" and "lon" overwritten: the table still
      // reads, but that place lies off the earth.
      {"coordinates",
       [](std::string& bytes) {
         for (int column : {1, 2}) {
           const std::size_t at = fieldAt(bytes, kDataOffsetField) + fieldAt(bytes, columnOffsetField(column));
           bytes.replace(at, 4, "\x5A\x5A\x5A\x5A");
         }
       }},
      // Bytes after the last place's codes, which end the file as written.
      {"one byte appended", [](std::string& bytes) { bytes.push_back('\0'); }},
      {"a block appended", [](std::string& bytes) { bytes.append(4096, 'x'); }},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    uotest::ManagerRig rig;
    rig.start();
    ASSERT_TRUE(rig.m().addCategory(u"Home"));
    ASSERT_TRUE(rig.m().addCategory(u"Work"));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(rig.m().addPoint(idOf(rig.m(), u"Home"), placeName(i), {i, i + 1}));
    ASSERT_TRUE(rig.m().addPoint(idOf(rig.m(), u"Work"), u"Desk", {7, 8}));
    rig.stop();
    rig.start();
    rig.stop();
    const std::string home = rig.favourites + "home.ttr";
    const std::string good = readFile(home);
    ASSERT_EQ(readFile(rig.favourites + "backup/home.ttr"), good);
    ASSERT_EQ(good.substr(682, 3), "lat");

    std::string damaged = good;
    damage.apply(damaged);
    writeFile(home, damaged);
    for (int start = 0; start < 2; ++start) {
      SCOPED_TRACE(start);
      testsupport::LogFileCapture log(rig.home);
      rig.start();
      EXPECT_EQ(groupNames(rig.m()), std::vector<std::string>{"Work"});
      EXPECT_EQ(unreadable(rig.m()), std::vector<std::string>{"home.ttr"});
      EXPECT_EQ(readFile(rig.favourites + "backup/home.ttr"), good);
      EXPECT_EQ(readFile(rig.favourites + "backup/work.ttr"), readFile(rig.favourites + "work.ttr"));
      EXPECT_FALSE(rig.m().addCategory(u"home"));
      rig.stop();
      EXPECT_EQ(readFile(home), damaged);
    }

    writeFile(home, good);
    rig.start();
    EXPECT_EQ(groupNames(rig.m()), (std::vector<std::string>{"Home", "Work"}));
    EXPECT_EQ(rig.m().categoryPoints(idOf(rig.m(), u"Home")).size(), 3u);
    EXPECT_TRUE(unreadable(rig.m()).empty());
    rig.stop();
  }
}

// A latitude changed to another on the earth cannot be told from a true
// one: the start's backup keeps the copy of the start before beside its
// own, and copying that back restores the group.
// A run that leaves the group Home with the place Garden.
void storeHome(uotest::ManagerRig& rig) {
  rig.start();
  ASSERT_TRUE(rig.m().addCategory(u"Home"));
  ASSERT_TRUE(rig.m().addPoint(idOf(rig.m(), u"Home"), u"Garden", {34281198, 169699872}));
  rig.stop();
}

TEST(FavouritesRecoveryTest, ABackupKeepsThePreviousGeneration) {
  uotest::ManagerRig rig;
  storeHome(rig);
  rig.start();
  rig.stop();
  const std::string home = rig.favourites + "home.ttr";
  const std::string previous = rig.favourites + "backup/previous/home.ttr";
  const std::string good = readFile(home);
  ASSERT_EQ(readFile(rig.favourites + "backup/home.ttr"), good);
  // Unchanged tables leave no previous generation.
  EXPECT_EQ(filesLike(rig, "backup/*"), "backup/home.ttr\n");

  std::string damaged = good;
  const std::size_t lat = fieldAt(good, kDataOffsetField) + fieldAt(good, columnOffsetField(1));
  damaged.replace(lat, 4, std::string("\x00\x00\x00\x0A", 4));  // 167772160 ms: 46.6 N
  writeFile(home, damaged);
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    rig.start();
    ASSERT_EQ(rig.m().categoryPoints(idOf(rig.m(), u"Home")).at(0).y, 167772160);
    rig.m().save();
    rig.stop();
    EXPECT_EQ(readFile(rig.favourites + "backup/home.ttr"), damaged);
    EXPECT_EQ(readFile(previous), good);
  }

  writeFile(home, readFile(previous));
  rig.start();
  EXPECT_EQ(rig.m().categoryPoints(idOf(rig.m(), u"Home")).at(0).y, 169699872);
  rig.stop();
}

// Three starts after an unseen damage, each adding a place (so each
// start's table differs from the copy before): the copy from before the
// damage is still one of the generations.
TEST(FavouritesRecoveryTest, ThreeChangedStartsKeepACopyFromBeforeADamage) {
  uotest::ManagerRig rig;
  storeHome(rig);
  const std::string home = rig.favourites + "home.ttr";
  const std::string good = readFile(home);
  std::string damaged = good;
  const std::size_t lat = fieldAt(good, kDataOffsetField) + fieldAt(good, columnOffsetField(1));
  damaged.replace(lat, 4, std::string("\x00\x00\x00\x0A", 4));
  rig.start();  // the good table's copy is made
  rig.stop();
  writeFile(home, damaged);
  for (int start = 0; start < 3; ++start) {
    rig.start();
    ASSERT_TRUE(rig.m().addPoint(idOf(rig.m(), u"Home"), u"Place" + std::u16string(1, u'0' + start),
                                 {34281198, 169699872}));
    rig.m().save();
    rig.stop();
  }
  std::vector<std::string> generations;
  for (const char* folder : {"backup/", "backup/previous/", "backup/previous.2/", "backup/previous.3/"}) {
    generations.push_back(readFile(rig.favourites + folder + "home.ttr"));
  }
  EXPECT_NE(std::find(generations.begin(), generations.end(), good), generations.end());
}

TEST(FavouritesRecoveryTest, TemporariesOfEndedSavesGoAtTheStart) {
  uotest::ManagerRig rig;
  rig.start();
  rig.stop();
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(0);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  const std::string ended = "big.ttr.tmp" + std::to_string(child) + "-0-0000abcd";
  // Another process that lives: this one's own pid names no running save.
  const std::string living = "big.ttr.tmp" + std::to_string(getppid()) + "-3-deadbeef";
  for (const std::string& name : {ended, living, std::string("notes.ttr.tmpx")}) {
    writeFile(rig.favourites + name, "x");
  }
  testsupport::LogFileCapture log(rig.home);
  rig.start();
  EXPECT_EQ(filesLike(rig, "*.tmp*"), living + "\nnotes.ttr.tmpx\n");
  EXPECT_EQ(log.count("INF "), 1u) << log.text();
  EXPECT_EQ(log.count(ended), 1u) << log.text();
  rig.stop();
}

// The saving child's file calls: the second write into a temporary file
// tells the parent through `ready` and waits there to be killed, so that the
// kill finds the save half-way however busy the machine is.
class StopHalfWay : public platform::FileCalls {
 public:
  explicit StopHalfWay(int ready) : ready_(ready) {}
  int64_t write(int descriptor, const void* buffer, size_t count) override {
    if (isTemporary(descriptor) && ++temporaryWrites_ == 2) {
      const char byte = 1;
      if (::write(ready_, &byte, 1) == 1) {
        for (;;) pause();
      }
    }
    return FileCalls::write(descriptor, buffer, count);
  }

 private:
  static bool isTemporary(int descriptor) {
    char path[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
    const ssize_t length = readlink(link.c_str(), path, sizeof path);
    return length > 0 && std::string_view(path, length).find(".ttr.tmp") != std::string_view::npos;
  }

  int ready_;
  int temporaryWrites_ = 0;
};

TEST(FavouritesRecoveryTest, ASaveKilledHalfWayLeavesTheOldGroupAndNoTemporary) {
  uotest::ManagerRig rig;
  rig.start();
  ASSERT_TRUE(rig.m().addCategory(u"Home"));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(rig.m().addPoint(0, placeName(i), {i, i}));
  rig.stop();

  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    StopHalfWay calls(ready[1]);
    platform::setFileCalls(&calls);
    // The storage the manager saves through, given the places at once.
    usr::SerializatorSimple storage(rig.base);
    usr::FavouriteCategories groups = {{u"Home", 0, true}};
    usr::FavouritePoints places;
    for (std::uint32_t i = 0; i < 20000; ++i) places.push_back({placeName(i), i, 1, 2, 0});
    storage.save(platform::utf8ToUtf16(rig.favourites), groups, places);
    _exit(0);
  }
  close(ready[1]);
  // A generous bound: the child only has to start its save. A child that
  // ends without stopping closes the pipe, which ends the wait at once.
  pollfd waiting = {ready[0], POLLIN, 0};
  char byte = 0;
  const bool halfWay = poll(&waiting, 1, 120000) == 1 && read(ready[0], &byte, 1) == 1;
  close(ready[0]);
  kill(child, SIGKILL);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  ASSERT_TRUE(halfWay) << "the save never wrote into its temporary twice";
  ASSERT_NE(filesLike(rig, "*.ttr.tmp*"), "") << "no temporary left by the killed save";

  rig.start();
  ASSERT_EQ(groupNames(rig.m()), std::vector<std::string>{"Home"});
  EXPECT_EQ(rig.m().categoryPoints(0).size(), 3u);
  EXPECT_EQ(filesLike(rig, "*.ttr.tmp*"), "");
  rig.stop();
}

TEST(FavouritesRecoveryTest, NamesThatMakeHiddenFilesAreRefused) {
  uotest::ManagerRig rig;
  rig.start();
  struct Case {
    std::u16string name;
    bool added;
  };
  const Case cases[] = {{u"", false}, {u".", false}, {u"..", false}, {u"a.", true}, {u"Notfall", true}};
  for (const Case& c : cases) {
    testsupport::LogFileCapture log(rig.home);
    EXPECT_EQ(rig.m().addCategory(c.name), c.added) << "'" << utf8(c.name) << "'";
    EXPECT_EQ(log.count("WRN "), c.added ? 0u : 1u) << log.text();
  }
  ASSERT_TRUE(rig.m().addCategory(u"Work"));
  rig.m().save();
  {
    testsupport::LogFileCapture log(rig.home);
    EXPECT_FALSE(rig.m().renameCategory(idOf(rig.m(), u"Work"), u".."));
    EXPECT_EQ(log.count("WRN "), 1u) << log.text();
  }
  EXPECT_EQ(rig.m().categoryName(idOf(rig.m(), u"Work")), u"Work");
  rig.m().save();
  EXPECT_EQ(runCommand("cd " + shellQuote(rig.favourites) + " && LC_ALL=C ls -A").output,
            "a..ttr\nbackup\nnotfall.ttr\nwork.ttr\n");
  rig.stop();
}

}  // namespace
