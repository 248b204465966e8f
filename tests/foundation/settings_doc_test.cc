/*
 * Checks how a settings document is opened and saved, above all what it holds after a failure. The
 * fixture opens a copy of settings.xml in a temporary folder, and the tests compare bytes, the
 * folder's listing, the reported path and the message of the exception. A failed open or save
 * throws and also writes its message to standard error, which thrown() catches in err_, so err_
 * has to be read before the next call of thrown().
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundation/exception.h"
#include "foundation/settings/r_operator.h"
#include "foundation/settings/rw_operator.h"
#include "settings_fixture.h"
#include "support/failing_writes.h"

namespace {

using beacon::ROperator;
using std::nothrow;

using SettingsDocTest = SettingsTest;

// An unchanged document is written back byte for byte, and saveAs makes the new path the
// document's own.
TEST_F(SettingsDocTest, OpenAndSaveWithoutChangesKeepsTheBytes) {
  EXPECT_EQ(doc_->fileName(), wide(path()));
  doc_->save();
  EXPECT_EQ(testsupport::readFile(path()), fixtureBytes());
  ASSERT_TRUE(doc_->saveAs(wide(dir_.file("copy.xml"))));
  EXPECT_EQ(doc_->fileName(), wide(dir_.file("copy.xml")));
  EXPECT_EQ(testsupport::readFile(dir_.file("copy.xml")), fixtureBytes());
}

TEST_F(SettingsDocTest, FailedOpenLeavesAnEmptyTreeAndTheNewPath) {
  const std::string missing = dir_.file("missing.xml");
  EXPECT_EQ(thrown([&] { doc_->open(wide(missing)); }),
            "brastovel exception: Can't open file '" + missing + "'");
  // A search from the end limited to position 0 tests for a prefix. The line number after the
  // parenthesis is left out, so edits to doc.cc don't break the test.
  EXPECT_EQ(err_.rfind("Exception thrown: src/foundation/settings/doc.cc(", 0), 0u);
  // The log gets the text of standard error with a level and a time in front; the time is fixed by
  // the fixture's manual clock.
  EXPECT_EQ(log(), "ERR 2007/09/14 08:05:03 " + err_);
  EXPECT_EQ(doc_->fileName(), wide(missing));
  EXPECT_TRUE(doc_->tree().isEmpty());
  // An operator on the empty tree can still be built and read: it is not valid, and the nothrow
  // getters answer the default or an empty string.
  ROperator c(*doc_, u"/APP");
  EXPECT_FALSE(c.isValid());
  EXPECT_EQ(c.getInt(u"/APP/zoom", 7, nothrow), 7);
  EXPECT_EQ(c.getString(u"zoom", nothrow), u"");

  // A truncated document is refused as well.
  testsupport::writeFile(dir_.file("cut.xml"), fixtureBytes().substr(0, 80));
  EXPECT_EQ(thrown([&] { doc_->open(wide(dir_.file("cut.xml"))); }),
            "brastovel exception: Can't open file '" + dir_.file("cut.xml") + "'");
}

TEST_F(SettingsDocTest, NeverOpenedDocuments) {
  // Of the kinds tried here, 1 gives a document and 0 and 2 give null, so a caller has to check
  // the result.
  EXPECT_EQ(beacon::createDoc(2), nullptr);
  EXPECT_EQ(beacon::createDoc(0), nullptr);
  auto fresh = beacon::createDoc(1);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->fileName(), u"");
  // A document that was not opened refuses saveAs, returns false without throwing and does not
  // take the path.
  EXPECT_FALSE(fresh->saveAs(wide(dir_.file("x.xml"))));
  EXPECT_EQ(fresh->fileName(), u"");
  fresh->save();  // does nothing
  EXPECT_EQ(testsupport::runCommand("ls " + testsupport::shellQuote(dir_.path())).output,
            "log.txt\nsettings.xml\n");
  EXPECT_FALSE(doc_->saveAs(u""));
}

using testsupport::FailingWrites;

TEST_F(SettingsDocTest, FailedSaveKeepsThePreviousFile) {
  // The change reaches the tree in memory, so the file still holds the old bytes until a save
  // succeeds.
  beacon::RWOperator(*doc_, u"/").setInt(u"/APP/zoom", 9);
  {
    // Writes fail as on a full disk until the end of this block; the save after it must find them
    // working again.
    FailingWrites failing;
    EXPECT_EQ(thrown([&] { doc_->save(); }),
              "brastovel exception: Can't save file '" + path() + "': No space left on device.");
    EXPECT_EQ(err_.rfind("Exception thrown: src/foundation/settings/doc.cc(", 0), 0u);
    EXPECT_EQ(thrown([&] { doc_->saveAs(wide(path())); }),
              "brastovel exception: Can't save file '" + path() + "': No space left on device.");
  }
  EXPECT_EQ(testsupport::readFile(path()), fixtureBytes());
  // The listing shows that the failed saves left no partial file behind.
  EXPECT_EQ(testsupport::runCommand("ls " + testsupport::shellQuote(dir_.path())).output,
            "log.txt\nsettings.xml\n");
  // The document is still usable.
  doc_->save();
  EXPECT_EQ(xpath("string(/*/APP/zoom)"), "9");
}

TEST_F(SettingsDocTest, SaveAsIntoAMissingFolderFails) {
  const std::string target = dir_.file("no/such/folder.xml");
  EXPECT_EQ(thrown([&] { doc_->saveAs(wide(target)); }),
            "brastovel exception: Can't save file '" + target + "': No such file or directory.");
  EXPECT_EQ(err_.rfind("Exception thrown: src/foundation/settings/doc.cc(", 0), 0u);
  // The path changed all the same.
  EXPECT_EQ(doc_->fileName(), wide(target));
  // A plain save now goes to the new path and fails there too, so after a failed saveAs the
  // document no longer writes to its old file.
  EXPECT_EQ(thrown([&] { doc_->save(); }),
            "brastovel exception: Can't save file '" + target + "': No such file or directory.");
}

}  // namespace
