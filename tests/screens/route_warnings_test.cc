// The warnings shown after a route is found, over a string table of the
// test's own whose texts name their ids.
#include "screens/RouteWarnings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/TranslatorRC.h"
#include "platform_gui/language_library.h"
#include "support/test_support.h"

namespace korvane {
namespace {

class RouteWarningsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new testsupport::TempDir;
    // Each line of the table is an id, a tab and the text, so text 116 reads "t116" and the
    // expected strings show which ids were used.
    std::string table = "#version 1.0.0\n";
    for (int id : {116, 356, 357, 358, 425, 426}) table += std::to_string(id) + "\tt" + std::to_string(id) + "\n";
    testsupport::writeFile(folder->file("texts.strings"), table);
    std::string error;
    // Opened without the ".strings" ending the file was written with. The raw pointer taken from
    // release() is deleted in TearDownTestSuite().
    library = platform::LanguageLibrary::open(folder->file("texts"), error).release();
    ASSERT_NE(library, nullptr) << error;
    translator = new TranslatorRC(library);
  }
  static void TearDownTestSuite() {
    // The reverse of the order of creation, since the translator uses the library.
    delete translator;
    delete library;
    delete folder;
  }
  static std::u16string text(uint32_t flags, bool eight, bool nine, bool pedestrian) {
    return routeWarningText({flags, eight, nine}, pedestrian, *translator);
  }

  static inline testsupport::TempDir* folder = nullptr;
  static inline platform::LanguageLibrary* library = nullptr;
  static inline TranslatorRC* translator = nullptr;
};

TEST_F(RouteWarningsTest, LinesInTheirOrder) {
  EXPECT_EQ(text(0x800000 | 0x400000, true, false, false), u"t356\n- t358\n- t357\n- t425\n");
  EXPECT_EQ(text(0x800000 | 0x400000, true, false, true), u"t356\n- t425\n");
  EXPECT_EQ(text(0x1000000, false, true, false), u"t356\n- t116\n- t426\n");
}

TEST_F(RouteWarningsTest, RestrictedRoadsAndNothingToSay) {
  // 0x30000 is both direction bits together, which closes the road and counts as restricted like
  // the other two flags.
  for (uint32_t flags : {0x30000u, 0x100000u, 0x1000000u}) EXPECT_EQ(text(flags, false, false, false), u"t356\n- t116\n");
  // One of the two direction bits alone is a one-way road.
  EXPECT_EQ(text(0x10000, false, false, false), u"");
  EXPECT_EQ(text(0x20000 | 0x1, false, false, false), u"");
  // A pedestrian gets neither line, and with no line left the heading t356 is dropped as well.
  EXPECT_EQ(text(0x30000 | 0x800000, false, false, true), u"");
}

}  // namespace
}  // namespace korvane
