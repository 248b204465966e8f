/*
 * Checks the exception text and the lines logged where an exception is thrown or caught. The
 * exception formats its message printf-style behind a fixed prefix. The site functions send one
 * line to the debug output or standard error, and the same line to the log with a level and time
 * in front. The fixture freezes the clock and points the shared Logger at a temporary file, so
 * whole lines can be compared.
 */
#include "foundation/exception.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/logger.h"
#include "foundation/site_log.h"
#include "support/test_support.h"

namespace {

// The default constructor has a wording of its own, without the colon that comes before a message.
// %hs and %I64d are the Windows runtime's forms for a narrow string and a 64-bit integer.
TEST(ExceptionTest, TextsAndLimits) {
  EXPECT_STREQ(nolt::exception().what(), "brastovel generic exception");
  EXPECT_STREQ(nolt::exception("Can't read.").what(), "brastovel exception: Can't read.");
  EXPECT_STREQ(nolt::exception("%hs %d %I64d", "x", 7, -1LL).what(),
               "brastovel exception: x 7 -1");

  std::string longMessage(1100, 'm');
  nolt::exception e("%s", longMessage.c_str());
  // The limit covers the prefix too: 21 characters of prefix leave room for 1002 of the 1100
  // letters.
  ASSERT_EQ(std::strlen(e.what()), 1023u);
  EXPECT_EQ(std::string(e.what(), 21), "brastovel exception: ");
  nolt::exception copy(e);
  EXPECT_STREQ(copy.what(), e.what());
}

TEST(ExceptionTest, CaughtAsStandardException) {
  try {
    throw nolt::exception("aurora failed to create map surface");
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "brastovel exception: aurora failed to create map surface");
  }
}

// Captures the places a site line can go to, so a test can also show that a line did not appear
// somewhere.
class SiteLogTest : public ::testing::Test {
 protected:
  // The log stamps its lines with this time, which is why the tests can expect 2007/09/14 08:05:03
  // literally.
  testsupport::ScopedManualClock clock_{{2007, 9, 14, 8, 5, 3, 0, 5}};
  testsupport::TempDir dir_;
  testsupport::CapturedDebugOutput debug_;

  void SetUp() override {
    std::string p = dir_.file("log.txt");
    ASSERT_TRUE(Logger::instance().openFile(std::u16string(p.begin(), p.end())));
  }
  // The Logger is shared by the whole process and outlives the fixture. It must let go of the file
  // before dir_ is destroyed, and TearDown runs before the members go.
  void TearDown() override { Logger::instance().useStandardError(); }
  std::string log() { return testsupport::readFile(dir_.file("log.txt")); }
};

TEST_F(SiteLogTest, ThrowSiteWritesDebugOutputAndErrorLine) {
  int line = 0;
  try {
    // The throw has to stay on the very next line, or the expected number is wrong.
    line = __LINE__ + 1;
    NOLT_THROW(nolt::exception, "aurora failed to create map surface");
  } catch (const nolt::exception& e) {
    EXPECT_STREQ(e.what(), "brastovel exception: aurora failed to create map surface");
  }
  std::string expected =
      "Exception thrown: tests/foundation/exception_test.cc(" + std::to_string(line) + ")\n";
  EXPECT_EQ(debug_.text(), std::u16string(expected.begin(), expected.end()));
  EXPECT_EQ(log(), "ERR 2007/09/14 08:05:03 " + expected);
}

// The percent signs come through unchanged, which shows that neither path nor message is used as a
// format string.
TEST_F(SiteLogTest, SourceAndMessageAreNeverFormats) {
  nolt::logThrowSite("src/100%s/x.cc", 57);
  nolt::logCatchSite("nolt::exception& e", "src/app/y.cc", 88, "50%d done");
  EXPECT_EQ(log(),
            "ERR 2007/09/14 08:05:03 Exception thrown: src/100%s/x.cc(57)\n"
            "ERR 2007/09/14 08:05:03 Exception nolt::exception& e caught: src/app/y.cc(88) "
            "message:'50%d done'\n");
}

// An empty name still leaves its two surrounding spaces in the line.
TEST_F(SiteLogTest, CatchSiteForms) {
  nolt::logCatchSite("", "src/routing/route.cc", 12, "bad");
  nolt::logCatchSite("unhandled", "src/routing/route.cc", 14, "N/A");
  EXPECT_EQ(debug_.text(),
            u"Exception  caught: src/routing/route.cc(12) message:'bad'\n"
            u"Exception unhandled caught: src/routing/route.cc(14) message:'N/A'\n");
}

// Standard error takes the place of the debug output here, and the log gets its line as before.
// Because the Logger writes to a file, the captured text holds only the line without level and
// time.
TEST_F(SiteLogTest, StandardErrorVariantForSettingsDocuments) {
  testing::internal::CaptureStderr();
  nolt::logThrowSite("src/foundation/settings/doc.cc", 9, nolt::SiteOutput::kStandardError);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Exception thrown: src/foundation/settings/doc.cc(9)\n");
  EXPECT_EQ(debug_.text(), u"");
  EXPECT_EQ(log(), "ERR 2007/09/14 08:05:03 Exception thrown: src/foundation/settings/doc.cc(9)\n");
}

}  // namespace
